#include "Application.h"
#include "Boxes.h"
#include "ConfigGateway.h"
#include "Configurator.h"

#include <QMessageBox>

using testsupport::BoxAnswerer;
using testsupport::BoxRecorder;
using testsupport::FakeConfigGateway;

namespace {

QByteArray Hex(const char *text) { return QByteArray::fromHex(text); }

const QByteArray DefaultWrite = Hex("AABBC0A8003712C0C0A80065FFFFFF00C0A800010FA0"
                                    "00000000FFFFFFFF00001400"
                                    "00000000FFFFFFFF00001400");

} // namespace

class TestConfigCommands : public QObject {
    Q_OBJECT
private slots:
    void refusedWhileNotConnected_data();
    void refusedWhileNotConnected();
    void readSendsTheRequest();
    void writeSendsTheFields();
    void badFieldEndsWrite_data();
    void badFieldEndsWrite();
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
    FakeConfigGateway gateway;
    QVERIFY(gateway.IsBound());
    Configurator window;
    if (connectFirst) {
        window.Click("ButtonConnect");
        window.Click("ButtonConnect");
    }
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
    FakeConfigGateway gateway;
    QVERIFY(gateway.IsBound());
    Configurator window;
    BoxRecorder boxes;
    window.Click("ButtonConnect");
    QVERIFY(window.form.Connected());
    QVERIFY(gateway.Settle());
    QVERIFY(gateway.Arrivals().isEmpty());
    QStringList expected = window.State();
    expected.replaceInStrings("Panel0=", "Panel0=Data sent");

    window.Click("ButtonRead");
    QCOMPARE(window.Panel(0), QStringLiteral("Data sent"));
    window.Click("ButtonRead");
    QTRY_COMPARE(gateway.Arrivals().size(), 2);
    for (const auto &arrival : gateway.Arrivals()) {
        QCOMPARE(arrival.data.toHex(), QByteArray("ccdd"));
        QCOMPARE(arrival.sourcePort, quint16(4800));
    }
    QCOMPARE(window.State(), expected);
    QVERIFY(boxes.boxes.isEmpty());
}

void TestConfigCommands::writeSendsTheFields()
{
    FakeConfigGateway gateway;
    QVERIFY(gateway.IsBound());
    Configurator window;
    BoxRecorder boxes;
    window.Click("ButtonConnect");
    window.Click("ButtonWrite");
    QCOMPARE(window.Panel(0), QStringLiteral("Data sent"));

    window.Edit("EditHostIP3")->setText("7");
    window.Combo("ComboBoxFilterCan1")->setCurrentIndex(1);
    window.Check("CheckBoxModeCan0")->setChecked(true);
    window.Click("ButtonWrite");

    QByteArray edited = DefaultWrite;
    edited[5] = 0x07;
    edited[2 + 31] = 0x01;
    edited[2 + 40] = 0x01;
    QTRY_COMPARE(gateway.Arrivals().size(), 2);
    QCOMPARE(gateway.Arrivals()[0].data.toHex(' '), DefaultWrite.toHex(' '));
    QCOMPARE(gateway.Arrivals()[1].data.toHex(' '), edited.toHex(' '));
    QCOMPARE(gateway.Arrivals()[1].sourcePort, quint16(4800));
    QVERIFY(boxes.boxes.isEmpty());
}

void TestConfigCommands::badFieldEndsWrite_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("clearFirst");
    QTest::addColumn<QString>("message");
    QTest::newRow("after Clear") << "EditHostIP0" << "" << true
                                 << "'' is not a valid integer value.";
    QTest::newRow("blanks in CAN1 mask") << "EditAccMaskCan1" << "12 34 5678" << false
                                         << "'0x12 34 5678' is not a valid integer value.";
    QTest::newRow("octet trailing blank") << "EditDevIP2" << "0 " << false
                                          << "'0 ' is not a valid integer value.";
}

void TestConfigCommands::badFieldEndsWrite()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(bool, clearFirst);
    QFETCH(QString, message);
    FakeConfigGateway gateway;
    QVERIFY(gateway.IsBound());
    Configurator window;
    BoxRecorder boxes;
    window.Click("ButtonConnect");
    if (clearFirst)
        window.Click("ButtonClear");
    window.Edit(qPrintable(field))->setText(text);
    const QStringList before = window.State();
    window.Click("ButtonWrite");
    QCOMPARE(boxes.boxes.size(), 1);
    QCOMPARE(boxes.boxes[0].title, platform::ApplicationTitle());
    QCOMPARE(boxes.boxes[0].text, message);
    QCOMPARE(boxes.boxes[0].icon, platform::BoxIcon::Error);
    QCOMPARE(window.State(), before);
    QVERIFY(window.form.Connected());
    QVERIFY(gateway.Settle());
    QVERIFY(gateway.Arrivals().isEmpty());
}

void TestConfigCommands::clearEmptiesFieldsAndPanels()
{
    Configurator window;
    BoxRecorder boxes;
    window.Combo("ComboBoxFilterCan0")->setCurrentIndex(1);
    window.Combo("ComboBoxFilterCan1")->setCurrentIndex(-1);
    window.Check("CheckBoxModeCan0")->setChecked(true);
    window.Check("CheckBoxModeCan1")->setChecked(true);
    window.Click("ButtonClear");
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
    FakeConfigGateway gateway;
    QVERIFY(gateway.IsBound());
    Configurator window;
    BoxRecorder boxes;
    const QStringList start = window.State();
    window.Click("ButtonConnect");
    window.Click("ButtonClear");
    window.Combo("ComboBoxFilterCan1")->setCurrentIndex(1);
    window.Check("CheckBoxModeCan1")->setChecked(true);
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
