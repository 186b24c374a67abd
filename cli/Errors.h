// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Exceptions.h"

namespace cli {

// What a command throws; the one place that runs commands turns it into a
// message on standard error and the exit status. Errors of platform/ and
// traffic/ reach that place as they are, as run errors.
class Error : public platform::Exception {
public:
    using Exception::Exception;
};

// The command line asks for something that cannot be done: exit status 2.
// The message names the option or value. The one of every program's command
// line, so that the refusals of the shared readers and the commands' own
// are one kind.
using UsageError = platform::UsageError;

// Something failed while running: exit status 1. The message names what
// failed and where.
class RunError : public Error {
public:
    using Error::Error;
};

} // namespace cli
