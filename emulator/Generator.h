// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BusFrame.h"
#include "Options.h"

#include <QObject>
#include <QRandomGenerator>
#include <QTimer>
#include <cstdint>

namespace emulator {

// The frames of a generator run: the nth frame and how many are due after a
// given time, at a steady rate from the start and up to the count.
class FrameSource {
public:
    explicit FrameSource(const GeneratorChoice &choice, quint32 start = 1) : choice(choice), random(start) {}

    // Frames due elapsedNs after the start, in all.
    std::uint64_t DueBy(std::int64_t elapsedNs) const;

    // The next frame: eight data bytes holding its sequence number.
    protocol::BusFrame Next();

    std::uint64_t Made() const { return made; }
    bool Exhausted() const { return choice.count != 0 && made >= choice.count; }

private:
    GeneratorChoice choice;
    QRandomGenerator random;
    std::uint64_t made = 0;
};

// Runs a FrameSource on the event loop, handing each frame due to emit.
class Generator : public QObject {
    Q_OBJECT
public:
    // seed: where the random identifiers start, so that two nodes differ.
    Generator(const GeneratorChoice &choice, quint32 seed);
    void Start();

signals:
    void Frame(const protocol::BusFrame &frame);
    void Finished();

private:
    void Tick();

    FrameSource source;
    QTimer timer;
    std::int64_t startNs = 0;
};

} // namespace emulator
