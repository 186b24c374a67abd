#include "Receiver.h"

#include "CanFrame.h"
#include "DatagramSlots.h"
#include "ThreadPriority.h"
#include "TrafficQueue.h"

#include <pthread.h>
#include <vector>

namespace tester {
namespace {

// Datagrams taken off the socket in one call, at most.
constexpr std::size_t DatagramsPerReceive = 64;

void Receive(const TesterConnection &connection, const std::atomic<std::uint16_t> &devicePort,
             TrafficQueue &queue)
{
    pthread_setname_np(pthread_self(), "receiver");
    platform::RaiseThreadPriority();
    platform::UdpSocket &socket = *connection.TesterSocket;
    // The same room takes every receive, so the kernel writes into memory
    // that is already mapped and warm however long a flood lasts.
    platform::DatagramSlots room(DatagramsPerReceive, protocol::DatagramBufferSize);
    std::vector<TrafficQueue::Datagram> accepted;
    accepted.reserve(room.Count());
    for (;;) {
        const platform::Received got = socket.ReceiveMany(room);
        if (got.status == platform::Received::Released)
            return;
        if (got.status != platform::Received::Datagram)
            continue;
        const std::uint16_t port = devicePort.load(std::memory_order_relaxed);
        accepted.clear();
        for (std::size_t i = 0; i < got.length; ++i) {
            const platform::DatagramSlots::Datagram datagram = room.At(i);
            const protocol::FrameRun records = protocol::SplitDatagram(datagram.data, datagram.length);
            if (datagram.oversize || records.count == 0)
                continue;
            if (datagram.from.ip != connection.Can0Address.ip)
                continue;
            const int channel = protocol::ChannelOfPort(datagram.from.port, port);
            if (channel >= 0)
                accepted.push_back({channel, records.data, records.count});
        }
        if (!accepted.empty())
            queue.PushReceived(accepted.data(), accepted.size());
    }
}

} // namespace

Receiver::Receiver(std::shared_ptr<const TesterConnection> connection,
                   std::shared_ptr<TrafficQueue> queue)
    : devicePort(connection->DevicePort()),
      thread([this, connection = std::move(connection), queue = std::move(queue)] {
          Receive(*connection, devicePort, *queue);
      })
{
}

Receiver::~Receiver() { thread.join(); }

void Receiver::ClassifyBy(std::uint16_t port) { devicePort.store(port, std::memory_order_relaxed); }

} // namespace tester
