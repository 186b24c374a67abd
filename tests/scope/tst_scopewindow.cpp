// SPDX-License-Identifier: GPL-3.0-or-later
// corvane-scope's window against a real corvane-gateway on loopback, and
// with logs and DBC files written here: frames in, rows and decoded values
// out, and bad input refused with the old state kept.
#include "Boxes.h"
#include "GatewayProcess.h"
#include "LogFormats.h"
#include "PlotRow.h"
#include "PlotStack.h"
#include "Ports.h"
#include "ScopeOptions.h"
#include "SignalMime.h"
#include "ScopeView.h"
#include "StatusBar.h"
#include "TextFit.h"
#include "TransmitModel.h"

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDockWidget>
#include <QDir>
#include <QFileDialog>
#include <QHelpEvent>
#include <QImage>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QThreadPool>
#include <QTimer>
#include <QToolTip>
#include <QTreeView>
#include <QUdpSocket>
#include <qcustomplot.h>

#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using testsupport::ScopeView;

namespace {

// Engine (0x123): Speed 0.1 km/h, Gear with names, a multiplexor Mode
// selecting Low (0) or High (1), a cycle of 10 ms; Ext (extended
// 0x18FF0001): a 32-bit counter.
const QByteArray Dbc = R"(VERSION ""
BU_: ECU
BO_ 291 Engine: 8 ECU
 SG_ Speed : 0|16@1+ (0.1,0) [0|6553.5] "km/h" Vector__XXX
 SG_ Gear : 16|4@1+ (1,0) [0|15] "" Vector__XXX
 SG_ Mode M : 24|8@1+ (1,0) [0|255] "" Vector__XXX
 SG_ Low m0 : 32|8@1+ (1,0) [0|255] "" Vector__XXX
 SG_ High m1 : 32|8@1+ (1,0) [0|255] "" Vector__XXX
BO_ 2566848513 Ext: 8 ECU
 SG_ Count : 0|32@1+ (1,0) [0|4294967295] "" Vector__XXX
BA_DEF_ BO_ "GenMsgCycleTime" INT 0 10000;
BA_ "GenMsgCycleTime" BO_ 291 10;
VAL_ 291 Gear 0 "Neutral" 2 "Drive" ;
)";

// Dbc, and a message Broken (line 14) of as many signals as warnings asked
// for, each missing a ')' and so skipped with a warning.
QByteArray DbcWithWarnings(int warnings)
{
    QByteArray text = Dbc + "BO_ 1792 Broken: 8 ECU\n";
    for (int n = 0; n < warnings; ++n)
        text += " SG_ B" + QByteArray::number(n) + " : 0|8@1+ (1,0 [0|1] \"\" X\n";
    return text;
}

// The status bar's panels of what was dropped (of a log: the lines skipped)
// and of the DBC files' warnings.
constexpr int DropsPanel = 3;
constexpr int DbcWarningsPanel = 4;

// Line 4 holds a word that is no statement of a DBC file: the file is
// refused whole.
const QByteArray BadDbc = "VERSION \"\"\nBU_: ECU\nBO_ 291 Engine: 8 ECU\nabc\n";

// Engine every 10 ms on can0, then every 20 ms on can1; a frame of no
// message; a frame of another interface.
const QByteArray GoodLog = "(1700000000.000000) can0 123#E8030200\n"
                           "(1700000000.010000) can0 123#E8030200\n"
                           "(1700000000.020000) can0 123#F4010000\n"
                           "# a comment\n"
                           "(1700000000.000000) can1 123#0A000201\n"
                           "(1700000000.020000) can1 123#0A00020105\n"
                           "(1700000000.040000) can1 123#0A00020107\n"
                           "(1700000000.050000) can0 456#01\n"
                           "(1700000000.060000) vcan7 123#00\n"
                           "(1700000000.070000) can0 123##1E803020000000000\n";

// GoodLog and an error frame, as can-utils writes one.
const QByteArray FramesOfEveryKind = GoodLog + "(1700000000.080000) can0 20000080#0000000000000000\n";

// Two frames of 0x321, then a line of a bad data byte (line 3): in each
// format, the byte is 0Z.
const QByteArray BadLog = "(1700000001.000000) can0 321#01\n"
                          "(1700000001.010000) can0 321#01\n"
                          "(1700000001.020000) can0 321#0Z\n";
const QByteArray BadAsc = "date Tue Nov 14 22:13:21.000 2023\n"
                          "base hex  timestamps absolute\n"
                          "no internal events logged\n"
                          "Begin Triggerblock Tue Nov 14 22:13:21.000 2023\n"
                          "   0.000000 1  321             Rx   d 1 01\n"
                          "   0.010000 1  321             Rx   d 1 01\n"
                          "   0.020000 1  321             Rx   d 1 0Z\n"
                          "End TriggerBlock\n";
const QByteArray BadTrc = ";$FILEVERSION=2.1\n"
                          ";$STARTTIME=45244.925937500000\n"
                          ";$COLUMNS=N,O,T,B,I,d,R,L,D\n"
                          "      1         0.000 DT 1      0321 Rx -  1    01\n"
                          "      2        10.000 DT 1      0321 Rx -  1    01\n"
                          "      3        20.000 DT 1      0321 Rx -  1    0Z\n";

// A DBC file of a whole vehicle and more: 100,000 extended messages M0,
// M1, ... at 0x10000 + n, each with a 16-bit signal Sn.
constexpr int ManyMessages = 100000;

QByteArray ManyMessagesDbc()
{
    QByteArray text = "VERSION \"\"\nBU_: ECU\n";
    for (int n = 0; n < ManyMessages; ++n)
        text += QStringLiteral("BO_ %1 M%2: 8 ECU\n SG_ S%2 : 0|16@1+ (1,0) [0|65535] \"\" Vector__XXX\n")
                    .arg(0x80000000U | std::uint32_t(0x10000 + n))
                    .arg(n)
                    .toLatin1();
    return text;
}

// A named pipe that a DBC file is read through, written by a thread of its
// own once Release is called, so that the test sees the window while the
// file is being read, however fast the machine reads. Unreleased, it is
// written after 20 s anyway: a window that read on its own thread would
// wait for the pipe, and the test is then to fail, not to hang.
class DbcPipe {
public:
    DbcPipe(const QString &path, QByteArray text)
        : path(path), made(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0), text(std::move(text)),
          writer([this] { Write(); })
    {
    }
    ~DbcPipe()
    {
        Release();
        writer.join();
        QFile::remove(path);
    }
    DbcPipe(const DbcPipe &) = delete;
    DbcPipe &operator=(const DbcPipe &) = delete;

    void Release()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        released = true;
        changed.notify_all();
    }

    const QString path;
    const bool made;

private:
    void Write()
    {
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait_for(lock, std::chrono::seconds(20), [this] { return released; });
        }
        // The pipe opens for writing once a reader has it open; a reader
        // that never comes is given up after 10 s.
        int descriptor = -1;
        for (int attempt = 0; attempt < 1000 && descriptor < 0; ++attempt) {
            descriptor = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (descriptor < 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (descriptor < 0)
            return;
        ::fcntl(descriptor, F_SETFL, 0);
        for (qsizetype done = 0; done < text.size();) {
            const ssize_t written = ::write(descriptor, text.constData() + done, std::size_t(text.size() - done));
            if (written <= 0)
                break;
            done += written;
        }
        ::close(descriptor);
    }

    const QByteArray text;
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
    std::thread writer;
};

QString BoxTexts(const testsupport::BoxRecorder &boxes)
{
    QStringList texts;
    for (const platform::BoxRequest &box : boxes.boxes)
        texts << box.text;
    return texts.join(QLatin1Char('\n'));
}

QAction *MenuAction(const scope::ScopeWindow &window, const QString &text)
{
    for (QAction *action : window.findChildren<QAction *>())
        if (action->text() == text)
            return action;
    return nullptr;
}

// The next file dialog is answered with path, as a user types it and
// presses Save, and Yes to its question whether to replace the file there.
void AnswerFileDialog(const QString &path, bool replace = false)
{
    QTimer::singleShot(0, [path, replace] {
        QTRY_VERIFY(qobject_cast<QFileDialog *>(QApplication::activeModalWidget()));
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        dialog->selectFile(path);
        if (replace)
            QTimer::singleShot(0, [] {
                QTRY_VERIFY(qobject_cast<QMessageBox *>(QApplication::activeModalWidget()));
                qobject_cast<QMessageBox *>(QApplication::activeModalWidget())->button(QMessageBox::Yes)->click();
            });
        static_cast<QDialog *>(dialog)->accept();
    });
}

// The next input box gets typed into its number field and Enter.
void AnswerInput(const QString &typed)
{
    QTimer::singleShot(0, [typed] {
        QTRY_VERIFY(qobject_cast<QInputDialog *>(QApplication::activeModalWidget()));
        auto *box = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        auto *field = box->findChild<QAbstractSpinBox *>();
        QVERIFY(field);
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, typed);
        QTest::keyClick(field, Qt::Key_Return);
    });
}

QPushButton *PlotButton(const scope::ScopeWindow &window, const QString &accessibleName)
{
    for (QPushButton *button : window.findChildren<QPushButton *>())
        if (button->accessibleName() == accessibleName)
            return button;
    return nullptr;
}

// Speed of Engine on can0 every 10 ms for six minutes: more than one chunk
// of the store beyond any keep of a few minutes.
constexpr int LongLogFrames = 36000;
constexpr std::int64_t LongLogStartNs = 1700000000LL * 1000000000;

