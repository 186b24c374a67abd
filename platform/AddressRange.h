// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>

namespace platform {

// A run of IPv4 addresses to ask, first to last inclusive, in host byte
// order so that they count up.
struct AddressRange {
    std::uint32_t first = 0;
    std::uint32_t last = 0;

    std::uint64_t Count() const { return std::uint64_t(last) - first + 1; }
};

// The addresses a text names, as nmap and ping sweeps write them:
//   192.168.0.0/24    the subnet without its network and broadcast
//                     addresses; /31 and /32 both addresses, or the one
//                     (RFC 3021)
//   192.168.0.100-120 the last number counting up to 120 (or a whole
//                     address after the '-')
//   192.168.0.101     that address
// A range that holds 0.0.0.0, 255.255.255.255 or a multicast address is
// refused, as is a text of another form: a UsageError that names the text.
AddressRange ReadAddressRange(QStringView text);

// How refusals describe the form.
QString AddressRangeForm();

} // namespace platform
