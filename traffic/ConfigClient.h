// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ConfigDatagrams.h"
#include "Exceptions.h"
#include "UdpSocket.h"

#include <QString>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace traffic {

// Where the configuration exchange runs, and how patiently.
struct ConfigClientOptions {
    // The gateway's configuration service; ip in network byte order.
    platform::SocketAddress gateway{0, protocol::GatewayConfigPort};
    // The host's end. The configurator sends from and listens at port 4800,
    // so a gateway may answer there whatever port a request came from; 0
    // takes any free port, which serves a gateway that answers the sender.
    std::uint32_t bindIp = 0; // network byte order; 0: every local address
    std::uint16_t hostPort = protocol::HostConfigPort;
    // How long one answer may take, and how many requests go out in that
    // time, evenly spaced: a lost datagram costs a retry, not the command.
    int timeoutMs = 1000;
    int attempts = 3;
    // What the calling program says when another socket holds the host
    // port: how to choose another (its option or field); nothing when empty.
    QString portTaken;
};

// A failed exchange; the message names what failed and where: "no reply
// from 127.0.0.1:3000 within 1000 ms".
class ConfigError : public platform::Exception {
public:
    using Exception::Exception;
};

// The socket of a configuration exchange's host end; ConfigError when it
// cannot be bound, with portTaken where another socket holds the port.
std::shared_ptr<platform::UdpSocket> BindHostEnd(platform::SocketAddress at, const QString &portTaken);

// A synchronous client of the gateway's configuration service: one call
// sends, waits for the answer and returns it, or throws ConfigError.
class ConfigClient {
public:
    // Opens and binds the host's socket; ConfigError when it cannot, with
    // portTaken where another socket holds the host port.
    explicit ConfigClient(const ConfigClientOptions &options);

    // The gateway's record and MAC address.
    protocol::TConfigReply Read();

    // Sends the record, then reads the gateway's record back. The gateway
    // acknowledges nothing, so a write that went missing shows as a record
    // that differs, and is sent again, up to attempts writes in all. Returns
    // the last record read back: the caller sees what the gateway kept.
    protocol::TConfigReply Write(const protocol::TGatewayConfig &record);

    // "127.0.0.1:3000", for messages.
    QString GatewayText() const;

private:
    using Clock = std::chrono::steady_clock;

    void Send(const QByteArray &datagram);
    void Drain();
    std::optional<protocol::TConfigReply> AwaitReply(Clock::time_point until);

    const ConfigClientOptions options;
    std::shared_ptr<platform::UdpSocket> socket;
    std::vector<char> buffer;
};

} // namespace traffic