QByteArray LongLog()
{
    QByteArray text;
    for (int frame = 0; frame < LongLogFrames; ++frame) {
        const std::int64_t ns = LongLogStartNs + std::int64_t(frame) * 10000000;
        const int speed = frame % 1000;
        const char data[] = {char(speed & 0xFF), char(speed >> 8), 0, 0};
        text += QStringLiteral("(%1.%2) can0 123#%3\n")
                    .arg(ns / 1000000000)
                    .arg((ns % 1000000000) / 1000, 6, 10, QLatin1Char('0'))
                    .arg(QString::fromLatin1(QByteArray(data, sizeof data).toHex().toUpper()))
                    .toLatin1();
    }
    return text;
}

// The frames of a candump log as corvane's own writer of format writes them
// into a file of dir (their interfaces as the format numbers channels).
QString WriteLogAs(const QString &dir, const QString &name, logs::LogFormat format, const QByteArray &candump)
{
    const QString source = testsupport::WriteFile(dir, name + QStringLiteral(".source"), candump);
    const logs::LogInput input = logs::OpenLog(QFile::encodeName(source).toStdString(), logs::LogFormat::Candump, false);
    const QString path = QDir(dir).filePath(name);
    logs::FileSink sink(QFile::encodeName(path).toStdString());
    const std::unique_ptr<logs::LogWriter> writer = logs::MakeWriter(format, sink, {});
    logs::LogFrame frame;
    while (input.reader->Next(frame))
        writer->Write(frame);
    writer->Finish();
    sink.Commit();
    return path;
}

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestScopeWindow : public QObject {
    Q_OBJECT
private slots:
    void liveFramesAreDecoded();
    void tickedSignalsPlotTheFramesSent();
    void generatedTrafficCounts();
    void transmitRowArrivesOnTheOtherChannel();
    void transmitRowOfAnFdMessageIsRefused();
    void logOpensWhole();
    void logOfEveryFormatOpens_data();
    void logOfEveryFormatOpens();
    void logSignalTickedIsReadAgain();
    void draggedSignalGoesWhereDropped();
    void commandLineAndRecentDbc();
    void droppedFilesOpen_data();
    void droppedFilesOpen();
    void exportedCsvIsWhatDecodeWrites();
    void exportedPngShowsThePlottedLine();
    void failedPngExportIsNamed_data();
    void failedPngExportIsNamed();
    void viewActionsOfLivePlots();
    void wholeLogAndKeep();
    void dbcFileOnTheCommandLine_data();
    void dbcFileOnTheCommandLine();
    void badLinesAreSkippedAndCounted_data();
    void badLinesAreSkippedAndCounted();
    void badLogKeepsWhatWasShown_data();
    void badLogKeepsWhatWasShown();
    void badDbcKeepsTheOldOne();
    void dbcWarningsAreShown_data();
    void dbcWarningsAreShown();
    void strictDbcRefusesWarnings();
    void largeDbcIsReadWhileTheWindowGoesOn();
    void cancelledDbcReadKeepsTheOldOne();
    void takenHostPortIsNamed();
    void filterKeepsMatchingRows_data();
    void filterKeepsMatchingRows();
    void treeReadsThroughAccessibility();
    void commentsAreToolTips();

private:
    QTemporaryDir dir;
};

// Frames sent to the gateway's CAN0 cross its loop bus and arrive at the
// window on CAN1, decoded by a DBC written here.
void TestScopeWindow::liveFramesAreDecoded()
{
    testsupport::BoxRecorder boxes;
    const quint16 hostPort = testsupport::FreeUdpPort();
    gatewaytest::GatewayProcess gateway(gatewaytest::RecordSendingTo(hostPort));
    QVERIFY(gateway.Start());
    ScopeView view;
    QVERIFY(view.LoadDbc(testsupport::WriteFile(dir.path(), QStringLiteral("live.dbc"), Dbc)));
    view.ConnectTo(gateway.DevicePort(), hostPort);
    QVERIFY(view.window.Connected());

    QUdpSocket node;
    const auto send = [&](int type, quint32 id, const QByteArray &data) {
        node.writeDatagram(gatewaytest::Record(type, 0, id, data), QHostAddress::LocalHost, gateway.DevicePort());
    };
    send(0, 0x123, QByteArray::fromHex("E803020000000000")); // Speed 100.0, Gear Drive, Mode 0, Low 0
    send(0, 0x123, QByteArray::fromHex("F401000107000000")); // Speed 50.0, Gear Neutral, Mode 1, High 7
    send(1, 0x18FF0001, QByteArray::fromHex("2A000000"));
    send(0, 0x456, QByteArray::fromHex("0102"));
    QTRY_COMPARE(view.RowCount(), 3);
    QTRY_COMPARE(view.Row(view.FindRow("can1", "0x123")).value(3), QStringLiteral("2"));

    const int engine = view.FindRow("can1", "0x123");
    QCOMPARE(view.Row(engine).mid(0, 4), QStringList({"can1", "0x123", "Engine", "2"}));
    QCOMPARE(view.Row(engine)[5], QStringLiteral("F4 01 00 01 07 00 00 00"));
    const QList<QPair<QString, QString>> expected = {
        {"Speed", "50.0 km/h"}, {"Gear", "0 (Neutral)"}, {"Mode", "1"}, {"Low", "0"}, {"High", "7"}};
    QCOMPARE(view.Signals(engine), expected);
    const int ext = view.FindRow("can1", "0x18FF0001");
    QVERIFY(ext >= 0);
    QCOMPARE(view.Row(ext)[2], QStringLiteral("Ext"));
    QCOMPARE(view.Signals(ext), (QList<QPair<QString, QString>>{{"Count", "42"}}));
    const int raw = view.FindRow("can1", "0x456");
    QVERIFY(raw >= 0);
    QCOMPARE(view.Row(raw)[2], QString());
    QCOMPARE(view.Row(raw)[5], QStringLiteral("01 02"));
    QCOMPARE(view.Signals(raw).size(), 0);

    QTest::mouseClick(view.Button("Connect"), Qt::LeftButton);
    QVERIFY(!view.window.Connected());
    QCOMPARE(BoxTexts(boxes), QString());
}

// Speed and the multiplexed Low ticked: each frame sent after the ticks is a
// point of each, a gap where Mode selected High, at its datagram's arrival;
// each in a plot of its own. Paused, the view stays where it was while the
// points go on arriving.
void TestScopeWindow::tickedSignalsPlotTheFramesSent()
{
    const quint16 hostPort = testsupport::FreeUdpPort();
    gatewaytest::GatewayProcess gateway(gatewaytest::RecordSendingTo(hostPort));
    QVERIFY(gateway.Start());
    ScopeView view;
    QVERIFY(view.LoadDbc(testsupport::WriteFile(dir.path(), QStringLiteral("plot.dbc"), Dbc)));
    view.ConnectTo(gateway.DevicePort(), hostPort);
    QUdpSocket node;
    const auto send = [&](const char *hex) {
        node.writeDatagram(gatewaytest::Record(0, 0, 0x123, QByteArray::fromHex(hex)), QHostAddress::LocalHost,
                           gateway.DevicePort());
    };
    send("0000000000000000");
    QTRY_COMPARE(view.RowCount(), 1);
    view.Tick(0, 0);
    view.Tick(0, 3);
    const int speed = view.window.SeriesOfRow(0, 0);
    const int low = view.window.SeriesOfRow(0, 3);
    QVERIFY(speed > 0 && low > 0);
    QCOMPARE(view.window.Plots()->PlotCount(), 2);
    QCOMPARE(view.window.Plots()->SignalsOf(0), std::vector<int>{speed});
    QCOMPARE(view.window.Plots()->SignalsOf(1), std::vector<int>{low});

    const std::int64_t beforeNs = QDateTime::currentMSecsSinceEpoch() * 1000000;
    send("6400000005000000"); // Speed 10, Mode 0, Low 5
    send("CD00000107000000"); // Speed 20.5, Mode 1: no Low
    send("2C01000009000000"); // Speed 30, Mode 0, Low 9
    send("64000000");         // Speed 10, Mode 0, too short for Low
    QTRY_COMPARE(view.window.Series().Count(speed), std::size_t(4));
    const std::int64_t afterNs = QDateTime::currentMSecsSinceEpoch() * 1000000 + 1000000;
    const auto points = [&](int series) {
        std::vector<scope::Point> all;
        for (const scope::PointSpan &span : view.window.Series().Points(series, 0, INT64_MAX))
            all.insert(all.end(), span.begin, span.end);
        return all;
    };
    const std::vector<scope::Point> speeds = points(speed);
    const std::vector<scope::Point> lows = points(low);
    QCOMPARE(lows.size(), std::size_t(4));
    QCOMPARE(speeds[0].value, 10.0);
    QCOMPARE(speeds[1].value, 20.5);
    QCOMPARE(speeds[2].value, 30.0);
    QCOMPARE(lows[0].value, 5.0);
    QVERIFY(scope::IsGap(lows[1]));
    QCOMPARE(lows[2].value, 9.0);
    QVERIFY(!scope::IsMissing(lows[1]));
    QCOMPARE(speeds[3].value, 10.0);
    QVERIFY(scope::IsMissing(lows[3]));
    for (std::size_t i = 0; i < 4; ++i) {
        QVERIFY2(speeds[i].timeNs >= beforeNs && speeds[i].timeNs <= afterNs, qPrintable(QString::number(speeds[i].timeNs)));
        QCOMPARE(lows[i].timeNs, speeds[i].timeNs);
        if (i > 0)
            QVERIFY(speeds[i].timeNs >= speeds[i - 1].timeNs);
    }

    QPushButton *pause = nullptr;
    for (QPushButton *button : view.window.findChildren<QPushButton *>())
        if (button->accessibleName() == QLatin1String("Pause the plots"))
            pause = button;
    QVERIFY(pause);
    QTest::mouseClick(pause, Qt::LeftButton);
    QVERIFY(view.window.Plots()->Paused());
    view.window.Plots()->Redraw();
    const std::int64_t viewTo = view.window.Plots()->ViewToNs();
    QTest::qWait(20);
    send("9001000000000000");
    QTRY_COMPARE(view.window.Series().Count(speed), std::size_t(5));
    view.window.Plots()->Redraw();
    QCOMPARE(view.window.Plots()->ViewToNs(), viewTo);

    // Unticked, the signal leaves its plot and the store.
    view.Tick(0, 3);
    QVERIFY(!view.window.Series().Has(low));
    QCOMPARE(view.window.Plots()->PlotCount(), 1);
}

