// SPDX-License-Identifier: GPL-3.0-or-later
// The Wireshark dissector over a real run: a host on loopback reads and
// writes corvane-gateway's configuration and sends frames across its loop;
// the datagrams it sent and received become a capture, which the dissector,
// installed in the personal plugin folder, names without a fault.
#include "CanFrame.h"
#include "Capture.h"
#include "ConfigRecords.h"
#include "GatewayProcess.h"
#include "Tshark.h"
#include "UdpPeer.h"

#include <QTest>

using wiresharktest::Datagram;

namespace {

// The host's side of the run: one socket, and every datagram that it sent
// or received, in order.
struct Host {
    bool Send(const QByteArray &data, quint16 to)
    {
        TakeArrivals();
        seen << Datagram{peer.Port(), to, data};
        return peer.Send(data, to);
    }

    // Waits until count datagrams have arrived in all.
    bool WaitForArrivals(int count)
    {
        const bool arrived = peer.WaitForArrivals(count);
        TakeArrivals();
        return arrived;
    }

    void TakeArrivals()
    {
        for (; taken < peer.Arrivals().size(); ++taken) {
            const testsupport::UdpPeer::Arrival &arrival = peer.Arrivals()[taken];
            seen << Datagram{arrival.sourcePort, peer.Port(), arrival.data};
        }
    }

    qsizetype RecordsArrived() const
    {
        qsizetype records = 0;
        for (const auto &arrival : peer.Arrivals())
            if (arrival.data.size() % 13 == 0)
                records += arrival.data.size() / 13;
        return records;
    }

    testsupport::UdpPeer peer;
    QList<Datagram> seen;
    qsizetype taken = 0;
};

struct Frame {
    int channel;
    int type;
    int format;
    quint32 id;
    QByteArray data;
};

} // namespace

class TestDissectorGateway : public QObject {
    Q_OBJECT
private slots:
    void gatewayRunIsNamedWithoutFault();
};

void TestDissectorGateway::gatewayRunIsNamedWithoutFault()
{
    Host host;
    gatewaytest::GatewayProcess gateway(gatewaytest::RecordSendingTo(host.peer.Port()));
    // Records gathered for a moment, so that datagrams of several records
    // come back too.
    QVERIFY(gateway.Start({"--mac", "02:1A:2B:3C:4D:5E", "--batch", "8", "--batch-wait", "50"}));
    const quint16 devicePort = gateway.DevicePort();

    QVERIFY(host.Send(protocol::ReadRequest(), gateway.ConfigPort()));
    QVERIFY(host.WaitForArrivals(1));
    protocol::TGatewayConfig written = gateway.record;
    for (int channel = 0; channel < 2; ++channel) {
        written.Can(channel).Btr0 = 0x01;
        written.Can(channel).Btr1 = 0x1C;
    }
    QVERIFY(host.Send(testsupport::WriteBytes(written), gateway.ConfigPort()));
    QVERIFY(host.Send(protocol::ReadRequest(), gateway.ConfigPort()));
    QVERIFY(host.WaitForArrivals(2));

    const QList<Frame> frames = {
        {0, 0, 0, 0x123, QByteArray::fromHex("0A0B0C")},
        {0, 1, 0, 0x18FEF100, QByteArray::fromHex("0102030405060708")},
        {0, 0, 1, 0x7FF, {}},
        {1, 1, 1, 0x1ABCDEF, {}},
        {1, 0, 0, 0x001, {}},
    };
    for (const Frame &frame : frames)
        QVERIFY(host.Send(gatewaytest::Record(frame.type, frame.format, frame.id, frame.data),
                          protocol::ChannelPort(devicePort, frame.channel)));
    QVERIFY(QTest::qWaitFor([&] { return host.RecordsArrived() == frames.size(); }));
    host.TakeArrivals();

    QTemporaryDir dir;
    const QString capture = dir.filePath(QStringLiteral("gateway.pcap"));
    QVERIFY(wiresharktest::WriteCapture(capture, host.seen));
    const QStringList fields = {"frame.protocols", "_ws.expert.message", "ferrix.can.direction",
                                "ferrix.can.channel", "ferrix.can.id", "can.id", "ferrix.config.command",
                                "ferrix.config.dev_port", "ferrix.config.host_port", "ferrix.config.can1.bitrate",
                                "ferrix.config.mac"};
    const auto port = [](quint16 number) { return QString::number(number); };
    wiresharktest::Tshark tshark(wiresharktest::Tshark::PluginFolder);
    const QList<QStringList> rows = tshark.Fields(
        capture, fields,
        {"-o", "ferrix.can0_port:" + port(devicePort), "-o", "ferrix.can1_port:" + port(devicePort + 1), "-o",
         "ferrix.host_port:" + port(host.peer.Port()), "-o", "ferrix.config_port:" + port(gateway.ConfigPort())});
    QVERIFY2(!rows.isEmpty(), qPrintable(tshark.Failure()));
    QCOMPARE(rows.size(), host.seen.size());

    // Every datagram is named, none with an expert message; what went each
    // way is what the host sent and received.
    QStringList commands, replies, sent[2], received[2], handedOn;
    for (const QStringList &row : rows) {
        const auto cell = [&](const char *field) { return row.value(int(fields.indexOf(field))); };
        QVERIFY2(cell("frame.protocols").contains(QLatin1String(":ferrix")), qPrintable(row.join(' ')));
        QCOMPARE(cell("_ws.expert.message"), QString());
        if (!cell("ferrix.config.command").isEmpty())
            commands << cell("ferrix.config.command");
        if (!cell("ferrix.config.mac").isEmpty())
            replies << QStringList{cell("ferrix.config.dev_port"), cell("ferrix.config.host_port"),
                                   cell("ferrix.config.can1.bitrate"), cell("ferrix.config.mac")}
                           .join(' ');
        const QStringList channels = cell("ferrix.can.channel").split(',', Qt::SkipEmptyParts);
        const QStringList ids = cell("ferrix.can.id").split(',', Qt::SkipEmptyParts);
        QCOMPARE(channels.size(), ids.size());
        for (qsizetype i = 0; i < ids.size(); ++i)
            (cell("ferrix.can.direction") == "0" ? sent : received)[channels[i].toInt()] << ids[i];
        if (!ids.isEmpty())
            handedOn << cell("can.id");
    }
    QCOMPARE(commands, QStringList({"0xccdd", "0xaabb", "0xccdd"}));
    const QString reply = QStringLiteral("%1 %2 %3 02:1a:2b:3c:4d:5e").arg(devicePort).arg(host.peer.Port());
    QCOMPARE(replies, QStringList({reply.arg(1000000), reply.arg(250000)}));

    QStringList expectedSent[2];
    for (const Frame &frame : frames)
        expectedSent[frame.channel] << QStringLiteral("0x%1").arg(frame.id, 8, 16, QLatin1Char('0'));
    // The loop wires CAN0 to CAN1: what went out on one comes back on the other.
    QCOMPARE(sent[0], expectedSent[0]);
    QCOMPARE(sent[1], expectedSent[1]);
    QCOMPARE(received[1], expectedSent[0]);
    QCOMPARE(received[0], expectedSent[1]);
    QCOMPARE(handedOn.join(',').split(',').size(), 2 * frames.size());
    QCOMPARE(gateway.Stop(), 0);
}

QTEST_GUILESS_MAIN(TestDissectorGateway)
#include "tst_dissector_gateway.moc"
