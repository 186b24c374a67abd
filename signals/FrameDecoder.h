// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DbcDatabase.h"
#include "PhysicalValue.h"

#include <cstdint>
#include <vector>

namespace dbc {

struct DecodedSignal {
    const Signal *signal = nullptr;
    // False where the frame is too short to hold the signal (or its
    // multiplexor): nothing else of it is known.
    bool present = false;
    std::uint64_t bits = 0;
    PhysicalValue value;
    const std::string *label = nullptr; // the value table's name, or null
};

// Finds the message of a frame and works out its signals. Built once per
// database; the database must outlive it.
class FrameDecoder {
public:
    explicit FrameDecoder(const Database &database);

    // The message of a data frame: the exact identifier and format first,
    // then, for an extended frame, a J1939 message of the same parameter
    // group (priority and source address ignored). Null for none.
    const Message *Find(std::uint32_t id, bool extended) const;

    // The message's signals that the frame carries, in the message's order:
    // a multiplexed signal only where its multiplexor selects it. Reads no
    // byte past length. out is overwritten, so that one vector serves
    // every frame without allocating.
    void Decode(const Message &message, const std::uint8_t *data, int length,
                std::vector<DecodedSignal> &out) const;

    // The message's signals as numbers, for plotting and arithmetic: one
    // value for each signal of the message, in its order, NaN for a signal
    // that the frame does not carry (too short, or not selected by its
    // multiplexor). No exact integers and no value-table names: Decode
    // gives those. values is resized to the message's signal count.
    void DecodeValues(const Message &message, const std::uint8_t *data, int length,
                      std::vector<double> &values) const;

private:
    // What decoding needs of a signal, packed together so that a message's
    // signals lie in a few cache lines; the signal itself is the one of the
    // same index in the message.
    struct Extraction {
        enum Kind : std::uint8_t {
            WholeScaling, // factor and offset whole: an exact integer
            RealScaling,  // a double of an integer signal
            General,      // float, double or a value table: ToPhysical
        };
        BitPlace place;
        std::int64_t integerFactor;
        std::int64_t integerOffset;
        double factor;
        double offset;
        Kind kind;
        // Its raw bits read as a signed 64-bit integer, then scaled: every
        // integer signal but an unsigned one of 64 bits.
        bool linear;
    };
    // The same, as numbers only: what DecodeValues reads for each signal,
    // two signals to a cache line.
    struct Scaling {
        BitPlace place;
        double factor;
        double offset;
    };
    struct Plan {
        std::vector<Extraction> signalList;
        std::vector<Scaling> scalings;
        // Multiplexed, or a signal past the first eight bytes: the general
        // decoder's to decode.
        bool general = false;
        // Every signal linear: a frame of at least longest bytes is decoded
        // without a branch per signal.
        bool allLinear = true;
        std::uint8_t longest = 0;
    };
    // The fast plan of a message of this database that is not general;
    // null for others.
    const Plan *PlanOf(const Message &message) const;

    struct Entry {
        std::uint32_t key;
        const Message *message;
    };
    static const Message *Lookup(const std::vector<Entry> &table, std::uint32_t key);
    static constexpr std::uint32_t StandardIds = 0x800;

    const Database &database;
    std::vector<Plan> plans; // one for each of database's messages, in order
    // Found for every frame: a standard identifier indexes a table, an
    // extended one is looked up in sorted order (no hashing, no division).
    std::vector<const Message *> standard;
    std::vector<Entry> extended;
    std::vector<Entry> byPgn; // J1939 parameter groups
};

} // namespace dbc
