// SPDX-License-Identifier: GPL-3.0-or-later
#include "TimedSink.h"

#include <arpa/inet.h>
#include <cstring>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace bench {

TimedSink::TimedSink() : fd(::socket(AF_INET, SOCK_DGRAM, 0))
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    const int on = 1;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0
        || ::setsockopt(fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on) != 0)
        throw std::runtime_error("timed sink: no socket");
    port = ntohs(address.sin_port);
    // The stamps are wall-clock time; the gap to the steady clock is taken once.
    timespec wall{};
    ::clock_gettime(CLOCK_REALTIME, &wall);
    offset = Clock::now().time_since_epoch() - Since(wall);
    thread = std::thread([this] { Receive(); });
}

TimedSink::~TimedSink()
{
    stopping = true;
    ::shutdown(fd, SHUT_RDWR);
    thread.join();
    ::close(fd);
}

std::vector<TimedSink::Clock::time_point> TimedSink::Arrivals()
{
    std::lock_guard lock(mutex);
    return arrivals;
}

TimedSink::Clock::duration TimedSink::Since(const timespec &time)
{
    return std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(time.tv_sec)
                                                       + std::chrono::nanoseconds(time.tv_nsec));
}

void TimedSink::Receive()
{
    std::uint8_t buffer[64];
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec))];
    while (!stopping) {
        iovec vector{buffer, sizeof buffer};
        msghdr message{};
        message.msg_iov = &vector;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        if (::recvmsg(fd, &message, 0) < 0)
            continue;
        const cmsghdr *header = CMSG_FIRSTHDR(&message);
        if (!header || header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_TIMESTAMPNS)
            continue;
        timespec stamp{};
        std::memcpy(&stamp, CMSG_DATA(header), sizeof stamp);
        std::lock_guard lock(mutex);
        arrivals.push_back(Clock::time_point(Since(stamp) + offset));
    }
}

} // namespace bench
