// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DbcSet.h"
#include "GatewayChannel.h"
#include "MessageModel.h"
#include "PlotFeed.h"
#include "SeriesStore.h"
#include "TimerLateness.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QDockWidget;
class QLineEdit;
class QMenu;
class QProgressDialog;
class QPushButton;
class QSpinBox;
class QTreeView;

namespace platform {
class StatusBar;
}

namespace scope {

class DbcRead;
class DbcWarningsDialog;
class LiveSource;
class LogLoad;
class PlotStack;
class TransmitModel;
class TransmitSender;

// What the command line asks the window to do once it is open.
struct StartRequest {
    QStringList dbc; // [CHANNEL=]FILE, in order
    std::optional<platform::GatewayAddress> connect;
    QString log;
    // Every warning of a DBC file refuses it: for the window's constructor.
    bool strictDbc = false;
};

// corvane-scope's window: a gateway's two channels live, or a log (candump,
// ASC, BLF or TRC), as a tree of messages and their decoded signals, with
// frame rates, drops (or a log's skipped lines) and memory in the status bar.
class ScopeWindow : public QMainWindow {
    Q_OBJECT
public:
    // strictDbc: every warning of a DBC file refuses it, as --strict-dbc asks.
    explicit ScopeWindow(bool strictDbc = false, QWidget *parent = nullptr);
    ~ScopeWindow() override;

    // Loads each DBC and then opens the log, each in turn, and connects, as
    // asked (the tree decodes live frames once the DBC files are read); a
    // failure of one is shown in a box and the rest goes on.
    void Start(const StartRequest &request);

    // "[CHANNEL=]FILE": reads the DBC on a worker thread, with a progress
    // dialog; once read, it replaces that channel's (or both's) and is
    // remembered among the recent ones. One that does not load is shown in
    // a box, and the previous one stays. DBC files and logs opened while
    // one is read wait for it, and open in the order asked.
    void LoadDbc(const QString &argument);
    // Reads a log of any format, told by its content, with a progress bar;
    // the tree shows it once it is read whole, and the status bar how many
    // lines (BLF: objects) were skipped and where the first was. One that
    // cannot be opened or holds no frame that could be read is shown in a
    // box ("FILE:LINE: reason"), and what was shown stays.
    void OpenLog(const QString &path);
    // A log or a DBC file is being read.
    bool Loading() const { return load || dbcRead; }
    bool Connected() const { return bool(live); }

    MessageModel &Model() { return *model; }
    const SeriesStore &Series() const { return store; }
    // The series of a ticked signal row, or 0.
    int SeriesOfRow(int row, int signal) const;
    const TimerLateness &DrainLateness() const { return lateness; }
    QTreeView *Tree() const { return tree; }
    PlotStack *Plots() const { return plots; }
    TransmitModel &Transmit() { return *transmit; }
    QTreeView *TransmitTree() const { return transmitTree; }
    // Why the transmit list last refused a value, at which cell.
    const QString &LastRefusal() const { return lastRefusal; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QWidget *MakeConnectionBar();
    void MakeMenus();
    void ConnectClick();
    void Connect();
    void Disconnect();
    void Drain();
    void FinishLoad();
    void FinishDbc();
    void EndDbcRead(const QString &failure);
    void ReadPendingPlots();
    void ShowWarningCount();
    void OpenDbcWarnings();
    void ShowStatus();
    void ChooseLog();
    void ChooseDbc(const QString &channel);
    void RememberDbc(const QString &argument);
    void FillRecentMenu();
    void ApplyDecoders();
    void StartLoad(const QString &path, PlotFeed plotFeed, bool forPlots);
    void TogglePlot(int row, int signal, bool on);
    void ClearPlots();
    void PlaceOnPlot(int series);
    void TakeOffPlots(int series);
    int SeriesForDrag(int row, int signal);
    void ShowWholeLog();
    void ChooseExport(bool png, bool inViewOnly);
    void ChooseKeep();
    QWidget *MakeTransmitList();
    void StartRow(int row);
    void ShowSent();

    MessageModel *model;
    MessageFilter *filter;
    QTreeView *tree;
    PlotStack *plots;
    QLineEdit *filterEdit;
    QLineEdit *deviceAddress;
    QSpinBox *devicePort;
    QSpinBox *hostPort;
    QPushButton *connectButton;
    platform::StatusBar *status;
    QMenu *recentMenu = nullptr;
    QAction *warningsAction = nullptr;
    DbcWarningsDialog *warningsDialog = nullptr;
    TransmitModel *transmit;
    QDockWidget *transmitDock = nullptr;
    QTreeView *transmitTree;
    QString lastRefusal;

    DbcSet dbcs;
    std::unique_ptr<LiveSource> live;
    std::unique_ptr<TransmitSender> sender; // while live
    std::unique_ptr<LogLoad> load;
    QProgressDialog *progress = nullptr;
    std::unique_ptr<DbcRead> dbcRead;
    QProgressDialog *dbcProgress = nullptr;
    // Opened while a DBC file was read: each in turn once it is.
    std::vector<std::function<void()>> afterDbc;
    QString sourceText;
    QString loadingPath;
    bool loadingForPlots = false;
    QString logPath; // the log shown; empty while live or empty
    SeriesStore store;
    PlotFeed feed;
    PlotFeed pendingPlots; // ticked while the log was being read
    bool tickedByDrag = false; // the series goes where it is dropped
    QAction *pauseAction = nullptr;
    std::uint64_t otherFrames = 0;
    std::uint64_t fdFrames = 0;
    std::uint64_t errorFrames = 0;
    QString skipsText; // of the log shown

    QTimer drainTimer;
    QTimer refreshTimer;
    QTimer statusTimer;
    QTimer progressTimer;
    QTimer plotTimer;
    QElapsedTimer sinceDrain;
    TimerLateness lateness;
    QElapsedTimer sinceRate;
    std::uint64_t framesAtRate[2] = {0, 0};
    double rates[2] = {0, 0};
};

} // namespace scope
