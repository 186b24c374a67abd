// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

// What a DBC file says about the frames on a bus: messages, their signals and
// how each signal is packed into a frame's data. Plain C++, no Qt, so that
// decoding costs no text or allocation per frame.
namespace dbc {

enum class ByteOrder { LittleEndian, BigEndian }; // @1 "Intel", @0 "Motorola"
enum class ValueType { Integer, Float, Double };   // SIG_VALTYPE_ 0, 1, 2

// A multiplexed signal is in a frame when its switch's raw value lies in one
// of these ranges (both ends included).
struct MuxRange {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
};

// Where a signal's bits lie in a frame's data, of up to 64 bytes, and how
// they read as a raw number: the one description that decoding and
// encoding work from (LayOut in SignalLayout.h makes it). The bits are mask
// at shift in a word of the eight bytes from byte first (sixteen where the
// signal spans nine bytes), little-endian for an Intel signal, big-endian
// for a Motorola one. A signal within a classic frame's eight bytes has
// first 0, so that one pair of words of a frame serves all of them.
struct BitPlace {
    static constexpr std::uint8_t NoFrame = 0xFF;
    std::uint64_t mask = 1; // length bits
    std::uint8_t first = 0;
    std::uint8_t shift = 0;
    // The frame length that holds the signal, its last byte + 1; NoFrame
    // where none does (it starts before bit 0 or runs past byte 63).
    std::uint8_t bytes = 1;
    std::uint8_t bigEndian = 0; // also the index of the word in FrameWords
    bool wide = false;          // spans nine bytes: a word of sixteen
    // 64 - length for a signed signal, else 0: the shift pair that
    // sign-extends the bits.
    std::uint8_t signShift = 0;
    bool isSigned = false;
};

struct Signal {
    std::string name;
    // The name as the file writes it where a long name replaces it (names
    // of over 32 characters stand in the file as 32-character stand-ins);
    // empty otherwise. Still accepted where a person types a name.
    std::string shortName;
    int startBit = 0;
    int length = 1;
    ByteOrder order = ByteOrder::LittleEndian;
    bool isSigned = false;
    ValueType valueType = ValueType::Integer;
    double factor = 1;
    double offset = 0;
    double minimum = 0;
    double maximum = 0;
    std::string unit;
    std::vector<std::string> receivers;
    std::string comment;
    // Value-table names by raw value (a signed signal's keys are signed).
    std::map<std::int64_t, std::string> labels;
    std::optional<double> startValue; // GenSigStartValue, a raw value
    std::map<std::string, std::string> attributes;

    bool isMultiplexor = false;
    // The index, in its message, of the switch that selects this signal, and
    // the values that select it; -1 for a signal that is always there.
    int multiplexor = -1;
    std::vector<MuxRange> multiplexValues;

    // Worked out once the file is read (see SignalLayout.h).
    BitPlace place;
    // Factor and offset as 64-bit integers, where both are whole: such a
    // signal's values are exact integers.
    bool integerScaling = false;
    std::int64_t integerFactor = 1;
    std::int64_t integerOffset = 0;

    // The name of raw's value in the value table, or null.
    const std::string *Label(std::int64_t raw) const
    {
        const auto it = labels.find(raw);
        return it == labels.end() ? nullptr : &it->second;
    }
};

enum class FrameFormat { Standard, Extended, J1939 };

struct Message {
    std::uint32_t id = 0; // 11 or 29 bits, without the file's bit 31
    FrameFormat format = FrameFormat::Standard;
    // A CAN FD frame (VFrameFormat StandardCAN_FD or ExtendedCAN_FD): up to
    // 64 bytes, which the gateway's buses do not carry.
    bool fd = false;
    std::string name;
    std::string shortName; // as Signal::shortName
    int size = 8;
    std::vector<std::string> transmitters; // BO_'s node, then BO_TX_BU_'s
    std::vector<Signal> signalList;
    std::string comment;
    std::optional<int> cycleTime; // GenMsgCycleTime, milliseconds
    std::map<std::string, std::string> attributes;
    // VECTOR__INDEPENDENT_SIG_MSG holds signals of no message; it matches no
    // frame.
    bool independent = false;

    bool Extended() const { return format != FrameFormat::Standard; }
    // By its name, or by the short name that a long one replaced.
    const Signal *Find(const std::string &signalName) const
    {
        for (const Signal &signal : signalList)
            if (signal.name == signalName)
                return &signal;
        for (const Signal &signal : signalList)
            if (!signal.shortName.empty() && signal.shortName == signalName)
                return &signal;
        return nullptr;
    }
};

struct Node {
    std::string name;
    std::string shortName; // as Signal::shortName
    std::string comment;
    std::map<std::string, std::string> attributes;
};

struct Database {
    std::string version;
    std::string busType; // BusType
    std::string comment;
    std::vector<Node> nodes;
    std::vector<Message> messages;
    std::map<std::string, std::string> attributes;

    // As Message::Find.
    const Message *Find(const std::string &messageName) const
    {
        for (const Message &message : messages)
            if (message.name == messageName)
                return &message;
        for (const Message &message : messages)
            if (!message.shortName.empty() && message.shortName == messageName)
                return &message;
        return nullptr;
    }
};

// The parameter group number of a J1939 identifier: the PDU format and
// specific bytes and the data page, where a PDU format below 240 makes the
// specific byte a destination address, which is not part of it.
inline std::uint32_t J1939Pgn(std::uint32_t id)
{
    std::uint32_t pgn = (id >> 8) & 0x3FFFF;
    if (((pgn >> 8) & 0xFF) < 240)
        pgn &= 0x3FF00;
    return pgn;
}

} // namespace dbc
