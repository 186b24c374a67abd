// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "UdpSocket.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

namespace bench {

// The baseline: a bare recvfrom loop on its own socket, with the tester's
// receive buffer, counting the records of whole-record datagrams. Batched,
// it takes all datagrams waiting in one call (recvmmsg) instead: a sink that
// plays the gateway for a sender faster than a recvfrom loop.
class BareReceiver {
public:
    enum class Take { OneAtATime, Batched };
    // Bound to port (0: one the system chooses); Port() is 0 when port was
    // taken.
    explicit BareReceiver(Take take = Take::OneAtATime, std::uint16_t port = 0);
    ~BareReceiver();

    std::uint16_t Port() const { return socket->LocalPort(); }
    std::uint64_t Records() const { return records.load(); }

private:
    std::shared_ptr<platform::UdpSocket> socket;
    std::atomic<std::uint64_t> records{0};
    std::thread thread;
};

} // namespace bench
