// SPDX-License-Identifier: GPL-3.0-or-later
#include "TimeZone.h"

#include <cstdlib>

namespace platform {

void ReadTimeZoneOnce() { ::setenv("TZ", ":/etc/localtime", 0); }

} // namespace platform
