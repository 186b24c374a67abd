#include "BareReceiver.h"

#include "CanFrame.h"
#include "GatewayReceiver.h"
#include "ThreadPriority.h"

#include <pthread.h>

namespace bench {

BareReceiver::BareReceiver() : socket(platform::UdpSocket::Open())
{
    socket->Bind(0);
    socket->SetReceiveBuffer(traffic::ReceiveBufferBytes);
    thread = std::thread([this] {
        pthread_setname_np(pthread_self(), "bare");
        platform::RaiseThreadPriority();
        static thread_local std::uint8_t buffer[protocol::DatagramBufferSize];
        platform::SocketAddress from;
        for (;;) {
            const platform::Received got = socket->ReceiveFrom(buffer, sizeof buffer, from);
            if (got.status == platform::Received::Released)
                return;
            if (got.status == platform::Received::Datagram && got.length % protocol::FrameSize == 0)
                records.fetch_add(got.length / protocol::FrameSize, std::memory_order_relaxed);
        }
    });
}

BareReceiver::~BareReceiver()
{
    socket->Release();
    thread.join();
}

} // namespace bench
