// SPDX-License-Identifier: GPL-3.0-or-later
#include "DbcReader.h"
#include "Figures.h"
#include "SignalDatabase.h"
#include "FrameDecoder.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace bench {

const char EightSignalsDbc[] = R"(VERSION ""
BU_: ECU
BO_ 291 Powertrain: 8 ECU
 SG_ Speed : 0|16@1+ (0.01,0) [0|655.35] "km/h" ECU
 SG_ Torque : 16|12@1- (0.5,0) [-1024|1023.5] "Nm" ECU
 SG_ Gear : 28|4@1+ (1,0) [0|15] "" ECU
 SG_ Temp : 56|8@1+ (1,-40) [-40|215] "degC" ECU
 SG_ Pedal : 47|10@0+ (0.1,0) [0|102.3] "%" ECU
 SG_ Brake : 37|1@0+ (1,0) [0|1] "" ECU
 SG_ Counter : 36|3@0+ (1,0) [0|7] "" ECU
 SG_ Voltage : 53|6@0+ (0.1,0) [0|6.3] "V" ECU
)";

namespace {

using Clock = std::chrono::steady_clock;

// The same message decoded by hand, as code written for that one message
// would: every shift, mask and scale a constant; a function of its own, as
// the library's decoder is.
__attribute__((noinline)) double DecodeByHand(const std::uint8_t *d)
{
    std::uint64_t le;
    std::memcpy(&le, d, 8);
    const double speed = double(le & 0xFFFF) * 0.01;
    const auto torqueBits = std::int32_t((le >> 16) & 0xFFF);
    const double torque = double(torqueBits & 0x800 ? torqueBits - 0x1000 : torqueBits) * 0.5;
    const double gear = double((le >> 28) & 0xF);
    const double temp = double(d[7]) - 40;
    const double pedal = double(((std::uint32_t(d[5]) << 2) | (d[6] >> 6)) & 0x3FF) * 0.1;
    const double brake = double((d[4] >> 5) & 1);
    const double counter = double((d[4] >> 2) & 7);
    const double voltage = double(d[6] & 0x3F) * 0.1;
    return speed + torque + gear + temp + pedal + brake + counter + voltage;
}

std::vector<std::uint8_t> RandomFrames(std::size_t count)
{
    std::vector<std::uint8_t> bytes(count * 8);
    std::mt19937 random(7);
    for (auto &byte : bytes)
        byte = std::uint8_t(random());
    return bytes;
}

// Frames a second over a run of about the given time, and the sum of what
// came out, so that nothing is optimized away.
template <typename Decode>
double Rate(const std::vector<std::uint8_t> &frames, double seconds, Decode decode, double &sink)
{
    const std::size_t count = frames.size() / 8;
    std::size_t done = 0;
    const auto start = Clock::now();
    const auto end = start + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
        for (std::size_t i = 0; i < count; ++i) {
            sink += decode(&frames[i * 8]);
            // As far as the compiler knows, the frames may have changed: each
            // one is decoded anew, as frames from a socket would be.
            asm volatile("" ::: "memory");
        }
        done += count;
    }
    return double(done) / std::chrono::duration<double>(Clock::now() - start).count();
}

// A DBC file of about the given size: many messages of eight signals, with
// comments, attributes and value tables as large files have them.
std::string LargeFile(std::size_t size)
{
    std::string text = "VERSION \"\"\nNS_ :\n\tCM_\n\tBA_DEF_\n\tVAL_\nBS_:\nBU_: ECU Dash\n"
                       "BA_DEF_ BO_ \"GenMsgCycleTime\" INT 0 65535;\n";
    for (int id = 1; text.size() < size; ++id) {
        const std::string n = std::to_string(id);
        text += "BO_ " + n + " Message" + n + ": 8 ECU\n";
        for (int s = 0; s < 8; ++s)
            text += " SG_ Signal" + n + "_" + std::to_string(s) + " : " + std::to_string(s * 8) +
                    "|8@1+ (0.5,-10) [-10|117.5] \"unit\" Dash\n";
        text += "CM_ BO_ " + n + " \"Message " + n + ", sent every 10 ms by the engine unit\";\n";
        text += "BA_ \"GenMsgCycleTime\" BO_ " + n + " 10;\n";
        text += "VAL_ " + n + " Signal" + n + "_0 0 \"Off\" 1 \"On\" 2 \"Error\" ;\n";
    }
    return text;
}

// A file of count messages of one signal each, extended identifiers, as
// the generated files of a whole vehicle's buses.
std::string ManyMessages(int count)
{
    std::string text = "VERSION \"\"\nBS_:\nBU_: ECU\n";
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        text += "BO_ " + std::to_string(0x80000000u + std::uint32_t(i)) + " M" + n + ": 8 ECU\n SG_ S" + n +
                " : 0|8@1+ (1,0) [0|255] \"\" ECU\n";
    }
    return text;
}

