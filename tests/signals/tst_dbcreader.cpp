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
    void longNamesReplaceTheirStandIns();
    void fdMessagesAreMarkedAndSizedAsFdFrames();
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
                     .arg(diagnostic.severity == dbc::Diagnostic::Error     ? "error"
                          : diagnostic.severity == dbc::Diagnostic::Warning ? "warning"
                                                                            : "note")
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
        << QStringList{"M 64 std 8: A C D", "5:14 warning: expected '|', found '8'; statement skipped",
                       "7:2 warning: signal Past runs past the last bit of its message; skipped",
                       "8:2 warning: signal Late runs past the last bit of its message; skipped"};
    QTest::newRow("a broken message costs its signals, the next one is read")
        << QByteArray("BO_ 100 : 8 ECU\n"
                      " SG_ A : 0|8@1+ (1,0) [0|0] \"\" ECU\n"
                      "BO_ 101 Good: 8 ECU\n"
                      " SG_ B : 0|8@1+ (1,0) [0|0] \"\" ECU\n")
        << QStringList{"Good 65 std 8: B", "3:9 warning: expected the message's name, found ':'",
                       "4:2 warning: signal A belongs to no message that could be read"};
    QTest::newRow("after a broken statement, the next begins at the start of a line")
        << QByteArray("BO_ 100 M: 8 ECU\n"
                      " SG_ Bad : 8 8@1+ (1,0) [0|0] \"\" ECU\n"
                      "FOO_ 1;\n"
                      "BO_ 101 N: 8 ECU\n")
        << QStringList{"M 64 std 8:", "N 65 std 8:", "4:14 warning: expected '|', found '8'",
                       "5:1 error: 'FOO_' is no statement of a DBC file"};
    QTest::newRow("unneeded statements are skipped, each kind warned once; unknown words refuse the file")
        << QByteArray("FOO_ 1 2 ;\nFOO_ 3 ;\n"
                      "EV_ Env: 0 [0|1] \"\" 0 1 DUMMY_NODE_VECTOR0 Vector__XXX;\n"
                      "SIG_GROUP_ 100 G 1 : A;\n"
                      "BO_ 100 M: 8 ECU\n"
                      " SG_ A : 0|8@1+ (1,0) [0|0] \"\" ECU\n")
        << QStringList{"M 64 std 8: A", "3:1 error: 'FOO_' is no statement of a DBC file",
                       "4:1 error: 'FOO_' is no statement of a DBC file",
                       "5:1 note: EV_ is not needed for decoding",
                       "6:1 note: SIG_GROUP_ is not needed for decoding"};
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
                       "10:2 warning: message Ext: which multiplexor selects Lost cannot be told",
                       "12:2 warning: message NoSwitch: which multiplexor selects Orphan cannot be told"};
    QTest::newRow("a file cut in the middle of a statement")
        << QByteArray("BO_ 100 M: 8 ECU\n SG_ A : 0|8@1+ (1,0) [0|")
        << QStringList{"M 64 std 8:", "4:26 warning: expected the maximum, found the end of the file"};
    QTest::newRow("a string that never ends")
        << QByteArray("BO_ 100 M: 8 ECU\nCM_ BO_ 100 \"runs on\n and on")
        << QStringList{"M 64 std 8:", "4:13 error: the quote opened here is never closed"};
    QTest::newRow("the editor's NS_ list holds every keyword, and ends at BS_:")
        << QByteArray("NS_ : \n\tNS_DESC_\n\tCM_\n\tBA_DEF_\n\tBA_\n\tVAL_\n\tCAT_DEF_\n\tCAT_\n\tFILTER\n"
                      "\tBA_DEF_DEF_\n\tEV_DATA_\n\tENVVAR_DATA_\n\tSGTYPE_\n\tSGTYPE_VAL_\n\tBA_DEF_SGTYPE_\n"
                      "\tBA_SGTYPE_\n\tSIG_TYPE_REF_\n\tVAL_TABLE_\n\tSIG_GROUP_\n\tSIG_VALTYPE_\n"
                      "\tSIGTYPE_VALTYPE_\n\tBO_TX_BU_\n\tBA_DEF_REL_\n\tBA_REL_\n\tBA_DEF_DEF_REL_\n"
                      "\tBU_SG_REL_\n\tBU_EV_REL_\n\tBU_BO_REL_\n\tSG_MUL_VAL_\n\nBS_:\n\n"
                      "BO_ 100 M: 8 ECU\n SG_ A : 0|8@1+ (1,0) [0|0] \"\" ECU\n"
                      "VAL_TABLE_ Gears 0 \"P\" 1 \"D\" ;\n")
        << QStringList{"M 64 std 8: A"};
    QTest::newRow("an empty NS_ list, ended by BS_: on its line, and one ended by BU_")
        << QByteArray("NS_ : BS_:\nBO_ 100 M: 8 ECU\nNS_ :\nBU_: Other\nBO_ 101 N: 8 Other\n")
        << QStringList{"M 64 std 8:", "N 65 std 8:"};
    QTest::newRow("a lone m is the multiplexor; a VAL_ without its ';' ends at the next statement")
        << QByteArray("BO_ 100 M: 8 ECU\n"
                      " SG_ S m : 0|8@1+ (1,0) [0|0] \"\" ECU\n"
                      " SG_ A m1 : 8|8@1+ (1,0) [0|0] \"\" ECU\n"
                      "VAL_ 100 S 0 \"off\" 1 \"on\"\n"
                      "BO_ 101 N: 8 ECU\n")
        << QStringList{"M 64 std 8: S[M] A[by S]", "N 65 std 8:",
                       "4:8 warning: signal S is marked 'm'; read as 'M', the multiplexor",
                       "6:1 warning: VAL_ has no ';' at its end; read up to the next statement"};
    QTest::newRow("identifiers above 29 bits are skipped; the editor's list of loose signals by its name")
        << QByteArray("BO_ 1073741824 VECTOR__INDEPENDENT_SIG_MSG: 0 Vector__XXX\n"
                      " SG_ Loose : 0|8@1+ (1,0) [0|0] \"\" ECU\n"
                      "BO_ 3758096384 TooWide: 8 ECU\n"
                      " SG_ W : 0|8@1+ (1,0) [0|0] \"\" ECU\n"
                      "BO_ 100 M: 8 ECU\n")
        << QStringList{"VECTOR__INDEPENDENT_SIG_MSG 0 independent 0: Loose", "M 64 std 8:",
                       "5:5 warning: identifier 3758096384 of message TooWide has bits above the 29",
                       "6:2 warning: signal W belongs to no message that could be read"};
    QTest::newRow("signals past the message's size are kept, overlapping ones and a factor of 0 warned")
        << QByteArray("BO_ 100 Short: 2 ECU\n"
                      " SG_ In : 0|16@1+ (1,0) [0|0] \"\" ECU\n"
                      " SG_ Out : 16|8@1+ (1,0) [0|0] \"\" ECU\n"
                      " SG_ Over : 8|8@1+ (0,5) [0|0] \"\" ECU\n"
                      " SG_ BigOver : 7|4@0+ (1,0) [0|0] \"\" ECU\n")
        << QStringList{"Short 64 std 2: In Out Over BigOver",
                       "5:2 warning: signal Out lies past the 2 bytes of message Short",
                       "6:2 warning: signal Over has a factor of 0",
                       "6:2 warning: signal Over shares bits with signal In in message Short (bit 8 and on)",
                       "7:2 warning: signal BigOver shares bits with signal In in message Short (bit 4 and on)"};
    QTest::newRow("signals that no frame holds together may share bits")
        << QByteArray("BO_ 100 Mux: 8 ECU\n"
                      " SG_ S M : 0|8@1+ (1,0) [0|0] \"\" ECU\n"
                      " SG_ A m1 : 8|16@1+ (1,0) [0|0] \"\" ECU\n"
                      " SG_ B m2 : 8|8@1+ (1,0) [0|0] \"\" ECU\n"
                      " SG_ C m1 : 16|8@1+ (1,0) [0|0] \"\" ECU\n"
                      "BO_ 101 Ext: 8 ECU\n"
                      " SG_ S1 M : 0|4@1+ (1,0) [0|0] \"\" ECU\n"
                      " SG_ S2 m1M : 4|4@1+ (1,0) [0|0] \"\" ECU\n"
                      " SG_ X m1 : 8|8@1+ (1,0) [0|0] \"\" ECU\n"
                      " SG_ Y m2 : 8|8@1+ (1,0) [0|0] \"\" ECU\n"
                      " SG_ Z m3 : 8|8@1+ (1,0) [0|0] \"\" ECU\n"
                      "SG_MUL_VAL_ 101 S2 S1 1-1;\n"
                      "SG_MUL_VAL_ 101 X S2 1-1;\n"
                      "SG_MUL_VAL_ 101 Y S2 2-3;\n"
                      "SG_MUL_VAL_ 101 Z S1 2-2;\n")
        << QStringList{"Mux 64 std 8: S[M] A[by S] B[by S] C[by S]",
                       "Ext 65 std 8: S1[M] S2[M][by S1] X[by S2] Y[by S2] Z[by S1]",
                       "7:2 warning: signal C shares bits with signal A in message Mux (bit 16 and on)"};
    QTest::newRow("a dropped switch takes what it selects, and the others keep their multiplexors")
        << QByteArray("BO_ 100 M: 8 ECU\n"
                      " SG_ Sw1 M : 0|4@1+ (1,0) [0|0] \"\" ECU\n"
                      " SG_ Sw2 m1M : 4|4@1+ (1,0) [0|0] \"\" ECU\n"
                      " SG_ Child m4 : 8|8@1+ (1,0) [0|0] \"\" ECU\n"
                      " SG_ Sw3 M : 16|4@1+ (1,0) [0|0] \"\" ECU\n"
                      " SG_ Tail m1 : 24|8@1+ (1,0) [0|0] \"\" ECU\n"
                      "SG_MUL_VAL_ 100 Child Sw2 4-4;\n"
                      "SG_MUL_VAL_ 100 Tail Sw3 1-1;\n")
        << QStringList{"M 64 std 8: Sw1[M] Sw3[M] Tail[by Sw3]",
                       "5:2 warning: message M: which multiplexor selects Sw2 cannot be told"};
    QTest::newRow("a quote that is not closed on its line is the fault, not where the statement fails")
        << QByteArray("BO_ 100 M: 8 ECU\n"
                      " SG_ A : 0|8@1+ (1,0) [0|0] \"\" ECU\n"
                      "CM_ SG_ 100 A \"unterminated;\n"
                      "BO_ 200 N: 8 ECU\n"
                      " SG_ B : 0|8@1+ (1,0) [0|0] \"\" ECU\n")
        << QStringList{"M 64 std 8: A", "5:15 error: the quote opened here is not closed on its line"};
    QTest::newRow("lines that end in a lone CR, as old Macs wrote them")
        << QByteArray("BU_: Dash\rBO_ 100 M: 8 ECU\r SG_ A : 0|8@1+ (1,0) [0|0] \"\" ECU\r"
                      "CM_ BO_ 100 \"one\rtwo\";\rBO_ 101 N: 8 ECU\r SG_ B : 0|8@1+ (1,0) [0|0] \"\" ECU\r")
        << QStringList{"M 64 std 8: A", "N 65 std 8: B"};
    QTest::newRow("a file of which nothing could be read is refused")
        << QByteArray("BO_ dssd\n")
        << QStringList{"3:5 warning: expected the message's identifier", "0:0 error: no message of the file could be read"};
    QTest::newRow("nodes listed one a line, indented")
        << QByteArray("BU_:\n\tNEO\n\tMCU\nBO_ 100 M: 8 NEO\nCM_ BU_ MCU \"unit\";\n")
        << QStringList{"M 64 std 8:"};
    QTest::newRow("a message longer than 8 bytes is an FD message")
        << QByteArray("BO_ 100 Big: 64 ECU\n SG_ Far : 500|8@1+ (1,0) [0|0] \"\" ECU\n")
        << QStringList{"Big 64 std 64: Far",
                       "3:1 note: message Big is 64 bytes long, which only CAN FD frames are; read as an FD message"};
    QTest::newRow("a file with no message says so")
        << QByteArray("")
        << QStringList{"0:0 note: the file defines no message"};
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

