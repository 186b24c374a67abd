// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScopeWindow.h"

#include "AddressText.h"
#include "ChannelIdentity.h"
#include "DbcRead.h"
#include "DbcWarningsDialog.h"
#include "HandlerGuard.h"
#include "LiveSource.h"
#include "LogLoad.h"
#include "LogSkips.h"
#include "MessageBoxes.h"
#include "PlotStack.h"
#include "StatusBar.h"
#include "TransmitModel.h"
#include "TransmitSender.h"
#include "ValueText.h"

#include <QAction>
#include <QCloseEvent>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QToolTip>
#include <QTreeView>
#include <QVBoxLayout>

namespace scope {
namespace {

constexpr int DrainIntervalMs = 10;
// A few updates a second read as live and cost the view little at any rate.
constexpr int RefreshIntervalMs = 250;
constexpr int StatusIntervalMs = 500;
// 25 redraws a second move smoothly; each costs the decimation of what is
// in view, not of what is kept.
constexpr int RedrawIntervalMs = 40;
constexpr int RecentDbcCount = 8;
// Plots a tick opens before further ticks share the last one.
constexpr int PlotsOpenedByTicks = 3;
const QString RecentDbcKey = QStringLiteral("recentDbc");
const QString KeepMinutesKey = QStringLiteral("keepMinutes");

enum Panel { SourcePanel, Can0Panel, Can1Panel, DropsPanel, DbcPanel, PlotsPanel, PanelCount };

QSpinBox *PortBox(int highest, int value, const QString &name)
{
    auto *box = new QSpinBox;
    box->setRange(1, highest);
    box->setValue(value);
    box->setObjectName(name);
    box->setAccessibleName(name);
    return box;
}

QLabel *FieldLabel(const QString &text, QWidget *buddy)
{
    auto *label = new QLabel(text);
    label->setBuddy(buddy);
    return label;
}

// The window-modal dialog of a file being read, shown once the reading has
// taken a moment; of 0 steps, it is a busy indicator.
QProgressDialog *ReadingDialog(QWidget *window, const QString &text, const QString &name, const QString &accessibleName,
                               int steps)
{
    auto *dialog = new QProgressDialog(text, QObject::tr("Cancel"), 0, steps, window);
    dialog->setObjectName(name);
    dialog->setAccessibleName(accessibleName);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setMinimumDuration(300);
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    // Starts the wait for minimumDuration; without a value the dialog
    // waits its default of four seconds.
    dialog->setValue(0);
    return dialog;
}

} // namespace

ScopeWindow::ScopeWindow(bool strictDbc, QWidget *parent)
    : QMainWindow(parent), model(new MessageModel(this)), filter(new MessageFilter(this)), tree(new QTreeView),
      plots(new PlotStack(store)), filterEdit(new QLineEdit), status(new platform::StatusBar),
      transmit(new TransmitModel([this](int channel) { return dbcs.DatabaseFor(channel); }, this)),
      transmitTree(new QTreeView), dbcs(strictDbc)
{
    store.SetKeep(std::chrono::minutes(std::clamp(QSettings().value(KeepMinutesKey, 10).toInt(), 1, 24 * 60)));
    setWindowTitle(QStringLiteral("corvane-scope"));
    setAcceptDrops(true);
    filter->setSourceModel(model);

    tree->setObjectName(QStringLiteral("MessageTree"));
    tree->setAccessibleName(tr("Messages"));
    tree->setModel(filter);
    tree->setUniformRowHeights(true);
    tree->setDragEnabled(true);
    tree->setAlternatingRowColors(true);
    tree->setMinimumHeight(150);
    // By channel, and in the order first seen within it, until a header is
    // clicked.
    tree->setSortingEnabled(true);
    tree->sortByColumn(MessageModel::ChannelColumn, Qt::AscendingOrder);
    tree->header()->setStretchLastSection(true);
    for (const auto &[column, width] : {std::pair{MessageModel::ChannelColumn, 80}, {MessageModel::IdColumn, 100},
                                        {MessageModel::MessageColumn, 180}, {MessageModel::CountColumn, 80},
                                        {MessageModel::CycleColumn, 110}})
        tree->setColumnWidth(column, width);

    filterEdit->setObjectName(QStringLiteral("Filter"));
    filterEdit->setAccessibleName(tr("Filter"));
    filterEdit->setPlaceholderText(tr("Filter by name or identifier"));
    filterEdit->setClearButtonEnabled(true);
    connect(filterEdit, &QLineEdit::textChanged, this, [this](const QString &text) {
        filter->SetText(text);
        if (!text.isEmpty())
            tree->expandAll();
    });

    plots->setObjectName(QStringLiteral("Plots"));
    plots->setAccessibleName(tr("Plots"));
    auto *messages = new QWidget;
    auto *messagesLayout = new QVBoxLayout(messages);
    messagesLayout->setContentsMargins(0, 0, 0, 0);
    messagesLayout->addWidget(filterEdit);
    messagesLayout->addWidget(tree, 1);
    // The tree above, across the window, so that its six columns show
    // whole; the plots below, on the same width of time.
    auto *split = new QSplitter(Qt::Vertical);
    split->setObjectName(QStringLiteral("Split"));
    split->setAccessibleName(tr("Messages and plots"));
    split->addWidget(messages);
    // However many plots there are, the window keeps its size: they
    // scroll.
    auto *plotScroll = new QScrollArea;
    plotScroll->setObjectName(QStringLiteral("PlotScroll"));
    plotScroll->setAccessibleName(tr("Plots"));
    plotScroll->setWidgetResizable(true);
    plotScroll->setFrameShape(QFrame::NoFrame);
    plotScroll->setWidget(plots);
    split->addWidget(plotScroll);
    split->setSizes({260, 400});
    auto *central = new QWidget;
    auto *layout = new QVBoxLayout(central);
    layout->addWidget(MakeConnectionBar());
    layout->addWidget(split, 1);
    setCentralWidget(central);
    model->SetSeriesForDrag([this](int row, int signal) { return SeriesForDrag(row, signal); });
    connect(plots, &PlotStack::SignalRemoved, this, [this](int, int series) {
        // Off every plot: the tree's tick goes too.
        for (int plot = 0; plot < plots->PlotCount(); ++plot)
            for (const int shown : plots->SignalsOf(plot))
                if (shown == series)
                    return;
        for (std::size_t row = 0; row < model->Table().Size(); ++row)
            for (int signal = 0; signal < int(model->Table().At(row).signalStates.size()); ++signal)
                if (feed.Series(row, signal) == series)
                    model->setData(model->index(signal, MessageModel::MessageColumn, model->index(int(row), 0)),
                                   Qt::Unchecked, Qt::CheckStateRole);
    });

    status->setObjectName(QStringLiteral("Status"));
    status->SetPanelWidths({240, 150, 150, 190, 150, 150});
    for (int panel = 0; panel < PanelCount; ++panel)
        status->Panel(panel)->setAccessibleName(QStringList{tr("Source"), tr("CAN0 rate"), tr("CAN1 rate"), tr("Dropped"),
                                                            tr("DBC warnings"), tr("Plot memory")}[panel]);
    status->Panel(DbcPanel)->setToolTip(tr("File > DBC Warnings lists them"));
    statusBar()->addWidget(status, 1);
    sourceText = tr("No source");

    transmitDock = new QDockWidget(tr("Transmit"), this);
    transmitDock->setObjectName(QStringLiteral("TransmitDock"));
    transmitDock->setAccessibleName(tr("Transmit list"));
    transmitDock->setWidget(MakeTransmitList());
    addDockWidget(Qt::BottomDockWidgetArea, transmitDock);
    transmitDock->hide();

    MakeMenus();
    menuBar()->actions().at(1)->menu()->addAction(transmitDock->toggleViewAction());
    connect(model, &MessageModel::PlotToggled, this,
            [this](int row, int signal, bool on) { platform::RunGuarded([&] { TogglePlot(row, signal, on); }); });

    drainTimer.setTimerType(Qt::PreciseTimer);
    drainTimer.setInterval(DrainIntervalMs);
    connect(&drainTimer, &QTimer::timeout, this, [this] { platform::RunGuarded([this] { Drain(); }); });
    refreshTimer.setInterval(RefreshIntervalMs);
    connect(&refreshTimer, &QTimer::timeout, model, &MessageModel::Refresh);
    refreshTimer.start();
    statusTimer.setInterval(StatusIntervalMs);
    connect(&statusTimer, &QTimer::timeout, this, &ScopeWindow::ShowStatus);
    statusTimer.start();
    plotTimer.setInterval(RedrawIntervalMs);
    connect(&plotTimer, &QTimer::timeout, plots, &PlotStack::Redraw);
    plotTimer.start();
    progressTimer.setInterval(100);
    connect(&progressTimer, &QTimer::timeout, this, [this] {
        if (load && progress && load->FileSize() > 0)
            progress->setValue(int(1000 * std::min(load->BytesRead(), load->FileSize()) / load->FileSize()));
    });
    sinceRate.start();
    ShowStatus();
    resize(1000, 680);
}

ScopeWindow::~ScopeWindow()
{
    dbcRead.reset();
    load.reset();
    sender.reset();
    live.reset();
    // The widgets go while what they show is still here: an open editor
    // commits as it closes, and the plots read the store.
    delete centralWidget();
    delete transmitDock;
}

QWidget *ScopeWindow::MakeConnectionBar()
{
    auto *bar = new QWidget;
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    deviceAddress = new QLineEdit(QStringLiteral("192.168.0.101"));
    deviceAddress->setObjectName(QStringLiteral("DeviceAddress"));
    deviceAddress->setAccessibleName(tr("Device address"));
    deviceAddress->setMaximumWidth(140);
    devicePort = PortBox(protocol::HighestDevicePort, protocol::DefaultDevicePort, QStringLiteral("DevicePort"));
    devicePort->setAccessibleName(tr("Device port"));
    hostPort = PortBox(65535, protocol::DefaultHostPort, QStringLiteral("HostPort"));
    hostPort->setAccessibleName(tr("Host port"));
    connectButton = new QPushButton(tr("Connect"));
    connectButton->setObjectName(QStringLiteral("Connect"));
    connectButton->setAccessibleName(tr("Connect"));
    platform::ConnectHandler(connectButton, &QPushButton::clicked, this, &ScopeWindow::ConnectClick);
    row->addWidget(FieldLabel(tr("Device &address:"), deviceAddress));
    row->addWidget(deviceAddress);
    row->addWidget(FieldLabel(tr("Device &port:"), devicePort));
    row->addWidget(devicePort);
    row->addWidget(FieldLabel(tr("&Host port:"), hostPort));
    row->addWidget(hostPort);
    row->addWidget(connectButton);
    row->addStretch(1);
    return bar;
}

void ScopeWindow::MakeMenus()
{
    QMenu *file = menuBar()->addMenu(tr("&File"));
    QAction *open = file->addAction(tr("&Open Log…"), this, [this] { platform::RunGuarded([this] { ChooseLog(); }); });
    open->setShortcut(QKeySequence::Open);
    file->addAction(tr("Open &DBC for Both Channels…"), this, [this] { ChooseDbc(QString()); });
    file->addAction(tr("Open DBC for CAN&0…"), this, [this] { ChooseDbc(QLatin1String(protocol::ChannelName(0))); });
    file->addAction(tr("Open DBC for CAN&1…"), this, [this] { ChooseDbc(QLatin1String(protocol::ChannelName(1))); });
    recentMenu = file->addMenu(tr("&Recent DBC"));
    FillRecentMenu();
    warningsAction = file->addAction(tr("DBC &Warnings…"), this, &ScopeWindow::OpenDbcWarnings);
    warningsAction->setEnabled(false);
    file->addSeparator();
    QMenu *exportMenu = file->addMenu(tr("&Export"));
    exportMenu->addAction(tr("Plotted Signals as &CSV, All Kept…"), this, [this] { ChooseExport(false, false); });
    exportMenu->addAction(tr("Plotted Signals as CSV, &In View…"), this, [this] { ChooseExport(false, true); });
    exportMenu->addAction(tr("Plots as &PNG…"), this, [this] { ChooseExport(true, false); });
    file->addSeparator();
    QAction *quit = file->addAction(tr("&Quit"), this, &QWidget::close);
    quit->setShortcut(QKeySequence::Quit);

    QMenu *view = menuBar()->addMenu(tr("&View"));
    pauseAction = view->addAction(tr("&Pause Plots"));
    pauseAction->setCheckable(true);
    pauseAction->setShortcut(Qt::Key_Pause);
    connect(pauseAction, &QAction::toggled, plots, &PlotStack::SetPaused);
    connect(plots, &PlotStack::PausedChanged, pauseAction, &QAction::setChecked);
    QAction *sinceStart = view->addAction(tr("Time Since &Start"));
    sinceStart->setCheckable(true);
    connect(sinceStart, &QAction::toggled, this, [this](bool on) {
        plots->SetTimeBase(on ? PlotStack::TimeBase::SinceStart : PlotStack::TimeBase::Absolute,
                           store.OldestNs().value_or(model->Table().FirstNs()));
    });
    view->addAction(tr("Time &Window…"), this, [this] {
        bool ok = false;
        const double seconds = QInputDialog::getDouble(this, tr("Time Window"), tr("Seconds in view:"),
                                                       plots->TimeWindow(), 0.1, 24 * 3600, 1, &ok);
        if (ok)
            plots->SetTimeWindow(seconds);
    });
    view->addAction(tr("&Whole Log"), this, &ScopeWindow::ShowWholeLog);
    view->addAction(tr("&Keep…"), this, &ScopeWindow::ChooseKeep);
}

QWidget *ScopeWindow::MakeTransmitList()
{
    auto *list = new QWidget;
    auto *layout = new QVBoxLayout(list);
    auto *buttons = new QHBoxLayout;
    for (int channel = 0; channel < 2; ++channel) {
        auto *add = new QPushButton(tr("Add CAN%1 Row").arg(channel));
        add->setObjectName(QStringLiteral("AddRowCan%1").arg(channel));
        add->setAccessibleName(tr("Add a row for CAN%1").arg(channel));
        connect(add, &QPushButton::clicked, this, [this, channel] {
            if (!transmit->AddRow(channel))
                platform::ShowErrorBox(tr("CAN%1 has no DBC file: File > Open DBC gives it one").arg(channel));
        });
        buttons->addWidget(add);
    }
    auto *remove = new QPushButton(tr("Remove Row"));
    remove->setObjectName(QStringLiteral("RemoveRow"));
    remove->setAccessibleName(tr("Remove the selected row"));
    connect(remove, &QPushButton::clicked, this, [this] {
        QModelIndex current = transmitTree->currentIndex();
        if (current.parent().isValid())
            current = current.parent();
        if (current.isValid())
            transmit->RemoveRow(current.row());
    });
    buttons->addWidget(remove);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    transmitTree->setObjectName(QStringLiteral("TransmitTree"));
    transmitTree->setAccessibleName(tr("Transmit rows"));
    transmitTree->setModel(transmit);
    transmitTree->setItemDelegate(new TransmitDelegate(*transmit, transmitTree));
    transmitTree->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                  | QAbstractItemView::SelectedClicked);
    transmitTree->setColumnWidth(TransmitModel::ChannelColumn, 90);
    transmitTree->setColumnWidth(TransmitModel::MessageColumn, 180);
    transmitTree->setColumnWidth(TransmitModel::PeriodColumn, 150);
    layout->addWidget(transmitTree, 1);