// A generating node of the gateway: its frames counted on CAN0, its
// data (a sequence number) shown.
void TestScopeWindow::generatedTrafficCounts()
{
    const quint16 hostPort = testsupport::FreeUdpPort();
    gatewaytest::GatewayProcess gateway(gatewaytest::RecordSendingTo(hostPort));
    // The window listens before the node's first frame.
    ScopeView view;
    view.ConnectTo(gateway.DevicePort(), hostPort);
    QVERIFY(view.window.Connected());
    // Batches of several records in a datagram, which share its time.
    QVERIFY(gateway.Start({QStringLiteral("--generate"), QStringLiteral("0:200:321"), QStringLiteral("--generate-count"),
                           QStringLiteral("50"), QStringLiteral("--batch-wait"), QStringLiteral("20")}));
    QTRY_COMPARE(view.RowCount(), 1);
    QTRY_COMPARE(view.Row(0)[3], QStringLiteral("50"));
    QCOMPARE(view.Row(0).mid(0, 3), QStringList({"can0", "0x321", ""}));
    QCOMPARE(view.Row(0)[5], QStringLiteral("00 00 00 00 00 00 00 31"));
}

// A transmit row of Engine on CAN0, its values typed into its cells (one
// refused with the signal's range), sends until it is unticked; the
// gateway's loop bus brings every frame back on CAN1, where the window
// counts them. A marker sent after the row stopped ends the count.
void TestScopeWindow::transmitRowArrivesOnTheOtherChannel()
{
    testsupport::BoxRecorder boxes;
    const quint16 hostPort = testsupport::FreeUdpPort();
    gatewaytest::GatewayProcess gateway(gatewaytest::RecordSendingTo(hostPort));
    QVERIFY(gateway.Start());
    ScopeView view;
    QVERIFY(view.LoadDbc(testsupport::WriteFile(dir.path(), QStringLiteral("send.dbc"), Dbc)));
    view.ConnectTo(gateway.DevicePort(), hostPort);
    QVERIFY(view.window.Connected());
    view.window.findChild<QDockWidget *>("TransmitDock")->show();
    QTest::mouseClick(view.Button("AddRowCan0"), Qt::LeftButton);
    scope::TransmitModel &transmit = view.window.Transmit();
    QCOMPARE(transmit.RowCount(), 1);
    QCOMPARE(transmit.Row(0).message, std::string("Engine"));
    QCOMPARE(transmit.Row(0).periodMs, 10);

    QTreeView *tree = view.window.TransmitTree();
    const QModelIndex row = transmit.index(0, 0);
    tree->expand(row);
    const auto type = [&](int signal, const QString &text) {
        tree->setFocus();
        tree->setCurrentIndex(transmit.index(signal, scope::TransmitModel::ValueColumn, row));
        QTest::keyClick(tree, Qt::Key_F2);
        QWidget *editor = QApplication::focusWidget();
        QVERIFY(editor && editor != tree);
        if (auto *edit = qobject_cast<QLineEdit *>(editor))
            edit->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        // The view commits what Enter ends once events run.
        QCoreApplication::processEvents();
    };
    type(0, QStringLiteral("12.5"));
    type(1, QStringLiteral("Drive"));
    QCOMPARE(transmit.Row(0).values, (std::map<std::string, std::string>{{"Gear", "Drive"}, {"Speed", "12.5"}}));
    type(0, QStringLiteral("7000"));
    QVERIFY2(view.window.LastRefusal().contains(QLatin1String("7000 lies outside its range [0 .. 6553.5]")),
             qPrintable(view.window.LastRefusal()));
    QCOMPARE(transmit.Row(0).values.at("Speed"), std::string("12.5"));

    tree->setCurrentIndex(transmit.index(0, scope::TransmitModel::SendColumn));
    QTest::keyClick(tree, Qt::Key_Space);
    QVERIFY(transmit.Row(0).running);
    QTRY_VERIFY(view.FindRow("can1", "0x123") >= 0 && view.Row(view.FindRow("can1", "0x123"))[3].toInt() >= 20);
    QTest::keyClick(tree, Qt::Key_Space);
    QVERIFY(!transmit.Row(0).running);

    QUdpSocket node;
    node.writeDatagram(gatewaytest::Record(0, 0, 0x7FF, QByteArray::fromHex("FF")), QHostAddress::LocalHost,
                       gateway.DevicePort());
    QTRY_VERIFY(view.FindRow("can1", "0x7FF") >= 0);
    const int echo = view.FindRow("can1", "0x123");
    QTRY_COMPARE(view.Row(echo)[3], transmit.index(0, scope::TransmitModel::SentColumn).data().toString());
    QCOMPARE(view.Row(echo)[5], QStringLiteral("7D 00 02 00 00 00 00 00"));
    QCOMPARE(view.Signals(echo)[0], qMakePair(QStringLiteral("Speed"), QStringLiteral("12.5 km/h")));
    QCOMPARE(view.FindRow("can0", "0x123"), -1);

    // Every row stops with the connection.
    tree->setCurrentIndex(transmit.index(0, scope::TransmitModel::SendColumn));
    QTest::keyClick(tree, Qt::Key_Space);
    QVERIFY(transmit.Row(0).running);
    QTest::mouseClick(view.Button("Connect"), Qt::LeftButton);
    QVERIFY(!view.window.Connected());
    QVERIFY(!transmit.Row(0).running);
    QCOMPARE(BoxTexts(boxes), QString());
}

// A transmit row of a CAN FD message, ticked to send: refused in a box that
// says the gateway carries classic CAN, unticked, and nothing sent; a row
// of a classic message after it sends.
void TestScopeWindow::transmitRowOfAnFdMessageIsRefused()
{
    testsupport::BoxRecorder boxes;
    const quint16 hostPort = testsupport::FreeUdpPort();
    gatewaytest::GatewayProcess gateway(gatewaytest::RecordSendingTo(hostPort));
    QVERIFY(gateway.Start());
    ScopeView view;
    QVERIFY(view.LoadDbc(testsupport::WriteFile(
        dir.path(), QStringLiteral("fd.dbc"),
        "VERSION \"\"\nBU_: ECU\n"
        "BO_ 1024 Wide: 64 ECU\n SG_ W : 0|8@1+ (1,0) [0|255] \"\" Vector__XXX\n"
        "BO_ 1025 Narrow: 1 ECU\n SG_ N : 0|8@1+ (1,0) [0|255] \"\" Vector__XXX\n"
        "BA_DEF_ BO_ \"VFrameFormat\" ENUM \"StandardCAN\",\"ExtendedCAN\",\"reserved\",\"J1939PG\",\"reserved\","
        "\"reserved\",\"reserved\",\"reserved\",\"reserved\",\"reserved\",\"reserved\",\"reserved\",\"reserved\","
        "\"reserved\",\"StandardCAN_FD\",\"ExtendedCAN_FD\";\n"
        "BA_ \"VFrameFormat\" BO_ 1024 14;\n")));
    QCOMPARE(BoxTexts(boxes), QString());
    view.ConnectTo(gateway.DevicePort(), hostPort);
    QVERIFY(view.window.Connected());
    view.window.findChild<QDockWidget *>("TransmitDock")->show();
    QTest::mouseClick(view.Button("AddRowCan0"), Qt::LeftButton);
    QTest::mouseClick(view.Button("AddRowCan0"), Qt::LeftButton);
    scope::TransmitModel &transmit = view.window.Transmit();
    QCOMPARE(transmit.RowCount(), 2);
    QCOMPARE(transmit.Row(0).message, std::string("Wide"));
    QVERIFY(transmit.MessageOf(0)->fd);
    QTreeView *tree = view.window.TransmitTree();
    tree->setFocus();
    tree->setCurrentIndex(transmit.index(1, scope::TransmitModel::MessageColumn));
    QTest::keyClick(tree, Qt::Key_F2);
    auto *messages = qobject_cast<QComboBox *>(QApplication::focusWidget());
    QVERIFY(messages);
    QTest::keyClicks(messages, QStringLiteral("Narrow"));
    QTest::keyClick(messages, Qt::Key_Return);
    QCoreApplication::processEvents();
    QCOMPARE(transmit.Row(1).message, std::string("Narrow"));

    tree->setCurrentIndex(transmit.index(0, scope::TransmitModel::SendColumn));
    QTest::keyClick(tree, Qt::Key_Space);
    QCOMPARE(BoxTexts(boxes), QStringLiteral("message Wide is a CAN FD frame (64 bytes); the gateway carries classic CAN frames only."));
    QVERIFY(!transmit.Row(0).running);
    tree->setCurrentIndex(transmit.index(1, scope::TransmitModel::SendColumn));
    QTest::keyClick(tree, Qt::Key_Space);
    QVERIFY(transmit.Row(1).running);
    QTRY_VERIFY(view.FindRow("can1", "0x401") >= 0);
    QTest::keyClick(tree, Qt::Key_Space);
    QCOMPARE(view.FindRow("can1", "0x400"), -1);
    QCOMPARE(boxes.boxes.size(), 1);
}

