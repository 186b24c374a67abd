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
// Records in flight at most: 32 datagrams, well within a default socket
// buffer, so that neither receiver loses one and each runs as fast as it can
// take them.
constexpr long long Window = 32 * RecordsPerDatagram;
constexpr qint64 DeadlineMs = 120000;

// Sends total records to 127.0.0.1:port, keeping at most Window records
// ahead of what taken says has arrived; gives up at the deadline.
std::thread Sender(std::uint16_t port, long long total, const std::atomic<long long> &taken)
{
    return std::thread([port, total, &taken] {
        auto socket = platform::UdpSocket::Open();
        const QByteArray datagram(DatagramBytes, '\x5a');
        const platform::SocketAddress to{htonl(INADDR_LOOPBACK), port};
        QElapsedTimer clock;
        clock.start();
        for (long long sent = 0; sent < total && clock.elapsed() < DeadlineMs;) {
            if (sent - taken.load() >= Window)
                std::this_thread::yield();
            else if (socket->SendTo(datagram.constData(), DatagramBytes, to))
                sent += RecordsPerDatagram;
        }
    });
}

// Records per second that a bare recvfrom loop with the compact tester's
// 1024-byte buffer takes in.
double BareRate(long long total)
{
    auto socket = platform::UdpSocket::Open();
    socket->Bind(0);
    std::atomic<long long> taken{0};
    QElapsedTimer clock;
    clock.start();
    std::thread sender = Sender(socket->LocalPort(), total, taken);
    char buffer[1024];
    platform::SocketAddress from;
    while (taken.load() < total && clock.elapsed() < DeadlineMs) {
        const platform::Received got = socket->ReceiveFrom(buffer, sizeof buffer, from);
        if (got.status == platform::Received::Datagram && got.length % 13 == 0)
            taken += static_cast<long long>(got.length / 13);
    }
    const double seconds = clock.nsecsElapsed() / 1e9;
    sender.join();
    return taken.load() / seconds;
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

    // Records listed so far, as the window thread sees them.
    std::atomic<long long> listed{0};
    dialog.findChild<QPushButton *>("IDC_CONNECT")->click();
    QObject::connect(list->model(), &QAbstractItemModel::rowsInserted, &dialog,
                     [&] { listed.store(list->model()->rowCount() - 1); });
    QTimer wake; // ends each wait below now and then, whatever arrives
    wake.start(50);
    QElapsedTimer clock;
    clock.start();
    std::thread sender = Sender(hostPort, total, listed);
    while (listed.load() < total && clock.elapsed() < DeadlineMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double liteRate = listed.load() / (clock.nsecsElapsed() / 1e9);
    sender.join();
    list->viewport()->repaint();
    const double bytesPerRecord = (HeapInUse() - before) / double(listed.load());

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
        Figure(QStringLiteral("lite: memory per listed record"), bytesPerRecord, 13,
               QStringLiteral("bytes"), QStringLiteral("< 32"), false,
               QStringLiteral("baseline: the record itself")),
        Figure(QStringLiteral("lite: Refresh on the whole list"), refreshMs, 0,
               QStringLiteral("ms"), QStringLiteral("< 100"), false,
               records + QStringLiteral(" lines")),
    };
}

} // namespace bench
