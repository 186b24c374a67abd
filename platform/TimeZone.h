// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace platform {

// Without TZ, glibc looks at /etc/localtime again at every conversion to
// local time, and Qt devices that stamp each frame with the local clock
// (Qt's virtual bus does) then cost a file lookup per frame. Naming the same
// file in TZ keeps the zone and has it read once. A TZ already set stays.
void ReadTimeZoneOnce();

} // namespace platform