void TestScopeWindow::logOpensWhole()
{
    testsupport::BoxRecorder boxes;
    ScopeView view;
    view.window.LoadDbc(testsupport::WriteFile(dir.path(), QStringLiteral("log.dbc"), Dbc));
    view.window.OpenLog(testsupport::WriteFile(dir.path(), QStringLiteral("good.log"), GoodLog));
    QTRY_VERIFY(!view.window.Loading());
    QCOMPARE(BoxTexts(boxes), QString());
    QCOMPARE(view.RowCount(), 3);
    const int can0 = view.FindRow("can0", "0x123");
    const int can1 = view.FindRow("can1", "0x123");
    QCOMPARE(view.Row(can0), QStringList({"can0", "0x123", "Engine", "3", "10.0 / 10", "F4 01 00 00"}));
    QCOMPARE(view.Row(can1), QStringList({"can1", "0x123", "Engine", "3", "20.0 / 10 !", "0A 00 02 01 07"}));
    // Mode 1 selects High; Low keeps what it last was.
    const QList<QPair<QString, QString>> expected = {
        {"Speed", "1.0 km/h"}, {"Gear", "2 (Drive)"}, {"Mode", "1"}, {"Low", "–"}, {"High", "7"}};
    QCOMPARE(view.Signals(can1), expected);
    QCOMPARE(view.Row(view.FindRow("can0", "0x456"))[2], QString());
    QVERIFY2(view.Panel(0).contains(QLatin1String("good.log (1 frames of other interfaces) (1 CAN FD frames, not shown)")),
             qPrintable(view.Panel(0)));
    // The comment is no log line.
    QCOMPARE(view.Panel(DropsPanel), QStringLiteral("1 skipped, at line 4"));
}

void TestScopeWindow::logOfEveryFormatOpens_data()
{
    QTest::addColumn<int>("format"); // logs::LogFormat
    QTest::addColumn<QString>("name");
    QTest::newRow("ASC") << int(logs::LogFormat::Asc) << "good.asc";
    QTest::newRow("BLF") << int(logs::LogFormat::Blf) << "good.blf";
    QTest::newRow("TRC") << int(logs::LogFormat::Trc) << "good.trc";
    // Told by its content, not by its name.
    QTest::newRow("BLF named .log") << int(logs::LogFormat::Blf) << "blf.log";
}

// A log of each format written by corvane's writers and chosen in File >
// Open Log's dialog, which offers every format: the rows of the candump log
// it was written from, its first channel as can0, the frames not shown
// counted.
void TestScopeWindow::logOfEveryFormatOpens()
{
    QFETCH(int, format);
    QFETCH(QString, name);
    const QString path = WriteLogAs(dir.path(), name, logs::LogFormat(format), FramesOfEveryKind);
    testsupport::BoxRecorder boxes;
    ScopeView view;
    QVERIFY(view.LoadDbc(testsupport::WriteFile(dir.path(), QStringLiteral("formats.dbc"), Dbc)));
    QStringList filters;
    QTimer::singleShot(0, [&filters] {
        QTRY_VERIFY(qobject_cast<QFileDialog *>(QApplication::activeModalWidget()));
        filters = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())->nameFilters();
    });
    AnswerFileDialog(path);
    MenuAction(view.window, QStringLiteral("&Open Log…"))->trigger();
    QTRY_VERIFY(!view.window.Loading());
    for (const char *offered : {"*.log", "*.asc", "*.blf", "*.trc"})
        QVERIFY2(filters.filter(QLatin1String(offered)).size() >= 1, qPrintable(filters.join(QLatin1Char('|'))));
    QVERIFY2(filters.contains(QStringLiteral("All files (*)")), qPrintable(filters.join(QLatin1Char('|'))));
    QCOMPARE(BoxTexts(boxes), QString());
    QCOMPARE(view.RowCount(), 3);
    QCOMPARE(view.Row(view.FindRow("can0", "0x123")), QStringList({"can0", "0x123", "Engine", "3", "10.0 / 10", "F4 01 00 00"}));
    QCOMPARE(view.Row(view.FindRow("can1", "0x123")),
             QStringList({"can1", "0x123", "Engine", "3", "20.0 / 10 !", "0A 00 02 01 07"}));
    QCOMPARE(view.Row(view.FindRow("can0", "0x456")), QStringList({"can0", "0x456", "", "1", "–", "01"}));
    QCOMPARE(view.Panel(0), name + " (1 frames of other interfaces) (1 CAN FD frames, not shown) (1 error frames, not shown)");
    QCOMPARE(view.window.findChild<platform::StatusBar *>("Status")->Panel(0)->toolTip(), view.Panel(0));
    QCOMPARE(view.Panel(DropsPanel), QString());
}

// A log keeps no frames in memory: a signal ticked afterwards is read from
// it again, at the log's own times.
void TestScopeWindow::logSignalTickedIsReadAgain()
{
    ScopeView view;
    view.window.LoadDbc(testsupport::WriteFile(dir.path(), QStringLiteral("again.dbc"), Dbc));
    view.window.OpenLog(testsupport::WriteFile(dir.path(), QStringLiteral("again.log"), GoodLog));
    QTRY_VERIFY(!view.window.Loading());
    const int row = view.FindRow("can0", "0x123");
    view.Tick(row, 0);
    QTRY_VERIFY(!view.window.Loading());
    const int speed = view.window.SeriesOfRow(int(*view.window.Model().Table().Find(0, 0x123, false)), 0);
    std::vector<scope::Point> points;
    for (const scope::PointSpan &span : view.window.Series().Points(speed, 0, INT64_MAX))
        points.insert(points.end(), span.begin, span.end);
    QCOMPARE(points.size(), std::size_t(3));
    const std::int64_t start = 1700000000LL * 1000000000;
    const std::int64_t times[] = {start, start + 10000000, start + 20000000};
    const double values[] = {100, 100, 50};
    for (std::size_t i = 0; i < 3; ++i) {
        QCOMPARE(points[i].timeNs, times[i]);
        QCOMPARE(points[i].value, values[i]);
    }
    QCOMPARE(view.RowCount(), 3);
}

