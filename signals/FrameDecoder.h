// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DbcDatabase.h"
#include "PhysicalValue.h"

#include <cstdint>
#include <unordered_map>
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

private:
    // What decoding needs of a signal, packed together so that a message's
    // signals lie in a few cache lines.
    struct Extraction {
        enum Kind : std::uint8_t {
            WholeScaling, // factor and offset whole: an exact integer
            RealScaling,  // a double of an integer signal
            General,      // float, double or a value table: ToPhysical
        };
        std::uint64_t mask;
        std::int64_t integerFactor;
        std::int64_t integerOffset;
        double factor;
        double offset;
        const Signal *signal;
        std::uint8_t word;        // 0: the little-endian word, 1: the big-endian one
        std::uint8_t shift;
        std::uint8_t signShift;   // 64 - length for a signed signal, else 0
        std::uint8_t bytesNeeded; // 9 where it lies past a classic frame
        bool isSigned;
        Kind kind;
    };
    struct Plan {
        std::vector<Extraction> signalList;
        bool multiplexed = false;
    };

    const Database &database;
    std::vector<Plan> plans; // one for each of database's messages, in order
    std::unordered_map<std::uint32_t, const Message *> byId; // id | extended << 31
    std::unordered_map<std::uint32_t, const Message *> byPgn;
};

} // namespace dbc
