// SPDX-License-Identifier: GPL-3.0-or-later
#include "Application.h"
#include "Boxes.h"
#include "LiteDialog.h"
#include "UdpPeer.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using testsupport::BoxRecorder;
using testsupport::CountingRecords;
using testsupport::LiteDialog;
using testsupport::PacketLines;

namespace {

// Makes the socket bound to port fail its next receive: its descriptor
// number is given to /dev/null, which is no socket. A receive already
// waiting goes on on the socket itself until a datagram ends it.
bool BreakSocketOnPort(quint16 port)
{
    const QStringList descriptors =
        QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System);
    for (const QString &entry : descriptors) {
        const int fd = entry.toInt();
        sockaddr_in local{};
        socklen_t length = sizeof local;
        if (::getsockname(fd, reinterpret_cast<sockaddr *>(&local), &length) != 0
            || local.sin_family != AF_INET || ntohs(local.sin_port) != port)
            continue;
        const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
        const bool replaced = ::dup2(null, fd) == fd;
        ::close(null);
        return replaced;
    }
    return false;
}

// Answers the next pop-up menu from inside its own event loop.
void WhenMenuOpens(std::function<void(QMenu *)> answer)
{
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, answer] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            timer->stop();
            timer->deleteLater();
            answer(menu);
        }
    });
    timer->start();
}

} // namespace

// What becomes of the list as datagrams arrive. (Which datagrams are
// listed, every size from every sender: tst_lite_badinput.)
class TestReceiving : public QObject {
    Q_OBJECT
private slots:
    void failedReceiveEndsOnlyItsOwnConnection();
    void emptyingTheList_data();
    void emptyingTheList();
    void recordsOnTheirWayKeepTheirPlace_data();
    void recordsOnTheirWayKeepTheirPlace();
};

void TestReceiving::failedReceiveEndsOnlyItsOwnConnection()
{
    testsupport::UdpPeer gateway(2);
    LiteDialog tester(gateway.Port());
    tester.Click("IDC_CONNECT");
    QVERIFY(gateway.Send(CountingRecords(1), tester.hostPort));
    QTRY_COMPARE(tester.LineCount(), 2);
    testsupport::BoxAnswerer answerer;
    QVERIFY(BreakSocketOnPort(tester.hostPort));
    // Wakes a receive still waiting on the socket; the next one fails.
    QVERIFY(gateway.Send(CountingRecords(1, 20), tester.hostPort));
    QTRY_COMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen[0].title, QStringLiteral("Error"));
    QCOMPARE(answerer.seen[0].text, QStringLiteral("Receive Error"));
    QCOMPARE(answerer.seen[0].icon, int(QMessageBox::NoIcon));
    QCOMPARE(tester.Lines().mid(0, 2), QStringList{"连接成功"} + PacketLines(CountingRecords(1)));
    const int lines = tester.LineCount();

    // The dialog still reads connected; its socket is gone.
    QVERIFY(tester.Connected());
    QCOMPARE(tester.Button("IDC_CONNECT")->text(), QStringLiteral("断开"));
    tester.Send("88 12");
    QCOMPARE(answerer.seen.size(), 2);
    QCOMPARE(answerer.seen[1].text, QStringLiteral("UDP 发送失败"));

    // A new connection on the same host port is whole.
    tester.Click("IDC_CONNECT");
    tester.Click("IDC_CONNECT");
    QVERIFY(tester.Connected());
    QVERIFY(gateway.Send(CountingRecords(1, 50), tester.hostPort));
    QTRY_COMPARE(tester.LineCount(), lines + 2);
    QCOMPARE(tester.Lines().last(), PacketLines(CountingRecords(1, 50)).first());
    tester.Send("88 12");
    QTRY_COMPARE(gateway.Arrivals().size(), 1);
    QCOMPARE(answerer.seen.size(), 2);
}

void TestReceiving::emptyingTheList_data()
{
    QTest::addColumn<bool>("refresh"); // else Clear
    QTest::addColumn<bool>("connected");
    QTest::newRow("刷新, connected") << true << true;
    QTest::newRow("刷新, disconnected") << true << false;
    QTest::newRow("Clear, connected") << false << true;
    QTest::newRow("Clear, disconnected") << false << false;
}

