#pragma once

#include <QString>

namespace cli {

// One line on standard error from the program or one of its commands:
// "corvane-cli dump: 0 datagrams dropped".
void Tell(const QString &who, const QString &message);

} // namespace cli
