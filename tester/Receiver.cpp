#include "Receiver.h"

#include "CanFrame.h"
#include "DatagramSlots.h"
#include "ThreadPriority.h"
#include "TrafficQueue.h"

#include <cstring>
#include <pthread.h>
#include <vector>

namespace tester {
namespace {

// Datagrams taken off the socket in one call, at most.
constexpr std::size_t DatagramsPerReceive = 64;

void Receive(const TesterConnection &connection, TrafficQueue &queue)
{
    pthread_setname_np(pthread_self(), "receiver");
    platform::RaiseThreadPriority();
    platform::UdpSocket &socket = *connection.TesterSocket;
    platform::DatagramSlots room(DatagramsPerReceive, DatagramBufferSize);
    static_assert(DatagramsPerReceive * DatagramBufferSize <= ChunkPool::ChunkBytes);
    ChunkPool::Chunk chunk;
    std::size_t used = ChunkPool::ChunkBytes;
    std::vector<TrafficQueue::Datagram> accepted;
    accepted.reserve(room.Count());
    for (;;) {
        if (ChunkPool::ChunkBytes - used < room.Bytes()) {
            chunk = queue.NewChunk();
            used = 0;
        }
        // The kernel writes straight into the chunk; what is kept is then
        // closed up behind what came before, which moves nothing for full
        // datagrams and a few bytes for short ones.
        room.Place(chunk.get() + used);
        const platform::Received got = socket.ReceiveMany(room);
        if (got.status == platform::Received::Released)
            return;
        if (got.status != platform::Received::Datagram)
            continue;
        accepted.clear();
        std::size_t end = used;
        for (std::size_t i = 0; i < got.length; ++i) {
            const platform::DatagramSlots::Datagram datagram = room.At(i);
            if (datagram.oversize || SplitDatagram(datagram.data, datagram.length).count == 0)
                continue;
            if (datagram.from.ip != connection.Can0Address.ip)
                continue;
            std::uint8_t *const place = chunk.get() + end;
            if (place != datagram.data)
                std::memmove(place, datagram.data, datagram.length);
            accepted.push_back({datagram.from.port, place, datagram.length});
            end += datagram.length;
        }
        // What a full queue drops leaves its room to the next receive.
        if (!accepted.empty())
            used += queue.PushReceived(chunk, accepted.data(), accepted.size());
    }
}

} // namespace

Receiver::Receiver(std::shared_ptr<const TesterConnection> connection,
                   std::shared_ptr<TrafficQueue> queue)
    : thread([connection = std::move(connection), queue = std::move(queue)] {
          Receive(*connection, *queue);
      })
{
}

Receiver::~Receiver() { thread.join(); }

} // namespace tester
