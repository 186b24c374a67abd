// SPDX-License-Identifier: GPL-3.0-or-later
// A DBC file of arbitrary bytes: the reader ends in a database and
// diagnostics at places inside the file, every signal it keeps lies where a
// decoder can find it, every multiplexor chain ends, and decoding each
// message from frames of every length reads nothing past them.

#include "Check.h"
#include "DbcReader.h"
#include "FrameDecoder.h"
#include "SignalLayout.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const dbc::ReadResult read = dbc::ReadDbc(text);
    // Lines end at LF, CR LF or a lone CR.
    const auto lines = std::count(text.begin(), text.end(), '\n') + std::count(text.begin(), text.end(), '\r') + 1;
    for (const dbc::Diagnostic &diagnostic : read.diagnostics) {
        FUZZ_CHECK(!diagnostic.message.empty());
        FUZZ_CHECK(diagnostic.line >= 0 && diagnostic.line <= lines);
        FUZZ_CHECK(diagnostic.column >= 0);
    }
    const dbc::FrameDecoder decoder(read.database);
    std::vector<dbc::DecodedSignal> out;
    for (const dbc::Message &message : read.database.messages) {
        FUZZ_CHECK(message.id <= 0x1FFFFFFF);
        FUZZ_CHECK(message.Extended() || message.id <= 0x7FF);
        const int count = int(message.signalList.size());
        for (const dbc::Signal &signal : message.signalList) {
            FUZZ_CHECK(signal.length >= 1 && signal.length <= 64);
            FUZZ_CHECK(signal.place.bytes == dbc::BitPlace::NoFrame || (signal.place.bytes >= 1 && signal.place.bytes <= 64));
            FUZZ_CHECK(signal.multiplexor >= -1 && signal.multiplexor < count);
            int hops = 0;
            for (int at = signal.multiplexor; at >= 0; at = message.signalList[std::size_t(at)].multiplexor)
                FUZZ_CHECK(++hops <= count);
        }
        // Every classic length and every longer CAN FD one.
        for (const int length : {0, 1, 2, 3, 4, 5, 6, 7, 8, 12, 16, 20, 24, 32, 48, 64}) {
            std::vector<std::uint8_t> frame(data, data + std::min<std::size_t>(size, std::size_t(length)));
            frame.resize(std::size_t(length), 0xA5);
            decoder.Decode(message, frame.data(), length, out);
            for (const dbc::DecodedSignal &decoded : out) {
                const bool fits = dbc::Fits(*decoded.signal, length);
                FUZZ_CHECK(!decoded.present || fits);
                FUZZ_CHECK(decoded.present || !fits || decoded.signal->multiplexor >= 0);
            }
        }
    }
    return 0;
}
