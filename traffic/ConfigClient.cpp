// SPDX-License-Identifier: GPL-3.0-or-later
#include "ConfigClient.h"

#include "AddressText.h"
#include "OpenBound.h"
#include "SystemError.h"

#include <QByteArray>
#include <algorithm>
#include <cerrno>

namespace traffic {
namespace {

// A buffer for any datagram, so that a reply longer than its 50 bytes is still
// taken: what follows the MAC address is not read.
constexpr std::size_t MaxDatagram = 65536;

} // namespace

std::shared_ptr<platform::UdpSocket> BindHostEnd(platform::SocketAddress at, const QString &portTaken)
{
    platform::Expected<std::shared_ptr<platform::UdpSocket>> socket = platform::OpenBound(at, portTaken);
    if (!socket)
        throw ConfigError(socket.Error());
    return std::move(*socket);
}

ConfigClient::ConfigClient(const ConfigClientOptions &options)
    : options(options), socket(BindHostEnd({options.bindIp, options.hostPort}, options.portTaken)),
      buffer(MaxDatagram)
{
}

QString ConfigClient::GatewayText() const
{
    return platform::AddressText(options.gateway);
}

protocol::TConfigReply ConfigClient::Read()
{
    const int attempts = std::max(options.attempts, 1);
    const Clock::duration timeout = std::chrono::milliseconds(options.timeoutMs);
    // An answer that comes in late from an earlier exchange must not pass for
    // this one's.
    Drain();
    const Clock::time_point start = Clock::now();
    for (int sent = 1; sent <= attempts; ++sent) {
        Send(protocol::ReadRequest());
        if (std::optional<protocol::TConfigReply> reply = AwaitReply(start + timeout * sent / attempts))
            return *reply;
    }
    throw ConfigError(QStringLiteral("no reply from %1 within %2 ms (%3 read requests from port %4)")
                          .arg(GatewayText())
                          .arg(options.timeoutMs)
                          .arg(attempts)
                          .arg(socket->LocalPort()));
}

protocol::TConfigReply ConfigClient::Write(const protocol::TGatewayConfig &record)
{
    const int attempts = std::max(options.attempts, 1);
    const QByteArray datagram = protocol::WriteDatagram(record);
    protocol::TConfigReply kept;
    for (int sent = 0; sent < attempts; ++sent) {
        Send(datagram);
        kept = Read();
        if (kept.Config.ToBytes() == record.ToBytes())
            break;
    }
    return kept;
}

void ConfigClient::Send(const QByteArray &datagram)
{
    if (!socket->SendTo(datagram.constData(), std::size_t(datagram.size()), options.gateway))
        throw ConfigError(QStringLiteral("cannot send to %1: %2").arg(GatewayText(), platform::SystemErrorText(errno)));
}

void ConfigClient::Drain()
{
    platform::SocketAddress from;
    while (socket->WaitForDatagram(0)) {
        if (socket->ReceiveFrom(buffer.data(), buffer.size(), from).status != platform::Received::Datagram)
            return;
    }
}

std::optional<protocol::TConfigReply> ConfigClient::AwaitReply(Clock::time_point until)
{
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
        if (left.count() <= 0 || !socket->WaitForDatagram(int(left.count())))
            return std::nullopt;
        platform::SocketAddress from;
        const platform::Received got = socket->ReceiveFrom(buffer.data(), buffer.size(), from);
        if (got.status == platform::Received::Failed)
            throw ConfigError(QStringLiteral("cannot receive at port %1: %2")
                                  .arg(socket->LocalPort())
                                  .arg(platform::SystemErrorText(errno)));
        // The host port may also be where the gateway sends its CAN traffic:
        // only a whole reply from the configuration service counts.
        if (got.status != platform::Received::Datagram || !(from == options.gateway))
            continue;
        if (std::optional<protocol::TConfigReply> reply =
                protocol::ParseReply(buffer.data(), int(got.length)))
            return reply;
    }
}

} // namespace traffic
