// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "LogFrame.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The objects of a BLF file that carry frames: CAN_MESSAGE, CAN_MESSAGE2,
// CAN_FD_MESSAGE, CAN_FD_MESSAGE_64, CAN_ERROR, CAN_ERROR_EXT and
// CAN_FD_ERROR_64 read; CAN_MESSAGE, CAN_FD_MESSAGE and CAN_ERROR_EXT
// written, as python-can writes them.
namespace logs::blf {

bool IsFrameObject(std::uint32_t type);

// Longer than any frame object with its extra data: a longer one is a
// broken length.
constexpr std::size_t MaxFrameObject = 1024;
constexpr std::size_t MaxWrittenObject = 32 + 84;

// object: a whole object of a frame type, from its signature. BLF channel
// 1 is can0. False where it holds no frame that can be read, with why.
bool DecodeFrame(std::string_view object, const LogTime &start, LogFrame &frame, std::string &why);

// frame as an object of header version 1, with its time stamp in
// nanoseconds after the file's start and channel its BLF channel (1 for
// can0), into out (MaxWrittenObject bytes of room); its size.
std::size_t EncodeFrame(const LogFrame &frame, std::uint16_t channel, std::uint64_t nanos, char *out);

} // namespace logs::blf
