// SPDX-License-Identifier: GPL-3.0-or-later
#include "DatagramSlots.h"

#include <arpa/inet.h>
#include <cstring>
#include <ctime>
#include <netinet/in.h>
#include <sys/socket.h>

namespace platform {

DatagramSlots::DatagramSlots(std::size_t count, std::size_t slotSize)
    : count(count), slotSize(slotSize), storage(count * slotSize), headers(count),
      vectors(count), sources(count), controls(count * ControlSize)
{
    static_assert(ControlSize >= CMSG_SPACE(sizeof(timespec)));
    for (std::size_t i = 0; i < count; ++i) {
        vectors[i] = {storage.data() + i * slotSize, slotSize};
        headers[i] = {};
        headers[i].msg_hdr.msg_iov = &vectors[i];
        headers[i].msg_hdr.msg_iovlen = 1;
        headers[i].msg_hdr.msg_name = &sources[i];
        headers[i].msg_hdr.msg_control = controls.data() + i * ControlSize;
    }
}

DatagramSlots::~DatagramSlots() = default;

DatagramSlots::Datagram DatagramSlots::At(std::size_t i) const
{
    msghdr header = headers[i].msg_hdr;
    const bool oversize = (header.msg_flags & MSG_TRUNC) != 0;
    Datagram datagram{storage.data() + i * slotSize,
                      oversize ? 0 : std::size_t(headers[i].msg_len),
                      {sources[i].sin_addr.s_addr, ntohs(sources[i].sin_port)},
                      oversize,
                      0};
    for (cmsghdr *item = CMSG_FIRSTHDR(&header); item; item = CMSG_NXTHDR(&header, item)) {
        if (item->cmsg_level == SOL_SOCKET && item->cmsg_type == SCM_TIMESTAMPNS) {
            timespec time{};
            std::memcpy(&time, CMSG_DATA(item), sizeof time);
            datagram.arrivedNs = std::int64_t(time.tv_sec) * 1000000000 + time.tv_nsec;
        }
    }
    return datagram;
}

} // namespace platform