// A signal row dragged from the tree carries its series, made for it and
// ticked, on no plot until it is dropped; dropped beside the plots, it gets
// a plot of its own.
void TestScopeWindow::draggedSignalGoesWhereDropped()
{
    ScopeView view;
    view.window.LoadDbc(testsupport::WriteFile(dir.path(), QStringLiteral("drag.dbc"), Dbc));
    view.window.OpenLog(testsupport::WriteFile(dir.path(), QStringLiteral("drag.log"), GoodLog));
    QTRY_VERIFY(!view.window.Loading());
    QAbstractItemModel *shown = view.window.Tree()->model();
    const int row = view.FindRow("can0", "0x123");
    const QModelIndex gear = shown->index(1, scope::MessageModel::MessageColumn, shown->index(row, 0));
    QVERIFY(shown->flags(gear) & Qt::ItemIsDragEnabled);
    std::unique_ptr<QMimeData> dragged(shown->mimeData({gear}));
    QVERIFY(dragged);
    const std::optional<int> series = scope::SeriesFromMimeData(dragged.get());
    QVERIFY(series);
    QCOMPARE(gear.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(view.window.Plots()->PlotCount(), 0);

    scope::PlotStack *plots = view.window.Plots();
    const QPoint at(plots->width() / 2, plots->height() - 5);
    QDragEnterEvent enter(at, Qt::CopyAction, dragged.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(plots, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, dragged.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(plots, &drop);
    QCOMPARE(plots->PlotCount(), 1);
    QCOMPARE(plots->SignalsOf(0), std::vector<int>{*series});
    // Read from the log again: Gear of its three frames.
    QTRY_VERIFY(!view.window.Loading());
    QCOMPARE(view.window.Series().Count(*series), std::size_t(3));
}

// What the command line asks: a DBC of can0 alone and a log; the DBC is then
// offered under File > Recent DBC, in a window opened later too.
void TestScopeWindow::commandLineAndRecentDbc()
{
    const QString path = testsupport::WriteFile(dir.path(), QStringLiteral("recent.dbc"), Dbc);
    // A log of any format, as the command line names it.
    const QString log = WriteLogAs(dir.path(), QStringLiteral("recent.asc"), logs::LogFormat::Asc, GoodLog);
    {
        ScopeView view;
        scope::StartRequest request;
        request.dbc = {QStringLiteral("can0=") + path};
        request.log = log;
        view.window.Start(request);
        QTRY_VERIFY(!view.window.Loading());
        QCOMPARE(view.Row(view.FindRow("can0", "0x123"))[2], QStringLiteral("Engine"));
        QCOMPARE(view.Row(view.FindRow("can1", "0x123"))[2], QString());
    }
    ScopeView later;
    QMenu *recent = nullptr;
    for (QMenu *menu : later.window.findChildren<QMenu *>())
        if (menu->title() == QLatin1String("&Recent DBC"))
            recent = menu;
    QVERIFY(recent);
    QVERIFY(!recent->actions().isEmpty());
    QCOMPARE(recent->actions().first()->text(), QStringLiteral("can0=") + path);
    recent->actions().first()->trigger();
    later.window.OpenLog(log);
    QTRY_VERIFY(!later.window.Loading());
    QCOMPARE(later.Row(later.FindRow("can0", "0x123"))[2], QStringLiteral("Engine"));
}

// A DBC file (its name's ending in any case) and a log (of any format)
// dropped onto the window together: the DBC serves both channels, the log
// is opened.
void TestScopeWindow::droppedFilesOpen_data()
{
    QTest::addColumn<QString>("dbcName");
    QTest::addColumn<QString>("logName");
    QTest::addColumn<int>("format"); // logs::LogFormat
    QTest::newRow("lower case") << "dropped.dbc" << "dropped.log" << int(logs::LogFormat::Candump);
    QTest::newRow("upper case") << "DROPPED.DBC" << "DROPPED.TRC" << int(logs::LogFormat::Trc);
}

void TestScopeWindow::droppedFilesOpen()
{
    QFETCH(QString, dbcName);
    QFETCH(QString, logName);
    QFETCH(int, format);
    ScopeView view;
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(testsupport::WriteFile(dir.path(), dbcName, Dbc)),
                   QUrl::fromLocalFile(WriteLogAs(dir.path(), logName, logs::LogFormat(format), GoodLog))});
    const QPoint at(view.window.width() / 2, view.window.height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view.window, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view.window, &drop);
    QTRY_VERIFY(!view.window.Loading());
    QCOMPARE(view.Row(view.FindRow("can0", "0x123"))[2], QStringLiteral("Engine"));
    QCOMPARE(view.Row(view.FindRow("can1", "0x123"))[2], QStringLiteral("Engine"));
}

// Every signal of a log ticked and File > Export > CSV, All Kept answered in
// its dialog: the file is what corvane-cli decode --csv writes for the same
// log and DBC, values, gaps of the multiplexed signals and the frame too
// short for one.
void TestScopeWindow::exportedCsvIsWhatDecodeWrites()
{
    const QString dbc = testsupport::WriteFile(dir.path(), QStringLiteral("export.dbc"), Dbc);
    const QString log = testsupport::WriteFile(dir.path(), QStringLiteral("export.log"),
                                               "(1700000000.000000) can0 123#E8030200\n"
                                               "(1700000000.005000) can1 123#0A00020107\n"
                                               "(1700000000.010000) can0 123#E803020005\n"
                                               "(1700000000.015000) can1 18FF0001#2A000000\n"
                                               "(1700000000.020000) can0 123#F401000109\n");
    ScopeView view;
    view.window.LoadDbc(dbc);
    view.window.OpenLog(log);
    QTRY_VERIFY(!view.window.Loading());
    for (int row = 0; row < view.RowCount(); ++row)
        for (int signal = 0; signal < view.Signals(row).size(); ++signal) {
            view.Tick(row, signal);
            QTRY_VERIFY(!view.window.Loading());
        }
    QCOMPARE(view.window.Series().Ids().size(), std::size_t(11));

    const QString exported = QDir(dir.path()).filePath(QStringLiteral("export.csv"));
    QTimer::singleShot(0, [&] {
        QTRY_VERIFY(qobject_cast<QFileDialog *>(QApplication::activeModalWidget()));
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        dialog->selectFile(exported);
        static_cast<QDialog *>(dialog)->accept();
    });
    QAction *all = nullptr;
    for (QAction *action : view.window.findChildren<QAction *>())
        if (action->text() == QStringLiteral("Plotted Signals as &CSV, All Kept…"))
            all = action;
    QVERIFY(all);
    all->trigger();
    QFile file(exported);
    QVERIFY(file.open(QIODevice::ReadOnly));

    QProcess decode;
    decode.start(QStringLiteral(CORVANE_CLI), {QStringLiteral("decode"), QStringLiteral("--csv"), QStringLiteral("--dbc"), dbc, log});
    QVERIFY(decode.waitForFinished(30000));
    QCOMPARE(decode.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(file.readAll()), QString::fromUtf8(decode.readAllStandardOutput()));
}

// Speed of a log ticked and File > Export > Plots as PNG answered in its
// dialog: a PNG of the plots' size, Speed's colour drawn across the plot.
void TestScopeWindow::exportedPngShowsThePlottedLine()
{
    testsupport::BoxRecorder boxes;
    ScopeView view;
    view.window.LoadDbc(testsupport::WriteFile(dir.path(), QStringLiteral("png.dbc"), Dbc));
    view.window.OpenLog(testsupport::WriteFile(dir.path(), QStringLiteral("png.log"), GoodLog));
    QTRY_VERIFY(!view.window.Loading());
    view.Tick(view.FindRow("can0", "0x123"), 0);
    QTRY_VERIFY(!view.window.Loading());
    scope::PlotStack *plots = view.window.Plots();
    QCOMPARE(plots->PlotCount(), 1);
    const QString path = QDir(dir.path()).filePath(QStringLiteral("plots.png"));
    AnswerFileDialog(path);
    QAction *png = MenuAction(view.window, QStringLiteral("Plots as &PNG…"));
    QVERIFY(png);
    png->trigger();
    QCOMPARE(BoxTexts(boxes), QString());

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith("\x89PNG\r\n\x1a\n"));
    QImage image;
    QVERIFY(image.loadFromData(bytes, "PNG"));
    QCOMPARE(image.size(), plots->size() * plots->devicePixelRatio());
    QCustomPlot *plot = plots->findChild<scope::PlotRow *>()->Plot();
    const QRect area(plot->mapTo(plots, plot->axisRect()->rect().topLeft()), plot->axisRect()->rect().size());
    // The first colour of a plot's legend.
    const QRgb speedColour = QColor(0x1f, 0x77, 0xb4).rgb();
    int drawn = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            drawn += image.pixel(x, y) == speedColour;
    // 100 km/h, then 50 over the whole width of the view.
    QVERIFY2(drawn >= area.width() / 2, qPrintable(QStringLiteral("%1 pixels of %2 wide").arg(drawn).arg(area.width())));
}

void TestScopeWindow::failedPngExportIsNamed_data()
{
    QTest::addColumn<QString>("name"); // in the test's folder
    QTest::addColumn<QString>("before"); // a file made first, if any
    QTest::addColumn<bool>("sizeLimit"); // the export runs under a file size limit
    QTest::newRow("missing folder") << "missing/plots.png" << QString() << false;
    QTest::newRow("under a regular file") << "plain.txt/plots.png" << "plain.txt" << false;
    QTest::newRow("old picture past the size limit") << "old.png" << "old.png" << true;
}

// A PNG that cannot be written is named in the error box, and no file is
// left where it was to go, nor a cut-off one; an old one stays as it was.
void TestScopeWindow::failedPngExportIsNamed()
{
    QFETCH(QString, name);
    QFETCH(QString, before);
    QFETCH(bool, sizeLimit);
    QTemporaryDir folder;
    const QByteArray old = "an old picture\n";
    if (!before.isEmpty())
        QVERIFY(!testsupport::WriteFile(folder.path(), before, old).isEmpty());
    testsupport::BoxRecorder boxes;
    ScopeView view;
    view.window.LoadDbc(testsupport::WriteFile(dir.path(), QStringLiteral("badpng.dbc"), Dbc));
    view.window.OpenLog(testsupport::WriteFile(dir.path(), QStringLiteral("badpng.log"), GoodLog));
    QTRY_VERIFY(!view.window.Loading());
    view.Tick(view.FindRow("can0", "0x123"), 0);
    QTRY_VERIFY(!view.window.Loading());
    const QString path = QDir(folder.path()).filePath(name);
    AnswerFileDialog(path, before == name);
    QAction *png = MenuAction(view.window, QStringLiteral("Plots as &PNG…"));
    rlimit limit{};
    QVERIFY(getrlimit(RLIMIT_FSIZE, &limit) == 0);
    if (sizeLimit) {
        // A write past it fails with EFBIG, as one on a full disk does.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = limit;
        lowered.rlim_cur = 1024;
        QVERIFY(setrlimit(RLIMIT_FSIZE, &lowered) == 0);
    }
    png->trigger();
    QVERIFY(setrlimit(RLIMIT_FSIZE, &limit) == 0);
    QCOMPARE(boxes.boxes.size(), 1);
    QVERIFY2(boxes.boxes[0].text.contains(path), qPrintable(boxes.boxes[0].text));
    if (before == name) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), old);
    } else {
        QVERIFY(!QFileInfo::exists(path));
    }
    QStringList left = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    QCOMPARE(left, before.isEmpty() ? QStringList() : QStringList{before});
}

