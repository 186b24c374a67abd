// SPDX-License-Identifier: GPL-3.0-or-later
#include "BareReceiver.h"

#include "CanFrame.h"
#include "DatagramSlots.h"
#include "GatewayReceiver.h"
#include "ThreadPriority.h"

#include <pthread.h>

namespace bench {

BareReceiver::BareReceiver(Take take, std::uint16_t port) : socket(platform::UdpSocket::Open())
{
    socket->Bind(port);
    socket->SetReceiveBuffer(traffic::ReceiveBufferBytes);
    thread = std::thread([this, take] {
        pthread_setname_np(pthread_self(), "bare");
        platform::RaiseThreadPriority();
        const auto count = [this](std::size_t length) {
            if (length % protocol::FrameSize == 0)
                records.fetch_add(length / protocol::FrameSize, std::memory_order_relaxed);
        };
        static thread_local std::uint8_t buffer[protocol::DatagramBufferSize];
        platform::SocketAddress from;
        platform::DatagramSlots batch(take == Take::Batched ? 64 : 1, protocol::DatagramBufferSize);
        for (;;) {
            if (take == Take::Batched) {
                const platform::Received got = socket->ReceiveMany(batch);
                if (got.status == platform::Received::Released)
                    return;
                for (std::size_t i = 0; got.status == platform::Received::Datagram && i < got.length; ++i) {
                    if (!batch.At(i).oversize)
                        count(batch.At(i).length);
                }
            } else {
                const platform::Received got = socket->ReceiveFrom(buffer, sizeof buffer, from);
                if (got.status == platform::Received::Released)
                    return;
                if (got.status == platform::Received::Datagram)
                    count(got.length);
            }
        }
    });
}

BareReceiver::~BareReceiver()
{
    socket->Release();
    thread.join();
}

} // namespace bench
