// SPDX-License-Identifier: GPL-3.0-or-later
#include "DbcReader.h"

#include <QtTest>

// What the reader makes of files as tools write them, and of files that are
// broken: each fault named at its line and column, the rest of the file read.
class DbcReaderTest : public QObject {
    Q_OBJECT

private slots:
    void readsWhatTheFileSays_data();
    void readsWhatTheFileSays();
    void attributesGiveCycleStartValueFormatAndBus();
    void textIsUtf8OrWindows1252();
    void signedValueTablesMatchEitherSpelling();
    void hugeAndBinaryFilesEndInDiagnostics();
};

namespace {

// "NAME ID FORMAT SIZE: SIGNAL[mux] ..." per message, then the diagnostics
// as "LINE:COLUMN severity: text".
QString Summary(const dbc::ReadResult &read)
{
    QStringList parts;
    for (const dbc::Message &message : read.database.messages) {
        QString text = QString("%1 %2 %3 %4:")
                           .arg(QString::fromStdString(message.name))
                           .arg(message.id, 0, 16)
                           .arg(message.independent ? "independent"
                                : message.format == dbc::FrameFormat::Standard ? "std"
                                : message.format == dbc::FrameFormat::Extended ? "ext"
                                                                                : "j1939")
                           .arg(message.size);
        for (const dbc::Signal &signal : message.signalList) {
            text += " " + QString::fromStdString(signal.name);
            if (signal.isMultiplexor)
                text += "[M]";
            if (signal.multiplexor >= 0)
                text += QString("[by %1]").arg(QString::fromStdString(
                    message.signalList[std::size_t(signal.multiplexor)].name));
        }
        parts << text;
    }
    for (const dbc::Diagnostic &diagnostic : read.diagnostics)
        parts << QString("%1:%2 %3: %4")
                     .arg(diagnostic.line)
                     .arg(diagnostic.column)
                     .arg(diagnostic.severity == dbc::Diagnostic::Error ? "error" : "warning")
                     .arg(QString::fromStdString(diagnostic.message));
    return parts.join("\n");
}

const char Header[] = "VERSION \"\"\nBU_: ECU\n";

} // namespace

