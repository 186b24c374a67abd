// SPDX-License-Identifier: GPL-3.0-or-later
#include "MessageTable.h"

namespace scope {

constexpr std::int64_t SecondNs = 1000000000;

std::optional<double> MessageState::CycleMs() const
{
    if (lastSecond.size() < 2)
        return std::nullopt;
    return double(lastSecond.back() - lastSecond.front()) / 1e6 / double(lastSecond.size() - 1);
}

void MessageTable::Resolve(MessageState &state) const
{
    const dbc::FrameDecoder *decoder = decoders[state.channel];
    state.message = decoder && !state.latest.remote ? decoder->Find(state.id, state.extended) : nullptr;
    state.signalStates.assign(state.message ? state.message->signalList.size() : 0, SignalState());
}

void MessageTable::SetDecoders(const dbc::FrameDecoder *can0, const dbc::FrameDecoder *can1)
{
    decoders[0] = can0;
    decoders[1] = can1;
    for (MessageState &state : states) {
        Resolve(state);
        if (!state.changed) {
            state.changed = true;
            changedList.push_back(std::size_t(&state - states.data()));
        }
    }
}

std::size_t MessageTable::Add(const TimedFrame &timed)
{
    const protocol::BusFrame &frame = timed.frame;
    const int channel = timed.channel & 1;
    const auto [found, inserted] = byKey.try_emplace(Key(channel, frame.id, frame.extended), states.size());
    if (inserted) {
        MessageState state;
        state.channel = channel;
        state.id = frame.id;
        state.extended = frame.extended;
        state.latest = frame;
        Resolve(state);
        states.push_back(std::move(state));
    }
    const std::size_t index = found->second;
    MessageState &state = states[index];
    ++state.count;
    ++frames[channel];
    state.latest = frame;
    state.latestNs = timed.timeNs;
    if (firstNs == 0)
        firstNs = timed.timeNs;
    lastNs = timed.timeNs;
    // Time that went back (a log of logs put together, the clock set back)
    // starts the second anew, so that the times kept stay within one.
    if (!state.lastSecond.empty() && timed.timeNs < state.lastSecond.back())
        state.lastSecond.clear();
    state.lastSecond.push_back(timed.timeNs);
    while (state.lastSecond.front() < timed.timeNs - SecondNs)
        state.lastSecond.pop_front();
    decoded.clear();
    if (state.message && !frame.remote) {
        decoders[channel]->Decode(*state.message, frame.data.data(), frame.DataBytes(), decoded);
        for (SignalState &signal : state.signalStates)
            signal.inLatest = false;
        const dbc::Signal *first = state.message->signalList.data();
        for (const dbc::DecodedSignal &value : decoded) {
            SignalState &signal = state.signalStates[std::size_t(value.signal - first)];
            signal.inLatest = true;
            signal.present = value.present;
            if (value.present) {
                signal.seen = true;
                signal.value = value.value;
                signal.label = value.label;
            }
        }
    }
    if (!state.changed) {
        state.changed = true;
        changedList.push_back(index);
    }
    return index;
}

std::optional<std::size_t> MessageTable::Find(int channel, std::uint32_t id, bool extended) const
{
    const auto found = byKey.find(Key(channel, id, extended));
    if (found == byKey.end())
        return std::nullopt;
    return found->second;
}

void MessageTable::TakeChanged(std::vector<std::size_t> &changed)
{
    changed.clear();
    changed.swap(changedList);
    for (const std::size_t index : changed)
        states[index].changed = false;
}

} // namespace scope
