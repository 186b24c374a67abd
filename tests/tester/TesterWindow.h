#pragma once

#include "FakeGateway.h"
#include "MainForm.h"
#include "Ports.h"
#include "StatusBar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

// The tester's window aimed at a fake gateway on loopback: device IP
// 127.0.0.1, device port the gateway's P, a free host port.
struct TesterWindow {
    TesterWindow()
    {
        Edit("EditDevIP")->setText("127.0.0.1");
        Edit("EditHostUdpPort")->setText(QString::number(hostPort));
        Edit("EditDevUdpPort")->setText(QString::number(gateway.DevicePort()));
    }

    QLineEdit *Edit(const char *name) { return form.findChild<QLineEdit *>(name); }
    QPushButton *Button(const char *name) { return form.findChild<QPushButton *>(name); }
    QCheckBox *Check(const char *name) { return form.findChild<QCheckBox *>(name); }
    QComboBox *Combo(const char *name) { return form.findChild<QComboBox *>(name); }
    QTableView *Table(int channel)
    {
        return form.findChild<QTableView *>(channel ? "ListViewCan1" : "ListViewCan0");
    }
    void Click(const char *button) { QTest::mouseClick(Button(button), Qt::LeftButton); }

    QString Panel(int index)
    {
        return form.findChild<platform::StatusBar *>("StatusBarStaticCan")->PanelText(index);
    }
    int RowCount(int channel) { return Table(channel)->model()->rowCount(); }
    // The seven cell texts of a row, as the view shows them.
    QStringList Row(int channel, int row)
    {
        QStringList cells;
        const QAbstractItemModel *model = Table(channel)->model();
        for (int column = 0; column < model->columnCount(); ++column)
            cells << model->index(row, column).data().toString();
        return cells;
    }
    // Sends a datagram as the gateway's channel port does.
    bool FromGateway(int channel, const QByteArray &data)
    {
        return gateway.Send(channel, data, hostPort);
    }

    testsupport::FakeGateway gateway;
    quint16 hostPort = testsupport::FreeUdpPort();
    tester::TMainForm form;
};

// The label a status panel shows before its count.
inline QString PanelText(int panel, quint32 count)
{
    static const char *labels[] = {"CAN0发送的总帧数：", "CAN0接受的总帧数：", "CAN1发送的总帧数：",
                                   "CAN1接受的总帧数："};
    return QString::fromUtf8(labels[panel]) + QString::number(count);
}
