// SPDX-License-Identifier: GPL-3.0-or-later
#include "Application.h"
#include "Boxes.h"
#include "ConfigRecords.h"
#include "ConfiguratorWindow.h"
#include "UdpPeer.h"

#include <QMessageBox>

using testsupport::BoxAnswerer;
using testsupport::BoxRecorder;
using testsupport::ConfiguratorWindow;
using testsupport::UdpPeer;

class TestConfigCommands : public QObject {
    Q_OBJECT
private slots:
    void refusedWhileNotConnected_data();
    void refusedWhileNotConnected();
    void readSendsTheRequest();
    void writeSendsTheFields();
    void writeAfterClearIsRefused();
    void clearEmptiesFieldsAndPanels();
    void defaultRestoresTheFields();
};

void TestConfigCommands::refusedWhileNotConnected_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("connectFirst");
    QTest::newRow("Read before connect") << "ButtonRead" << false;
    QTest::newRow("Write before connect") << "ButtonWrite" << false;
    QTest::newRow("Read after disconnect") << "ButtonRead" << true;
    QTest::newRow("Write after disconnect") << "ButtonWrite" << true;
}

void TestConfigCommands::refusedWhileNotConnected()
{
    QFETCH(QString, button);
    QFETCH(bool, connectFirst);
    UdpPeer gateway;
    ConfiguratorWindow window(gateway.Port());
    // The button toggles, so the first click connects and the second disconnects. These rows check
    // that a connection once made is not remembered.
    if (connectFirst) {
        window.Click("ButtonConnect");
        window.Click("ButtonConnect");
    }
    // Bad text in a field raises a box of its own when a write reads it. Expecting just the "not
    // connected" box below shows that the connection is checked before the fields are read.
    window.Edit("EditHostIP0")->setText("not a number");
    const QStringList before = window.State();
    BoxAnswerer answerer;
    window.Click(qPrintable(button));
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen[0].title, platform::ApplicationTitle());
    QCOMPARE(answerer.seen[0].text, QStringLiteral("请先连接！"));
    QCOMPARE(answerer.seen[0].icon, int(QMessageBox::NoIcon));
    QVERIFY(answerer.seen[0].modal);
    QCOMPARE(window.State(), before);
    QVERIFY(gateway.Settle());
    QVERIFY(gateway.Arrivals().isEmpty());
}

void TestConfigCommands::readSendsTheRequest()
{
    UdpPeer gateway;
    ConfiguratorWindow window(gateway.Port());
    BoxRecorder boxes;
    window.Click("ButtonConnect");
    QVERIFY(window.form.Connected());
    QVERIFY(gateway.Settle());
    QVERIFY(gateway.Arrivals().isEmpty());
    // Only the text "Panel0=" is replaced and whatever follows it stays. The result is right
    // because panel 0 is still empty here, so the entry becomes exactly "Panel0=Data sent".
    QStringList expected = window.State();
    expected.replaceInStrings("Panel0=", "Panel0=Data sent");

    window.Click("ButtonRead");
    QCOMPARE(window.Panel(0), QStringLiteral("Data sent"));
    // A second request goes out although the first has had no reply: the window does not wait for
    // one before sending again.
    window.Click("ButtonRead");
    QTRY_COMPARE(gateway.Arrivals().size(), 2);
    for (const auto &arrival : gateway.Arrivals()) {
        // toHex() gives lower-case digits, so the bytes CC DD have to be written as "ccdd" here.
        QCOMPARE(arrival.data.toHex(), QByteArray("ccdd"));
        QCOMPARE(arrival.sourcePort, window.HostPort());
    }
    QCOMPARE(window.State(), expected);
    QVERIFY(boxes.boxes.isEmpty());
}

void TestConfigCommands::writeSendsTheFields()
{
    UdpPeer gateway;
    ConfiguratorWindow window(gateway.Port());
    BoxRecorder boxes;
    window.Click("ButtonConnect");
    // The first write goes out with the fields untouched, which makes it the baseline for the
    // edited one that follows.
    window.Click("ButtonWrite");
    QCOMPARE(window.Panel(0), QStringLiteral("Data sent"));

    window.Edit("EditHostIP3")->setText("7");
    window.Combo("ComboBoxFilterCan1")->setCurrentIndex(1);
    window.Check("CheckBoxModeCan0")->setChecked(true);
    window.Click("ButtonWrite");

    // The expected record starts from the defaults and takes the same three edits as the window:
    // the last octet of the host address becomes 7, list index 1 becomes filter mode 1, and a
    // checked box becomes 1.
    protocol::TGatewayConfig edited = protocol::DefaultConfig();
    edited.HostIP[3] = 7;
    edited.Can1.FilterMode = 1;
    edited.Can0.SelfTxRx = 1;
    QTRY_COMPARE(gateway.Arrivals().size(), 2);
    // Spaces between the bytes make a mismatch easier to place in the failure output.
    QCOMPARE(gateway.Arrivals()[0].data.toHex(' '), testsupport::WriteBytes().toHex(' '));
    QCOMPARE(gateway.Arrivals()[1].data.toHex(' '), testsupport::WriteBytes(edited).toHex(' '));
    QCOMPARE(gateway.Arrivals()[1].sourcePort, window.HostPort());
    QVERIFY(boxes.boxes.isEmpty());
}