    connect(transmit, &TransmitModel::RowStarted, this, [this](int row) { platform::RunGuarded([&] { StartRow(row); }); });
    connect(transmit, &TransmitModel::RowChanged, this, [this](int row) { platform::RunGuarded([&] { StartRow(row); }); });
    connect(transmit, &TransmitModel::RowStopped, this, [this](int row) {
        if (sender)
            sender->Stop(transmit->Row(row).id);
    });
    connect(transmit, &TransmitModel::Refused, this, [this](const QModelIndex &index, const QString &reason) {
        lastRefusal = reason;
        const QRect cell = transmitTree->visualRect(index);
        QToolTip::showText(transmitTree->viewport()->mapToGlobal(cell.bottomLeft()), reason, transmitTree->viewport(), cell);
        statusBar()->showMessage(reason, 8000);
    });
    return list;
}

void ScopeWindow::StartRow(int row)
{
    const TransmitRow &entry = transmit->Row(row);
    if (!entry.running)
        return;
    if (!sender) {
        transmit->setData(transmit->index(row, TransmitModel::SendColumn), Qt::Unchecked, Qt::CheckStateRole);
        throw platform::UsageError(tr("Rows send once the window is connected to a gateway: Connect"));
    }
    dbc::EncodedFrame frame;
    try {
        frame = transmit->Frame(row);
    } catch (const dbc::EncodeError &error) {
        transmit->setData(transmit->index(row, TransmitModel::SendColumn), Qt::Unchecked, Qt::CheckStateRole);
        throw platform::UsageError(QString::fromStdString(error.what()));
    }
    const dbc::Message &message = *transmit->MessageOf(row);
    protocol::TCanFrame record{};
    protocol::EncodeFrame(record, message.Extended() ? 1 : 0, 0, message.id, frame.data.data(), frame.length);
    sender->Set(entry.id, entry.channel, record, std::chrono::milliseconds(entry.periodMs));
}

