// SPDX-License-Identifier: GPL-3.0-or-later
#include "TesterWindow.h"

#include "StatusBar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace testsupport {

TesterWindow::TesterWindow(quint16 devicePort, quint16 hostPort) : hostPort(hostPort)
{
    Edit("EditDevIP")->setText(QStringLiteral("127.0.0.1"));
    Edit("EditDevUdpPort")->setText(QString::number(devicePort));
    Edit("EditHostUdpPort")->setText(QString::number(hostPort));
}

QLineEdit *TesterWindow::Edit(const char *name) { return form.findChild<QLineEdit *>(name); }
QPushButton *TesterWindow::Button(const char *name) { return form.findChild<QPushButton *>(name); }
QCheckBox *TesterWindow::Check(const char *name) { return form.findChild<QCheckBox *>(name); }
QComboBox *TesterWindow::Combo(const char *name) { return form.findChild<QComboBox *>(name); }

QTableView *TesterWindow::Table(int channel)
{
    return form.findChild<QTableView *>(channel ? "ListViewCan1" : "ListViewCan0");
}

void TesterWindow::Click(const char *button) { QTest::mouseClick(Button(button), Qt::LeftButton); }

QString TesterWindow::Panel(int index)
{
    return form.findChild<platform::StatusBar *>("StatusBarStaticCan")->PanelText(index);
}

quint32 TesterWindow::Count(int panel) { return Panel(panel).section(QStringLiteral("："), 1).toUInt(); }

int TesterWindow::RowCount(int channel) { return Table(channel)->model()->rowCount(); }

QStringList TesterWindow::Row(int channel, int row)
{
    QStringList cells;
    const QAbstractItemModel *model = Table(channel)->model();
    for (int column = 0; column < model->columnCount(); ++column)
        cells << model->index(row, column).data().toString();
    return cells;
}

QString PanelText(int panel, quint32 count)
{
    static const char *const labels[] = {"CAN0发送的总帧数：", "CAN0接受的总帧数：", "CAN1发送的总帧数：",
                                         "CAN1接受的总帧数："};
    return QString::fromUtf8(labels[panel]) + QString::number(count);
}

} // namespace testsupport
