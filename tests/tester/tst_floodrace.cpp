#include "Boxes.h"
#include "Resources.h"
#include "TesterWindow.h"
#include "UdpPeer.h"
#include "UdpSocket.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <thread>

using testsupport::PanelText;
using testsupport::TesterWindow;

namespace {

// Sends one-record datagrams from a port of its own to 127.0.0.1:to until
// stopped, at most for a few seconds and a bounded count.
class Flood {
public:
    explicit Flood(quint16 to) : socket(platform::UdpSocket::Open())
    {
        socket->Bind(0);
        thread = std::thread([this, to] {
            const QByteArray record = QByteArray::fromHex("0100000123AA00000000000000");
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!stop.load() && sent.load() < 2'000'000 && std::chrono::steady_clock::now() < end) {
                socket->SendTo(record.constData(), 13, {htonl(INADDR_LOOPBACK), to});
                ++sent;
                if (sent.load() % 64 == 0)
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
    }
    ~Flood() { Stop(); }
    void Stop()
    {
        stop.store(true);
        if (thread.joinable())
            thread.join();
    }
    quint16 Port() const { return socket->LocalPort(); }

    std::atomic<quint64> sent{0};

private:
    std::shared_ptr<platform::UdpSocket> socket;
    std::atomic<bool> stop{false};
    std::thread thread;
};

quint32 Count(const QString &panel) { return panel.section(QStringLiteral("："), 1).toUInt(); }

} // namespace

class TestFloodRace : public QObject {
    Q_OBJECT
private slots:
    void reconnectDuringAFlood();
};

void TestFloodRace::reconnectDuringAFlood()
{
    testsupport::BoxRecorder boxes;
    testsupport::UdpPeer gateway(2);
    TesterWindow tester(gateway.Port());
    Flood flood(tester.hostPort);
    tester.Edit("EditDevUdpPort")->setText(QString::number(flood.Port()));
    const int sockets = testsupport::OpenSocketCount();

    for (int cycle = 0; cycle < 300; ++cycle) {
        tester.Click("ButtonConnect");
        QVERIFY(tester.form.Connected());
        if (cycle % 3 == 0)
            QCoreApplication::processEvents();
        tester.Click("ButtonConnect");
        QVERIFY(!tester.form.Connected());
    }
    flood.Stop();
    QCoreApplication::processEvents();
    QTest::qWait(50);
    const quint32 counted = Count(tester.Panel(1));
    QVERIFY(counted <= flood.sent.load());
    QCOMPARE(testsupport::OpenSocketCount(), sockets);
    QVERIFY(boxes.boxes.isEmpty());

    // A fresh connection counts exactly what arrives on it, once.
    tester.Click("ButtonConnect");
    auto sender = platform::UdpSocket::Open();
    QVERIFY(sender->Bind(0));
    tester.Edit("EditDevUdpPort")->setText(QString::number(sender->LocalPort()));
    const QByteArray two = QByteArray::fromHex("0100000123AA000000000000000100000456BB00000000000000");
    for (int i = 0; i < 10; ++i)
        QVERIFY(sender->SendTo(two.constData(), 26, {htonl(INADDR_LOOPBACK), tester.hostPort}));
    QTRY_COMPARE(Count(tester.Panel(1)), counted + 20);
    QTest::qWait(50);
    QCOMPARE(Count(tester.Panel(1)), counted + 20);
}

QTEST_MAIN(TestFloodRace)
#include "tst_floodrace.moc"