void ScopeWindow::ShowSent()
{
    if (!sender)
        return;
    for (int row = 0; row < transmit->RowCount(); ++row)
        transmit->SetSent(row, sender->Sent(transmit->Row(row).id));
}

void ScopeWindow::ChooseExport(bool png, bool inViewOnly)
{
    const QString path = QFileDialog::getSaveFileName(this, png ? tr("Export Plots") : tr("Export Plotted Signals"),
                                                      QString(), png ? tr("PNG images (*.png)") : tr("CSV files (*.csv)"));
    if (path.isEmpty())
        return;
    platform::RunGuarded([&] {
        if (png)
            plots->ExportPng(path);
        else
            plots->ExportCsv(path, inViewOnly);
    });
}

void ScopeWindow::ChooseKeep()
{
    bool ok = false;
    const int minutes = QInputDialog::getInt(this, tr("Keep"), tr("Minutes of each plotted signal kept at full rate:"),
                                             int(store.Keep().count()), 1, 24 * 60, 1, &ok);
    if (!ok)
        return;
    store.SetKeep(std::chrono::minutes(minutes));
    QSettings().setValue(KeepMinutesKey, minutes);
    ShowStatus();
}

void ScopeWindow::ShowWholeLog()
{
    const MessageTable &table = model->Table();
    if (table.LastNs() > table.FirstNs())
        plots->SetView(table.FirstNs(), table.LastNs());
}

