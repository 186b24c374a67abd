#include "DatagramSlots.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace platform {

DatagramSlots::DatagramSlots(std::size_t count, std::size_t slotSize)
    : count(count), slotSize(slotSize), storage(count * slotSize), headers(count),
      vectors(count), sources(count)
{
    for (std::size_t i = 0; i < count; ++i) {
        vectors[i] = {storage.data() + i * slotSize, slotSize};
        headers[i] = {};
        headers[i].msg_hdr.msg_iov = &vectors[i];
        headers[i].msg_hdr.msg_iovlen = 1;
        headers[i].msg_hdr.msg_name = &sources[i];
    }
}

DatagramSlots::~DatagramSlots() = default;

DatagramSlots::Datagram DatagramSlots::At(std::size_t i) const
{
    const msghdr &header = headers[i].msg_hdr;
    const bool oversize = (header.msg_flags & MSG_TRUNC) != 0;
    return {storage.data() + i * slotSize, oversize ? 0 : std::size_t(headers[i].msg_len),
            {sources[i].sin_addr.s_addr, ntohs(sources[i].sin_port)}, oversize};
}

} // namespace platform
