#pragma once

#include <QObject>
#include <functional>

namespace platform {

// Runs one event handler. An error that escapes it ends the handler and is
// shown in the application's error box; the program goes on.
void RunGuarded(const std::function<void()> &handler);

// Connects signal to a handler of receiver through RunGuarded, so that no
// exception ever crosses the event dispatch.
template <class Sender, class Signal, class Receiver>
QMetaObject::Connection ConnectHandler(Sender *sender, Signal signal, Receiver *receiver,
                                       void (Receiver::*handler)())
{
    return QObject::connect(sender, signal, receiver,
                            [receiver, handler] { RunGuarded([&] { (receiver->*handler)(); }); });
}

} // namespace platform
