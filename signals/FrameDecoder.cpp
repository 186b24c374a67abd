// SPDX-License-Identifier: GPL-3.0-or-later
#include "FrameDecoder.h"

#include "SignalLayout.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace dbc {

FrameDecoder::FrameDecoder(const Database &database) : database(database), standard(StandardIds, nullptr)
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
                                       kind,
                                       signal.valueType == ValueType::Integer && (signal.isSigned || signal.length < 64)});
            const Extraction &added = plan.signalList.back();
            plan.scalings.push_back({added.mask, added.factor, added.offset, added.word, added.shift, added.signShift});
            plan.allLinear = plan.allLinear && added.linear;
            plan.longest = std::max(plan.longest, added.bytesNeeded);
        }
        plans.push_back(std::move(plan));
        if (message.independent)
            continue;
        // The first of messages that share an identifier is the one found.
        if (!message.Extended()) {
            if (message.id < StandardIds && !standard[message.id])
                standard[message.id] = &message;
            continue;
        }
        extended.push_back({message.id, &message});
        if (message.format == FrameFormat::J1939)
            byPgn.push_back({J1939Pgn(message.id), &message});
    }
    for (auto *table : {&extended, &byPgn}) {
        std::stable_sort(table->begin(), table->end(),
                         [](const Entry &a, const Entry &b) { return a.key < b.key; });
        table->erase(std::unique(table->begin(), table->end(),
                                 [](const Entry &a, const Entry &b) { return a.key == b.key; }),
                     table->end());
    }
}

const Message *FrameDecoder::Lookup(const std::vector<Entry> &table, std::uint32_t key)
{
    const auto found = std::lower_bound(table.begin(), table.end(), key,
                                        [](const Entry &entry, std::uint32_t k) { return entry.key < k; });
    return found != table.end() && found->key == key ? found->message : nullptr;
}

const Message *FrameDecoder::Find(std::uint32_t id, bool isExtended) const
{
    if (!isExtended)
        return id < StandardIds ? standard[id] : nullptr;
    if (const Message *exact = Lookup(extended, id))
        return exact;
    return byPgn.empty() ? nullptr : Lookup(byPgn, J1939Pgn(id));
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

inline const FrameDecoder::Plan *FrameDecoder::PlanOf(const Message &message) const
{
    // A message of another database has no plan here: it takes the general
    // path, which reads the message itself.
    const Message *first = database.messages.data();
    const std::less<const Message *> before;
    if (before(&message, first) || !before(&message, first + database.messages.size()))
        return nullptr;
    const Plan &plan = plans[std::size_t(&message - first)];
    return plan.multiplexed ? nullptr : &plan;
}

void FrameDecoder::Decode(const Message &message, const std::uint8_t *data, int length,
                          std::vector<DecodedSignal> &out) const
{
    const FrameWords words = WordsOf(data, length);
    const Plan *found = PlanOf(message);
    if (!found) {
        DecodeMultiplexed(message, words, length, out);
        return;
    }
    const Plan &plan = *found;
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
                value.SetInteger(scaled);
            } else if (signal.kind == Extraction::RealScaling) {
                value.SetReal((fitsSigned ? double(raw) : double(bits)) * signal.factor + signal.offset);
            } else {
                Fill(*decoded, *signal.signal, words, true);
            }
        }
        ++decoded;
    }
}

namespace {

// A linear signal's value: the shift pair sign-extends a signed one and
// leaves an unsigned one as it is, without a branch.
double Scaled(std::uint64_t bits, std::uint8_t signShift, double factor, double offset)
{
    const std::int64_t raw = std::int64_t(bits << signShift) >> signShift;
    return double(raw) * factor + offset;
}

constexpr double Absent = std::numeric_limits<double>::quiet_NaN();

} // namespace

void FrameDecoder::DecodeValues(const Message &message, const std::uint8_t *data, int length,
                                std::vector<double> &values) const
{
    const std::size_t count = message.signalList.size();
    values.resize(count);
    const Plan *plan = PlanOf(message);
    if (!plan) {
        // Multiplexed: which signals the frame carries is the general
        // decoder's to work out.
        thread_local std::vector<DecodedSignal> decoded;
        Decode(message, data, length, decoded);
        std::fill(values.begin(), values.end(), Absent);
        for (const DecodedSignal &signal : decoded)
            if (signal.present)
                values[std::size_t(signal.signal - message.signalList.data())] = signal.value.AsDouble();
        return;
    }
    const FrameWords words = WordsOf(data, length);
    const std::uint64_t both[2] = {words.little, words.big};
    double *value = values.data();
    if (plan->allLinear && length >= plan->longest) {
        for (const Scaling &signal : plan->scalings)
            *value++ = Scaled((both[signal.word] >> signal.shift) & signal.mask, signal.signShift, signal.factor,
                              signal.offset);
        return;
    }
    for (const Extraction &signal : plan->signalList) {
        if (signal.bytesNeeded > length) {
            *value++ = Absent;
            continue;
        }
        const std::uint64_t bits = (both[signal.word] >> signal.shift) & signal.mask;
        *value++ = signal.linear ? Scaled(bits, signal.signShift, signal.factor, signal.offset)
                                 : ToPhysical(*signal.signal, bits).AsDouble();
    }
}

} // namespace dbc
