// SPDX-License-Identifier: GPL-3.0-or-later
#include "Flood.h"

#include <arpa/inet.h>
#include <chrono>

namespace testsupport {

Flood::Flood(QByteArray datagram, quint16 to, quint16 from)
    : socket(platform::UdpSocket::Open()), bound(socket && socket->Bind(from))
{
    if (!bound)
        return;
    thread = std::thread([this, datagram = std::move(datagram), to] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        const platform::SocketAddress target{htonl(INADDR_LOOPBACK), to};
        for (quint64 attempt = 0; !stop.load() && attempt < 2'000'000; ++attempt) {
            if (socket->SendTo(datagram.constData(), std::size_t(datagram.size()), target))
                ++sent;
            // Now and then a pause, so that the receivers keep up and the
            // machine stays usable; the clock is read at the same pace.
            if (attempt % 64 == 63) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                if (std::chrono::steady_clock::now() > end)
                    break;
            }
        }
    });
}

Flood::~Flood() { Stop(); }

void Flood::Stop()
{
    stop.store(true);
    if (thread.joinable())
        thread.join();
}

} // namespace testsupport