void DbcReaderTest::readsWhatTheFileSays_data()
{
    QTest::addColumn<QByteArray>("body"); // after a two-line header
    QTest::addColumn<QStringList>("expected"); // lines the summary holds, in order

    QTest::newRow("extended identifiers, with bit 31 and without it, warned once")
        << QByteArray("BO_ 2147483904 WithBit: 8 ECU\n"
                      " SG_ A : 0|8@1+ (1,0) [0|0] \"\" ECU\n"
                      "BO_ 419364864 Without: 8 ECU\n"
                      "BO_ 419364865 AlsoWithout: 8 ECU\n"
                      "BO_ 3221225472 VECTOR__INDEPENDENT_SIG_MSG: 0 Vector__XXX\n"
                      " SG_ Loose : 0|8@1+ (1,0) [0|0] \"\" ECU\n")
        << QStringList{"WithBit 100 ext 8: A", "Without 18ff0000 ext 8:", "AlsoWithout 18ff0001 ext 8:",
                       "VECTOR__INDEPENDENT_SIG_MSG 0 independent 0: Loose",
                       "5:5 warning: message Without has a 29-bit identifier without bit 31 set"};
    QTest::newRow("a repeated message is skipped with its signals")
        << QByteArray("BO_ 100 First: 8 ECU\n"
                      " SG_ A : 0|8@1+ (1,0) [0|0] \"\" ECU\n"
                      "BO_ 100 Second: 8 ECU\n"
                      " SG_ B : 0|8@1+ (1,0) [0|0] \"\" ECU\n"
                      "BO_ 101 First: 8 ECU\n"
                      "BO_ 102 Third: 8 ECU\n"
                      " SG_ C : 0|8@1+ (1,0) [0|0] \"\" ECU\n"
                      " SG_ C : 8|8@1+ (1,0) [0|0] \"\" ECU\n")
        << QStringList{"First 64 std 8: A", "Third 66 std 8: C",
                       "5:1 warning: message Second repeats the identifier of message First",
                       "6:2 warning: signal B belongs to no message that could be read",
                       "7:1 warning: message First repeats the name of message First",
                       "10:2 warning: signal C appears twice in message Third"};
    QTest::newRow("a broken signal costs that signal")
        << QByteArray("BO_ 100 M: 8 ECU\n"
                      " SG_ A : 0|8@1+ (1,0) [0|0] \"\" ECU\n"
                      " SG_ Bad : 8 8@1+ (1,0) [0|0] \"\" ECU\n"
                      " SG_ C : 16|8@1+ (1,0) [0|0] \"\" ECU\n"
                      " SG_ Past : 60|8@1+ (1,0) [0|0] \"\" ECU\n"
                      " SG_ Late : 59|9@0+ (1,0) [0|0] \"\" ECU\n"
                      " SG_ D : 24|8@1+ (1, 0) [0|0] \"\" ECU\n")
        << QStringList{"M 64 std 8: A C D", "5:14 error: expected '|', found '8'",
                       "7:13 error: signal Past runs past the last bit of its message",
                       "8:13 error: signal Late runs past the last bit of the frame"};
    QTest::newRow("a broken message costs its signals, the next one is read")
        << QByteArray("BO_ 100 : 8 ECU\n"
                      " SG_ A : 0|8@1+ (1,0) [0|0] \"\" ECU\n"
                      "BO_ 101 Good: 8 ECU\n"
                      " SG_ B : 0|8@1+ (1,0) [0|0] \"\" ECU\n")
        << QStringList{"Good 65 std 8: B", "3:9 error: expected the message's name, found ':'",
                       "4:2 warning: signal A belongs to no message that could be read"};
    QTest::newRow("after a broken statement, the next begins at the start of a line")
        << QByteArray("BO_ 100 M: 8 ECU\n"
                      " SG_ Bad : 8 8@1+ (1,0) [0|0] \"\" ECU\n"
                      "FOO_ 1;\n"
                      "BO_ 101 N: 8 ECU\n")
        << QStringList{"M 64 std 8:", "N 65 std 8:", "4:14 error: expected '|', found '8'",
                       "5:1 warning: unknown keyword 'FOO_'"};
    QTest::newRow("unknown and unneeded statements are skipped, each kind warned once")
        << QByteArray("FOO_ 1 2 ;\nFOO_ 3 ;\n"
                      "EV_ Env: 0 [0|1] \"\" 0 1 DUMMY_NODE_VECTOR0 Vector__XXX;\n"
                      "SIG_GROUP_ 100 G 1 : A;\n"
                      "BO_ 100 M: 8 ECU\n"
                      " SG_ A : 0|8@1+ (1,0) [0|0] \"\" ECU\n")
        << QStringList{"M 64 std 8: A", "3:1 warning: unknown keyword 'FOO_'",
                       "5:1 warning: EV_ is not needed for decoding",
                       "6:1 warning: SIG_GROUP_ is not needed for decoding"};
    QTest::newRow("multiplexors: simple, extended, and one that cannot be told")
        << QByteArray("BO_ 100 Simple: 8 ECU\n"
                      " SG_ S M : 0|8@1+ (1,0) [0|0] \"\" ECU\n"
                      " SG_ A m1 : 8|8@1+ (1,0) [0|0] \"\" ECU\n"
                      "BO_ 101 Ext: 8 ECU\n"
                      " SG_ S1 M : 0|4@1+ (1,0) [0|0] \"\" ECU\n"
                      " SG_ S2 m1M : 4|4@1+ (1,0) [0|0] \"\" ECU\n"
                      " SG_ V m2 : 8|8@1+ (1,0) [0|0] \"\" ECU\n"
                      " SG_ Lost m3 : 16|8@1+ (1,0) [0|0] \"\" ECU\n"
                      "BO_ 102 NoSwitch: 8 ECU\n"
                      " SG_ Orphan m1 : 8|8@1+ (1,0) [0|0] \"\" ECU\n"
                      "SG_MUL_VAL_ 101 S2 S1 1-1;\n"
                      "SG_MUL_VAL_ 101 V S2 2-2;\n")
        << QStringList{"Simple 64 std 8: S[M] A[by S]", "Ext 65 std 8: S1[M] S2[M][by S1] V[by S2]",
                       "NoSwitch 66 std 8:",
                       "10:2 error: message Ext: which multiplexor selects Lost cannot be told",
                       "12:2 error: message NoSwitch: which multiplexor selects Orphan cannot be told"};
    QTest::newRow("a file cut in the middle of a statement")
        << QByteArray("BO_ 100 M: 8 ECU\n SG_ A : 0|8@1+ (1,0) [0|")
        << QStringList{"M 64 std 8:", "4:26 error: expected the maximum, found the end of the file"};
    QTest::newRow("a string that never ends")
        << QByteArray("BO_ 100 M: 8 ECU\nCM_ BO_ 100 \"runs on\n and on")
        << QStringList{"M 64 std 8:", "4:13 error: expected the comment, found a string"};
    QTest::newRow("a file with no message says so")
        << QByteArray("")
        << QStringList{"0:0 warning: the file defines no message"};
}

