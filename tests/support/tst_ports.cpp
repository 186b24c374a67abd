// SPDX-License-Identifier: GPL-3.0-or-later
// The free ports that tests choose for the programs they start: each is this
// test process's alone until it ends.
#include "PortReservation.h"
#include "Ports.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTest>
#include <QUdpSocket>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Whether another open file, as another test process holds one, could lock
// the byte of port; asked without locking it, so that parallel runs of this
// test never meet.
bool OthersCouldTake(quint16 port)
{
    const int file = ::open(QFile::encodeName(testsupport::PortReservationFile()).constData(), O_RDWR | O_CLOEXEC);
    if (file < 0)
        return true;
    struct flock range {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    range.l_start = port;
    range.l_len = 1;
    const bool asked = ::fcntl(file, F_OFD_GETLK, &range) == 0;
    ::close(file);
    return asked && range.l_type == F_UNLCK;
}

} // namespace

class TestPorts : public QObject {
    Q_OBJECT
private slots:
    void neverGivenTwice();
    void heldAgainstOtherProcesses();
    void boundByWhichProcess();
};

// Many more ports than a test takes, so that a port given again would show.
void TestPorts::neverGivenTwice()
{
    QSet<quint16> given;
    for (int i = 0; i < 400; ++i) {
        const quint16 single = testsupport::FreeUdpPort();
        const quint16 pair = testsupport::FreePortPair();
        for (const quint16 port : {single, pair, quint16(pair + 1)}) {
            QVERIFY(port != 0);
            QVERIFY2(!given.contains(port), qPrintable(QString::number(port)));
            given.insert(port);
        }
    }
}

// Both ports of a pair, and a single port, stay locked for this process
// after they were given, while a byte no test reserves (below 10000) is free.
void TestPorts::heldAgainstOtherProcesses()
{
    const quint16 single = testsupport::FreeUdpPort();
    const quint16 pair = testsupport::FreePortPair();
    QVERIFY(!OthersCouldTake(single));
    QVERIFY(!OthersCouldTake(pair));
    QVERIFY(!OthersCouldTake(quint16(pair + 1)));
    QVERIFY(OthersCouldTake(5000));
}

// A port that this process holds is bound, and bound by this process, not by
// another one.
void TestPorts::boundByWhichProcess()
{
    const quint16 port = testsupport::FreeUdpPort();
    QUdpSocket holder;
    QVERIFY(holder.bind(QHostAddress::LocalHost, port));
    QProcess other;
    other.start(QStringLiteral("sleep"), {QStringLiteral("10")});
    QVERIFY(other.waitForStarted());
    QVERIFY(testsupport::PortBound(port));
    QVERIFY(testsupport::PortBound(port, QCoreApplication::applicationPid()));
    QVERIFY(!testsupport::PortBound(port, other.processId()));
    other.kill();
    other.waitForFinished();
}

QTEST_GUILESS_MAIN(TestPorts)
#include "tst_ports.moc"
