// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ProtocolError.h"

namespace platform {

// Base of the errors platform/ and traffic/ throw, each naming what failed;
// a protocol::Error, as the protocol's own errors are. Their callers catch
// protocol::Error at their own boundary: the windows' handler guard shows
// Message in the application's error box, corvane-cli's runner prints it,
// and the gateway, the bridge and the plugin turn it into a Failure.
class Exception : public protocol::Error {
public:
    using Error::Error;
};

// A text that holds no integer.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// A failure of the event-driven UDP endpoint: no socket, or no address to
// send to.
class UDPSockError : public Exception {
public:
    using Exception::Exception;
};

// A Qt Serial Bus device that could not be created or connected.
class CanDeviceError : public Exception {
public:
    using Exception::Exception;
};

// A command line, or a name or value a person gave a program, that asks for
// what cannot be: an unknown option, a missing value, a value of the wrong
// form. The message names the option or the text and says what it takes.
class UsageError : public Exception {
public:
    using Exception::Exception;
};

} // namespace platform
