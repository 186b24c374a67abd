// SPDX-License-Identifier: GPL-3.0-or-later
#include "AddressText.h"

#include <QtEndian>

namespace platform {

QString AddressText(const std::array<std::uint8_t, 4> &octets)
{
    return AddressText(qToBigEndian(std::uint32_t(octets[0]) << 24 | std::uint32_t(octets[1]) << 16
                                    | std::uint32_t(octets[2]) << 8 | octets[3]));
}

} // namespace platform
