// SPDX-License-Identifier: GPL-3.0-or-later
#include "BlfFixtures.h"
#include "BlfReader.h"
#include "BlfWriter.h"
#include "ByteSink.h"
#include "ByteSource.h"
#include "LogFrame.h"
#include "Tshark.h"

#include <QtTest>

using namespace blftest;

// BLF files that corvane writes, read by python-can (Debian's python3-can)
// and by Debian's tshark; files that python-can writes, read by corvane:
// frame for frame, under UTC and under Berlin's time.
class BlfOracleTest : public QObject {
    Q_OBJECT

private slots:
    void pythonCanReadsOurs_data();
    void pythonCanReadsOurs();
    void weReadPythonCans_data();
    void weReadPythonCans();
    void tsharkReadsOurs_data();
    void tsharkReadsOurs();
};

namespace {

void Write(const QString &path, const std::vector<logs::LogFrame> &frames, int level)
{
    logs::FileSink sink(path.toStdString());
    logs::BlfWriter writer(sink, {level, {}});
    for (const logs::LogFrame &frame : frames)
        writer.Write(frame);
    writer.Finish();
    sink.Commit();
}

std::vector<logs::LogFrame> Read(const QString &path)
{
    const auto source = logs::ByteSource::Open(path.toStdString());
    logs::BlfReader reader(*source, true);
    std::vector<logs::LogFrame> frames;
    logs::LogFrame frame;
    while (reader.Next(frame))
        frames.push_back(frame);
    return frames;
}

int Channel(const logs::LogFrame &frame) { return QByteArray(frame.interface.data(), 4).mid(3).toInt(); }

// python-can's own length code: an FD frame's is its length in bytes.
int PythonDlc(const logs::LogFrame &frame) { return frame.fd ? logs::FdLength(frame.dlc) : frame.dlc; }

QByteArray Hex(const logs::LogFrame &frame)
{
    return QByteArray(reinterpret_cast<const char *>(frame.data.data()), frame.length).toHex();
}

QJsonObject Json(const logs::LogFrame &frame)
{
    return {{"t", QString::asprintf("%lld.%09u", static_cast<long long>(frame.time.seconds), frame.time.nanos)},
            {"channel", Channel(frame)},
            {"id", qint64(frame.id)},
            {"extended", frame.extended},
            {"remote", frame.kind == logs::FrameKind::Remote},
            {"error", frame.kind == logs::FrameKind::Error},
            {"fd", frame.fd},
            {"brs", frame.bitRateSwitch},
            {"esi", frame.errorState},
            {"rx", !frame.transmitted},
            {"dlc", PythonDlc(frame)},
            {"data", QString::fromLatin1(Hex(frame))}};
}

QByteArray RunOracle(const QStringList &arguments, const QByteArray &input = {})
{
    QProcess python;
    python.start(CORVANE_PYTHON, QStringList{BLF_ORACLE} + arguments);
    if (!python.waitForStarted())
        qFatal("cannot start %s", CORVANE_PYTHON);
    python.write(input);
    python.closeWriteChannel();
    if (!python.waitForFinished(120000) || python.exitCode() != 0)
        qFatal("python-can failed: %s", python.readAllStandardError().constData());
    return python.readAllStandardOutput();
}

// The frames of the file at path as python-can reads them, against frames.
void CompareWithPython(const std::vector<logs::LogFrame> &frames, const QString &path)
{
    const QList<QByteArray> lines = RunOracle({"read", path}).trimmed().split('\n');
    QCOMPARE(lines.size(), qsizetype(frames.size()));
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const logs::LogFrame &frame = frames[i];
        QJsonObject theirs = QJsonDocument::fromJson(lines[qsizetype(i)]).object();
        QJsonObject ours = Json(frame);
        // python-can's time is a float: within a microsecond.
        const double time = double(frame.time.seconds) + frame.time.nanos * 1e-9;
        QVERIFY2(std::fabs(theirs.take("t").toDouble() - time) < 1e-6, lines[qsizetype(i)].constData());
        ours.remove("t");
        // A remote frame's data field python-can reads as the DLC's bytes.
        if (frame.kind == logs::FrameKind::Remote)
            theirs["data"] = ours["data"];
        QCOMPARE(theirs, ours);
    }
}