void TestReceiving::emptyingTheList()
{
    QFETCH(bool, refresh);
    QFETCH(bool, connected);
    testsupport::UdpPeer gateway(2);
    LiteDialog tester(gateway.Port());
    QVERIFY(QTest::qWaitForWindowExposed(&tester.dialog));
    BoxRecorder boxes;
    tester.Click("IDC_CONNECT");
    QVERIFY(gateway.Send(CountingRecords(78), tester.hostPort));
    QTRY_COMPARE(tester.LineCount(), 79);
    if (!connected)
        tester.Click("IDC_CONNECT");

    if (refresh) {
        QAbstractItemView *list = tester.List();
        const QPoint at(40, 30);
        QStringList items;
        QPoint menuAt;
        WhenMenuOpens([&](QMenu *menu) {
            menuAt = menu->pos();
            for (QAction *action : menu->actions())
                items << action->text();
            QTest::mouseClick(menu, Qt::LeftButton, {},
                              menu->actionGeometry(menu->actions().first()).center());
        });
        // A real right click, through the window: the list's own menu opens
        // and no other.
        QTest::mouseClick(tester.dialog.windowHandle(), Qt::RightButton, {},
                          list->viewport()->mapTo(&tester.dialog, at));
        QCOMPARE(items, QStringList{"刷新"});
        QCOMPARE(menuAt, list->viewport()->mapToGlobal(at));
        QVERIFY(!QApplication::activePopupWidget());
    } else {
        tester.Click("IDC_CLEAR");
    }
    QCOMPARE(tester.LineCount(), 0);
    QCOMPARE(tester.SelectedLine(), -1);

    // The emptied list takes lines as before.
    if (!connected)
        tester.Click("IDC_CONNECT");
    QVERIFY(gateway.Send(CountingRecords(2, 100), tester.hostPort));
    QTRY_COMPARE(tester.LineCount(), connected ? 2 : 3);
    QCOMPARE(tester.Lines().mid(tester.LineCount() - 2), PacketLines(CountingRecords(2, 100)));
    QCOMPARE(tester.SelectedLine(), tester.LineCount() - 1);
    QVERIFY(boxes.boxes.isEmpty());
}

void TestReceiving::recordsOnTheirWayKeepTheirPlace_data()
{
    QTest::addColumn<QString>("then"); // what the window thread does next
    QTest::addColumn<bool>("listed");  // whether the record is listed
    QTest::newRow("a notice comes after it") << "notice" << true;
    QTest::newRow("Clear takes it along") << "clear" << false;
    QTest::newRow("刷新 takes it along") << "refresh" << false;
}

void TestReceiving::recordsOnTheirWayKeepTheirPlace()
{
    QFETCH(QString, then);
    QFETCH(bool, listed);
    lite::CCompactTesterDlg dialog;
    dialog.show();
    // Handed over by the receive thread, not yet listed.
    const QByteArray record = CountingRecords(1);
    dialog.m_lbPackets.PostRecords(reinterpret_cast<const std::uint8_t *>(record.constData()), 1);
    if (then == "notice")
        dialog.AppendLine(QStringLiteral("连接成功"));
    else if (then == "clear")
        QTest::mouseClick(dialog.findChild<QPushButton *>("IDC_CLEAR"), Qt::LeftButton);
    else
        dialog.m_lbPackets.OnRefresh();
    // The listing that the hand-over asked for runs now: it is the list's
    // first, so it waits for no earlier one.
    QCoreApplication::processEvents();
    auto *list = dialog.findChild<QAbstractItemView *>("IDC_PACKETS");
    QStringList lines;
    for (int row = 0; row < list->model()->rowCount(); ++row)
        lines << list->model()->index(row, 0).data().toString();
    const QStringList expected =
        listed ? PacketLines(record) + QStringList{"连接成功"} : QStringList();
    QCOMPARE(lines, expected);
}

QTEST_MAIN(TestReceiving)
#include "tst_receiving.moc"
