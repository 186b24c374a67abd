#include "MainForm.h"

#include "HandlerGuard.h"
#include "MessageBoxes.h"
#include "TextConvert.h"
#include "TrafficTable.h"
#include "ui_MainForm.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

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

TMainForm::TMainForm(QWidget *parent) : QWidget(parent), ui(new Ui::TMainForm)
{
    ui->setupUi(this);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    setFont(font);
    setFixedSize(size());
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    ui->StatusBarStaticCan->SetPanelWidths({170, 170, 170, 170});
    Tables[0] = new TrafficModel(this);
    Tables[1] = new TrafficModel(this);
    SetUpTrafficTable(ui->ListViewCan0, Tables[0]);
    SetUpTrafficTable(ui->ListViewCan1, Tables[1]);

    platform::ConnectHandler(ui->ButtonConnect, &QPushButton::clicked, this,
                             &TMainForm::ButtonConnectClick);
    FormCreate();
}

TMainForm::~TMainForm() { TearDown(); }

void TMainForm::FormCreate()
{
    ui->ComboBoxCanChannel->setCurrentIndex(0);
    ui->ComboBoxFrameType->setCurrentIndex(0);
    ui->ComboBoxFrameFormat->setCurrentIndex(0);
    for (int panel = 0; panel < 4; ++panel)
        SetCountPanel(panel, 0);
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    platform::RunGuarded([this] { FormClose(); });
    event->accept();
}

void TMainForm::FormClose() { TearDown(); }

void TMainForm::ButtonConnectClick()
{
    if (connected.load())
        Disconnect();
    else
        Connect();
}

void TMainForm::Connect()
{
    if (!platform::StartSockets()) {
        ShowConnectError(QStringLiteral("Socket Initial Error"));
        return;
    }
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
    opened->Can0Address = {deviceIp, ChannelPort(devicePort, 0)};
    opened->Can1Address = {deviceIp, ChannelPort(devicePort, 1)};

    connection = std::move(opened);
    connected.store(true);
    ui->ButtonConnect->setText(QStringLiteral("断开"));
}

void TMainForm::Disconnect()
{
    ui->ButtonConnect->setText(QStringLiteral("连接"));
    TearDown();
}

void TMainForm::TearDown()
{
    if (!connected.exchange(false))
        return;
    ui->EditSendTotalFrame->setEnabled(true);
    ui->EditInterval->setEnabled(true);
    ui->ButtonSend->setText(QStringLiteral("发送"));
    sending.store(false);
    connection->TesterSocket->Release();
    connection.reset();
}

void TMainForm::SetCountPanel(int panel, std::uint32_t count)
{
    ui->StatusBarStaticCan->SetPanelText(panel, CountLabels[panel] + QString::number(count));
}

} // namespace tester
