#pragma once

#include "CompactTesterDlg.h"
#include "FakeGateway.h"
#include "Ports.h"

#include <QComboBox>
#include <QLineEdit>
#include <QAbstractItemView>
#include <QPushButton>
#include <QTest>

// The compact tester's dialog, shown, and aimed at a fake gateway on
// loopback: device IP 127.0.0.1, device port the gateway's P, a free host
// port.
struct LiteDialog {
    LiteDialog()
    {
        dialog.show();
        Edit("IDC_DEVICE_IP")->setText("127.0.0.1");
        Edit("IDC_DEVICE_PORT")->setText(QString::number(gateway.DevicePort()));
        Edit("IDC_HOST_PORT")->setText(QString::number(hostPort));
    }

    QLineEdit *Edit(const char *name) { return dialog.findChild<QLineEdit *>(name); }
    QPushButton *Button(const char *name) { return dialog.findChild<QPushButton *>(name); }
    QComboBox *Channel() { return dialog.findChild<QComboBox *>("IDC_CHANNEL"); }
    QAbstractItemView *List() { return dialog.findChild<QAbstractItemView *>("IDC_PACKETS"); }
    void Click(const char *button) { QTest::mouseClick(Button(button), Qt::LeftButton); }
    bool Connected() const { return dialog.m_bConnected.load() == 1; }

    // The packet list's lines, as the view shows them.
    QStringList Lines()
    {
        QStringList lines;
        const QAbstractItemModel *model = List()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            lines << model->index(row, 0).data().toString();
        return lines;
    }
    int LineCount() { return List()->model()->rowCount(); }
    // Whether the last line lies wholly inside the list's window.
    bool LastLineInSight()
    {
        const QModelIndex last = List()->model()->index(LineCount() - 1, 0);
        return List()->viewport()->rect().contains(List()->visualRect(last));
    }
    int SelectedLine()
    {
        const QModelIndexList selected = List()->selectionModel()->selectedIndexes();
        return selected.size() == 1 ? selected.first().row() : -1;
    }

    // Sends data from the gateway's CAN0 port to the host port.
    bool FromGateway(const QByteArray &data) { return gateway.Send(0, data, hostPort); }

    // Types text into the data field and clicks Send.
    void Send(const QString &text, int channel = 0)
    {
        Edit("IDC_DATA")->setText(text);
        Channel()->setCurrentIndex(channel);
        Click("IDC_SEND");
    }

    testsupport::FakeGateway gateway;
    quint16 hostPort = testsupport::FreeUdpPort();
    lite::CCompactTesterDlg dialog;
};

// The packet list's line for a record of these 13 bytes.
inline QString PacketLine(const QByteArray &record)
{
    QString line = QStringLiteral("接受到的CAN包:");
    for (char byte : record)
        line += QStringLiteral("%1 ").arg(quint8(byte), 2, 16, QLatin1Char('0'));
    return line;
}