// The better of two reads, so that the first one's cold memory does not
// count against one size only.
double ReadSeconds(const std::string &text)
{
    double best = 0;
    for (int round = 0; round < 2; ++round) {
        const auto start = Clock::now();
        const std::size_t messages = dbc::ReadDbc(text).database.messages.size();
        const double seconds = messages > 0 ? std::chrono::duration<double>(Clock::now() - start).count() : 0;
        best = round == 0 ? seconds : std::min(best, seconds);
    }
    return best;
}

} // namespace

std::vector<Figure> SignalDecoding(const Settings &settings)
{
    const dbc::ReadResult read = dbc::ReadDbc(EightSignalsDbc);
    const dbc::FrameDecoder decoder(read.database);
    const std::vector<std::uint8_t> frames = RandomFrames(4096);
    const double seconds = settings.quick ? 0.5 : 3;
    double sink = 0;
    std::vector<double> values;
    const auto decodeValues = [&](const std::uint8_t *data) {
        decoder.DecodeValues(*decoder.Find(291, false), data, 8, values);
        double sum = 0;
        for (const double value : values)
            sum += value;
        return sum;
    };
    std::vector<dbc::DecodedSignal> out;
    const auto decodeExact = [&](const std::uint8_t *data) {
        decoder.Decode(*decoder.Find(291, false), data, 8, out);
        double sum = 0;
        for (const dbc::DecodedSignal &decoded : out)
            sum += decoded.value.AsDouble();
        return sum;
    };
    const double ours = Rate(frames, seconds, decodeValues, sink);
    const double exact = Rate(frames, seconds, decodeExact, sink);
    // Called through a pointer the compiler cannot see through, so that it
    // runs once for each frame as the library's decoder does.
    double (*volatile handDecoder)(const std::uint8_t *) = DecodeByHand;
    const double byHand = Rate(frames, seconds, [&](const std::uint8_t *data) { return handDecoder(data); }, sink);
    // Every side must compute the same values, or the race means nothing.
    bool agree = true;
    for (std::size_t i = 0; i < frames.size() / 8; ++i) {
        const double expected = DecodeByHand(&frames[i * 8]);
        agree = agree && std::fabs(decodeValues(&frames[i * 8]) - expected) < 1e-9 &&
                std::fabs(decodeExact(&frames[i * 8]) - expected) < 1e-9;
    }
    // Two saturated 1 Mbit/s buses of 8-byte frames: about 18,000 frames/s.
    const auto twoBuses = [](double rate) { return QString::number(rate / 18000.0, 'f', 0) + " x two buses"; };
    const QString disagree = QStringLiteral("NOT MEASURED: the decoders disagree");

    const std::string large = LargeFile(1 << 20);
    const auto start = Clock::now();
    const int rounds = settings.quick ? 3 : 10;
    std::size_t messages = 0;
    for (int i = 0; i < rounds; ++i)
        messages += dbc::ReadDbc(large).database.messages.size();
    const double readSeconds = std::chrono::duration<double>(Clock::now() - start).count() / rounds;
    // The bare pass: finding each line of the same bytes.
    const auto bareStart = Clock::now();
    std::size_t lines = 0;
    for (int i = 0; i < rounds; ++i)
        for (const char *at = large.data(); (at = static_cast<const char *>(std::memchr(at, '\n', large.data() + large.size() - at))); ++at)
            ++lines;
    const double bareSeconds = std::chrono::duration<double>(Clock::now() - bareStart).count() / rounds;

    // Reading grows with the file: twice the messages of the baseline, about
    // twice its time.
    const double manySeconds = ReadSeconds(ManyMessages(160000));
    const double halfSeconds = ReadSeconds(ManyMessages(80000));

    return {
        Figure(QStringLiteral("DBC decoding to numbers, 8 signals (frames/s, 1 core)"), ours, byHand,
               QStringLiteral("frames/s"), QStringLiteral(">= 1.8M, 0.5"), true,
               agree ? twoBuses(ours) : disagree),
        Figure(QStringLiteral("DBC decoding, exact values and names (frames/s)"), exact, byHand,
               QStringLiteral("frames/s"), QStringLiteral(">= 1.8M"), true,
               agree ? twoBuses(exact) : disagree),
        Figure(QStringLiteral("DBC reading, 1 MB file"), readSeconds * 1000, bareSeconds * 1000,
               QStringLiteral("ms"), QStringLiteral("< 100 ms"), false,
               QString("%1 messages; baseline: a pass over its lines").arg(messages / std::size_t(rounds)) +
                   (lines == 0 ? QStringLiteral(" (none)") : QString())),
        Figure(QStringLiteral("DBC reading, 160,000 messages"), manySeconds, 2 * halfSeconds, QStringLiteral("s"),
               QStringLiteral("< 2 s, linear"), false,
               QStringLiteral("baseline: twice the time of 80,000 messages")),
    };
}

} // namespace bench
