// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace platform {

// The system's text for an errno value, for messages that name what failed.
QString SystemErrorText(int error);

} // namespace platform
