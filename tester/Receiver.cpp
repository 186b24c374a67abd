#include "Receiver.h"

#include "CanFrame.h"
#include "TrafficQueue.h"

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tester {
namespace {

void Receive(const TesterConnection &connection, TrafficQueue &queue)
{
    pthread_setname_np(pthread_self(), "receiver");
    RaiseThreadPriority();
    platform::UdpSocket &socket = *connection.TesterSocket;
    std::uint8_t buffer[DatagramBufferSize];
    for (;;) {
        platform::SocketAddress from;
        const platform::Received got = socket.ReceiveFrom(buffer, sizeof buffer, from);
        if (got.status == platform::Received::Released)
            return;
        if (got.status != platform::Received::Datagram)
            continue;
        if (SplitDatagram(buffer, got.length).count == 0)
            continue;
        if (from.ip != connection.Can0Address.ip)
            continue;
        queue.PushReceived(from.port, buffer, got.length);
    }
}

} // namespace

void RaiseThreadPriority()
{
    // Lower niceness is refused without privilege; the thread then keeps its own.
    const auto tid = id_t(::syscall(SYS_gettid));
    for (int nice = -20; nice < 0; nice += 5)
        if (::setpriority(PRIO_PROCESS, tid, nice) == 0)
            return;
}

Receiver::Receiver(std::shared_ptr<const TesterConnection> connection,
                   std::shared_ptr<TrafficQueue> queue)
    : thread([connection = std::move(connection), queue = std::move(queue)] {
          Receive(*connection, *queue);
      })
{
}

Receiver::~Receiver() { thread.join(); }

} // namespace tester
