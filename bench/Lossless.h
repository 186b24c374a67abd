// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Figures.h"

#include <QString>
#include <algorithm>
#include <chrono>
#include <cstdint>

namespace bench {

// One bounded load: what was sent, what the side measured counted, and the
// rate of records actually offered.
struct Trial {
    std::uint64_t sent = 0;
    std::uint64_t counted = 0;
    double offered = 0; // records per second
    std::uint64_t Lost() const { return sent - std::min(sent, counted); }
};

struct Highest {
    double rate = 0;
    bool lossSeen = false;
};

// The highest offered rate of records, in datagrams of the given size, at
// which nothing is lost: climbed on a ladder of rates (scaled by scale), then
// narrowed by halving the gap between the last lossless rung and the first
// lossy one, the same for every side measured. A side that loses nothing on
// any rung is held back by the load generator, which shares the CPU with it:
// its figure is then the generator's top rate.
template <class RunTrial>
Highest HighestLossless(RunTrial trial, int records, double scale, std::chrono::milliseconds duration)
{
    // Beyond the rates a receiver of one thread takes, so that the load
    // generator's threads find where it loses.
    static const double Ladder[] = {20e3,  42e3,  60e3,  80e3,  100e3, 120e3, 140e3, 170e3, 200e3, 240e3, 280e3,
                                    340e3, 400e3, 500e3, 640e3, 800e3, 1e6,   1.3e6, 1.6e6, 2e6,   2.5e6, 3.2e6,
                                    4e6,   5e6,   6.4e6, 8e6};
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

// The tester window's receiver under a blaster's load.
Trial TesterTrial(int records, double datagramsPerSecond, std::chrono::milliseconds duration);

// The line of two highest lossless rates, with a note for a side that lost
// nothing on any rung; where neither side lost any, no ratio, and the note
// says the line is not measured.
Figure LosslessFigure(const QString &name, const Highest &measured, const Highest &baseline,
                      const QString &unit, const QString &goal = QStringLiteral("ratio >= 0.9"));

// The line of frames lost under one bounded load by each side: none is the
// goal.
Figure LossFigure(const QString &name, const Trial &measured, const Trial &baseline);

} // namespace bench
