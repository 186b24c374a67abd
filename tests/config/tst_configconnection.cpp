// SPDX-License-Identifier: GPL-3.0-or-later
#include "Application.h"
#include "Boxes.h"
#include "ConfiguratorWindow.h"
#include "Ports.h"
#include "UdpPeer.h"

#include <QMessageBox>
#include <QUdpSocket>

using testsupport::BoxAnswerer;
using testsupport::BoxRecorder;
using testsupport::ConfiguratorWindow;
using testsupport::InputAnswerer;
using testsupport::PortIsFree;
using testsupport::UdpPeer;

namespace {

// Names that fail at once, without asking any name server.
const QString BadName = QStringLiteral("gate way");
// Differs from BadName so that the endpoint's remote host, read after the prompt, tells which of
// the two was kept.
const QString OtherBadName = QStringLiteral("no such gateway");

} // namespace

class TestConfigConnection : public QObject {
    Q_OBJECT
private slots:
    void connectAndDisconnect();
    void connectingSendsNothing();
    void editingTheAddressWaitsForTheNextConnect();
    void bindErrorWhenTheHostPortIsTaken_data();
    void bindErrorWhenTheHostPortIsTaken();
    void toggleKeepsNoSocketBehind();
    void closingResetsTheEndpoint();
    void hostNameResolves();
    void invalidHostPrompt_data();
    void invalidHostPrompt();
    void nullRemoteAddress();
};

void TestConfigConnection::connectAndDisconnect()
{
    const quint16 gatewayPort = testsupport::FreeUdpPort();
    ConfiguratorWindow window(gatewayPort);
    BoxRecorder boxes;
    // A reference, so the checks after each click read the endpoint's current values and not a
    // copy from before the connect.
    const platform::TNMUDP &endpoint = window.form.Endpoint();
    auto *button = window.form.findChild<QPushButton *>("ButtonConnect");

    window.Click("ButtonConnect");
    QVERIFY(window.form.Connected());
    QCOMPARE(button->text(), QStringLiteral("Disconnect(断开)"));
    QCOMPARE(endpoint.RemoteHost(), QStringLiteral("127.0.0.1"));
    QCOMPARE(endpoint.RemotePort(), gatewayPort);
    QCOMPARE(endpoint.LocalPort(), window.HostPort());
    // LocalPort is the port asked for and BoundPort the one really held. They agree while
    // connected and part after the disconnect below.
    QCOMPARE(endpoint.BoundPort(), window.HostPort());

    window.Click("ButtonConnect");
    QVERIFY(!window.form.Connected());
    QCOMPARE(button->text(), QStringLiteral("Connect(连接)"));
    QCOMPARE(endpoint.RemoteHost(), QString());
    QCOMPARE(endpoint.RemotePort(), quint16(0));
    QCOMPARE(endpoint.LocalPort(), quint16(0));
    // Disconnecting does not leave the endpoint without a port. LocalPort goes back to 0, yet the
    // endpoint is bound to some other port, so BoundPort is neither 0 nor the host port.
    QVERIFY(endpoint.BoundPort() != 0);
    QVERIFY(endpoint.BoundPort() != window.HostPort());
    QVERIFY(PortIsFree(window.HostPort()));
    QVERIFY(boxes.boxes.isEmpty());
}

void TestConfigConnection::connectingSendsNothing()
{
    UdpPeer gateway;
    ConfiguratorWindow window(gateway.Port());
    // Three clicks connect, disconnect and connect again, so both directions of the toggle are
    // covered and the window ends up connected.
    window.Click("ButtonConnect");
    window.Click("ButtonConnect");
    window.Click("ButtonConnect");
    QVERIFY(gateway.Settle());
    QVERIFY(gateway.Arrivals().isEmpty());
}

void TestConfigConnection::editingTheAddressWaitsForTheNextConnect()
{
    ConfiguratorWindow window(testsupport::FreeUdpPort());
    window.Click("ButtonConnect");
    window.Edit("EditIP")->setText("127.0.0.9");
    QCOMPARE(window.form.Endpoint().RemoteHost(), QStringLiteral("127.0.0.1"));
    window.Click("ButtonConnect");
    window.Click("ButtonConnect");
    QCOMPARE(window.form.Endpoint().RemoteHost(), QStringLiteral("127.0.0.9"));
}

