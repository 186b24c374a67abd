// SPDX-License-Identifier: GPL-3.0-or-later
#include "FrameDecoder.h"

#include "SignalLayout.h"

#include <functional>

namespace dbc {
namespace {

constexpr std::uint32_t ExtendedKey = 0x80000000u;

std::uint32_t Key(std::uint32_t id, bool extended) { return id | (extended ? ExtendedKey : 0); }

} // namespace

FrameDecoder::FrameDecoder(const Database &database) : database(database)
{
    for (const Message &message : database.messages) {
        Plan plan;
        for (const Signal &signal : message.signalList) {
            plan.multiplexed = plan.multiplexed || signal.multiplexor >= 0;
            Extraction::Kind kind = Extraction::General;
            if (signal.valueType == ValueType::Integer && signal.labels.empty())
                kind = signal.integerScaling ? Extraction::WholeScaling : Extraction::RealScaling;
            plan.signalList.push_back({signal.mask, signal.integerFactor, signal.integerOffset, signal.factor,
                                       signal.offset, &signal,
                                       std::uint8_t(signal.order == ByteOrder::BigEndian ? 1 : 0),
                                       std::uint8_t(signal.shift),
                                       std::uint8_t(signal.isSigned ? 64 - signal.length : 0),
                                       std::uint8_t(signal.fitsClassicFrame ? signal.lastByte + 1 : 9), signal.isSigned,
                                       kind});
        }
        plans.push_back(std::move(plan));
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

namespace {

void Fill(DecodedSignal &decoded, const Signal &signal, const FrameWords &words, bool present)
{
    decoded.signal = &signal;
    decoded.present = present;
    decoded.label = nullptr;
    if (!present)
        return;
    decoded.bits = RawBits(signal, words);
    decoded.value = ToPhysical(signal, decoded.bits);
    if (!signal.labels.empty())
        decoded.label = signal.Label(RawValue(signal, decoded.bits));
}

// Any message, and the only way for one with multiplexed signals: a signal
// is in the frame when its multiplexor chain selects it (the reader has made sure chains end).
// Signals whose multiplexor comes later in the message are settled on a
// later pass.
void DecodeMultiplexed(const Message &message, const FrameWords &words, int length,
                       std::vector<DecodedSignal> &out)
{
    const std::size_t count = message.signalList.size();
    out.resize(count);
    enum State : std::uint8_t { Unknown, Selected, NotSelected, Missing };
    std::vector<State> state(count, Unknown);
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
            Fill(out[i], signal, words, verdict == Selected);
        }
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count; ++i)
        if (state[i] == Selected || state[i] == Missing)
            out[kept++] = out[i];
    out.resize(kept);
}

} // namespace

void FrameDecoder::Decode(const Message &message, const std::uint8_t *data, int length,
                          std::vector<DecodedSignal> &out) const
{
    const FrameWords words = WordsOf(data, length);
    // A message of another database has no plan here: it takes the general
    // path, which reads the message itself.
    const Message *first = database.messages.data();
    const std::less<const Message *> before;
    if (before(&message, first) || !before(&message, first + database.messages.size())) {
        DecodeMultiplexed(message, words, length, out);
        return;
    }
    const Plan &plan = plans[std::size_t(&message - first)];
    if (plan.multiplexed) {
        DecodeMultiplexed(message, words, length, out);
        return;
    }
    const std::size_t count = plan.signalList.size();
    out.resize(count);
    DecodedSignal *decoded = out.data();
    for (const Extraction &signal : plan.signalList) {
        decoded->signal = signal.signal;
        decoded->label = nullptr;
        decoded->present = signal.bytesNeeded <= length;
        if (decoded->present) {
            const std::uint64_t bits = (words[signal.word] >> signal.shift) & signal.mask;
            decoded->bits = bits;
            PhysicalValue &value = decoded->value;
            // Sign-extended by the shift pair; an unsigned signal keeps its
            // bits (a value above 2^63 - 1 takes the exact path below).
            const std::int64_t raw = std::int64_t(bits << signal.signShift) >> signal.signShift;
            const bool fitsSigned = signal.isSigned || std::int64_t(bits) >= 0;
            std::int64_t scaled;
            if (signal.kind == Extraction::WholeScaling && fitsSigned &&
                !__builtin_mul_overflow(raw, signal.integerFactor, &scaled) &&
                !__builtin_add_overflow(scaled, signal.integerOffset, &scaled)) {
                value.isInteger = true;
                value.integer = scaled;
            } else if (signal.kind == Extraction::RealScaling) {
                value.isInteger = false;
                value.real = (fitsSigned ? double(raw) : double(bits)) * signal.factor + signal.offset;
            } else {
                Fill(*decoded, *signal.signal, words, true);
            }
        }
        ++decoded;
    }
}

} // namespace dbc
