// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Check.h"
#include "ConfigDatagrams.h"

#include <QByteArray>
#include <array>
#include <cstdint>

// A datagram on corvane-gateway's configuration port is a read request, or a
// write whose record writes back to the same datagram and reads back as the
// configurator reads a reply, or neither.
inline void CheckConfigCommand(const QByteArray &datagram)
{
    const protocol::ConfigCommand command = protocol::ParseConfigCommand(datagram);
    switch (command.kind) {
    case protocol::ConfigCommand::Read:
        FUZZ_CHECK(datagram == protocol::ReadRequest());
        break;
    case protocol::ConfigCommand::Write: {
        FUZZ_CHECK(protocol::WriteDatagram(command.record) == datagram);
        const std::array<std::uint8_t, 6> mac{1, 2, 3, 4, 5, 6};
        const QByteArray reply = protocol::ReplyDatagram({command.record, mac});
        const auto read = protocol::ParseReply(reply.constData(), int(reply.size()));
        FUZZ_CHECK(read && read->Mac == mac);
        FUZZ_CHECK(read->Config.ToBytes() == command.record.ToBytes());
        break;
    }
    case protocol::ConfigCommand::Malformed:
        FUZZ_CHECK(datagram != protocol::ReadRequest());
        FUZZ_CHECK(datagram.size() != 46 || !datagram.startsWith("\xAA\xBB"));
        break;
    }
}
