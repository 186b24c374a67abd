// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DbcDatabase.h"

#include <array>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>

namespace dbc {

// A value that a signal cannot take, or a signal that the message does not
// have or cannot carry as asked; the text names the signal and what it can
// hold.
class EncodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The frame's data: length bytes, up to 8 for a classic frame, up to 64 for
// a CAN FD one.
struct EncodedFrame {
    std::array<std::uint8_t, 64> data{};
    int length = 0;
};

// The data of a frame of message with the given signals' values, each the
// text a person writes: a physical number ("12.5", "-3", "0x1F") or a name
// of the signal's value table that is no number. A signal not given takes
// its start value (GenSigStartValue, raw) or 0, under the given ones where
// they share bits; two given signals that share bits are an error. A
// multiplexed signal is written only where its multiplexor's value selects
// it, and giving one whose multiplexor does not select it is an error.
// Throws EncodeError.
EncodedFrame Encode(const Message &message, const std::map<std::string, std::string> &values);

// Throws EncodeError where message is no classic CAN frame (a CAN FD one,
// or one of more than 8 bytes), which a gateway of classic CAN buses cannot
// carry.
void RequireClassicFrame(const Message &message);

} // namespace dbc