int ScopeWindow::SeriesForDrag(int row, int signal)
{
    if (const int series = feed.Series(std::size_t(row), signal))
        return series;
    tickedByDrag = true;
    model->setData(model->index(signal, MessageModel::MessageColumn, model->index(row, 0)), Qt::Checked,
                   Qt::CheckStateRole);
    tickedByDrag = false;
    return feed.Series(std::size_t(row), signal);
}

void ScopeWindow::PlaceOnPlot(int series)
{
    if (tickedByDrag)
        return;
    const int plot = plots->PlotCount() < PlotsOpenedByTicks ? plots->AddPlot() : plots->PlotCount() - 1;
    plots->AddSignal(plot, series);
}

void ScopeWindow::TakeOffPlots(int series)
{
    for (int plot = plots->PlotCount() - 1; plot >= 0; --plot) {
        const std::vector<int> shown = plots->SignalsOf(plot);
        if (std::find(shown.begin(), shown.end(), series) == shown.end())
            continue;
        plots->RemoveSignal(plot, series);
        if (plots->SignalsOf(plot).empty())
            plots->RemovePlot(plot);
    }
}

void ScopeWindow::Start(const StartRequest &request)
{
    for (const QString &argument : request.dbc)
        LoadDbc(argument);
    if (!request.log.isEmpty())
        OpenLog(request.log);
    if (request.connect) {
        deviceAddress->setText(platform::AddressText(request.connect->ip));
        devicePort->setValue(request.connect->devicePort);
        platform::RunGuarded([this] { Connect(); });
    }
}

