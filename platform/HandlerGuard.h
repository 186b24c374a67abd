// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <functional>
#include <utility>

namespace platform {

// Runs one event handler. An error that escapes it ends the handler and is
// shown in the application's error box; the program goes on.
void RunGuarded(const std::function<void()> &handler);

// Connects signal to a handler of receiver through RunGuarded, so that no
// exception ever crosses the event dispatch. The handler takes the signal's
// arguments, or none.
template <class Sender, class Signal, class Receiver, class... Args>
QMetaObject::Connection ConnectHandler(Sender *sender, Signal signal, Receiver *receiver,
                                       void (Receiver::*handler)(Args...))
{
    return QObject::connect(sender, signal, receiver, [receiver, handler](Args... args) {
        RunGuarded([&] { (receiver->*handler)(std::forward<Args>(args)...); });
    });
}

} // namespace platform