// Names of over 32 characters as the editor writes them: a stand-in in the
// statements, the whole name in an attribute.
void DbcReaderTest::longNamesReplaceTheirStandIns()
{
    const dbc::ReadResult read = dbc::ReadDbc(
        "VERSION \"\"\nBU_: ECU_12345678901234567890123_0000 Dash\n"
        "BO_ 100 MM123456789012345678901234_0001: 8 ECU_12345678901234567890123_0000\n"
        " SG_ SS1234567890123456789012345_0002 : 0|8@1+ (1,0) [0|0] \"\" Dash,ECU_12345678901234567890123_0000\n"
        " SG_ Short : 8|8@1+ (1,0) [0|0] \"\" Dash\n"
        "BA_DEF_ BU_ \"SystemNodeLongSymbol\" STRING ;\n"
        "BA_DEF_ BO_ \"SystemMessageLongSymbol\" STRING ;\n"
        "BA_DEF_ SG_ \"SystemSignalLongSymbol\" STRING ;\n"
        "BA_DEF_DEF_ \"SystemSignalLongSymbol\" \"\";\n"
        "BA_ \"SystemNodeLongSymbol\" BU_ ECU_12345678901234567890123_0000 \"ECU_123456789012345678901234567890\";\n"
        "BA_ \"SystemMessageLongSymbol\" BO_ 100 \"MM12345678901234567890123456789012\";\n"
        "BA_ \"SystemSignalLongSymbol\" SG_ 100 SS1234567890123456789012345_0002 \"SS12345678901234567890123456789012\";\n");
    QVERIFY2(read.diagnostics.empty(), read.diagnostics.empty() ? "" : read.diagnostics[0].message.c_str());
    const dbc::Message &message = read.database.messages.at(0);
    QCOMPARE(message.name, std::string("MM12345678901234567890123456789012"));
    QCOMPARE(message.shortName, std::string("MM123456789012345678901234_0001"));
    QCOMPARE(message.signalList[0].name, std::string("SS12345678901234567890123456789012"));
    QCOMPARE(message.signalList[1].name, std::string("Short"));
    QVERIFY(message.signalList[1].shortName.empty());
    QCOMPARE(message.transmitters, std::vector<std::string>{"ECU_123456789012345678901234567890"});
    QCOMPARE(message.signalList[0].receivers,
             (std::vector<std::string>{"Dash", "ECU_123456789012345678901234567890"}));
    QCOMPARE(read.database.nodes[0].name, std::string("ECU_123456789012345678901234567890"));
    // Either name finds them.
    QCOMPARE(read.database.Find("MM123456789012345678901234_0001"), &message);
    QCOMPARE(read.database.Find("MM12345678901234567890123456789012"), &message);
    QCOMPARE(message.Find("SS1234567890123456789012345_0002"), &message.signalList[0]);
}

