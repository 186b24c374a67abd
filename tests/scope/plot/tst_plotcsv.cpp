// SPDX-License-Identifier: GPL-3.0-or-later
#include "Candump.h"
#include "DbcReader.h"
#include "FrameDecoder.h"
#include "PlotStack.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <map>

// The plots' CSV export against corvane-cli decode --csv of the same frames:
// a log decoded into the store as the window decodes traffic (a value, a
// gap where the multiplexor did not select a signal, a missing value where
// the frame is too short), every signal plotted, the whole store exported.
// The two files must be the same bytes.
class PlotCsvTest : public QObject {
    Q_OBJECT

private slots:
    void exportIsWhatDecodeCsvWrites();
};

namespace {

const char Dbc[] = R"(VERSION ""
BU_: ECU
BO_ 100 Engine: 8 ECU
 SG_ Speed : 0|16@1+ (0.01,0) [0|655.35] "km/h" ECU
 SG_ Gear : 16|4@1+ (1,0) [0|15] "" ECU
 SG_ Temp : 24|8@1- (0.5,-10) [-74|53.5] "degC, oil" ECU
BO_ 2565799680 Muxed: 8 ECU
 SG_ Sel M : 0|8@1+ (1,0) [0|255] "" ECU
 SG_ A m0 : 8|8@1+ (1,0) [0|255] "" ECU
 SG_ B m1 : 8|16@1+ (1,0) [0|65535] "rpm" ECU
VAL_ 100 Gear 0 "Neutral" 1 "First" 15 "Error" ;
)";

const char Log[] = "(1702720000.000000) can0 064#1027010000000000\n"
                   "(1702720000.010000) can1 18EEFF00#0007\n"
                   "(1702720000.020000) can1 18EEFF00#01ABCD\n"
                   "(1702720000.030250) can0 064#FFFF0F80\n"
                   "(1702720000.040000) can0 064#0100\n"
                   "(1702720001.000001) can1 18EEFF00#0009\n";

} // namespace

void PlotCsvTest::exportIsWhatDecodeCsvWrites()
{
    QTemporaryDir folder;
    const QString dbcPath = folder.filePath(QStringLiteral("test.dbc"));
    const QString logPath = folder.filePath(QStringLiteral("test.log"));
    for (const auto &[path, text] : {std::pair(dbcPath, Dbc), std::pair(logPath, Log)}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    QProcess cli;
    cli.start(QStringLiteral(CORVANE_CLI), {QStringLiteral("decode"), QStringLiteral("--csv"),
                                             QStringLiteral("--dbc"), dbcPath, logPath});
    QVERIFY(cli.waitForFinished(30000));
    QCOMPARE(cli.exitCode(), 0);
    const QByteArray expected = cli.readAllStandardOutput();

    const dbc::ReadResult read = dbc::ReadDbc(Dbc);
    const dbc::FrameDecoder decoder(read.database);
    scope::SeriesStore store;
    scope::PlotStack stack(store);
    const int plot = stack.AddPlot();
    // One series for each channel and signal, in the log's channels' order
    // and the message's signals' order, as decode writes a frame's rows.
    std::map<std::pair<std::string, const dbc::Signal *>, int> series;
    const auto seriesOf = [&](std::string_view channel, const dbc::Message &message, const dbc::Signal &signal) {
        const auto key = std::pair(std::string(channel), &signal);
        if (const auto it = series.find(key); it != series.end())
            return it->second;
        scope::SeriesInfo info;
        info.channelName = QString::fromStdString(key.first);
        info.frameId = message.id;
        info.extended = message.format != dbc::FrameFormat::Standard;
        info.message = QString::fromStdString(message.name);
        info.signal = QString::fromStdString(signal.name);
        info.unit = QString::fromStdString(signal.unit);
        for (const auto &[raw, name] : signal.labels)
            info.labels[double(raw) * signal.factor + signal.offset] = name;
        const int id = store.Add(info);
        stack.AddSignal(plot, id);
        series[key] = id;
        return id;
    };
    std::vector<dbc::DecodedSignal> decoded;
    for (const QByteArray &line : QByteArray(Log).split('\n')) {
        if (line.isEmpty())
            continue;
        const protocol::candump::LogLine frame = protocol::candump::ParseLine(std::string_view(line.data(), std::size_t(line.size())));
        const dbc::Message *message = decoder.Find(frame.frame.id, frame.frame.extended);
        QVERIFY(message);
        decoder.Decode(*message, frame.frame.data.data(), frame.frame.DataBytes(), decoded);
        const std::int64_t timeNs = std::int64_t(frame.seconds) * 1'000'000'000 + frame.nanos;
        for (const dbc::Signal &signal : message->signalList) {
            const int id = seriesOf(frame.interface, *message, signal);
            const auto it = std::find_if(decoded.begin(), decoded.end(),
                                         [&](const dbc::DecodedSignal &d) { return d.signal == &signal; });
            if (it == decoded.end())
                store.AppendGap(id, timeNs);
            else if (!it->present)
                store.AppendMissing(id, timeNs);
            else
                store.Append(id, timeNs, it->value.AsDouble());
        }
    }
    const QString exported = folder.filePath(QStringLiteral("plots.csv"));
    stack.ExportCsv(exported, false);
    QFile file(exported);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray ours = file.readAll();
    // Gaps, a missing value and a label are in the fixture.
    QVERIFY(expected.contains(",Engine,Gear,1,,First\r\n"));
    QVERIFY(expected.contains(",Engine,Temp,,\"degC, oil\",\r\n"));
    QVERIFY(!expected.contains("1702720000.010000,can1,18EEFF00,Muxed,B,"));
    QCOMPARE(ours, expected);
}

QTEST_MAIN(PlotCsvTest)
#include "tst_plotcsv.moc"
