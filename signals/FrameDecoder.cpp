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
            plan.general = plan.general || signal.multiplexor >= 0 || !InFirstWords(signal.place);
            Extraction::Kind kind = Extraction::General;
            if (signal.valueType == ValueType::Integer && signal.labels.empty())
                kind = signal.integerScaling ? Extraction::WholeScaling : Extraction::RealScaling;
            plan.signalList.push_back({signal.place, signal.integerFactor, signal.integerOffset, signal.factor,
                                       signal.offset, kind,
                                       signal.valueType == ValueType::Integer && (signal.isSigned || signal.length < 64)});
            plan.scalings.push_back({signal.place, signal.factor, signal.offset});
            plan.allLinear = plan.allLinear && plan.signalList.back().linear;
            plan.longest = std::max(plan.longest, signal.place.bytes);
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

// The bits of a signal that the frame holds: from the frame's first words,
// or, past them, from its data.
std::uint64_t BitsOf(const BitPlace &place, const FrameWords &words, const std::uint8_t *data, int length)
{
    return InFirstWords(place) ? RawBits(place, words) : RawBits(place, data, length);
}

void Fill(DecodedSignal &decoded, const Signal &signal, std::uint64_t bits)
{
    decoded.bits = bits;
    decoded.value = ToPhysical(signal, bits);
    if (!signal.labels.empty())
        decoded.label = signal.Label(RawValue(signal, decoded.bits));
}

// Any message, and the only way for one with multiplexed signals or signals
// past the first eight bytes: a signal
// is in the frame when its multiplexor chain selects it (the reader has made sure chains end).
// Signals whose multiplexor comes later in the message are settled on a
// later pass.
void DecodeGeneral(const Message &message, const std::uint8_t *data, int length, std::vector<DecodedSignal> &out)
{
    const FrameWords words = WordsOf(data, length);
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
            DecodedSignal &decoded = out[i];
            decoded.signal = &signal;
            decoded.present = verdict == Selected;
            decoded.label = nullptr;
            if (decoded.present)
                Fill(decoded, signal, BitsOf(signal.place, words, data, length));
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
    return plan.general ? nullptr : &plan;
}

void FrameDecoder::Decode(const Message &message, const std::uint8_t *data, int length,
                          std::vector<DecodedSignal> &out) const
{
    const Plan *found = PlanOf(message);
    if (!found) {
        DecodeGeneral(message, data, length, out);
        return;
    }
    const FrameWords words = WordsOf(data, length);
    const Plan &plan = *found;
    const std::size_t count = plan.signalList.size();
    out.resize(count);
    DecodedSignal *decoded = out.data();
    const Signal *definition = message.signalList.data();
    for (const Extraction &signal : plan.signalList) {
        decoded->signal = definition;
        decoded->label = nullptr;
        decoded->present = signal.place.bytes <= length;
        if (decoded->present) {
            const std::uint64_t bits = RawBits(signal.place, words);
            decoded->bits = bits;
            PhysicalValue &value = decoded->value;
            // Sign-extended by the shift pair; an unsigned signal keeps its
            // bits (a value above 2^63 - 1 takes the exact path below).
            const std::int64_t raw = RawValue(signal.place, bits);
            const bool fitsSigned = signal.place.isSigned || raw >= 0;
            std::int64_t scaled;
            if (signal.kind == Extraction::WholeScaling && fitsSigned &&
                !__builtin_mul_overflow(raw, signal.integerFactor, &scaled) &&
                !__builtin_add_overflow(scaled, signal.integerOffset, &scaled)) {
                value.SetInteger(scaled);
            } else if (signal.kind == Extraction::RealScaling) {
                value.SetReal((fitsSigned ? double(raw) : double(bits)) * signal.factor + signal.offset);
            } else {
                Fill(*decoded, *definition, bits);
            }
        }
        ++decoded;
        ++definition;
    }
}

namespace {

// A linear signal's value: the shift pair sign-extends a signed one and
// leaves an unsigned one as it is, without a branch.
double Scaled(std::uint64_t bits, const BitPlace &place, double factor, double offset)
{
    return double(RawValue(place, bits)) * factor + offset;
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
        // Which signals the frame carries, and where, is the general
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
    double *value = values.data();
    if (plan->allLinear && length >= plan->longest) {
        for (const Scaling &signal : plan->scalings)
            *value++ = Scaled(RawBits(signal.place, words), signal.place, signal.factor, signal.offset);
        return;
    }
    const Signal *definition = message.signalList.data();
    for (const Extraction &signal : plan->signalList) {
        if (signal.place.bytes > length) {
            *value++ = Absent;
        } else {
            const std::uint64_t bits = RawBits(signal.place, words);
            *value++ = signal.linear ? Scaled(bits, signal.place, signal.factor, signal.offset)
                                     : ToPhysical(*definition, bits).AsDouble();
        }
        ++definition;
    }
}

} // namespace dbc
