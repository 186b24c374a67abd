// SPDX-License-Identifier: GPL-3.0-or-later
// corvane-lite's packet list against a bare recvfrom loop: records listed per
// second at 78 records per datagram, memory per listed record, and the time
// of 刷新 ("Refresh") on the whole list.

#include "CompactTesterDlg.h"
#include "Figures.h"
#include "TesterHarness.h"
#include "UdpSocket.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <arpa/inet.h>
#include <atomic>
#include <malloc.h>
#include <thread>

namespace bench {
namespace {

constexpr int RecordsPerDatagram = 78;
constexpr int DatagramBytes = RecordsPerDatagram * 13;
constexpr qint64 DeadlineMs = 120000;

// Floods 127.0.0.1:port with datagrams of 78 records as fast as it can until
// stop is set, the deadline passes or it has sent ten times wanted: whatever
// a receiver cannot take in time the system drops, so what it counts is
// what it can take.
std::thread Flood(std::uint16_t port, long long wanted, const std::atomic<bool> &stop)
{
    return std::thread([port, wanted, &stop] {
        auto socket = platform::UdpSocket::Open();
        const QByteArray datagram(DatagramBytes, '\x5a');
        const platform::SocketAddress to{htonl(INADDR_LOOPBACK), port};
        QElapsedTimer clock;
        clock.start();
        for (long long sent = 0;
             !stop.load() && sent < 10 * wanted && clock.elapsed() < DeadlineMs;
             sent += RecordsPerDatagram)
            socket->SendTo(datagram.constData(), DatagramBytes, to);
    });
}

// Records per second that a bare recvfrom loop with the compact tester's
// 1024-byte buffer takes in.
double BareRate(long long total)
{
    auto socket = platform::UdpSocket::Open();
    socket->Bind(0);
    std::atomic<bool> stop{false};
    long long taken = 0;
    QElapsedTimer clock;
    clock.start();
    std::thread flood = Flood(socket->LocalPort(), total, stop);
    char buffer[1024];
    platform::SocketAddress from;
    while (taken < total && clock.elapsed() < DeadlineMs) {
        const platform::Received got = socket->ReceiveFrom(buffer, sizeof buffer, from);
        if (got.status == platform::Received::Datagram && got.length % 13 == 0)
            taken += static_cast<long long>(got.length / 13);
    }
    const double seconds = clock.nsecsElapsed() / 1e9;
    stop.store(true);
    flood.join();
    return taken / seconds;
}

// Bytes the heap has handed out and not taken back: unlike the resident
// size, blind to memory that earlier figures freed and this one reuses.
double HeapInUse()
{
    const struct mallinfo2 heap = mallinfo2();
    return double(heap.uordblks + heap.hblkhd);
}

} // namespace

std::vector<Figure> LiteListing(const Settings &settings)
{
    const long long total = settings.quick ? 100000 : 1000000;
    const double bareRate = BareRate(total);

    auto probe = platform::UdpSocket::Open();
    probe->Bind(0);
    const std::uint16_t hostPort = probe->LocalPort();
    probe.reset();
    lite::CCompactTesterDlg dialog;
    dialog.show();
    dialog.findChild<QLineEdit *>("IDC_DEVICE_IP")->setText("127.0.0.1");
    dialog.findChild<QLineEdit *>("IDC_HOST_PORT")->setText(QString::number(hostPort));
    auto *list = dialog.findChild<QAbstractItemView *>("IDC_PACKETS");
    RunEvents(100);
    const double before = HeapInUse();

    dialog.findChild<QPushButton *>("IDC_CONNECT")->click();
    // Records listed so far, less the line "连接成功".
    const auto listed = [list] { return list->model()->rowCount() - 1LL; };
    QTimer wake; // ends each wait below now and then, whatever arrives
    wake.start(50);
    std::atomic<bool> stop{false};
    QElapsedTimer clock;
    clock.start();
    std::thread flood = Flood(hostPort, total, stop);
    while (listed() < total && clock.elapsed() < DeadlineMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double liteRate = listed() / (clock.nsecsElapsed() / 1e9);
    stop.store(true);
    flood.join();
    // The flood's tail, still queued, is listed before memory is counted.
    RunEvents(100);
    list->viewport()->repaint();
    const double bytesPerRecord = (HeapInUse() - before) / double(listed());

    clock.restart();
    dialog.m_lbPackets.OnRefresh();
    list->viewport()->repaint();
    const double refreshMs = clock.nsecsElapsed() / 1e6;
    dialog.findChild<QPushButton *>("IDC_CONNECT")->click();

    const QString records = QString::number(total);
    return {
        Figure(QStringLiteral("lite: records listed, 78 per datagram"), liteRate, bareRate,
               QStringLiteral("records/s"), QStringLiteral("report"), true,
               records + QStringLiteral(" records")),
        Figure(QStringLiteral("lite: memory per listed record"), bytesPerRecord, std::nullopt,
               QStringLiteral("bytes"), QStringLiteral("< 32"), false,
               QStringLiteral("the record itself is 13 bytes")),
        Figure(QStringLiteral("lite: Refresh on the whole list"), refreshMs, std::nullopt,
               QStringLiteral("ms"), QStringLiteral("< 100"), false,
               records + QStringLiteral(" lines")),
    };
}

} // namespace bench
