// SPDX-License-Identifier: GPL-3.0-or-later
#include "FrameDecoder.h"

#include "SignalLayout.h"

namespace dbc {
namespace {

constexpr std::uint32_t ExtendedKey = 0x80000000u;

std::uint32_t Key(std::uint32_t id, bool extended) { return id | (extended ? ExtendedKey : 0); }

} // namespace

FrameDecoder::FrameDecoder(const Database &database)
{
    for (const Message &message : database.messages) {
        if (message.independent)
            continue;
        byId.emplace(Key(message.id, message.Extended()), &message);
        if (message.format == FrameFormat::J1939)
            byPgn.emplace(J1939Pgn(message.id), &message);
    }
}

const Message *FrameDecoder::Find(std::uint32_t id, bool extended) const
{
    if (const auto exact = byId.find(Key(id, extended)); exact != byId.end())
        return exact->second;
    if (!extended || byPgn.empty())
        return nullptr;
    const auto group = byPgn.find(J1939Pgn(id));
    return group == byPgn.end() ? nullptr : group->second;
}

void FrameDecoder::Decode(const Message &message, const std::uint8_t *data, int length,
                          std::vector<DecodedSignal> &out) const
{
    out.clear();
    const FrameWords words = WordsOf(data, length);
    const std::size_t count = message.signalList.size();
    out.resize(count);
    // A signal is in the frame when its multiplexor chain selects it; the
    // reader has made sure that chains end. Signals whose multiplexor comes
    // later in the message are settled on a second pass.
    enum State : std::uint8_t { Unknown, Selected, NotSelected, Missing };
    State small[64];
    std::vector<State> large;
    State *state = small;
    if (count > 64) {
        large.assign(count, Unknown);
        state = large.data();
    } else {
        std::fill(small, small + count, Unknown);
    }
    bool settled = false;
    while (!settled) {
        settled = true;
        for (std::size_t i = 0; i < count; ++i) {
            if (state[i] != Unknown)
                continue;
            const Signal &signal = message.signalList[i];
            State verdict = Selected;
            if (signal.multiplexor >= 0) {
                const auto switchIndex = std::size_t(signal.multiplexor);
                const State switchState = state[switchIndex];
                if (switchState == Unknown) {
                    settled = false;
                    continue;
                }
                if (switchState != Selected) {
                    verdict = switchState;
                } else {
                    verdict = NotSelected;
                    const std::uint64_t switchValue = out[switchIndex].bits;
                    for (const MuxRange &range : signal.multiplexValues)
                        if (switchValue >= range.low && switchValue <= range.high)
                            verdict = Selected;
                }
            }
            if (verdict == Selected && !Fits(signal, length))
                verdict = Missing;
            state[i] = verdict;
            DecodedSignal &decoded = out[i];
            decoded.signal = &signal;
            decoded.present = verdict == Selected;
            if (decoded.present) {
                decoded.bits = RawBits(signal, words);
                decoded.value = ToPhysical(signal, decoded.bits);
                decoded.label = signal.labels.empty() ? nullptr : signal.Label(RawValue(signal, decoded.bits));
            }
        }
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count; ++i)
        if (state[i] == Selected || state[i] == Missing)
            out[kept++] = out[i];
    out.resize(kept);
}

} // namespace dbc
