// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainForm.h"

#include "Exceptions.h"
#include "FormWindow.h"
#include "FrameComposer.h"
#include "HandlerGuard.h"
#include "MessageBoxes.h"
#include "Sender.h"
#include "TextConvert.h"
#include "ui_MainForm.h"

#include <QCloseEvent>
#include <algorithm>

namespace tester {
namespace {

const QString CountLabels[4] = {
    QStringLiteral("CAN0发送的总帧数："),
    QStringLiteral("CAN0接受的总帧数："),
    QStringLiteral("CAN1发送的总帧数："),
    QStringLiteral("CAN1接受的总帧数："),
};

std::uint16_t ReadPort(const QLineEdit *edit)
{
    return std::uint16_t(platform::StrToInt(edit->text()));
}

void ShowConnectError(const QString &text)
{
    platform::ShowFixedBox(text, QStringLiteral("Error"));
}

} // namespace

TMainForm::TMainForm(QWidget *parent)
    : QWidget(parent), ui(new Ui::TMainForm), queue(std::make_shared<TrafficQueue>())
{
    ui->setupUi(this);
    platform::SetUpFormWindow(this);

    ui->StatusBarStaticCan->SetPanelWidths({170, 170, 170, 170});
    Tables[0] = new TrafficModel(this);
    Tables[1] = new TrafficModel(this);
    SetUpTrafficTable(ui->ListViewCan0, Tables[0]);
    SetUpTrafficTable(ui->ListViewCan1, Tables[1]);

    platform::ConnectHandler(ui->ButtonConnect, &QPushButton::clicked, this,
                             &TMainForm::ButtonConnectClick);
    platform::ConnectHandler(ui->ButtonSend, &QPushButton::clicked, this,
                             &TMainForm::ButtonSendClick);
    platform::ConnectHandler(ui->ButtonClear, &QPushButton::clicked, this,
                             &TMainForm::ButtonClearClick);
    // The receiver tells channels apart by what the field holds now.
    connect(ui->EditDevUdpPort, &QLineEdit::textChanged, this, [this] {
        if (receiver)
            receiver->ClassifyBy(ClassifyingPort());
    });
    drainTimer.setSingleShot(true);
    drainTimer.setTimerType(Qt::PreciseTimer);
    connect(&drainTimer, &QTimer::timeout, this,
            [this] { platform::RunGuarded([this] { Drain(); }); });
    sinceDrain.start();
    queue->SetWake([this] {
        QMetaObject::invokeMethod(this, [this] { ScheduleDrain(); }, Qt::QueuedConnection);
    });
    FormCreate();
}

TMainForm::~TMainForm()
{
    queue->SetWake({});
    TearDown();
}

void TMainForm::FormCreate()
{
    ui->ComboBoxCanChannel->setCurrentIndex(0);
    ui->ComboBoxFrameType->setCurrentIndex(0);
    ui->ComboBoxFrameFormat->setCurrentIndex(0);
    ShowCounts();
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    platform::RunGuarded([this] { FormClose(); });
    event->accept();
}

void TMainForm::FormClose() { TearDown(); }

void TMainForm::ButtonConnectClick()
{
    if (connected)
        Disconnect();
    else
        Connect();
}

void TMainForm::Connect()
{
    auto opened = std::make_shared<TesterConnection>();
    opened->TesterSocket = platform::UdpSocket::Open();
    if (!opened->TesterSocket) {
        ShowConnectError(QStringLiteral("Socket Open failed"));
        return;
    }
    // A port field that holds no number throws here; the socket, owned by
    // opened alone, is closed on the way out and holds no port.
    opened->LocalAddress = {0, ReadPort(ui->EditHostUdpPort)};
    if (!opened->TesterSocket->Bind(opened->LocalAddress.port)) {
        ShowConnectError(QStringLiteral("Bind Error"));
        return;
    }
    const std::uint16_t devicePort = ReadPort(ui->EditDevUdpPort);
    const std::uint32_t deviceIp = platform::InetAddr(ui->EditDevIP->text());
    opened->Can0Address = {deviceIp, protocol::ChannelPort(devicePort, 0)};
    opened->Can1Address = {deviceIp, protocol::ChannelPort(devicePort, 1)};

    // A receiver that cannot be started ends the click here, not connected.
    receiver = std::make_unique<traffic::GatewayReceiver>(
        opened->TesterSocket, opened->Can0Address,
        [queue = queue](const traffic::RecordRun *runs, std::size_t count) {
            queue->PushReceived(runs, count);
        });
    connection = std::move(opened);
    connected = true;
    ui->ButtonConnect->setText(QStringLiteral("断开"));
}

void TMainForm::Disconnect()
{
    ui->ButtonConnect->setText(QStringLiteral("连接"));
    TearDown();
}

void TMainForm::TearDown()
{
    if (!connected)
        return;
    connected = false;
    EndRun();
    // The sender is gone, so nothing sends on the socket any more; releasing
    // it wakes the receiver, which then ends.
    connection->TesterSocket->Release();
    receiver.reset();
    connection.reset();
}

void TMainForm::ButtonSendClick()
{
    if (!connected) {
        platform::ShowMessage(QStringLiteral("请先打开端口"));
        return;
    }
    if (sending) {
        EndRun();
        return;
    }
    StartRun();
}

void TMainForm::StartRun()
{
    const int frameType = ui->ComboBoxFrameType->currentIndex();
    const int frameFormat = ui->ComboBoxFrameFormat->currentIndex();
    const std::uint32_t frameId = ParseFrameId(ui->EditFrameID->text());
    const std::vector<std::uint8_t> data = ParseDataBytes(ui->EditData->text());
    // The run's count and pace are checked here, where a bad field can still be
    // shown, rather than on the sender's thread.
    const int total = platform::StrToInt(ui->EditSendTotalFrame->text());
    const int interval = platform::StrToInt(ui->EditInterval->text());
    if (interval < 0) {
        platform::ShowMessage(QStringLiteral("帧与帧的间隔不能为负数"));
        return;
    }

    protocol::EncodeFrame(ComposedFrame, frameType, frameFormat, frameId, data.data(), int(data.size()));
    Can0RunSent = 0;
    Can1RunSent = 0;
    ui->EditSendTotalFrame->setEnabled(false);
    ui->EditInterval->setEnabled(false);
    ui->ButtonSend->setText(QStringLiteral("停止发送"));
    sending = true;

    SendJob job;
    job.connection = connection;
    job.channel = ui->ComboBoxCanChannel->currentIndex() == 0 ? 0 : 1;
    job.frame = ComposedFrame;
    job.total = std::uint32_t(total);
    job.interval = std::uint32_t(interval);
    job.run = ++run;
    sender.reset();
    sender = std::make_unique<Sender>(std::move(job), queue);
}

void TMainForm::EndRun()
{
    ui->EditSendTotalFrame->setEnabled(true);
    ui->EditInterval->setEnabled(true);
    ui->ButtonSend->setText(QStringLiteral("发送"));
    sending = false;
    sender.reset();
}

void TMainForm::ButtonClearClick()
{
    // Traffic handed over before the click is shown and counted first, so
    // that none of it appears after the clear.
    Drain();
    Tables[0]->Clear();
    Tables[1]->Clear();
    Can0ReceivedTotal = 0;
    Can1ReceivedTotal = 0;
    Can0SentTotal = 0;
    Can1SentTotal = 0;
    ShowCounts();
}

std::uint16_t TMainForm::ClassifyingPort() const
{
    // While the field is being retyped it may hold no number; the port fixed
    // at connect then goes on classifying, so that no traffic is lost.
    try {
        return ReadPort(ui->EditDevUdpPort);
    } catch (const platform::EConvertError &) {
        return connection->DevicePort();
    }
}

void TMainForm::ScheduleDrain()
{
    // At most one drain per interval: under a flood each drain then takes many
    // datagrams, and the cost of updating tables and panels stays flat. 40
    // updates a second look continuous and leave the receiver most of the
    // CPU; the repaints of 100 took nearly half a core at full load.
    constexpr qint64 DrainInterval = 25;
    if (!drainTimer.isActive())
        drainTimer.start(int(std::max<qint64>(0, DrainInterval - sinceDrain.elapsed())));
}

void TMainForm::Drain()
{
    sinceDrain.restart();
    queue->TakeAll(batch);
    if (batch.entries.empty())
        return;
    const bool display[2] = {ui->CheckBoxCan0DataDisplay->isChecked(),
                             ui->CheckBoxCan1DataDisplay->isChecked()};
    for (std::vector<TrafficRun> &runs : shown)
        runs.clear();
    for (const TrafficQueue::Entry &entry : batch.entries) {
        switch (entry.kind) {
        case TrafficQueue::Entry::Received:
            ReceivedTotal(entry.channel) += std::uint32_t(entry.records);
            if (display[entry.channel])
                batch.List(entry, shown[entry.channel]);
            break;
        case TrafficQueue::Entry::Sent:
            RunSent(entry.channel) += std::uint32_t(entry.records);
            SentTotal(entry.channel) += std::uint32_t(entry.records);
            if (display[entry.channel])
                batch.List(entry, shown[entry.channel]);
            if (entry.completesRun && entry.run == run && sending)
                EndRun();
            break;
        case TrafficQueue::Entry::SendFailed:
            if (entry.run != run || !sending)
                break;
            platform::ShowFixedBoxThen(
                entry.channel ? QStringLiteral("通道CAN1发送失败!")
                              : QStringLiteral("通道CAN0发送失败!"),
                QStringLiteral("Waring"), platform::BoxIcon::Warning, this,
                [this, failed = entry.run] {
                    if (failed == run && sending)
                        EndRun();
                });
            break;
        }
    }
    for (int channel = 0; channel < 2; ++channel)
        Tables[channel]->Append(shown[channel].data(), shown[channel].size());
    ShowCounts();
}

void TMainForm::ShowCounts()
{
    const std::uint32_t counts[4] = {Can0SentTotal, Can0ReceivedTotal, Can1SentTotal,
                                     Can1ReceivedTotal};
    for (int panel = 0; panel < 4; ++panel)
        ui->StatusBarStaticCan->SetPanelText(panel, CountLabels[panel] + QString::number(counts[panel]));
}

} // namespace tester