// Another program on the host port would receive every reply; the window
// says so and stays disconnected, whether or not that program shares ports.
void TestConfigConnection::bindErrorWhenTheHostPortIsTaken_data()
{
    QTest::addColumn<bool>("holderShares");
    QTest::newRow("holder alone") << false;
    QTest::newRow("holder sharing the port") << true;
}

void TestConfigConnection::bindErrorWhenTheHostPortIsTaken()
{
    QFETCH(bool, holderShares);
    QUdpSocket holder;
    // Port 0 lets the system pick a free port, and holder.localPort() then gives its number to the
    // window as the host port. This way the clash is certain without a fixed port number.
    QVERIFY(holder.bind(QHostAddress::AnyIPv4, 0,
                        holderShares ? QAbstractSocket::ShareAddress
                                     : QAbstractSocket::DontShareAddress));
    ConfiguratorWindow window(testsupport::FreeUdpPort(), holder.localPort());
    BoxAnswerer answerer;
    window.Click("ButtonConnect");
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen[0].title, QStringLiteral("Error"));
    QCOMPARE(answerer.seen[0].text, QStringLiteral("Bind Error"));
    QCOMPARE(answerer.seen[0].icon, int(QMessageBox::NoIcon));
    QVERIFY(!window.form.Connected());
    QCOMPARE(window.form.findChild<QPushButton *>("ButtonConnect")->text(),
             QStringLiteral("Connect(连接)"));
    // A failed bind must leave the endpoint as a disconnect does: no remote address, LocalPort 0,
    // and still bound to some other port.
    const platform::TNMUDP &endpoint = window.form.Endpoint();
    QCOMPARE(endpoint.RemoteHost(), QString());
    QCOMPARE(endpoint.RemotePort(), quint16(0));
    QCOMPARE(endpoint.LocalPort(), quint16(0));
    QVERIFY(endpoint.BoundPort() != 0);

    // With the port released, the same window can connect without being built again. The box count
    // staying at 1 shows that the second attempt raised no error.
    holder.close();
    window.Click("ButtonConnect");
    QVERIFY(window.form.Connected());
    QCOMPARE(answerer.seen.size(), 1);
}

void TestConfigConnection::toggleKeepsNoSocketBehind()
{
    ConfiguratorWindow window(testsupport::FreeUdpPort());
    BoxRecorder boxes;
    // Counted once the window exists, so the descriptors it holds while disconnected belong to the
    // baseline. Each round ends disconnected, and one socket left behind per round would make the
    // final count 20 too high.
    const int descriptors = testsupport::OpenDescriptorCount();
    for (int i = 0; i < 20; ++i) {
        window.Click("ButtonConnect");
        QVERIFY(window.form.Connected());
        window.Click("ButtonConnect");
        QVERIFY(!window.form.Connected());
    }
    QCOMPARE(testsupport::OpenDescriptorCount(), descriptors);
    QVERIFY(boxes.boxes.isEmpty());
}

// Closing resets the endpoint and nothing else.
void TestConfigConnection::closingResetsTheEndpoint()
{
    ConfiguratorWindow window(testsupport::FreeUdpPort());
    window.form.show();
    window.Click("ButtonConnect");
    QVERIFY(window.form.close());
    const platform::TNMUDP &endpoint = window.form.Endpoint();
    QCOMPARE(endpoint.RemoteHost(), QString());
    QCOMPARE(endpoint.RemotePort(), quint16(0));
    QCOMPARE(endpoint.LocalPort(), quint16(0));
    QVERIFY(PortIsFree(window.HostPort()));
    // The flag and the caption keep their connected values although the host port is already free.
    // After a close, Connected() therefore does not tell whether the port is held.
    QVERIFY(window.form.Connected());
    QCOMPARE(window.form.findChild<QPushButton *>("ButtonConnect")->text(),
             QStringLiteral("Disconnect(断开)"));
}

// A name is looked up at the send; replies then come from the address found.
void TestConfigConnection::hostNameResolves()
{
    UdpPeer gateway;
    ConfiguratorWindow window(gateway.Port());
    BoxRecorder boxes;
    window.Edit("EditIP")->setText("localhost");
    window.Click("ButtonConnect");
    window.Click("ButtonRead");
    QTRY_COMPARE(gateway.Arrivals().size(), 1);
    QCOMPARE(gateway.Arrivals()[0].data, QByteArray::fromHex("CCDD"));
    QCOMPARE(gateway.Arrivals()[0].sourcePort, window.HostPort());
    QCOMPARE(window.Panel(0), QStringLiteral("Data sent"));

    QVERIFY(gateway.Send(QByteArray(50, '\0'), window.HostPort()));
    QTRY_COMPARE(window.Panel(1), QStringLiteral("MAC Address:00-00-00-00-00-00"));
    QVERIFY(boxes.boxes.isEmpty());
}