// Cleared fields hold no numbers: the write stops at the first one built.
// (Each field against each kind of bad text: tst_config_badinput.)
void TestConfigCommands::writeAfterClearIsRefused()
{
    UdpPeer gateway;
    ConfiguratorWindow window(gateway.Port());
    BoxRecorder boxes;
    window.Click("ButtonConnect");
    window.Click("ButtonClear");
    // Taken after the clear, so the comparison below also proves that the refused write leaves
    // panel 0 empty instead of showing "Data sent".
    const QStringList before = window.State();
    window.Click("ButtonWrite");
    QCOMPARE(boxes.boxes.size(), 1);
    QCOMPARE(boxes.boxes[0].title, platform::ApplicationTitle());
    QCOMPARE(boxes.boxes[0].text, QStringLiteral("'' is not a valid integer value."));
    QCOMPARE(boxes.boxes[0].icon, platform::BoxIcon::Error);
    QCOMPARE(window.State(), before);
    // A bad field ends the write only. The connection stays up, so the user can correct the text
    // and write again.
    QVERIFY(window.form.Connected());
    QVERIFY(gateway.Settle());
    QVERIFY(gateway.Arrivals().isEmpty());
}

void TestConfigCommands::clearEmptiesFieldsAndPanels()
{
    ConfiguratorWindow window(testsupport::FreeUdpPort());
    BoxRecorder boxes;
    window.Combo("ComboBoxFilterCan0")->setCurrentIndex(1);
    // Index -1 leaves the list with no selection. Clear must bring both lists to "Single", one
    // from the second entry and one from no entry at all.
    window.Combo("ComboBoxFilterCan1")->setCurrentIndex(-1);
    window.Check("CheckBoxModeCan0")->setChecked(true);
    window.Check("CheckBoxModeCan1")->setChecked(true);
    window.Click("ButtonClear");
    // The search covers nested children as well, so an edit field added to any group later is
    // checked too. EditIP is the one exception and keeps the address the test window was given.
    for (QLineEdit *edit : window.form.findChildren<QLineEdit *>()) {
        if (edit->objectName() == "EditIP")
            QCOMPARE(edit->text(), QStringLiteral("127.0.0.1"));
        else
            QVERIFY2(edit->text().isEmpty(), qPrintable(edit->objectName()));
    }
    for (const char *combo : {"ComboBoxFilterCan0", "ComboBoxFilterCan1"})
        QCOMPARE(window.Combo(combo)->currentText(), QStringLiteral("Single"));
    for (const char *check : {"CheckBoxModeCan0", "CheckBoxModeCan1"})
        QVERIFY(!window.Check(check)->isChecked());
    QCOMPARE(window.Panel(0), QString());
    QCOMPARE(window.Panel(1), QString());
    QVERIFY(!window.form.Connected());
    QVERIFY(boxes.boxes.isEmpty());
}

void TestConfigCommands::defaultRestoresTheFields()
{
    UdpPeer gateway;
    ConfiguratorWindow window(gateway.Port());
    BoxRecorder boxes;
    const QStringList start = window.State();
    window.Click("ButtonConnect");
    window.Click("ButtonClear");
    // Changed after the clear, which would have undone it. Default therefore has to refill empty
    // fields and also reset a list and a check box.
    window.Combo("ComboBoxFilterCan1")->setCurrentIndex(1);
    window.Check("CheckBoxModeCan1")->setChecked(true);
    // The read puts text in panel 0, so the test can show that Default leaves the panel alone.
    // Waiting for its datagram here means that a count still at 1 later proves Default sent
    // nothing.
    window.Click("ButtonRead");
    QTRY_COMPARE(gateway.Arrivals().size(), 1);

    window.Click("ButtonDefault");
    QStringList expected = start;
    expected.replaceInStrings("Panel0=", "Panel0=Data sent");
    QCOMPARE(window.State(), expected);
    QVERIFY(window.form.Connected());
    QVERIFY(gateway.Settle());
    QCOMPARE(gateway.Arrivals().size(), 1);
    QVERIFY(boxes.boxes.isEmpty());
}

QTEST_MAIN(TestConfigCommands)
#include "tst_configcommands.moc"
