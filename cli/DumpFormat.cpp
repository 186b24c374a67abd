// SPDX-License-Identifier: GPL-3.0-or-later
#include "DumpFormat.h"

#include "Candump.h"

#include <algorithm>
#include <cstring>

namespace cli {

DumpFormat::DumpFormat(bool log, DumpTime time, protocol::candump::LengthCode code, std::size_t nameWidth)
    : log(log), time(log && time != DumpTime::Zero ? DumpTime::Absolute : time), code(code),
      nameWidth(std::min(nameWidth, MaxNameChars))
{
}

void DumpFormat::Stamp(std::int64_t arrivedNs)
{
    if (firstNs < 0)
        firstNs = previousNs = arrivedNs;
    std::int64_t shownNs = arrivedNs;
    if (time == DumpTime::Delta)
        shownNs = std::max<std::int64_t>(0, arrivedNs - previousNs);
    else if (time == DumpTime::Zero)
        shownNs = std::max<std::int64_t>(0, arrivedNs - firstNs);
    previousNs = arrivedNs;
    const std::int64_t micros = shownNs / 1000;
    if (micros == shownMicros)
        return;
    shownMicros = micros;
    // candump writes absolute seconds 10 digits wide, the others 3.
    const int width = time == DumpTime::Absolute ? 10 : 3;
    char *out = stamp;
    if (!log)
        *out++ = ' ';
    out += protocol::candump::WriteTime(out, std::uint64_t(micros / 1000000),
                                        std::uint32_t(micros % 1000000), width);
    stampLength = std::size_t(out - stamp);
}

std::size_t DumpFormat::Line(char *out, std::string_view name, const protocol::BusFrame &frame,
                             std::int64_t arrivedNs)
{
    char *end = out;
    if (time != DumpTime::None) {
        Stamp(arrivedNs);
        std::memcpy(end, stamp, stampLength);
        end += stampLength;
    } else {
        *end++ = ' ';
    }
    if (log) {
        std::memcpy(end, name.data(), name.size());
        end += name.size();
        *end++ = ' ';
        end += protocol::candump::WriteFrame(end, frame, code);
    } else {
        *end++ = ' ';
        const std::size_t pad = nameWidth > name.size() ? nameWidth - name.size() : 0;
        std::memset(end, ' ', pad);
        std::memcpy(end + pad, name.data(), name.size());
        end += pad + name.size();
        end[0] = ' ';
        end[1] = ' ';
        end += 2;
        end += protocol::candump::WriteScreen(end, frame, indent, code);
        // Once an extended frame is shown, standard identifiers line up
        // under its last digits, as candump has it.
        indent = indent || frame.extended;
    }
    *end++ = '\n';
    return std::size_t(end - out);
}

} // namespace cli