void DbcReaderTest::readsWhatTheFileSays()
{
    QFETCH(QByteArray, body);
    QFETCH(QStringList, expected);
    const QString summary = Summary(dbc::ReadDbc((Header + body).toStdString()));
    const QStringList lines = summary.split('\n', Qt::SkipEmptyParts);
    int at = 0;
    for (const QString &want : expected) {
        while (at < lines.size() && !lines[at].startsWith(want))
            ++at;
        QVERIFY2(at < lines.size(), qPrintable("no line '" + want + "' in order in:\n" + summary));
        ++at;
    }
    QCOMPARE(lines.size(), expected.size());
}

void DbcReaderTest::attributesGiveCycleStartValueFormatAndBus()
{
    const dbc::ReadResult read = dbc::ReadDbc(
        "VERSION \"x\"\nBU_: ECU\n"
        "BO_ 100 Fast: 8 ECU\n SG_ A : 0|8@1+ (1,0) [0|0] \"\" ECU\n SG_ B : 8|8@1+ (1,0) [0|0] \"\" ECU\n"
        "BO_ 2566848512 Slow: 8 ECU\n"
        "CM_ SG_ 100 A \"The \\\"first\\\"\nsignal\";\n"
        "BA_DEF_ \"BusType\" STRING ;\n"
        "BA_DEF_ BO_ \"GenMsgCycleTime\" INT 0 65535;\n"
        "BA_DEF_ SG_ \"GenSigStartValue\" FLOAT -1e9 1e9;\n"
        "BA_DEF_ BO_ \"VFrameFormat\" ENUM \"StandardCAN\",\"ExtendedCAN\",\"reserved\",\"J1939PG\";\n"
        "BA_DEF_DEF_ \"BusType\" \"CAN\";\n"
        "BA_DEF_DEF_ \"GenMsgCycleTime\" 100;\n"
        "BA_DEF_DEF_ \"GenSigStartValue\" 0;\n"
        "BA_DEF_DEF_ \"VFrameFormat\" \"J1939PG\";\n"
        "BA_ \"GenMsgCycleTime\" BO_ 100 10;\n"
        "BA_ \"GenSigStartValue\" SG_ 100 B 7;\n"
        "BA_ \"VFrameFormat\" BO_ 100 0;\n");
    QVERIFY2(read.diagnostics.empty(), qPrintable(Summary(read)));
    const dbc::Database &database = read.database;
    QCOMPARE(database.version, std::string("x"));
    QCOMPARE(database.busType, std::string("CAN"));
    const dbc::Message *fast = database.Find("Fast");
    const dbc::Message *slow = database.Find("Slow");
    QVERIFY(fast && slow);
    QCOMPARE(fast->cycleTime.value_or(-1), 10);
    QCOMPARE(slow->cycleTime.value_or(-1), 100);
    QCOMPARE(fast->format, dbc::FrameFormat::Standard); // by index 0: StandardCAN
    QCOMPARE(slow->format, dbc::FrameFormat::J1939);    // by the default's label
    QCOMPARE(fast->attributes.at("VFrameFormat"), std::string("StandardCAN"));
    QCOMPARE(fast->Find("A")->comment, std::string("The \"first\"\nsignal"));
    QCOMPARE(fast->Find("A")->startValue.value_or(-1), 0.0);
    QCOMPARE(fast->Find("B")->startValue.value_or(-1), 7.0);
}

