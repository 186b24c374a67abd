// SPDX-License-Identifier: GPL-3.0-or-later
#include "DbcChecks.h"

#include <algorithm>
#include <bitset>
#include <map>

namespace dbc {
namespace {

constexpr int MaxBytes = 64;
using BitSet = std::bitset<8 * MaxBytes + 64>;

// The sizes of a CAN FD frame's data.
constexpr int FdSizes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 12, 16, 20, 24, 32, 48, 64};

// A signal's bits as the file numbers them (bit b of byte n is 8n + b):
// up from the start bit for little-endian, and for big-endian down from it
// to bit 0 of its byte, then on from bit 7 of the next. Counted here on
// their own, not by the decoder's layout, so that the two check each other.
struct SignalBits {
    BitSet bits;
    int lastByte = 0;
};

SignalBits BitsOf(const Signal &signal)
{
    SignalBits out;
    int position = signal.startBit;
    for (int i = 0; i < signal.length; ++i) {
        if (position >= int(out.bits.size())) {
            out.lastByte = int(out.bits.size()) / 8;
            break;
        }
        out.bits.set(std::size_t(position));
        out.lastByte = std::max(out.lastByte, position / 8);
        if (signal.order == ByteOrder::LittleEndian)
            ++position;
        else
            position = position % 8 == 0 ? position + 15 : position - 1;
    }
    return out;
}

// What a signal needs of its multiplexors to be in a frame: for each switch
// on its way up, the values that select the next step.
std::map<int, std::vector<MuxRange>> Conditions(const Message &message, std::size_t index)
{
    std::map<int, std::vector<MuxRange>> conditions;
    const Signal *signal = &message.signalList[index];
    for (std::size_t hops = 0; signal->multiplexor >= 0 && hops < message.signalList.size(); ++hops) {
        conditions.emplace(signal->multiplexor, signal->multiplexValues);
        signal = &message.signalList[std::size_t(signal->multiplexor)];
    }
    return conditions;
}

bool Intersect(const std::vector<MuxRange> &a, const std::vector<MuxRange> &b)
{
    for (const MuxRange &x : a)
        for (const MuxRange &y : b)
            if (x.low <= y.high && y.low <= x.high)
                return true;
    return false;
}

// Whether no value of the switches puts both signals in one frame.
bool Exclusive(const std::map<int, std::vector<MuxRange>> &a, const std::map<int, std::vector<MuxRange>> &b)
{
    for (const auto &[switchIndex, ranges] : a)
        if (const auto other = b.find(switchIndex); other != b.end() && !Intersect(ranges, other->second))
            return true;
    return false;
}

void CheckSize(ReadState &state, std::size_t index)
{
    Message &message = state.result.database.messages[index];
    const Place at = state.messagePlaces[index];
    // Many files give an FD message its size and no VFrameFormat.
    if (!message.fd && message.size > 8) {
        state.Report(Diagnostic::Note, at,
                     "message " + message.name + " is " + std::to_string(message.size) +
                         " bytes long, which only CAN FD frames are; read as an FD message");
        message.fd = true;
    }
    if (!message.fd)
        return;
    const int *size = std::lower_bound(std::begin(FdSizes), std::end(FdSizes), message.size);
    if (*size != message.size) {
        state.Report(Diagnostic::Warning, at,
                     "FD message " + message.name + " is " + std::to_string(message.size) +
                         " bytes long, which no CAN FD frame is; read as " + std::to_string(*size));
        message.size = *size;
    }
}

} // namespace

void CheckMessage(ReadState &state, std::size_t index)
{
    Message &message = state.result.database.messages[index];
    // Its signals share no frame.
    if (message.independent)
        return;
    CheckSize(state, index);
    std::vector<Place> &places = state.signalPlaces[index];
    const int capacity = std::max(message.size, 8);
    std::vector<bool> drop(message.signalList.size(), false);
    bool dropping = false;
    for (std::size_t i = 0; i < message.signalList.size(); ++i) {
        const Signal &signal = message.signalList[i];
        const int lastByte = BitsOf(signal).lastByte;
        if (lastByte >= capacity) {
            state.skippedSomething = true;
            state.Report(Diagnostic::Warning, places[i],
                         "signal " + signal.name + " runs past the last bit of its message; skipped");
            drop[i] = dropping = true;
        } else if (lastByte >= message.size) {
            state.Report(Diagnostic::Warning, places[i],
                         "signal " + signal.name + " lies past the " + std::to_string(message.size) +
                             " bytes of message " + message.name + "; decoded from frames that are long enough");
        }
        if (signal.factor == 0)
            state.Report(Diagnostic::Warning, places[i],
                         "signal " + signal.name + " has a factor of 0, so that every value of it reads as its offset");
    }
    if (dropping)
        DropSignals(message, places, std::move(drop));

    std::vector<BitSet> bits;
    std::vector<std::map<int, std::vector<MuxRange>>> conditions;
    for (std::size_t i = 0; i < message.signalList.size(); ++i) {
        bits.push_back(BitsOf(message.signalList[i]).bits);
        conditions.push_back(Conditions(message, i));
    }
    for (std::size_t j = 1; j < message.signalList.size(); ++j)
        for (std::size_t i = 0; i < j; ++i) {
            const BitSet shared = bits[i] & bits[j];
            if (shared.none() || Exclusive(conditions[i], conditions[j]))
                continue;
            std::size_t first = 0;
            while (!shared.test(first))
                ++first;
            state.Report(Diagnostic::Warning, places[j],
                         "signal " + message.signalList[j].name + " shares bits with signal " +
                             message.signalList[i].name + " in message " + message.name + " (bit " +
                             std::to_string(first) + " and on)");
        }
}

void DropSignals(Message &message, std::vector<Place> &places, std::vector<bool> drop)
{
    auto &list = message.signalList;
    // A signal whose switch goes is never selected either.
    for (bool more = true; more;) {
        more = false;
        for (std::size_t i = 0; i < list.size(); ++i)
            if (!drop[i] && list[i].multiplexor >= 0 && drop[std::size_t(list[i].multiplexor)]) {
                drop[i] = true;
                more = true;
            }
    }
    std::vector<Signal> kept;
    std::vector<Place> keptPlaces;
    std::vector<int> newIndex(list.size(), -1);
    for (std::size_t i = 0; i < list.size(); ++i)
        if (!drop[i]) {
            newIndex[i] = int(kept.size());
            kept.push_back(std::move(list[i]));
            keptPlaces.push_back(places[i]);
        }
    for (Signal &signal : kept)
        if (signal.multiplexor >= 0)
            signal.multiplexor = newIndex[std::size_t(signal.multiplexor)];
    list = std::move(kept);
    places = std::move(keptPlaces);
}

} // namespace dbc
