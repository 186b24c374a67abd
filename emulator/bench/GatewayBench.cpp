// SPDX-License-Identifier: GPL-3.0-or-later
// Throughput of corvane-gateway in loop mode, against the bit rate's limit.
// Starts the gateway on 127.0.0.1 with free ports, floods CAN0 from a host
// socket for a bounded time and count, and counts what comes back from CAN1.
// Usage: corvane-gateway-bench PATH-TO-corvane-gateway
#include "BitTiming.h"
#include "CanFrame.h"
#include "GatewayConfig.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Scenario {
    const char *name;
    bool paced;
    std::uint8_t btr0, btr1;
    int recordsPerDatagram;
};

struct Result {
    long long sent = 0;
    long long received = 0;
    double seconds = 0;
};

quint16 FreePortPair()
{
    for (;;) {
        QUdpSocket first, second;
        if (first.bind(QHostAddress::LocalHost, 0) && first.localPort() < 65535
            && second.bind(QHostAddress::LocalHost, first.localPort() + 1))
            return first.localPort();
    }
}

sockaddr_in Loopback(quint16 port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Floods CAN0 for at most two seconds and 400000 frames, then waits until
// nothing more arrives for half a second.
Result Flood(int host, quint16 devicePort, int recordsPerDatagram)
{
    protocol::TCanFrame frame{};
    const std::uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    protocol::EncodeFrame(frame, 0, 0, 0x123, data, 8);
    std::vector<std::uint8_t> datagram;
    for (int i = 0; i < recordsPerDatagram; ++i)
        datagram.insert(datagram.end(), frame.begin(), frame.end());
    const sockaddr_in to = Loopback(devicePort);
    const quint16 can1 = protocol::ChannelPort(devicePort, 1);

    Result result;
    std::vector<std::uint8_t> buffer(65536);
    Clock::time_point first{}, last{};
    const auto drain = [&] {
        sockaddr_in from{};
        socklen_t length = sizeof from;
        ssize_t got;
        while ((got = ::recvfrom(host, buffer.data(), buffer.size(), 0,
                                 reinterpret_cast<sockaddr *>(&from), &length)) > 0) {
            if (ntohs(from.sin_port) != can1)
                continue;
            last = Clock::now();
            if (result.received == 0)
                first = last;
            result.received += got / 13;
        }
    };
    const Clock::time_point start = Clock::now();
    while (Clock::now() - start < std::chrono::seconds(2) && result.sent < 400000) {
        if (::sendto(host, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr *>(&to),
                     sizeof to)
            == ssize_t(datagram.size()))
            result.sent += recordsPerDatagram;
        drain();
    }
    Clock::time_point quietSince = Clock::now();
    while (Clock::now() - quietSince < std::chrono::milliseconds(500)) {
        const long long before = result.received;
        drain();
        if (result.received != before)
            quietSince = Clock::now();
        ::usleep(1000);
    }
    result.seconds = std::chrono::duration<double>(last - first).count();
    return result;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: corvane-gateway-bench PATH-TO-corvane-gateway\n");
        return 2;
    }
    const Scenario scenarios[] = {
        {"no pacing, 1 record a datagram", false, 0x00, 0x14, 1},
        {"no pacing, 50 records a datagram", false, 0x00, 0x14, 50},
        {"paced, 1000 kbit/s", true, 0x00, 0x14, 1},
        {"paced, 500 kbit/s", true, 0x00, 0x1C, 1},
        {"paced, 125 kbit/s", true, 0x03, 0x1C, 1},
    };
    std::printf("%-34s %10s %10s %12s %12s\n", "scenario", "sent", "crossed", "frames/s", "bus limit");
    for (const Scenario &scenario : scenarios) {
        const int host = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        int bytes = 8 << 20;
        ::setsockopt(host, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
        const sockaddr_in local = Loopback(0);
        if (::bind(host, reinterpret_cast<const sockaddr *>(&local), sizeof local) != 0) {
            std::perror("corvane-gateway-bench: bind");
            return 1;
        }
        sockaddr_in bound{};
        socklen_t length = sizeof bound;
        ::getsockname(host, reinterpret_cast<sockaddr *>(&bound), &length);

        protocol::TGatewayConfig record = protocol::DefaultConfig();
        record.HostUdpPort = ntohs(bound.sin_port);
        record.DevUdpPort = FreePortPair();
        record.Can0.Btr0 = record.Can1.Btr0 = scenario.btr0;
        record.Can0.Btr1 = record.Can1.Btr1 = scenario.btr1;
        QTemporaryDir dir;
        const QString state = dir.filePath(QStringLiteral("state"));
        QFile file(state);
        file.open(QIODevice::WriteOnly);
        const auto recordBytes = record.ToBytes();
        file.write(reinterpret_cast<const char *>(recordBytes.data()), qint64(recordBytes.size()));
        file.close();

        QProcess gateway;
        QStringList arguments{"--state", state, "--config-port", QString::number(FreePortPair()), "--batch", "50"};
        if (!scenario.paced)
            arguments << "--no-pacing";
        gateway.start(QString::fromLocal8Bit(argv[1]), arguments);
        gateway.waitForStarted();
        QByteArray log;
        while (!log.contains("listening") && gateway.waitForReadyRead(5000))
            log += gateway.readAllStandardError();

        const Result result = Flood(host, record.DevUdpPort, scenario.recordsPerDatagram);
        protocol::BusFrame frame;
        frame.dlc = 8;
        const double limit = 1e9 / double(protocol::WireTimeNs(frame, {scenario.btr0, scenario.btr1}));
        std::printf("%-34s %10lld %10lld %12.0f %12.0f\n", scenario.name, result.sent, result.received,
                    result.seconds > 0 ? double(result.received) / result.seconds : 0.0, limit);
        gateway.terminate();
        gateway.waitForFinished();
        ::close(host);
    }
    return 0;
}
