// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "UdpSocket.h"

#include <QByteArray>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace bench {

// Plays a gateway under load: sends datagrams of records from two adjacent
// ports (P for CAN0, P + 1 for CAN1) to 127.0.0.1:to, paced to a rate of
// datagrams per second (0: as fast as it can), for a bounded time. On
// loopback the sender also pays for the delivery into the receiving socket,
// so one thread of single sends is slower than the receivers measured and
// could never find where they lose: it sends on one thread a core
// (SendingThreads), the ports in turn, each thread an even share of the
// rate, handing the system a batch of datagrams a call (sendmmsg).
class Blaster {
public:
    Blaster(int recordsPerDatagram);
    // Datagrams of these records (13 bytes each) instead of copies of one.
    explicit Blaster(const QByteArray &records);
    ~Blaster();

    std::uint16_t DevicePort() const { return devicePort; }
    void Start(std::uint16_t to, double datagramsPerSecond, std::chrono::milliseconds duration);
    // Waits until the blast is over.
    void Wait();
    // Whether a thread still sends: its last batch may end well after the
    // blast's duration.
    bool Sending() const;
    std::uint64_t RecordsSent() const;
    // The longest of the threads' sending times.
    double SecondsTaken() const;

private:
    // Threads beyond this many gain nothing: they wait for the receiving
    // socket's lock.
    static constexpr int MostThreads = 16;
    struct Sender {
        std::shared_ptr<platform::UdpSocket> socket;
        std::atomic<std::uint64_t> datagramsSent{0};
        std::atomic<bool> sending{false};
        double seconds = 0;
        std::thread thread;
    };
    void Run(Sender &sender, std::uint16_t to, double rate, std::chrono::milliseconds duration);

    const int records;
    QByteArray payload;
    std::vector<std::unique_ptr<Sender>> senders;
    std::uint16_t devicePort = 0;
};

} // namespace bench