// View > Pause Plots holds the view while points go on arriving, and
// following again brings it to the newest; Time Window sets the span
// followed; Time Since Start counts x from the oldest point kept.
void TestScopeWindow::viewActionsOfLivePlots()
{
    testsupport::BoxRecorder boxes;
    const quint16 hostPort = testsupport::FreeUdpPort();
    gatewaytest::GatewayProcess gateway(gatewaytest::RecordSendingTo(hostPort));
    QVERIFY(gateway.Start());
    ScopeView view;
    QVERIFY(view.LoadDbc(testsupport::WriteFile(dir.path(), QStringLiteral("view.dbc"), Dbc)));
    view.ConnectTo(gateway.DevicePort(), hostPort);
    QVERIFY(view.window.Connected());
    QUdpSocket node;
    const auto send = [&](const char *hex) {
        node.writeDatagram(gatewaytest::Record(0, 0, 0x123, QByteArray::fromHex(hex)), QHostAddress::LocalHost,
                           gateway.DevicePort());
    };
    send("00000000");
    QTRY_COMPARE(view.RowCount(), 1);
    view.Tick(0, 0);
    const int speed = view.window.SeriesOfRow(0, 0);
    QVERIFY(speed > 0);
    const scope::SeriesStore &store = view.window.Series();
    send("64000000");
    QTRY_COMPARE(store.Count(speed), std::size_t(1));
    scope::PlotStack *plots = view.window.Plots();

    // What the redraw timer shows is what a pause holds.
    plots->Redraw();
    QAction *pause = MenuAction(view.window, QStringLiteral("&Pause Plots"));
    QVERIFY(pause);
    pause->trigger();
    QVERIFY(plots->Paused());
    plots->Redraw();
    const std::int64_t pausedTo = plots->ViewToNs();
    QCOMPARE(pausedTo, *store.NewestNs());
    QTest::qWait(5);
    send("C8000000");
    QTRY_COMPARE(store.Count(speed), std::size_t(2));
    QVERIFY(*store.NewestNs() > pausedTo);
    plots->Redraw();
    QCOMPARE(plots->ViewToNs(), pausedTo);
    pause->trigger();
    QVERIFY(!plots->Paused());
    plots->Redraw();
    QCOMPARE(plots->ViewToNs(), *store.NewestNs());

    AnswerInput(QStringLiteral("3"));
    MenuAction(view.window, QStringLiteral("Time &Window…"))->trigger();
    QCOMPARE(plots->TimeWindow(), 3.0);
    plots->Redraw();
    QCOMPARE(plots->ViewToNs() - plots->ViewFromNs(), std::int64_t(3000000000));

    const std::int64_t oldest = *store.OldestNs();
    QCOMPARE(plots->Drawn(0, speed).x.front(), double(oldest) * 1e-9);
    QAction *sinceStart = MenuAction(view.window, QStringLiteral("Time Since &Start"));
    QVERIFY(sinceStart);
    sinceStart->trigger();
    QCOMPARE(plots->Base(), scope::PlotStack::TimeBase::SinceStart);
    QCOMPARE(plots->X(oldest), 0.0);
    QCOMPARE(plots->Drawn(0, speed).x.front(), 0.0);
    QCOMPARE(plots->Drawn(0, speed).x.back(), double(*store.NewestNs() - oldest) * 1e-9);
    sinceStart->trigger();
    QCOMPARE(plots->Base(), scope::PlotStack::TimeBase::Absolute);
    QCOMPARE(plots->Drawn(0, speed).x.front(), double(oldest) * 1e-9);
    QCOMPARE(BoxTexts(boxes), QString());
}

// A log of six minutes is looked at whole once it is open, and again by
// View > Whole Log after following; Time Window narrows the still view to
// its end; View > Keep of two minutes drops what is older than that from
// the store.
void TestScopeWindow::wholeLogAndKeep()
{
    testsupport::BoxRecorder boxes;
    ScopeView view;
    // Ten minutes, whatever an earlier run left in the settings.
    AnswerInput(QStringLiteral("10"));
    MenuAction(view.window, QStringLiteral("&Keep…"))->trigger();
    view.window.LoadDbc(testsupport::WriteFile(dir.path(), QStringLiteral("long.dbc"), Dbc));
    view.window.OpenLog(testsupport::WriteFile(dir.path(), QStringLiteral("long.log"), LongLog()));
    QTRY_VERIFY(!view.window.Loading());
    view.Tick(0, 0);
    QTRY_VERIFY(!view.window.Loading());
    const int speed = view.window.SeriesOfRow(0, 0);
    const scope::SeriesStore &store = view.window.Series();
    QCOMPARE(store.Count(speed), std::size_t(LongLogFrames));
    const std::int64_t lastNs = LongLogStartNs + std::int64_t(LongLogFrames - 1) * 10000000;
    scope::PlotStack *plots = view.window.Plots();
    QCOMPARE(plots->ViewFromNs(), LongLogStartNs);
    QCOMPARE(plots->ViewToNs(), lastNs);

    QPushButton *follow = PlotButton(view.window, QStringLiteral("Follow the newest time"));
    QVERIFY(follow && follow->isEnabled());
    QTest::mouseClick(follow, Qt::LeftButton);
    QCOMPARE(plots->ViewFromNs(), lastNs - std::int64_t(10000000000));
    MenuAction(view.window, QStringLiteral("&Whole Log"))->trigger();
    QCOMPARE(plots->ViewFromNs(), LongLogStartNs);
    QCOMPARE(plots->ViewToNs(), lastNs);
    // The log's view stands still, and takes a new Time Window up to its end.
    AnswerInput(QStringLiteral("30"));
    MenuAction(view.window, QStringLiteral("Time &Window…"))->trigger();
    QVERIFY(plots->Paused());
    QCOMPARE(plots->ViewFromNs(), lastNs - std::int64_t(30000000000));
    QCOMPARE(plots->ViewToNs(), lastNs);
    MenuAction(view.window, QStringLiteral("&Whole Log"))->trigger();
    QCOMPARE(plots->ViewFromNs(), LongLogStartNs);

    AnswerInput(QStringLiteral("2"));
    MenuAction(view.window, QStringLiteral("&Keep…"))->trigger();
    const std::int64_t keptNs = 120LL * 1000000000;
    // Whole chunks go: what stays reaches back two minutes, and less than
    // a chunk's time further.
    const std::int64_t chunkNs = std::int64_t(scope::SeriesStore::ChunkPoints) * 10000000;
    QVERIFY2(*store.OldestNs() <= lastNs - keptNs, qPrintable(QString::number(lastNs - *store.OldestNs())));
    QVERIFY2(*store.OldestNs() > lastNs - keptNs - chunkNs, qPrintable(QString::number(lastNs - *store.OldestNs())));
    QCOMPARE(store.Count(speed), std::size_t((lastNs - *store.OldestNs()) / 10000000 + 1));
    QCOMPARE(*store.NewestNs(), lastNs);

    AnswerInput(QStringLiteral("10"));
    MenuAction(view.window, QStringLiteral("&Keep…"))->trigger();
    QCOMPARE(BoxTexts(boxes), QString());
}

void TestScopeWindow::dbcFileOnTheCommandLine_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("lower case") << "line.dbc";
    QTest::newRow("upper case") << "LINE.DBC";
    QTest::newRow("mixed case") << "Line.Dbc";
}

// What a desktop passes, a DBC file with or without a log, is read as
// corvane-scope's command line: the DBC decodes both channels, the log is
// opened.
void TestScopeWindow::dbcFileOnTheCommandLine()
{
    QFETCH(QString, name);
    testsupport::BoxRecorder boxes;
    const QByteArray dbc = testsupport::WriteFile(dir.path(), name, Dbc).toLocal8Bit();
    const QByteArray log = testsupport::WriteFile(dir.path(), QStringLiteral("line.log"), GoodLog).toLocal8Bit();
    QByteArray program = "corvane-scope";
    {
        char *argv[] = {program.data(), const_cast<char *>(dbc.constData()), nullptr};
        scope::StartRequest request;
        QVERIFY(!scope::ReadScopeCommandLine(2, argv, request));
        QCOMPARE(request.dbc, QStringList{QString::fromLocal8Bit(dbc)});
        QCOMPARE(request.log, QString());
    }
    char *argv[] = {program.data(), const_cast<char *>(dbc.constData()), const_cast<char *>(log.constData()), nullptr};
    scope::StartRequest request;
    QVERIFY(!scope::ReadScopeCommandLine(3, argv, request));
    ScopeView view;
    view.window.Start(request);
    QTRY_VERIFY(!view.window.Loading());
    QCOMPARE(BoxTexts(boxes), QString());
    QCOMPARE(view.Row(view.FindRow("can0", "0x123"))[2], QStringLiteral("Engine"));
    QCOMPARE(view.Row(view.FindRow("can1", "0x123"))[2], QStringLiteral("Engine"));
}

void TestScopeWindow::badLinesAreSkippedAndCounted_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<QString>("says"); // in the status bar
    QTest::addColumn<QString>("first"); // the tool tip's first line, after the file's path
    QTest::newRow("candump") << "bad.log" << BadLog << "1 skipped, at line 3"
                             << ":3: a data byte is two hex digits (character 31)";
    // What a killed logger leaves: a last line cut short.
    QTest::newRow("candump cut off") << "cut.log" << BadLog + "(17000000" << "2 skipped, first at line 3"
                                     << ":3: a data byte is two hex digits (character 31)";
    QTest::newRow("ASC") << "bad.asc" << BadAsc << "1 skipped, at line 7" << ":7: not an ASC line";
    QTest::newRow("TRC") << "bad.trc" << BadTrc << "1 skipped, at line 6" << ":6: not a TRC 2.1 line";
    // The last container cut short: what it held of the third frame is
    // lost, both where inflating it ends early and where the object ends.
    QByteArray blf = ReadAll(WriteLogAs(dir.path(), QStringLiteral("whole.blf"), logs::LogFormat::Blf,
                                        BadLog.left(64) + "(1700000001.020000) can0 321#01\n"));
    blf.chop(10);
    QTest::newRow("BLF cut off") << "cut.blf" << blf << "2 skipped, first at offset 144" << ":144: BLF container";
}

