#pragma once

#include "UdpSocket.h"

#include <QByteArray>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>

namespace bench {

// Plays a gateway under load: sends datagrams of records from two adjacent
// ports (P for CAN0, P + 1 for CAN1, alternately) to 127.0.0.1:to, paced to
// a rate of datagrams per second (0: as fast as it can), for a bounded time.
class Blaster {
public:
    Blaster(int recordsPerDatagram);
    ~Blaster();

    std::uint16_t DevicePort() const { return devicePort; }
    void Start(std::uint16_t to, double datagramsPerSecond, std::chrono::milliseconds duration);
    // Waits until the blast is over.
    void Wait();
    std::uint64_t RecordsSent() const { return datagramsSent.load() * std::uint64_t(records); }
    double SecondsTaken() const { return seconds; }

private:
    void Run(std::uint16_t to, double rate, std::chrono::milliseconds duration);

    const int records;
    QByteArray payload;
    std::shared_ptr<platform::UdpSocket> sockets[2];
    std::uint16_t devicePort = 0;
    std::atomic<std::uint64_t> datagramsSent{0};
    double seconds = 0;
    std::thread thread;
};

} // namespace bench
