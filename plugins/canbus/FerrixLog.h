// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLoggingCategory>

namespace canbus {

// The plugin's messages, warnings only unless asked:
// QT_LOGGING_RULES="corvane.canbus.ferrix.debug=true" shows them all.
Q_DECLARE_LOGGING_CATEGORY(ferrixLog)

} // namespace canbus
