// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Buses.h"
#include "Counters.h"
#include "Expected.h"
#include "GatewayConfig.h"
#include "Options.h"

#include <QHostAddress>
#include <QObject>
#include <QTimer>
#include <QUdpSocket>
#include <array>
#include <memory>

namespace emulator {

// The gateway: each channel's UDP port (P, P + 1) between the host and the
// channel's CAN bus, and the configuration service.
class Gateway : public QObject {
public:
    Gateway(const GatewayOptions &options, const protocol::TGatewayConfig &record, Buses buses);

    // Binds the ports, or says which one it could not bind and why.
    platform::Expected<void> Start();

    // A frame of the traffic generator, sent on the channel's bus.
    void Generated(int channel, const protocol::BusFrame &frame);

    const GatewayCounters &Counters() const { return counters; }

private:
    struct Channel {
        std::unique_ptr<QUdpSocket> socket;
        QByteArray batch; // records waiting for the host
        QTimer flushTimer;
    };

    // Binds the pair port, port + 1 for CAN0 and CAN1; on a failure the
    // channels keep the sockets they had.
    platform::Expected<void> BindChannels(std::uint16_t port);
    platform::Expected<void> MoveChannels(std::uint16_t to, std::uint16_t from);
    void ReadHost(int channel);
    void ReadConfig();
    platform::Expected<void> Apply(const protocol::TGatewayConfig &written);
    void FromBus(int channel, const protocol::BusFrame &frame);
    void SelfReceive(int channel, const protocol::BusFrame &frame);
    void ToHost(int channel, const protocol::BusFrame &frame);
    void Flush(int channel);
    QHostAddress Deliver(const QHostAddress &address) const;
    void Trace(int channel, const protocol::BusFrame &frame, const char *event) const;
    QString Describe() const;

    const GatewayOptions options;
    const QHostAddress listen;
    protocol::TGatewayConfig record;
    Buses buses;
    std::array<Channel, 2> channels;
    QUdpSocket configSocket;
    GatewayCounters counters;
    QByteArray buffer;
};

} // namespace emulator
