// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "UdpSocket.h"

#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

namespace bench {

// The baseline of a dump to a file: a bare recvfrom loop with the same
// receive buffer that, on the same thread, writes the log line of every
// record of each whole-record datagram (the same bytes as the dump, made by
// the same formatting code, stamped with the time it took the datagram) into
// a block, and the block to a file when it is full, counting records.
// Batched, it takes all datagrams waiting in one call (recvmmsg), stamped
// with the time of the call: the baseline of a sender faster than a recvfrom
// loop.
class BareWriter {
public:
    enum class Take { OneAtATime, Batched };
    explicit BareWriter(const QString &path, Take take = Take::OneAtATime);
    ~BareWriter();

    std::uint16_t Port() const { return socket->LocalPort(); }
    std::uint64_t Records() const { return records.load(); }

private:
    std::shared_ptr<platform::UdpSocket> socket;
    int fd;
    std::atomic<std::uint64_t> records{0};
    std::thread thread;
};

} // namespace bench
