// SPDX-License-Identifier: GPL-3.0-or-later
#include "FerrixLog.h"

namespace canbus {

Q_LOGGING_CATEGORY(ferrixLog, "corvane.canbus.ferrix", QtWarningMsg)

} // namespace canbus
