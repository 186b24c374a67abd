// SPDX-License-Identifier: GPL-3.0-or-later
#include "TrcErrors.h"

namespace logs {
namespace {

// linux/can/error.h
constexpr std::uint32_t ProtocolViolation = 0x08; // CAN_ERR_PROT
constexpr std::uint32_t BusError = 0x80;          // CAN_ERR_BUSERROR
constexpr std::uint32_t Counters = 0x200;         // CAN_ERR_CNT
constexpr std::uint8_t BitError = 0x01 | 0x08 | 0x10; // CAN_ERR_PROT_BIT, _BIT0, _BIT1
constexpr std::uint8_t FormError = 0x02;
constexpr std::uint8_t StuffError = 0x04;
constexpr std::uint8_t WhileSending = 0x80; // CAN_ERR_PROT_TX

} // namespace

void FillErrorFrame(const TrcError &error, LogFrame &frame)
{
    frame.kind = FrameKind::Error;
    frame.extended = false;
    frame.id = ProtocolViolation | BusError;
    if (error.receiveCount != 0 || error.transmitCount != 0)
        frame.id |= Counters;
    frame.dlc = 8;
    frame.length = 8;
    frame.data = {};
    frame.data[2] = std::uint8_t(error.kind == 1 ? 0x01 : error.kind == 2 ? FormError : error.kind == 4 ? StuffError : 0);
    if (error.sending)
        frame.data[2] |= WhileSending;
    frame.data[3] = error.position;
    frame.data[6] = error.transmitCount;
    frame.data[7] = error.receiveCount;
}

TrcError TrcErrorOf(const LogFrame &frame)
{
    TrcError error;
    const std::uint8_t type = frame.data[2];
    error.kind = type & BitError ? 1 : type & FormError ? 2 : type & StuffError ? 4 : 8;
    error.sending = (type & WhileSending) != 0;
    error.position = frame.data[3];
    if (frame.id & Counters) {
        error.transmitCount = frame.data[6];
        error.receiveCount = frame.data[7];
    }
    return error;
}

} // namespace logs