void DbcReaderTest::textIsUtf8OrWindows1252()
{
    const QByteArray body = "BO_ 100 M: 8 ECU\n SG_ T : 0|8@1+ (1,0) [0|0] \"%1C\" ECU\n";
    const dbc::ReadResult utf8 = dbc::ReadDbc(("\xEF\xBB\xBF" + QByteArray(Header) + QString(body).arg("°").toUtf8()).toStdString());
    const dbc::ReadResult latin = dbc::ReadDbc((QByteArray(Header) + QString(body).arg("°").toLatin1()).toStdString());
    QVERIFY(!utf8.fromWindows1252);
    QVERIFY(latin.fromWindows1252);
    for (const dbc::ReadResult *read : {&utf8, &latin}) {
        QCOMPARE(read->database.messages.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(read->database.messages[0].signalList[0].unit), QString("°C"));
    }
    // Windows-1252's own letters of 0x80..0x9F: the euro sign and a quote.
    const dbc::ReadResult euro =
        dbc::ReadDbc(std::string(Header) + "BO_ 1 M: 8 ECU\n SG_ P : 0|8@1+ (1,0) [0|0] \"\x80\x93\" ECU\n");
    QCOMPARE(QString::fromStdString(euro.database.messages[0].signalList[0].unit), QString("€“"));
}

void DbcReaderTest::signedValueTablesMatchEitherSpelling()
{
    const dbc::ReadResult read = dbc::ReadDbc(std::string(Header) +
                                              "BO_ 1 M: 8 ECU\n SG_ S : 0|8@1- (1,0) [0|0] \"\" ECU\n"
                                              " SG_ U : 8|8@1+ (1,0) [0|0] \"\" ECU\n"
                                              "VAL_ 1 S 255 \"minus one\" -2 \"minus two\" 3 \"three\" ;\n"
                                              "VAL_ 1 U 255 \"top\" ;\n");
    const dbc::Message &message = read.database.messages.at(0);
    const auto label = [&](const char *signal, std::int64_t raw) {
        const std::string *name = message.Find(signal)->Label(raw);
        return name ? QString::fromStdString(*name) : QString("(none)");
    };
    QCOMPARE(label("S", -1), QString("minus one"));
    QCOMPARE(label("S", -2), QString("minus two"));
    QCOMPARE(label("S", 3), QString("three"));
    QCOMPARE(label("U", 255), QString("top"));
    QVERIFY(!message.Find("U")->Label(-1));
}

// Files that are no DBC at all end in diagnostics without a crash, and in
// time that grows with their size only.
void DbcReaderTest::hugeAndBinaryFilesEndInDiagnostics()
{
    std::string oneLine(20 * 1024 * 1024, 'A');
    dbc::ReadResult read = dbc::ReadDbc(oneLine);
    QVERIFY(read.database.messages.empty());
    QVERIFY(read.diagnostics.front().message.size() < 200);

    std::string binary(1 << 16, '\0');
    std::uint32_t state = 12345;
    for (char &c : binary) {
        state = state * 1103515245 + 12345;
        c = char(state >> 24);
    }
    read = dbc::ReadDbc(binary);
    QVERIFY(read.HasErrors());

    std::string repeated = Header;
    for (int i = 0; i < 2000; ++i)
        repeated += "BO_ 100 M: 8 ECU\n SG_ A : 0|8@1+ (1,0) [0|0] \"\" ECU\n";
    read = dbc::ReadDbc(repeated);
    QCOMPARE(read.database.messages.size(), std::size_t(1));
    QCOMPARE(read.database.messages[0].signalList.size(), std::size_t(1));
}

QTEST_GUILESS_MAIN(DbcReaderTest)
#include "tst_dbcreader.moc"
