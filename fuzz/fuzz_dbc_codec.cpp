// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary frames, classic and CAN FD, against a database of every kind of
// signal: the message a frame finds is the one of its identifier (or J1939
// group), and the values decoded from it, written back as a person would
// type them, encode to a frame that decodes to the same values: the same
// bits where the scaling is whole, the same value to a step (or to the
// precision of a float) otherwise.

#include "Check.h"
#include "DbcReader.h"
#include "FrameDecoder.h"
#include "FrameEncoder.h"
#include "PhysicalValue.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

namespace {

const char Database[] = R"(VERSION ""
BU_: ECU
BA_DEF_ BO_ "VFrameFormat" ENUM "StandardCAN","ExtendedCAN","reserved","J1939PG";
BO_ 100 Little: 8 ECU
 SG_ U16 : 0|16@1+ (0.1,0) [0|0] "" ECU
 SG_ S8 : 16|8@1- (1,-40) [0|0] "" ECU
 SG_ One : 24|1@1- (1,0) [0|0] "" ECU
 SG_ Odd : 25|13@1+ (3,7) [0|0] "" ECU
 SG_ Rest : 38|26@1- (0.001,-5) [0|0] "" ECU
BO_ 200 Big: 8 ECU
 SG_ B16 : 7|16@0+ (1,0) [0|0] "" ECU
 SG_ B12 : 19|12@0- (0.5,0) [0|0] "" ECU
 SG_ B20 : 43|20@0+ (-2,100) [0|0] "" ECU
BO_ 300 Wide: 8 ECU
 SG_ U64 : 0|64@1+ (1,0) [0|0] "" ECU
BO_ 301 WideSigned: 8 ECU
 SG_ S64 : 7|64@0- (1,0) [0|0] "" ECU
BO_ 310 Floats: 8 ECU
 SG_ F : 0|32@1- (1,0) [0|0] "" ECU
 SG_ G : 32|32@1- (0.5,1) [0|0] "" ECU
BO_ 311 Double: 8 ECU
 SG_ D : 0|64@1- (1,0) [0|0] "" ECU
BO_ 500 Mux: 8 ECU
 SG_ S1 M : 0|4@1+ (1,0) [0|0] "" ECU
 SG_ S2 m1M : 4|4@1+ (1,0) [0|0] "" ECU
 SG_ V1 m2 : 8|8@1+ (1,0) [0|0] "" ECU
 SG_ V2 m0 : 16|16@1- (1,0) [0|0] "" ECU
 SG_ V3 m3 : 16|8@1+ (1,0) [0|0] "" ECU
BO_ 600 Fd: 64 ECU
 SG_ Near : 4|16@1+ (0.5,0) [0|0] "" ECU
 SG_ Across : 63|16@0- (1,0) [0|0] "" ECU
 SG_ Nine : 100|64@1+ (1,0) [0|0] "" ECU
 SG_ NineBig : 203|64@0- (1,0) [0|0] "" ECU
 SG_ End : 500|12@1+ (3,1) [0|0] "" ECU
BO_ 2364540158 EEC1: 8 ECU
 SG_ Speed : 24|16@1+ (0.125,0) [0|0] "rpm" ECU
BO_ 2565537790 Request: 3 ECU
 SG_ Pgn : 0|24@1+ (1,0) [0|0] "" ECU
SIG_VALTYPE_ 310 F : 1;
SIG_VALTYPE_ 310 G : 1;
SIG_VALTYPE_ 311 D : 2;
SG_MUL_VAL_ 500 S2 S1 1-1;
SG_MUL_VAL_ 500 V1 S2 2-2;
SG_MUL_VAL_ 500 V2 S1 0-0, 4-15;
SG_MUL_VAL_ 500 V3 S1 3-3;
BA_ "VFrameFormat" BO_ 2364540158 3;
BA_ "VFrameFormat" BO_ 2565537790 3;
)";

const dbc::ReadResult &Read()
{
    static const dbc::ReadResult read = dbc::ReadDbc(Database);
    return read;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 5)
        return 0;
    static const dbc::FrameDecoder decoder(Read().database);
    FUZZ_CHECK(!Read().HasErrors());
    std::uint32_t id;
    std::memcpy(&id, data, 4);
    bool extended = id & 0x80000000u;
    id &= extended ? 0x1FFFFFFFu : 0x7FFu;
    const int length = std::min<int>(int(size) - 5, 64);
    const std::uint8_t *bytes = data + 5;
    // Most frames should find a message: with the fifth byte's top bit set,
    // it picks one, and the identifier is its own or, for J1939, its group
    // from another node at another priority.
    const auto &messages = Read().database.messages;
    const dbc::Message &picked = messages[data[4] % messages.size()];
    if (data[4] & 0x80) {
        extended = picked.Extended();
        id = picked.id;
        if (picked.format == dbc::FrameFormat::J1939)
            id = (picked.id & 0x3FFFF00u) | data[0] | (std::uint32_t(data[1] & 0x1C) << 24);
        FUZZ_CHECK(decoder.Find(id, extended) == &picked);
    }
    const dbc::Message *message = decoder.Find(id, extended);
    if (!message)
        return 0;
    std::vector<dbc::DecodedSignal> first;
    decoder.Decode(*message, bytes, length, first);
    // The numbers are the exact values as doubles, NaN for what is left out.
    std::vector<double> numbers;
    decoder.DecodeValues(*message, bytes, length, numbers);
    std::size_t carried = 0;
    for (const dbc::DecodedSignal &decoded : first) {
        const double number = numbers[std::size_t(decoded.signal - message->signalList.data())];
        const double exact = decoded.value.AsDouble();
        carried += decoded.present ? 1 : 0;
        FUZZ_CHECK(decoded.present ? (std::isnan(exact) ? std::isnan(number)
                                                         : number == exact ||
                                                               std::fabs(number - exact) <= std::fabs(exact) * 1e-15)
                                   : std::isnan(number));
    }
    FUZZ_CHECK(std::size_t(std::count_if(numbers.begin(), numbers.end(), [](double n) { return !std::isnan(n); })) <=
               carried);
    std::map<std::string, std::string> values;
    for (const dbc::DecodedSignal &decoded : first) {
        if (!decoded.present)
            return 0; // a short frame: encoding writes whole messages
        if (!std::isfinite(decoded.value.AsDouble()))
            return 0;
        values[decoded.signal->name] = dbc::FormatNumber(decoded.value);
    }
    const dbc::EncodedFrame frame = dbc::Encode(*message, values);
    std::vector<dbc::DecodedSignal> second;
    decoder.Decode(*message, frame.data.data(), frame.length, second);
    FUZZ_CHECK(second.size() == first.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        const dbc::Signal &signal = *first[i].signal;
        FUZZ_CHECK(second[i].signal == &signal);
        if (first[i].value.IsInteger()) {
            FUZZ_CHECK(second[i].bits == first[i].bits);
        } else {
            // A step of the signal, or what a float or double holds of the
            // scaled number (a float's smallest values vanish in an offset).
            const double a = first[i].value.AsDouble();
            const double b = second[i].value.AsDouble();
            const double scale = std::fabs(a) + std::fabs(signal.offset);
            const double tolerance = signal.valueType == dbc::ValueType::Float    ? scale * 1.2e-7
                                     : signal.valueType == dbc::ValueType::Double ? scale * 1e-15
                                                                                  : std::fabs(signal.factor) / 2 + scale * 1e-15;
            FUZZ_CHECK(std::fabs(a - b) <= tolerance);
        }
    }
    return 0;
}
