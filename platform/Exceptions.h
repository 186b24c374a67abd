#pragma once

#include <QString>
#include <exception>

namespace platform {

// Base of the errors that end a click handler; the handler guard shows
// Message in the application's error box.
class Exception : public std::exception {
public:
    explicit Exception(QString message) : Message(std::move(message)), utf8(Message.toUtf8()) {}
    const char *what() const noexcept override { return utf8.constData(); }

    const QString Message;

private:
    const QByteArray utf8;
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

} // namespace platform