void AddZones()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("container");
    QTest::newRow("UTC, zlib") << QByteArray("UTC") << 6 << 128 * 1024;
    QTest::newRow("Berlin, zlib") << QByteArray("Europe/Berlin") << 6 << 128 * 1024;
    QTest::newRow("Berlin, stored") << QByteArray("Europe/Berlin") << 0 << 128 * 1024;
    QTest::newRow("Berlin, containers of 1000 bytes: objects run on into the next")
        << QByteArray("Europe/Berlin") << 6 << 1000;
}

} // namespace

void BlfOracleTest::pythonCanReadsOurs_data() { AddZones(); }

void BlfOracleTest::pythonCanReadsOurs()
{
    QFETCH(QByteArray, zone);
    QFETCH(int, level);
    const Zone inZone(zone);
    const std::vector<logs::LogFrame> frames = CandumpFrames(3000, 11);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("ours.blf"));
    Write(path, frames, level);
    CompareWithPython(frames, path);
}

void BlfOracleTest::weReadPythonCans_data() { AddZones(); }

void BlfOracleTest::weReadPythonCans()
{
    QFETCH(QByteArray, zone);
    QFETCH(int, level);
    QFETCH(int, container);
    const Zone inZone(zone);
    const std::vector<logs::LogFrame> frames = CandumpFrames(3000, 12);
    QByteArray input;
    for (const logs::LogFrame &frame : frames)
        input += QJsonDocument(Json(frame)).toJson(QJsonDocument::Compact) + '\n';
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("theirs.blf"));
    RunOracle({"write", path, QString::number(level == 6 ? -1 : level), QString::number(container)}, input);
    // As python-can reads its own file: its start is the first time
    // rounded to the millisecond, its offsets from the time cut to it.
    CompareWithPython(Read(path), path);
}

void BlfOracleTest::tsharkReadsOurs_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::newRow("UTC") << QByteArray("UTC");
    QTest::newRow("Berlin") << QByteArray("Europe/Berlin");
}

void BlfOracleTest::tsharkReadsOurs()
{
    QFETCH(QByteArray, zone);
    const Zone inZone(zone);
    const std::vector<logs::LogFrame> frames = CandumpFrames(2000, 13);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("ours.blf"));
    Write(path, frames, 6);
    wiresharktest::Tshark tshark(wiresharktest::Tshark::PluginFolder);
    const QList<QStringList> rows =
        tshark.Fields(path, {"frame.time_epoch", "frame.interface_name", "frame.packet_flags_direction", "can.id",
                             "can.flags.xtd", "can.flags.rtr", "can.len", "data.data"},
                     // The frames as frames, not as the protocols that
                     // heuristics guess (AUTOSAR NM takes identifier 0).
                     {"--disable-protocol", "signal_pdu", "--disable-protocol", "autosar-nm",
                      "--disable-protocol", "ipdum"});
    QVERIFY2(tshark.Failure().isEmpty(), qPrintable(tshark.Failure()));
    // Debian 12's Wireshark (4.0) reads no error objects of BLF at all.
    QStringList expected;
    for (const logs::LogFrame &frame : frames)
        if (frame.kind != logs::FrameKind::Error)
            expected << QStringList{QString::asprintf("%lld.%09u", static_cast<long long>(frame.time.seconds), frame.time.nanos),
                                    QStringLiteral("CAN-%1").arg(Channel(frame) + 1),
                                    frame.transmitted ? "0x00000002" : "0x00000001",
                                    QString::number(frame.id),
                                    frame.extended ? "1" : "0",
                                    frame.kind == logs::FrameKind::Remote ? "1" : "0",
                                    QString::number(frame.kind == logs::FrameKind::Remote ? frame.dlc : frame.length),
                                    QString::fromLatin1(Hex(frame))}
                            .join('\t');
    QStringList got;
    for (const QStringList &row : rows)
        got << row.join('\t');
    QCOMPARE(got, expected);
}

QTEST_GUILESS_MAIN(BlfOracleTest)
#include "tst_blforacle.moc"
