// SPDX-License-Identifier: GPL-3.0-or-later
#include "LiteDialog.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace testsupport {

LiteDialog::LiteDialog(quint16 devicePort, quint16 hostPort) : hostPort(hostPort)
{
    dialog.show();
    Edit("IDC_DEVICE_IP")->setText(QStringLiteral("127.0.0.1"));
    Edit("IDC_DEVICE_PORT")->setText(QString::number(devicePort));
    Edit("IDC_HOST_PORT")->setText(QString::number(hostPort));
}

QLineEdit *LiteDialog::Edit(const char *name) { return dialog.findChild<QLineEdit *>(name); }
QPushButton *LiteDialog::Button(const char *name) { return dialog.findChild<QPushButton *>(name); }
QComboBox *LiteDialog::Channel() { return dialog.findChild<QComboBox *>("IDC_CHANNEL"); }
QAbstractItemView *LiteDialog::List() { return dialog.findChild<QAbstractItemView *>("IDC_PACKETS"); }
void LiteDialog::Click(const char *button) { QTest::mouseClick(Button(button), Qt::LeftButton); }

QStringList LiteDialog::Lines()
{
    QStringList lines;
    const QAbstractItemModel *model = List()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        lines << model->index(row, 0).data().toString();
    return lines;
}

int LiteDialog::LineCount() { return List()->model()->rowCount(); }

bool LiteDialog::LastLineInSight()
{
    const QModelIndex last = List()->model()->index(LineCount() - 1, 0);
    return List()->viewport()->rect().contains(List()->visualRect(last));
}

int LiteDialog::SelectedLine()
{
    const QModelIndexList selected = List()->selectionModel()->selectedIndexes();
    return selected.size() == 1 ? selected.first().row() : -1;
}

void LiteDialog::Send(const QString &text, int channel)
{
    Edit("IDC_DATA")->setText(text);
    Channel()->setCurrentIndex(channel);
    Click("IDC_SEND");
}

QString PacketLine(const QByteArray &record)
{
    QString line = QStringLiteral("接受到的CAN包:");
    for (char byte : record)
        line += QStringLiteral("%1 ").arg(quint8(byte), 2, 16, QLatin1Char('0'));
    return line;
}

QStringList PacketLines(const QByteArray &data)
{
    QStringList lines;
    for (int at = 0; at + 13 <= data.size(); at += 13)
        lines << PacketLine(data.mid(at, 13));
    return lines;
}

QByteArray CountingRecords(int count, int first)
{
    QByteArray data(count * 13, '\0');
    for (int i = 0; i < data.size(); ++i)
        data[i] = char(first + i);
    return data;
}

} // namespace testsupport