// A log with lines (or objects) that cannot be read opens with the rest,
// and the status bar says how many were skipped and where the first was;
// its tool tip names each.
void TestScopeWindow::badLinesAreSkippedAndCounted()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, log);
    QFETCH(QString, says);
    QFETCH(QString, first);
    testsupport::BoxRecorder boxes;
    ScopeView view;
    const QString path = testsupport::WriteFile(dir.path(), name, log);
    view.window.OpenLog(path);
    QTRY_VERIFY(!view.window.Loading());
    QCOMPARE(BoxTexts(boxes), QString());
    QCOMPARE(view.RowCount(), 1);
    QCOMPARE(view.Row(0).mid(0, 4), QStringList({"can0", "0x321", "", "2"}));
    QVERIFY2(view.Panel(0).startsWith(name), qPrintable(view.Panel(0)));
    QCOMPARE(view.Panel(DropsPanel), says);
    QLabel *panel = view.window.findChild<platform::StatusBar *>("Status")->Panel(DropsPanel);
    const testsupport::TextFit fit = testsupport::FitOf(panel, says);
    // The width: the bar's height is the same for every panel.
    QVERIFY2(fit.needed.width() <= fit.space.width(), qPrintable(fit.Figures()));
    QVERIFY2(panel->toolTip().startsWith(path + first), qPrintable(panel->toolTip()));
}

void TestScopeWindow::badLogKeepsWhatWasShown_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<QString>("says"); // %1: the file's path
    QTest::newRow("no line of it a frame") << "bad.log" << BadLog.mid(64) + "(17000000"
                                           << "%1:1: a data byte is two hex digits";
    QTest::newRow("of no format") << "bad.bin" << QByteArray("no log\n") << "%1: no log of a format corvane reads";
    QTest::newRow("a BLF header cut off") << "bad.blf" << QByteArray("LOGG\x90\0\0\0\1\2", 10) << "%1: not a BLF log: ";
    // No file at all (a null log).
    QTest::newRow("missing") << "missing.log" << QByteArray() << "cannot read %1";
}

// A log that cannot be opened, or holds no frame that could be read, is
// refused in a box, and what was shown stays.
void TestScopeWindow::badLogKeepsWhatWasShown()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, log);
    QFETCH(QString, says);
    testsupport::BoxRecorder boxes;
    ScopeView view;
    view.window.OpenLog(testsupport::WriteFile(dir.path(), QStringLiteral("first.log"), GoodLog));
    QTRY_VERIFY(!view.window.Loading());
    const QString bad = log.isNull() ? QDir(dir.path()).filePath(name) : testsupport::WriteFile(dir.path(), name, log);
    view.window.OpenLog(bad);
    QTRY_VERIFY(!view.window.Loading());
    QCOMPARE(boxes.boxes.size(), 1);
    QVERIFY2(boxes.boxes[0].text.startsWith(says.arg(bad)), qPrintable(boxes.boxes[0].text));
    QCOMPARE(view.RowCount(), 3);
    QCOMPARE(view.FindRow("can0", "0x321"), -1);
    QCOMPARE(view.Row(view.FindRow("can0", "0x123"))[3], QStringLiteral("3"));
    QVERIFY(view.Panel(0).startsWith(QLatin1String("first.log")));
    QCOMPARE(view.Panel(DropsPanel), QStringLiteral("1 skipped, at line 4"));
}

void TestScopeWindow::badDbcKeepsTheOldOne()
{
    testsupport::BoxRecorder boxes;
    ScopeView view;
    view.window.LoadDbc(testsupport::WriteFile(dir.path(), QStringLiteral("good.dbc"), Dbc));
    view.window.OpenLog(testsupport::WriteFile(dir.path(), QStringLiteral("dbc.log"), GoodLog));
    QTRY_VERIFY(!view.window.Loading());
    const QString bad = testsupport::WriteFile(dir.path(), QStringLiteral("bad.dbc"), BadDbc);
    QVERIFY(view.LoadDbc(QStringLiteral("can0=") + bad));
    QCOMPARE(boxes.boxes.size(), 1);
    QVERIFY2(boxes.boxes[0].text.startsWith(bad + QStringLiteral(":4:")), qPrintable(boxes.boxes[0].text));
    QCOMPARE(view.Row(view.FindRow("can0", "0x123"))[2], QStringLiteral("Engine"));
    QCOMPARE(view.Signals(view.FindRow("can0", "0x123")).size(), 5);
    // Frames read from here on are decoded by the old DBC too.
    view.window.OpenLog(testsupport::WriteFile(dir.path(), QStringLiteral("dbc2.log"), GoodLog));
    QTRY_VERIFY(!view.window.Loading());
    QCOMPARE(view.Signals(view.FindRow("can0", "0x123")).size(), 5);
    QCOMPARE(view.Signals(view.FindRow("can0", "0x123"))[0], qMakePair(QStringLiteral("Speed"), QStringLiteral("50.0 km/h")));
}

void TestScopeWindow::dbcWarningsAreShown_data()
{
    QTest::addColumn<int>("warnings");
    QTest::addColumn<int>("listed"); // lines of the list: the first ten, then a count
    QTest::newRow("one") << 1 << 1;
    QTest::newRow("twelve") << 12 << 11;
}

// A DBC file with warnings loads and decodes; the status bar counts its
// warnings and File > DBC Warnings lists them. A file of none in its place
// brings the count to none, in the list too, and the action goes.
void TestScopeWindow::dbcWarningsAreShown()
{
    QFETCH(int, warnings);
    QFETCH(int, listed);
    testsupport::BoxRecorder boxes;
    ScopeView view;
    QAction *list = MenuAction(view.window, QStringLiteral("DBC &Warnings…"));
    QVERIFY(list);
    QVERIFY(!list->isEnabled());
    QCOMPARE(view.Panel(DbcWarningsPanel), QString());
    const QString path = testsupport::WriteFile(dir.path(), QStringLiteral("warnings.dbc"), DbcWithWarnings(warnings));
    QVERIFY(view.LoadDbc(path));
    view.window.OpenLog(testsupport::WriteFile(dir.path(), QStringLiteral("warnings.log"), GoodLog));
    QTRY_VERIFY(!view.window.Loading());
    QCOMPARE(BoxTexts(boxes), QString());
    const int engine = view.FindRow("can0", "0x123");
    QCOMPARE(view.Signals(engine).size(), 5);
    QCOMPARE(view.Signals(engine)[0], qMakePair(QStringLiteral("Speed"), QStringLiteral("50.0 km/h")));

    const QString count = warnings == 1 ? QStringLiteral("DBC: 1 warning") : QStringLiteral("DBC: %1 warnings").arg(warnings);
    QCOMPARE(view.Panel(DbcWarningsPanel), count);
    const testsupport::TextFit fit =
        testsupport::FitOf(view.window.findChild<platform::StatusBar *>("Status")->Panel(DbcWarningsPanel), count);
    // The width: the bar's height is the same for every panel.
    QVERIFY2(fit.needed.width() <= fit.space.width(), qPrintable(fit.Figures()));
    QVERIFY(list->isEnabled());
    list->trigger();
    auto *dialog = view.window.findChild<QDialog *>("DbcWarnings");
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    auto *text = dialog->findChild<QPlainTextEdit *>("DbcWarningList");
    QVERIFY(text);
    // A summary, a blank line, then the warnings.
    const QStringList lines = text->toPlainText().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 2 + listed);
    QVERIFY2(lines[0].startsWith(warnings == 1 ? QStringLiteral("1 warning:") : QStringLiteral("%1 warnings:").arg(warnings)),
             qPrintable(lines[0]));
    for (int line = 0; line < std::min(warnings, 10); ++line)
        QVERIFY2(lines[2 + line].startsWith(QStringLiteral("%1:%2:23: warning: ").arg(path).arg(15 + line)),
                 qPrintable(lines[2 + line]));
    if (warnings > 10)
        QCOMPARE(lines.last(), QStringLiteral("%1: and %2 more warnings").arg(path).arg(warnings - 10));

    QVERIFY(view.LoadDbc(testsupport::WriteFile(dir.path(), QStringLiteral("clean.dbc"), Dbc)));
    QCOMPARE(BoxTexts(boxes), QString());
    QCOMPARE(view.Panel(DbcWarningsPanel), QStringLiteral("DBC: no warnings"));
    QVERIFY(!list->isEnabled());
    QCOMPARE(text->toPlainText().trimmed(), QStringLiteral("The DBC files in use hold no warnings."));
}

// corvane-scope --strict-dbc: a file of one warning is refused as one of
// an error, and the file before it stays.
void TestScopeWindow::strictDbcRefusesWarnings()
{
    QByteArray program = "corvane-scope";
    QByteArray strict = "--strict-dbc";
    char *argv[] = {program.data(), strict.data(), nullptr};
    scope::StartRequest request;
    QVERIFY(!scope::ReadScopeCommandLine(2, argv, request));
    QVERIFY(request.strictDbc);
    testsupport::BoxRecorder boxes;
    ScopeView view(request.strictDbc);
    QVERIFY(view.LoadDbc(testsupport::WriteFile(dir.path(), QStringLiteral("strict-good.dbc"), Dbc)));
    view.window.OpenLog(testsupport::WriteFile(dir.path(), QStringLiteral("strict.log"), GoodLog));
    QTRY_VERIFY(!view.window.Loading());
    const QString path = testsupport::WriteFile(dir.path(), QStringLiteral("strict.dbc"), DbcWithWarnings(1));
    QVERIFY(view.LoadDbc(QStringLiteral("can0=") + path));
    QCOMPARE(boxes.boxes.size(), 1);
    const QString text = boxes.boxes[0].text;
    QVERIFY2(text.startsWith(path + QStringLiteral(":15:23: error: ")), qPrintable(text));
    QVERIFY2(text.contains(QLatin1String("refused")), qPrintable(text));
    QCOMPARE(view.Panel(DbcWarningsPanel), QStringLiteral("DBC: no warnings"));
    QCOMPARE(view.Signals(view.FindRow("can0", "0x123")).size(), 5);
}

