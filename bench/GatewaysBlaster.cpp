// SPDX-License-Identifier: GPL-3.0-or-later
#include "GatewaysBlaster.h"

#include "CanFrame.h"
#include "SendingThreads.h"

#include <algorithm>
#include <arpa/inet.h>
#include <pthread.h>

namespace bench {
namespace {

// A standard frame of identifier 123 without data.
const std::uint8_t ZeroByteFrame[protocol::FrameSize] = {0x00, 0x00, 0x00, 0x01, 0x23};

// 127.0.0.2 and on.
std::uint32_t GatewayIp(int gateway) { return htonl(INADDR_LOOPBACK + 1 + std::uint32_t(gateway)); }

} // namespace

GatewaysBlaster::GatewaysBlaster()
{
    for (int attempt = 0; attempt < 100 && devicePort == 0; ++attempt) {
        auto probe = platform::UdpSocket::Open();
        if (!probe->Bind(0, GatewayIp(0)) || probe->LocalPort() == 65535)
            continue;
        const std::uint16_t port = probe->LocalPort();
        probe.reset();
        std::vector<std::shared_ptr<platform::UdpSocket>> sockets;
        for (int gateway = 0; gateway < Gateways; ++gateway)
            for (int channel = 0; channel < 2; ++channel) {
                auto socket = platform::UdpSocket::Open();
                if (socket->Bind(std::uint16_t(port + channel), GatewayIp(gateway)))
                    sockets.push_back(std::move(socket));
            }
        if (sockets.size() != 2 * Gateways)
            continue;
        devicePort = port;
        const std::size_t threads = std::size_t(SendingThreads(2 * Gateways));
        for (std::size_t i = 0; i < threads; ++i)
            senders.push_back(std::make_unique<Sender>());
        for (std::size_t i = 0; i < sockets.size(); ++i)
            senders[i % threads]->sockets.push_back(sockets[i]);
    }
}

GatewaysBlaster::~GatewaysBlaster() { Wait(); }

QStringList GatewaysBlaster::ChannelNames() const
{
    QStringList names;
    for (int gateway = 0; gateway < Gateways; ++gateway)
        names << QStringLiteral("127.0.0.%1:%2/any").arg(gateway + 2).arg(devicePort);
    return names;
}

void GatewaysBlaster::Start(std::uint16_t to, double rate, std::chrono::milliseconds duration)
{
    Wait();
    for (const std::unique_ptr<Sender> &sender : senders) {
        sender->datagramsSent = 0;
        sender->thread = std::thread([=, &sender = *sender] { Run(sender, to, rate / (2 * Gateways), duration); });
    }
}

void GatewaysBlaster::Wait()
{
    for (const std::unique_ptr<Sender> &sender : senders)
        if (sender->thread.joinable())
            sender->thread.join();
}

std::uint64_t GatewaysBlaster::RecordsSent() const
{
    std::uint64_t datagrams = 0;
    for (const std::unique_ptr<Sender> &sender : senders)
        datagrams += sender->datagramsSent.load();
    return datagrams;
}

double GatewaysBlaster::SecondsTaken() const
{
    double longest = 0;
    for (const std::unique_ptr<Sender> &sender : senders)
        longest = std::max(longest, sender->seconds);
    return longest;
}

void GatewaysBlaster::Run(Sender &sender, std::uint16_t to, double ratePerSocket, std::chrono::milliseconds duration)
{
    pthread_setname_np(pthread_self(), "gateways");
    using Clock = std::chrono::steady_clock;
    const platform::SocketAddress target{htonl(INADDR_LOOPBACK), to};
    const auto start = Clock::now();
    const auto end = start + duration;
    auto tick = start;
    std::vector<std::uint64_t> sent(sender.sockets.size(), 0);
    while (Clock::now() < end) {
        tick += std::chrono::milliseconds(1);
        std::this_thread::sleep_until(tick);
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        const auto due = std::uint64_t(ratePerSocket * elapsed);
        std::uint64_t total = 0;
        for (std::size_t i = 0; i < sender.sockets.size(); ++i) {
            if (due > sent[i])
                sent[i] += sender.sockets[i]->SendMany(ZeroByteFrame, protocol::FrameSize, 0,
                                                       std::size_t(due - sent[i]), target);
            total += sent[i];
        }
        sender.datagramsSent.store(total);
    }
    sender.seconds = std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace bench
