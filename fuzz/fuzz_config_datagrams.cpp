// SPDX-License-Identifier: GPL-3.0-or-later
// The datagrams of the configuration port, read as bytes alone: a reply as
// the configurator and corvane-cli read it, and a command as corvane-gateway
// reads it, with no settings fields, text or command line in the loop
// (fuzz_config_reply and fuzz_gateway_config take those), so this runs the
// parsing many times faster.

#include "Check.h"
#include "ConfigCommandCheck.h"
#include "ConfigDatagrams.h"

#include <QByteArray>
#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // A reply is its first bytes, read whole: written again, they come back.
    const int length = size > std::size_t(INT_MAX) ? INT_MAX : int(size);
    const std::optional<protocol::TConfigReply> reply =
        protocol::ParseReply(reinterpret_cast<const char *>(data), length);
    FUZZ_CHECK(reply.has_value() == (length >= protocol::TConfigReply::Size));
    if (reply) {
        const QByteArray again = protocol::ReplyDatagram(*reply);
        FUZZ_CHECK(again.size() == protocol::TConfigReply::Size);
        FUZZ_CHECK(std::equal(again.begin(), again.end(), reinterpret_cast<const char *>(data)));
    }

    // A command is the whole datagram.
    CheckConfigCommand(QByteArray(reinterpret_cast<const char *>(data), qsizetype(std::min<std::size_t>(size, 1 << 16))));
    return 0;
}
