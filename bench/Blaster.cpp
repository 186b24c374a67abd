#include "Blaster.h"

#include <arpa/inet.h>
#include <pthread.h>

namespace bench {

Blaster::Blaster(int recordsPerDatagram) : records(recordsPerDatagram)
{
    for (int i = 0; i < records; ++i)
        payload += QByteArray::fromHex("08000001230102030405060708");
    for (int attempt = 0; attempt < 100 && devicePort == 0; ++attempt) {
        auto first = platform::UdpSocket::Open();
        auto second = platform::UdpSocket::Open();
        if (!first->Bind(0) || first->LocalPort() == 65535 || !second->Bind(first->LocalPort() + 1))
            continue;
        devicePort = first->LocalPort();
        sockets[0] = first;
        sockets[1] = second;
    }
}

Blaster::~Blaster() { Wait(); }

void Blaster::Start(std::uint16_t to, double rate, std::chrono::milliseconds duration)
{
    Wait();
    datagramsSent = 0;
    thread = std::thread([=] { Run(to, rate, duration); });
}

void Blaster::Wait()
{
    if (thread.joinable())
        thread.join();
}

void Blaster::Run(std::uint16_t to, double rate, std::chrono::milliseconds duration)
{
    pthread_setname_np(pthread_self(), "blaster");
    using Clock = std::chrono::steady_clock;
    const platform::SocketAddress target{htonl(INADDR_LOOPBACK), to};
    const auto start = Clock::now();
    const auto end = start + duration;
    auto tick = start;
    std::uint64_t sent = 0;
    while (Clock::now() < end) {
        std::uint64_t due = sent + 64;
        if (rate > 0) {
            tick += std::chrono::milliseconds(1);
            std::this_thread::sleep_until(tick);
            const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
            due = std::uint64_t(rate * elapsed);
        }
        for (; sent < due; ++sent)
            sockets[sent & 1]->SendTo(payload.constData(), std::size_t(payload.size()), target);
        datagramsSent.store(sent);
    }
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace bench