// A name that cannot be resolved raises the prompt once. Its answer is the
// new destination until the next connect; the address field keeps its text.
void TestConfigConnection::invalidHostPrompt_data()
{
    // The address goes into the field and the answer into the prompt, where an optional without a
    // value means Cancel. An empty error means the read must get through.
    QTest::addColumn<QString>("address");
    QTest::addColumn<std::optional<QString>>("answer");
    QTest::addColumn<QString>("error");
    QTest::newRow("confirmed with an address") << BadName << std::optional<QString>("127.0.0.1")
                                               << QString();
    QTest::newRow("confirmed with a name") << BadName << std::optional<QString>("localhost")
                                           << QString();
    // An empty address is not refused at the connect. It reaches the prompt like a bad name, with
    // an empty preset.
    QTest::newRow("empty address, confirmed") << QString() << std::optional<QString>("127.0.0.1")
                                              << QString();
    QTest::newRow("cancelled") << BadName << std::optional<QString>()
                               << "Host Lookup Canceled.";
    // The prompt does not come back for a second bad name. The send ends with the same error as a
    // cancel.
    QTest::newRow("confirmed with another bad name")
        << BadName << std::optional<QString>(OtherBadName) << "Host Lookup Canceled.";
}

void TestConfigConnection::invalidHostPrompt()
{
    QFETCH(QString, address);
    QFETCH(std::optional<QString>, answer);
    QFETCH(QString, error);
    UdpPeer gateway;
    ConfiguratorWindow window(gateway.Port());
    window.Edit("EditIP")->setText(address);
    window.Click("ButtonConnect");
    QVERIFY(window.form.Connected());
    // Both must be in place before the click, because the prompt and the box come and go while
    // Click() runs. The results are read right after it without waiting.
    BoxAnswerer boxes;
    InputAnswerer prompt(answer);
    window.Click("ButtonRead");

    QCOMPARE(prompt.seen.size(), 1);
    QCOMPARE(prompt.seen[0].title, QStringLiteral("Invalid host"));
    QCOMPARE(prompt.seen[0].prompt, QStringLiteral("Specify valid hostname: "));
    QCOMPARE(prompt.seen[0].preset, address);
    QCOMPARE(window.Edit("EditIP")->text(), address);
    // A confirmed answer replaces the remote host even when it cannot be resolved either. After a
    // cancel there is no answer, so the endpoint keeps the address that was typed.
    QCOMPARE(window.form.Endpoint().RemoteHost(), answer.value_or(address));
    if (error.isEmpty()) {
        QVERIFY(boxes.seen.isEmpty());
        QTRY_COMPARE(gateway.Arrivals().size(), 1);
        QCOMPARE(gateway.Arrivals()[0].data, QByteArray::fromHex("CCDD"));
        QCOMPARE(window.Panel(0), QStringLiteral("Data sent"));
    } else {
        QCOMPARE(boxes.seen.size(), 1);
        QCOMPARE(boxes.seen[0].title, platform::ApplicationTitle());
        QCOMPARE(boxes.seen[0].text, error);
        QCOMPARE(boxes.seen[0].icon, int(QMessageBox::Critical));
        QVERIFY(gateway.Settle());
        QVERIFY(gateway.Arrivals().isEmpty());
        // The send fails before "Data sent" is written, so an empty panel means nothing went out.
        QCOMPARE(window.Panel(0), QString());
    }
}

void TestConfigConnection::nullRemoteAddress()
{
    ConfiguratorWindow window(testsupport::FreeUdpPort());
    // This is a well-formed address, so the window connects and the refusal comes only when a send
    // is tried. Here Write makes that attempt, where the prompt tests use Read.
    window.Edit("EditIP")->setText("0.0.0.0");
    window.Click("ButtonConnect");
    BoxRecorder boxes;
    window.Click("ButtonWrite");
    QCOMPARE(boxes.boxes.size(), 1);
    QCOMPARE(boxes.boxes[0].text, QStringLiteral("Null Remote Address."));
    QCOMPARE(boxes.boxes[0].icon, platform::BoxIcon::Error);
    QCOMPARE(window.Panel(0), QString());
}

QTEST_MAIN(TestConfigConnection)
#include "tst_configconnection.moc"
