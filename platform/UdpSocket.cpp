// SPDX-License-Identifier: GPL-3.0-or-later
#include "UdpSocket.h"

#include "DatagramSlots.h"

#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <cerrno>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {
namespace {

sockaddr_in ToNative(const SocketAddress &address)
{
    sockaddr_in native{};
    native.sin_family = AF_INET;
    native.sin_port = htons(address.port);
    native.sin_addr.s_addr = address.ip;
    return native;
}

} // namespace

std::uint32_t InetAddr(const QString &text)
{
    return ::inet_addr(text.toLocal8Bit().constData());
}

std::shared_ptr<UdpSocket> UdpSocket::Open()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    if (fd < 0)
        return nullptr;
    return std::shared_ptr<UdpSocket>(new UdpSocket(fd));
}

UdpSocket::~UdpSocket() { ::close(fd); }

bool UdpSocket::Bind(std::uint16_t port, std::uint32_t ip)
{
    const sockaddr_in local = ToNative({ip, port});
    return ::bind(fd, reinterpret_cast<const sockaddr *>(&local), sizeof local) == 0;
}

std::uint16_t UdpSocket::LocalPort() const
{
    sockaddr_in local{};
    socklen_t length = sizeof local;
    if (::getsockname(fd, reinterpret_cast<sockaddr *>(&local), &length) != 0)
        return 0;
    return ntohs(local.sin_port);
}

void UdpSocket::SetReceiveBuffer(int bytes)
{
    // The forced form passes the system's cap where the process may do so.
    if (::setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &bytes, sizeof bytes) != 0)
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
}

void UdpSocket::EnableArrivalTimes()
{
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
}

bool UdpSocket::SendTo(const void *data, std::size_t size, const SocketAddress &to)
{
    const sockaddr_in native = ToNative(to);
    // MSG_NOSIGNAL: a send on a released socket must fail, not raise SIGPIPE.
    return ::sendto(fd, data, size, MSG_NOSIGNAL, reinterpret_cast<const sockaddr *>(&native),
                    sizeof native)
        == ssize_t(size);
}

std::size_t UdpSocket::SendMany(const void *data, std::size_t size, std::size_t stride,
                                std::size_t count, const SocketAddress &to)
{
    sockaddr_in native = ToNative(to);
    std::array<iovec, SendBatch> vectors{};
    std::array<mmsghdr, SendBatch> headers{};
    const auto *bytes = static_cast<const std::uint8_t *>(data);
    std::size_t sent = 0;
    while (sent < count) {
        const std::size_t batch = std::min(count - sent, SendBatch);
        for (std::size_t i = 0; i < batch; ++i) {
            vectors[i] = {const_cast<std::uint8_t *>(bytes + (sent + i) * stride), size};
            headers[i] = {};
            headers[i].msg_hdr.msg_name = &native;
            headers[i].msg_hdr.msg_namelen = sizeof native;
            headers[i].msg_hdr.msg_iov = &vectors[i];
            headers[i].msg_hdr.msg_iovlen = 1;
        }
        // A datagram goes whole or not at all. The system may take only the
        // first part of a batch, and the rest is offered again; a call that
        // takes none is a refusal, as a single send would meet it.
        const int got = ::sendmmsg(fd, headers.data(), unsigned(batch), MSG_NOSIGNAL);
        if (got <= 0)
            return sent;
        sent += std::size_t(got);
    }
    return sent;
}

bool UdpSocket::WaitForDatagram(int timeoutMs)
{
    pollfd waiting{fd, POLLIN, 0};
    for (;;) {
        const int ready = ::poll(&waiting, 1, timeoutMs);
        if (ready >= 0 || errno != EINTR)
            return ready != 0 || released.load();
    }
}

Received UdpSocket::ReceiveFrom(void *buffer, std::size_t size, SocketAddress &from)
{
    for (;;) {
        sockaddr_in source{};
        socklen_t length = sizeof source;
        // MSG_TRUNC makes the call report the datagram's real length.
        const ssize_t got = ::recvfrom(fd, buffer, size, MSG_TRUNC,
                                       reinterpret_cast<sockaddr *>(&source), &length);
        if (released.load())
            return {Received::Released, 0};
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return {Received::Failed, 0};
        }
        if (std::size_t(got) > size)
            return {Received::Oversize, 0};
        from = {source.sin_addr.s_addr, ntohs(source.sin_port)};
        return {Received::Datagram, std::size_t(got)};
    }
}

Received UdpSocket::ReceiveMany(DatagramSlots &batch)
{
    for (;;) {
        for (std::size_t i = 0; i < batch.count; ++i) {
            msghdr &header = batch.headers[i].msg_hdr;
            header.msg_namelen = sizeof(sockaddr_in);
            header.msg_flags = 0;
            header.msg_controllen = DatagramSlots::ControlSize;
        }
        const int got = ::recvmmsg(fd, batch.headers.data(), unsigned(batch.count),
                                   MSG_WAITFORONE, nullptr);
        if (released.load())
            return {Received::Released, 0};
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return {Received::Failed, 0};
        }
        return {Received::Datagram, std::size_t(got)};
    }
}

std::uint32_t UdpSocket::Drops() const
{
    std::uint32_t memory[SK_MEMINFO_VARS] = {};
    socklen_t length = sizeof memory;
    if (::getsockopt(fd, SOL_SOCKET, SO_MEMINFO, memory, &length) != 0 || length <= SK_MEMINFO_DROPS * sizeof(std::uint32_t))
        return 0;
    return memory[SK_MEMINFO_DROPS];
}

void UdpSocket::Release()
{
    if (!released.exchange(true))
        ::shutdown(fd, SHUT_RDWR);
}

} // namespace platform