void DbcReaderTest::fdMessagesAreMarkedAndSizedAsFdFrames()
{
    const dbc::ReadResult read = dbc::ReadDbc(
        "VERSION \"\"\nBU_: ECU\n"
        "BO_ 100 Classic: 8 ECU\n"
        "BO_ 2147483949 Fd: 64 ECU\n"
        " SG_ Far : 500|8@1+ (1,0) [0|0] \"\" ECU\n"
        "BO_ 102 Odd: 10 ECU\n"
        " SG_ Tail : 72|8@1+ (1,0) [0|0] \"\" ECU\n"
        " SG_ Past : 96|8@1+ (1,0) [0|0] \"\" ECU\n"
        "BA_DEF_ BO_ \"VFrameFormat\" ENUM \"StandardCAN\",\"ExtendedCAN\",\"reserved\",\"J1939PG\","
        "\"reserved\",\"reserved\",\"reserved\",\"reserved\",\"reserved\",\"reserved\",\"reserved\",\"reserved\","
        "\"reserved\",\"reserved\",\"StandardCAN_FD\",\"ExtendedCAN_FD\";\n"
        "BA_DEF_DEF_ \"VFrameFormat\" \"StandardCAN\";\n"
        "BA_ \"VFrameFormat\" BO_ 2147483949 15;\n"
        "BA_ \"VFrameFormat\" BO_ 102 14;\n");
    QStringList diagnostics;
    for (const dbc::Diagnostic &diagnostic : read.diagnostics)
        diagnostics << QString("%1:%2 %3").arg(diagnostic.line).arg(diagnostic.column).arg(QString::fromStdString(diagnostic.message));
    QCOMPARE(diagnostics, (QStringList{"6:1 FD message Odd is 10 bytes long, which no CAN FD frame is; read as 12",
                                       "8:2 signal Past runs past the last bit of its message; skipped"}));
    const dbc::Database &database = read.database;
    QVERIFY(!database.Find("Classic")->fd);
    QVERIFY(database.Find("Fd")->fd);
    QVERIFY(database.Find("Fd")->Extended());
    QCOMPARE(database.Find("Fd")->signalList.size(), std::size_t(1));
    QCOMPARE(database.Find("Odd")->size, 12);
    QCOMPARE(database.Find("Odd")->signalList.size(), std::size_t(1));
}

void DbcReaderTest::textIsUtf8OrWindows1252()
{
    const QByteArray body = "BO_ 100 M: 8 ECU\n SG_ T : 0|8@1+ (1,0) [0|0] \"%1C\" ECU\n";
    const dbc::ReadResult utf8 = dbc::ReadDbc(("\xEF\xBB\xBF" + QByteArray(Header) + QString(body).arg("°").toUtf8()).toStdString());
    const dbc::ReadResult latin = dbc::ReadDbc((QByteArray(Header) + QString(body).arg("°").toLatin1()).toStdString());
    // A byte-order mark before Windows-1252 text, and Windows' line ends.
    QByteArray windows = "\xEF\xBB\xBF" + QByteArray(Header) + QString(body).arg("°").toLatin1();
    windows.replace("\n", "\r\n");
    const dbc::ReadResult marked = dbc::ReadDbc(windows.toStdString());
    QVERIFY(!utf8.fromWindows1252);
    QVERIFY(latin.fromWindows1252);
    QVERIFY(marked.fromWindows1252);
    QVERIFY(marked.diagnostics.empty());
    for (const dbc::ReadResult *read : {&utf8, &latin, &marked}) {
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
