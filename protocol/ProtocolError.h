// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

namespace protocol {

// Base of the errors the protocol's readers throw (a text that is no frame,
// a log that cannot be read), each naming what failed. The libraries above
// build their own errors on it, so that a caller's one boundary catches
// them all: the windows' handler guard, corvane-cli's runner, a thread that
// turns an error into a Failure.
class Error : public std::exception {
public:
    // Built from the argument, not the member: a member read in a base's
    // constructor is checked against a type the object does not have yet
    // where the sanitizer cannot look it up (no descriptor left).
    explicit Error(const QString &message) : Message(message), utf8(message.toUtf8()) {}
    const char *what() const noexcept override { return utf8.constData(); }

    const QString Message;

private:
    const QByteArray utf8;
};

} // namespace protocol
