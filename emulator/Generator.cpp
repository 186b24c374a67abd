// SPDX-License-Identifier: GPL-3.0-or-later
#include "Generator.h"

#include "SteadyClock.h"

#include <algorithm>
#include <cmath>

namespace emulator {

std::uint64_t FrameSource::DueBy(std::int64_t elapsedNs) const
{
    const auto due = std::uint64_t(std::floor(double(elapsedNs) * choice.rate / 1e9)) + 1;
    return choice.count ? std::min(due, choice.count) : due;
}

protocol::BusFrame FrameSource::Next()
{
    protocol::BusFrame frame;
    frame.extended = choice.ids == GeneratorChoice::Fixed && choice.extended;
    switch (choice.ids) {
    case GeneratorChoice::Random:
        frame.id = random.bounded(0x800u);
        break;
    case GeneratorChoice::Increment:
        frame.id = std::uint32_t(made % 0x800);
        break;
    case GeneratorChoice::Fixed:
        frame.id = choice.fixedId;
        break;
    }
    frame.dlc = 8;
    for (int i = 0; i < 8; ++i)
        frame.data[std::size_t(i)] = std::uint8_t(made >> (8 * (7 - i)));
    ++made;
    return frame;
}

Generator::Generator(const GeneratorChoice &choice, quint32 seed) : source(choice, seed)
{
    timer.setTimerType(Qt::PreciseTimer);
    // Often enough for a smooth stream, never more than a thousand ticks a second.
    timer.setInterval(std::clamp(int(1000 / choice.rate), 1, 100));
    connect(&timer, &QTimer::timeout, this, &Generator::Tick);
}

void Generator::Start()
{
    startNs = platform::SteadyNs();
    timer.start();
    Tick();
}

void Generator::Tick()
{
    const std::uint64_t due = source.DueBy(platform::SteadyNs() - startNs);
    while (source.Made() < due)
        emit Frame(source.Next());
    if (source.Exhausted()) {
        timer.stop();
        emit Finished();
    }
}

} // namespace emulator
