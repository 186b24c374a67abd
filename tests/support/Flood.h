// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "UdpSocket.h"

#include <QByteArray>
#include <QtGlobal>
#include <atomic>
#include <memory>
#include <thread>

namespace testsupport {

// Sends one datagram over and over to 127.0.0.1:to from a socket of its own
// (bound to from, or to a free port), on a thread of its own, until stopped:
// at most for 30 seconds and two million datagrams, so that it always ends.
class Flood {
public:
    Flood(QByteArray datagram, quint16 to, quint16 from = 0);
    ~Flood();

    Flood(const Flood &) = delete;
    Flood &operator=(const Flood &) = delete;

    // Ends the flood and waits for its thread.
    void Stop();
    bool Bound() const { return bound; }
    quint16 Port() const { return socket->LocalPort(); }
    // Datagrams the system took so far.
    quint64 Sent() const { return sent.load(); }

private:
    std::shared_ptr<platform::UdpSocket> socket;
    bool bound = false;
    std::atomic<quint64> sent{0};
    std::atomic<bool> stop{false};
    std::thread thread;
};

} // namespace testsupport