void ScopeWindow::ChooseLog()
{
    // Every format is told by its content: a filter only narrows the list.
    const QString path = QFileDialog::getOpenFileName(
        this, tr("Open Log"), QString(),
        tr("Logs (*.log *.txt *.asc *.blf *.trc);;candump logs (*.log *.txt);;ASC logs (*.asc);;BLF logs (*.blf);;"
           "TRC logs (*.trc);;All files (*)"));
    if (!path.isEmpty())
        OpenLog(path);
}

void ScopeWindow::ChooseDbc(const QString &channel)
{
    const QString path = QFileDialog::getOpenFileName(this, tr("Open DBC"), QString(), tr("DBC files (*.dbc);;All files (*)"));
    if (!path.isEmpty())
        LoadDbc(channel.isEmpty() ? path : channel + QLatin1Char('=') + path);
}

void ScopeWindow::LoadDbc(const QString &argument)
{
    if (dbcRead) {
        afterDbc.push_back([this, argument] { LoadDbc(argument); });
        return;
    }
    if (load) {
        platform::ShowErrorBox(tr("A log is being read; open the DBC once it is read"));
        return;
    }
    const QString path = QString::fromStdString(dbc::SplitChannelFile(argument.toStdString()).path);
    dbcProgress = ReadingDialog(this, tr("Reading %1…").arg(QFileInfo(path).fileName()), QStringLiteral("DbcProgress"),
                                tr("Reading the DBC file"), 0);
    // The reader cannot stop midway: Cancel leaves it to finish on its own
    // and keeps the DBC files the window had.
    connect(dbcProgress, &QProgressDialog::canceled, this, [this] {
        dbcRead.reset();
        EndDbcRead(QString());
    });
    dbcRead = std::make_unique<DbcRead>(argument, dbcs.Policy(), [this] { platform::RunGuarded([this] { FinishDbc(); }); });
}

