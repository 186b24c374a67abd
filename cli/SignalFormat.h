// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BusFrame.h"
#include "Candump.h"
#include "FrameDecoder.h"
#include "SignalCsv.h"

#include <string>
#include <string_view>
#include <vector>

namespace cli {

// A frame and what the database made of it, for decode and dump --dbc.
struct DecodedFrame {
    std::string_view time;    // "1702720000.123456"
    std::string_view channel; // "can0"
    const protocol::BusFrame &frame; // of a CAN FD frame, its identifier and format
    const protocol::candump::FdData *fd; // a CAN FD frame's flags and data; null for a classic frame
    bool error; // an error frame, frame.id its class
    const dbc::Message *message; // null for a frame of no message
    const std::vector<dbc::DecodedSignal> &signalValues;
};

// The frame's candump line (given, without its line end), then the message
// and its signals: "  Engine: Speed=1000 km/h Gear=Neutral Temp=?", a
// value-table name in place of its value, or after it in quotes where the
// name alone could be misread (G=0 "2", Mode=1 "two\u000Alines"), "?" for a
// signal the frame is too short for. A frame of no message is its line alone.
void AppendText(std::string &out, std::string_view frameLine, const DecodedFrame &decoded);

// RFC 4180 rows, one for each signal, under CsvHeader: the physical value
// and the value table's name apart. A frame of no message has no row.
using dbc::CsvHeader;
void AppendCsv(std::string &out, const DecodedFrame &decoded);

// One JSON object on one line: time, channel, id, extended, data (a CAN FD
// frame's marked "fd", "brs" and "esi" where set), and for a frame of a message its name, its signals (value, unit, label) and the
// names of those missing.
void AppendJson(std::string &out, const DecodedFrame &decoded);

} // namespace cli