// A DBC file of 100,000 messages is read on a worker thread: while the
// window waits for it, its progress dialog shows, a timer of the window's
// thread fires and a log opened meanwhile waits; once the file is read, the
// log opens, decoded by it.
void TestScopeWindow::largeDbcIsReadWhileTheWindowGoesOn()
{
    testsupport::BoxRecorder boxes;
    ScopeView view;
    QVERIFY(view.LoadDbc(testsupport::WriteFile(dir.path(), QStringLiteral("before.dbc"), Dbc)));
    DbcPipe pipe(QDir(dir.path()).filePath(QStringLiteral("many.dbc")), ManyMessagesDbc());
    QVERIFY(pipe.made);
    int ticks = 0;
    QTimer timer;
    connect(&timer, &QTimer::timeout, this, [&] { ticks += view.window.Loading(); });
    timer.start(0);
    view.window.LoadDbc(pipe.path);
    const QPointer<QProgressDialog> progress = view.window.findChild<QProgressDialog *>("DbcProgress");
    QTRY_VERIFY(progress && progress->isVisible());
    QCOMPARE(progress->windowModality(), Qt::WindowModal);
    QVERIFY(ticks > 0);
    view.window.OpenLog(testsupport::WriteFile(dir.path(), QStringLiteral("many.log"),
                                               "(1700000000.000000) can0 00010005#2A00\n"
                                               "(1700000000.010000) can1 123#E8030200\n"));
    QVERIFY(view.window.Loading());

    pipe.Release();
    QTRY_VERIFY(!view.window.Loading());
    QTRY_VERIFY(!progress);
    QCOMPARE(BoxTexts(boxes), QString());
    QCOMPARE(view.RowCount(), 2);
    const int row = view.FindRow("can0", "0x00010005");
    QCOMPARE(view.Row(row)[2], QStringLiteral("M5"));
    QCOMPARE(view.Signals(row), (QList<QPair<QString, QString>>{{"S5", "42"}}));
    QCOMPARE(view.Row(view.FindRow("can1", "0x123"))[2], QString());
}

// Cancel in the dialog of a DBC file being read: the window goes on at
// once with the file it had, and what the read gives later is thrown away.
void TestScopeWindow::cancelledDbcReadKeepsTheOldOne()
{
    testsupport::BoxRecorder boxes;
    ScopeView view;
    QVERIFY(view.LoadDbc(testsupport::WriteFile(dir.path(), QStringLiteral("kept.dbc"), Dbc)));
    view.window.OpenLog(testsupport::WriteFile(dir.path(), QStringLiteral("kept.log"), GoodLog));
    QTRY_VERIFY(!view.window.Loading());
    DbcPipe pipe(QDir(dir.path()).filePath(QStringLiteral("cancelled.dbc")),
                 "VERSION \"\"\nBU_: ECU\nBO_ 291 Other: 8 ECU\n SG_ A : 0|8@1+ (1,0) [0|255] \"\" ECU\n");
    QVERIFY(pipe.made);
    view.window.LoadDbc(QStringLiteral("can0=") + pipe.path);
    const QPointer<QProgressDialog> progress = view.window.findChild<QProgressDialog *>("DbcProgress");
    QTRY_VERIFY(progress && progress->isVisible());
    QTest::mouseClick(progress->findChild<QPushButton *>(), Qt::LeftButton);
    QVERIFY(!view.window.Loading());

    pipe.Release();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QCOMPARE(view.Row(view.FindRow("can0", "0x123"))[2], QStringLiteral("Engine"));
    QCOMPARE(view.Signals(view.FindRow("can0", "0x123")).size(), 5);
    QCOMPARE(BoxTexts(boxes), QString());
}

void TestScopeWindow::takenHostPortIsNamed()
{
    testsupport::BoxRecorder boxes;
    QUdpSocket holder;
    QVERIFY(holder.bind(QHostAddress::Any, 0));
    const quint16 taken = holder.localPort();
    ScopeView view;
    view.ConnectTo(testsupport::FreePortPair(), taken);
    QVERIFY(!view.window.Connected());
    QCOMPARE(boxes.boxes.size(), 1);
    const QString text = boxes.boxes[0].text;
    QVERIFY2(text.contains(QStringLiteral("Host port %1 is taken").arg(taken)), qPrintable(text));
    QVERIFY2(text.contains(QLatin1String("Host port field")), qPrintable(text));
    QCOMPARE(view.Button("Connect")->text(), QStringLiteral("Connect"));
}

void TestScopeWindow::filterKeepsMatchingRows_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("ids"); // the message rows left, in order
    QTest::addColumn<int>("signalRows"); // under the first of them
    // By channel, then as first seen.
    QTest::newRow("message name") << "engine" << QStringList({"0x123", "0x123"}) << 5;
    QTest::newRow("signal name") << "gear" << QStringList({"0x123", "0x123"}) << 1;
    QTest::newRow("identifier") << "456" << QStringList({"0x456"}) << 0;
    QTest::newRow("nothing") << "brake" << QStringList() << 0;
    QTest::newRow("empty") << "" << QStringList({"0x123", "0x456", "0x123"}) << 5;
}

void TestScopeWindow::filterKeepsMatchingRows()
{
    QFETCH(QString, text);
    QFETCH(QStringList, ids);
    QFETCH(int, signalRows);
    ScopeView view;
    view.window.LoadDbc(testsupport::WriteFile(dir.path(), QStringLiteral("filter.dbc"), Dbc));
    view.window.OpenLog(testsupport::WriteFile(dir.path(), QStringLiteral("filter.log"), GoodLog));
    QTRY_VERIFY(!view.window.Loading());
    view.Type(view.Edit("Filter"), text);
    QStringList shown;
    for (int row = 0; row < view.RowCount(); ++row)
        shown << view.Row(row)[1];
    QCOMPARE(shown, ids);
    QCOMPARE(view.Signals(0).size(), signalRows);
}

// What a screen reader finds: the header and the cells of the tree.
void TestScopeWindow::treeReadsThroughAccessibility()
{
    ScopeView view;
    view.window.LoadDbc(testsupport::WriteFile(dir.path(), QStringLiteral("a11y.dbc"), Dbc));
    view.window.OpenLog(testsupport::WriteFile(dir.path(), QStringLiteral("a11y.log"), GoodLog));
    QTRY_VERIFY(!view.window.Loading());
    QAccessibleInterface *tree = QAccessible::queryAccessibleInterface(view.window.Tree());
    QVERIFY(tree);
    QCOMPARE(tree->text(QAccessible::Name), QStringLiteral("Messages"));
    QAccessibleTableInterface *table = tree->tableInterface();
    QVERIFY(table);
    QCOMPARE(table->columnDescription(4), QStringLiteral("Cycle (ms)"));
    QStringList cells;
    for (int column = 0; column < table->columnCount(); ++column)
        cells << table->cellAt(0, column)->text(QAccessible::Name);
    QCOMPARE(cells, view.Row(0));
}

// The DBC's comments are the tool tips of the tree's rows, a message's on
// its row and a signal's on its own, with the line breaks and the markup
// characters as written; a row of no comment has none.
void TestScopeWindow::commentsAreToolTips()
{
    ScopeView view;
    QVERIFY(view.LoadDbc(testsupport::WriteFile(dir.path(), QStringLiteral("comments.dbc"),
                                                Dbc + "CM_ BO_ 291 \"The engine's state, every 10 ms\";\n"
                                                      "CM_ SG_ 291 Speed \"Over ground,\nfrom the wheels <front & rear>\";\n")));
    view.window.OpenLog(testsupport::WriteFile(dir.path(), QStringLiteral("comments.log"), GoodLog));
    QTRY_VERIFY(!view.window.Loading());
    QTreeView *tree = view.window.Tree();
    const QAbstractItemModel *shown = tree->model();
    const QModelIndex engine = shown->index(view.FindRow("can0", "0x123"), scope::MessageModel::MessageColumn);
    tree->expand(shown->index(engine.row(), 0));
    // What a pointer resting on the cell shows.
    const auto tipOf = [&](const QModelIndex &index) {
        const QPoint at = tree->visualRect(index).center();
        QHelpEvent help(QEvent::ToolTip, at, tree->viewport()->mapToGlobal(at));
        QApplication::sendEvent(tree->viewport(), &help);
        // A tip shown before fades out a moment later.
        if (!help.isAccepted() || !QToolTip::isVisible())
            return QString();
        QTextDocument text;
        text.setHtml(QToolTip::text());
        return text.toPlainText();
    };
    const QModelIndex speed = shown->index(0, scope::MessageModel::MessageColumn, shown->index(engine.row(), 0));
    const QModelIndex speedValue = shown->index(0, scope::MessageModel::DataColumn, shown->index(engine.row(), 0));
    const QModelIndex gear = shown->index(1, scope::MessageModel::MessageColumn, shown->index(engine.row(), 0));
    QCOMPARE(speed.data().toString(), QStringLiteral("Speed"));
    QCOMPARE(tipOf(engine), QStringLiteral("The engine's state, every 10 ms"));
    QCOMPARE(tipOf(speed), QStringLiteral("Over ground,\nfrom the wheels <front & rear>"));
    QCOMPARE(tipOf(speedValue), QStringLiteral("Over ground,\nfrom the wheels <front & rear>"));
    QCOMPARE(tipOf(gear), QString());
    QCOMPARE(tipOf(shown->index(view.FindRow("can0", "0x456"), scope::MessageModel::MessageColumn)), QString());
}

QTEST_MAIN(TestScopeWindow)
#include "tst_scopewindow.moc"