void ScopeWindow::FinishDbc()
{
    const std::unique_ptr<DbcRead> finished = std::move(dbcRead);
    platform::Expected<DbcFile> file = finished->Take();
    if (file) {
        dbcs.Put(std::move(*file));
        ApplyDecoders();
        RememberDbc(finished->Argument());
        ShowWarningCount();
    }
    EndDbcRead(file.Error());
}

void ScopeWindow::EndDbcRead(const QString &failure)
{
    disconnect(dbcProgress, nullptr, this, nullptr);
    dbcProgress->deleteLater();
    dbcProgress = nullptr;
    if (!failure.isEmpty())
        platform::ShowErrorBox(failure);
    while (!dbcRead && !afterDbc.empty()) {
        const std::function<void()> next = std::move(afterDbc.front());
        afterDbc.erase(afterDbc.begin());
        next();
    }
    ReadPendingPlots();
}

void ScopeWindow::ShowWarningCount()
{
    const int count = dbcs.WarningCount();
    status->SetPanelText(DbcPanel, count == 0 ? tr("DBC: no warnings")
                                   : count == 1 ? tr("DBC: 1 warning") : tr("DBC: %1 warnings").arg(count));
    warningsAction->setEnabled(count > 0);
    if (warningsDialog)
        warningsDialog->SetWarnings(dbcs.Warnings(), count);
}

void ScopeWindow::OpenDbcWarnings()
{
    if (!warningsDialog)
        warningsDialog = new DbcWarningsDialog(this);
    warningsDialog->SetWarnings(dbcs.Warnings(), dbcs.WarningCount());
    warningsDialog->show();
    warningsDialog->raise();
    warningsDialog->activateWindow();
}

void ScopeWindow::ApplyDecoders()
{
    ClearPlots();
    model->SetDecoders(dbcs.For(0), dbcs.For(1));
    transmit->DatabasesChanged();
}

void ScopeWindow::RememberDbc(const QString &argument)
{
    QSettings settings;
    QStringList recent = settings.value(RecentDbcKey).toStringList();
    recent.removeAll(argument);
    recent.prepend(argument);
    while (recent.size() > RecentDbcCount)
        recent.removeLast();
    settings.setValue(RecentDbcKey, recent);
    FillRecentMenu();
}

void ScopeWindow::FillRecentMenu()
{
    recentMenu->clear();
    const QStringList recent = QSettings().value(RecentDbcKey).toStringList();
    for (const QString &argument : recent)
        recentMenu->addAction(argument, this, [this, argument] { LoadDbc(argument); });
    recentMenu->setEnabled(!recent.isEmpty());
}

