#pragma once

#include "Figures.h"

#include <QStringList>
#include <algorithm>
#include <chrono>
#include <cstdint>

namespace bench {

// One run of a load against a receiver.
struct Trial {
    std::uint64_t sent = 0;
    std::uint64_t counted = 0;
    double offered = 0; // records per second actually offered
    std::uint64_t Lost() const { return sent - std::min(sent, counted); }
};

// The highest offered rate of records, in datagrams of the given size, at
// which nothing is lost: climbed on a ladder of rates (scaled by scale), then
// narrowed by halving the gap between the last lossless rung and the first
// lossy one, the same for the program measured and the bare loop. A side that loses
// nothing on any rung is held back by the blaster, which shares the CPU with
// it: its figure is then the blaster's top rate.
struct Highest {
    double rate = 0;
    bool lossSeen = false;
};

template <class RunTrial>
Highest HighestLossless(RunTrial trial, int records, double scale, std::chrono::milliseconds duration)
{
    static const double Ladder[] = {20e3, 42e3, 60e3, 80e3, 100e3, 120e3, 140e3, 170e3, 200e3,
                                    240e3, 280e3, 340e3, 400e3};
    constexpr int Halvings = 3;
    Highest best;
    double good = 0;
    double bad = 0;
    const auto lossless = [&](double rate) {
        const Trial result = trial(records, rate * scale / records, duration);
        if (result.Lost() != 0) {
            best.lossSeen = true;
            return false;
        }
        best.rate = std::max(best.rate, result.offered);
        return true;
    };
    for (const double rate : Ladder) {
        if (!lossless(rate)) {
            bad = rate;
            break;
        }
        good = rate;
    }
    for (int i = 0; i < Halvings && bad > 0 && good > 0; ++i) {
        const double middle = (good + bad) / 2;
        (lossless(middle) ? good : bad) = middle;
    }
    return best;
}

inline Figure LosslessFigure(const QString &name, const Highest &tester, const Highest &bare,
                             const QString &unit)
{
    QStringList unlimited;
    if (!tester.lossSeen)
        unlimited << QStringLiteral("corvane");
    if (!bare.lossSeen)
        unlimited << QStringLiteral("baseline");
    const QString note = unlimited.isEmpty()
        ? QString()
        : unlimited.join(QStringLiteral(" and ")) + QStringLiteral(" lost nothing on any rung: the blaster's top rate");
    return {name, tester.rate, bare.rate, unit, "ratio >= 0.9", true, note};
}

} // namespace bench
