// SPDX-License-Identifier: GPL-3.0-or-later
#include "LogFrame.h"

namespace logs {
namespace {

constexpr int Lengths[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 12, 16, 20, 24, 32, 48, 64};

} // namespace

std::uint8_t FdCode(int length)
{
    std::uint8_t code = 0;
    while (code < 15 && Lengths[code] < length)
        ++code;
    return code;
}

int FdLength(std::uint8_t code) { return Lengths[code & 0x0F]; }

} // namespace logs
