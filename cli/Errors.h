#pragma once

#include <QString>
#include <stdexcept>

namespace cli {

// What a command throws; the one place that runs commands turns it into a
// message on standard error and the exit status.
class Error : public std::runtime_error {
public:
    explicit Error(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString Message() const { return QString::fromStdString(what()); }
};

// The command line asks for something that cannot be done: exit status 2.
// The message names the option or value.
class UsageError : public Error {
public:
    using Error::Error;
};

// Something failed while running: exit status 1. The message names what
// failed and where.
class RunError : public Error {
public:
    using Error::Error;
};

} // namespace cli
