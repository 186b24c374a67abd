// SPDX-License-Identifier: GPL-3.0-or-later
#include "Blaster.h"

#include "SendingThreads.h"

#include <algorithm>
#include <arpa/inet.h>
#include <pthread.h>

namespace bench {

Blaster::Blaster(int recordsPerDatagram)
    : Blaster(QByteArray::fromHex("08000001230102030405060708").repeated(recordsPerDatagram))
{
}

Blaster::Blaster(const QByteArray &records) : records(int(records.size() / 13)), payload(records)
{
    for (int attempt = 0; attempt < 100 && devicePort == 0; ++attempt) {
        auto first = platform::UdpSocket::Open();
        auto second = platform::UdpSocket::Open();
        if (!first->Bind(0) || first->LocalPort() == 65535 || !second->Bind(first->LocalPort() + 1))
            continue;
        devicePort = first->LocalPort();
        for (int i = 0; i < SendingThreads(MostThreads); ++i) {
            senders.push_back(std::make_unique<Sender>());
            senders.back()->socket = i % 2 == 0 ? first : second;
        }
    }
}

Blaster::~Blaster() { Wait(); }

void Blaster::Start(std::uint16_t to, double rate, std::chrono::milliseconds duration)
{
    Wait();
    for (const std::unique_ptr<Sender> &sender : senders) {
        sender->datagramsSent = 0;
        sender->sending = true;
        sender->thread = std::thread(
            [=, &sender = *sender] { Run(sender, to, rate / double(senders.size()), duration); });
    }
}

void Blaster::Wait()
{
    for (const std::unique_ptr<Sender> &sender : senders)
        if (sender->thread.joinable())
            sender->thread.join();
}

bool Blaster::Sending() const
{
    return std::any_of(senders.begin(), senders.end(),
                       [](const std::unique_ptr<Sender> &sender) { return sender->sending.load(); });
}

std::uint64_t Blaster::RecordsSent() const
{
    std::uint64_t datagrams = 0;
    for (const std::unique_ptr<Sender> &sender : senders)
        datagrams += sender->datagramsSent.load();
    return datagrams * std::uint64_t(records);
}

double Blaster::SecondsTaken() const
{
    double longest = 0;
    for (const std::unique_ptr<Sender> &sender : senders)
        longest = std::max(longest, sender->seconds);
    return longest;
}

void Blaster::Run(Sender &sender, std::uint16_t to, double rate, std::chrono::milliseconds duration)
{
    pthread_setname_np(pthread_self(), "blaster");
    using Clock = std::chrono::steady_clock;
    const platform::SocketAddress target{htonl(INADDR_LOOPBACK), to};
    const auto start = Clock::now();
    const auto end = start + duration;
    auto tick = start;
    std::uint64_t sent = 0;
    while (Clock::now() < end) {
        std::uint64_t due = sent + platform::UdpSocket::SendBatch;
        if (rate > 0) {
            tick += std::chrono::milliseconds(1);
            std::this_thread::sleep_until(tick);
            const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
            due = std::uint64_t(rate * elapsed);
        }
        if (due > sent)
            sent += sender.socket->SendMany(payload.constData(), std::size_t(payload.size()), 0,
                                            std::size_t(due - sent), target);
        sender.datagramsSent.store(sent);
    }
    sender.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    sender.sending = false;
}

} // namespace bench
