#include "Receiver.h"

#include "CanFrame.h"
#include "DatagramSlots.h"
#include "TrafficQueue.h"

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace tester {
namespace {

// Datagrams taken off the socket in one call, at most.
constexpr std::size_t DatagramsPerReceive = 64;

void Receive(const TesterConnection &connection, TrafficQueue &queue)
{
    pthread_setname_np(pthread_self(), "receiver");
    RaiseThreadPriority();
    platform::UdpSocket &socket = *connection.TesterSocket;
    platform::DatagramSlots room(DatagramsPerReceive, DatagramBufferSize);
    std::vector<TrafficQueue::Datagram> accepted;
    accepted.reserve(room.Count());
    for (;;) {
        const platform::Received got = socket.ReceiveMany(room);
        if (got.status == platform::Received::Released)
            return;
        if (got.status != platform::Received::Datagram)
            continue;
        accepted.clear();
        for (std::size_t i = 0; i < got.length; ++i) {
            const platform::DatagramSlots::Datagram datagram = room.At(i);
            if (datagram.oversize || SplitDatagram(datagram.data, datagram.length).count == 0)
                continue;
            if (datagram.from.ip != connection.Can0Address.ip)
                continue;
            accepted.push_back({datagram.from.port, datagram.data, datagram.length});
        }
        if (!accepted.empty())
            queue.PushReceived(accepted.data(), accepted.size());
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