void ScopeWindow::OpenLog(const QString &path)
{
    if (dbcRead)
        afterDbc.push_back([this, path] { OpenLog(path); });
    else
        StartLoad(path, PlotFeed(), false);
}

void ScopeWindow::StartLoad(const QString &path, PlotFeed plotFeed, bool forPlots)
{
    if (load)
        return;
    progress = ReadingDialog(this, tr("Reading %1…").arg(QFileInfo(path).fileName()), QStringLiteral("LogProgress"),
                             tr("Reading the log"), 1000);
    connect(progress, &QProgressDialog::canceled, this, [this] {
        if (load)
            load->Cancel();
    });
    load = std::make_unique<LogLoad>(path, dbcs.For(0), dbcs.For(1), std::move(plotFeed), [this] {
        QMetaObject::invokeMethod(this, [this] { platform::RunGuarded([this] { FinishLoad(); }); },
                                  Qt::QueuedConnection);
    });
    loadingPath = path;
    loadingForPlots = forPlots;
    progressTimer.start();
}

void ScopeWindow::FinishLoad()
{
    progressTimer.stop();
    progress->deleteLater();
    progress = nullptr;
    const std::unique_ptr<LogLoad> finished = std::move(load);
    platform::Expected<LoadedLog> &result = finished->Result();
    if (!result) {
        if (!finished->Cancelled())
            platform::ShowErrorBox(result.Error());
        return;
    }
    // Series unticked while the log was read are gone from the store.
    for (const auto &[series, points] : result->plotted.points)
        if (store.Has(series))
            for (const Point &point : points) {
                if (IsMissing(point))
                    store.AppendMissing(series, point.timeNs);
                else if (IsGap(point))
                    store.AppendGap(series, point.timeNs);
                else
                    store.Append(series, point.timeNs, point.value);
            }
    if (loadingForPlots) {
        ReadPendingPlots();
    } else {
        Disconnect();
        ClearPlots();
        logPath = loadingPath;
        sourceText = QFileInfo(loadingPath).fileName();
        otherFrames = result->otherFrames;
        fdFrames = result->fdFrames;
        errorFrames = result->errorFrames;
        skipsText = SkipsText(*result);
        status->Panel(DropsPanel)->setToolTip(SkipsList(*result));
        model->Replace(std::move(result->table));
    }
    // A log is looked at over its whole time span.
    ShowWholeLog();
    ShowStatus();
}

void ScopeWindow::TogglePlot(int row, int signal, bool on)
{
    if (!on) {
        if (const int series = feed.Remove(std::size_t(row), signal)) {
            TakeOffPlots(series);
            store.Remove(series);
        }
        return;
    }
    const int series = store.Add(SeriesOf(model->Table().At(std::size_t(row)), signal));
    feed.Add(std::size_t(row), signal, series);
    PlaceOnPlot(series);
    if (!live && !logPath.isEmpty()) {
        pendingPlots.Add(std::size_t(row), signal, series);
        ReadPendingPlots();
    }
}

void ScopeWindow::ReadPendingPlots()
{
    // A log keeps no frames: ticked signals' points are read from it again,
    // once nothing else is read (a DBC file read meanwhile replaces the
    // decoders the reading would use).
    if (!load && !dbcRead && !pendingPlots.Empty())
        StartLoad(logPath, std::exchange(pendingPlots, PlotFeed()), true);
}

int ScopeWindow::SeriesOfRow(int row, int signal) const { return feed.Series(std::size_t(row), signal); }

void ScopeWindow::ClearPlots()
{
    for (const int series : store.Ids()) {
        TakeOffPlots(series);
        store.Remove(series);
    }
    feed.Clear();
    pendingPlots.Clear();
}

void ScopeWindow::ConnectClick()
{
    if (live)
        Disconnect();
    else
        Connect();
}

