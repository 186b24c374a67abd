// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BusFrame.h"
#include "FrameDecoder.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <unordered_map>
#include <vector>

namespace scope {

// A frame of one channel, at the arrival time of its datagram (or its log
// line's time stamp), ns since the epoch.
struct TimedFrame {
    int channel;
    std::int64_t timeNs;
    protocol::BusFrame frame;
};

// The latest of one signal of a message.
struct SignalState {
    bool seen = false;        // decoded at least once
    bool inLatest = false;    // in the latest frame (its multiplexor selected it)
    bool present = false;     // the frame was long enough for it
    dbc::PhysicalValue value;
    const std::string *label = nullptr;
};

// What is kept of one channel's identifier: counts, the latest frame, the
// arrival times of the last second and its signals' latest values; nothing
// grows with the number of frames.
struct MessageState {
    int channel = 0;
    std::uint32_t id = 0;
    bool extended = false;
    const dbc::Message *message = nullptr; // null: no DBC of the channel knows it
    std::uint64_t count = 0;
    protocol::BusFrame latest;
    std::int64_t latestNs = 0;
    std::deque<std::int64_t> lastSecond; // arrival times within a second of the latest
    std::vector<SignalState> signalStates; // one per signal of message
    bool changed = false;

    // The mean interval between the frames of the last second, in ms; none
    // while fewer than two frames lie in it.
    std::optional<double> CycleMs() const;
};

// Every message seen, in the order first seen, so that rows only ever grow
// at the end; each frame updates its message, decoded by the DBC of its
// channel.
class MessageTable {
public:
    // The decoders of can0 and can1 (null: none); they must outlive their
    // use. Every message is looked up again and its signals start unseen.
    void SetDecoders(const dbc::FrameDecoder *can0, const dbc::FrameDecoder *can1);

    // Returns the index of the frame's message. Its decoded signals are
    // LatestDecoded() until the next call.
    std::size_t Add(const TimedFrame &frame);
    const std::vector<dbc::DecodedSignal> &LatestDecoded() const { return decoded; }

    std::size_t Size() const { return states.size(); }
    const MessageState &At(std::size_t index) const { return states[index]; }
    // The message of this channel and identifier, or none.
    std::optional<std::size_t> Find(int channel, std::uint32_t id, bool extended) const;

    // The indexes changed since the last call, in order; clears their marks.
    void TakeChanged(std::vector<std::size_t> &changed);
    std::uint64_t Frames(int channel) const { return frames[channel & 1]; }
    // The first and last frame's times; 0 before any.
    std::int64_t FirstNs() const { return firstNs; }
    std::int64_t LastNs() const { return lastNs; }

private:
    static std::uint64_t Key(int channel, std::uint32_t id, bool extended)
    {
        return (std::uint64_t(channel & 1) << 32) | (std::uint64_t(extended) << 31) | id;
    }
    void Resolve(MessageState &state) const;

    const dbc::FrameDecoder *decoders[2] = {nullptr, nullptr};
    std::vector<MessageState> states;
    std::unordered_map<std::uint64_t, std::size_t> byKey;
    std::vector<std::size_t> changedList;
    std::vector<dbc::DecodedSignal> decoded;
    std::uint64_t frames[2] = {0, 0};
    std::int64_t firstNs = 0;
    std::int64_t lastNs = 0;
};

} // namespace scope