void ScopeWindow::Connect()
{
    const std::optional<std::uint32_t> ip = platform::ParseIpv4(deviceAddress->text());
    if (!ip)
        throw platform::UsageError(tr("The device address is %1, not '%2'").arg(platform::Ipv4Form(), deviceAddress->text()));
    platform::GatewayAddress gateway;
    gateway.ip = *ip;
    gateway.devicePort = std::uint16_t(devicePort->value());
    live = std::make_unique<LiveSource>(gateway, std::uint16_t(hostPort->value()));
    sender = std::make_unique<TransmitSender>(live->Socket(), gateway);
    // Live traffic starts a table of its own.
    ClearPlots();
    model->Replace(std::make_unique<MessageTable>());
    ApplyDecoders();
    logPath.clear();
    otherFrames = 0;
    fdFrames = 0;
    errorFrames = 0;
    skipsText.clear();
    status->Panel(DropsPanel)->setToolTip(QString());
    sourceText = platform::AddressText(gateway.Channel(0));
    connectButton->setText(tr("Disconnect"));
    connectButton->setAccessibleName(tr("Disconnect"));
    for (QWidget *field : {static_cast<QWidget *>(deviceAddress), static_cast<QWidget *>(devicePort),
                           static_cast<QWidget *>(hostPort)})
        field->setEnabled(false);
    lateness.Clear();
    sinceDrain.start();
    drainTimer.start();
    ShowStatus();
}

void ScopeWindow::Disconnect()
{
    if (!live)
        return;
    drainTimer.stop();
    // Every row stops with the connection.
    ShowSent();
    transmit->StopAll();
    sender.reset();
    Drain();
    live.reset();
    connectButton->setText(tr("Connect"));
    connectButton->setAccessibleName(tr("Connect"));
    for (QWidget *field : {static_cast<QWidget *>(deviceAddress), static_cast<QWidget *>(devicePort),
                           static_cast<QWidget *>(hostPort)})
        field->setEnabled(true);
    model->Refresh();
    ShowStatus();
}

void ScopeWindow::Drain()
{
    const qint64 elapsedNs = sinceDrain.nsecsElapsed();
    sinceDrain.restart();
    lateness.Record(elapsedNs - qint64(DrainIntervalMs) * 1000000);
    if (!live)
        return;
    MessageTable &table = model->Table();
    live->Drain([&](const TimedFrame &frame) {
        const std::size_t row = table.Add(frame);
        feed.Feed(store, row, frame.timeNs, table.At(row), table.LatestDecoded());
    });
}

void ScopeWindow::ShowStatus()
{
    ShowSent();
    const double seconds = double(sinceRate.restart()) / 1000.0;
    const MessageTable &table = model->Table();
    for (int channel = 0; channel < 2; ++channel) {
        const std::uint64_t frames = table.Frames(channel);
        rates[channel] = live && seconds > 0 ? double(frames - framesAtRate[channel]) / seconds : 0;
        framesAtRate[channel] = frames;
        status->SetPanelText(Can0Panel + channel, live ? tr("CAN%1: %2 frames/s").arg(channel).arg(qRound64(rates[channel]))
                                                       : tr("CAN%1: %2 frames").arg(channel).arg(frames));
    }
    QString source = sourceText;
    if (otherFrames)
        source += tr(" (%1 frames of other interfaces)").arg(otherFrames);
    if (fdFrames)
        source += tr(" (%1 CAN FD frames, not shown)").arg(fdFrames);
    if (errorFrames)
        source += tr(" (%1 error frames, not shown)").arg(errorFrames);
    status->SetPanelText(SourcePanel, source);
    // The counts of what is not shown can run past the panel.
    status->Panel(SourcePanel)->setToolTip(source);
    // What a log could not give takes the place of what the system dropped.
    status->SetPanelText(DropsPanel, live ? tr("Dropped by the system: %1").arg(live->Drops()) : skipsText);
    status->SetPanelText(PlotsPanel, tr("Plots: %1").arg(QLocale::c().formattedDataSize(qint64(store.Bytes()))));
}

void ScopeWindow::closeEvent(QCloseEvent *event)
{
    dbcRead.reset();
    load.reset();
    Disconnect();
    event->accept();
}

void ScopeWindow::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void ScopeWindow::dropEvent(QDropEvent *event)
{
    for (const QUrl &url : event->mimeData()->urls()) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        if (path.endsWith(QLatin1String(".dbc"), Qt::CaseInsensitive))
            LoadDbc(path);
        else
            OpenLog(path);
    }
    event->acceptProposedAction();
}

} // namespace scope
