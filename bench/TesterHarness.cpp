// SPDX-License-Identifier: GPL-3.0-or-later
#include "TesterHarness.h"

#include "UdpSocket.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace bench {

TesterHarness::TesterHarness(std::uint16_t devicePort) : form(new tester::TMainForm)
{
    {
        auto probe = platform::UdpSocket::Open();
        probe->Bind(0);
        hostPort = probe->LocalPort();
    }
    SetField("EditDevIP", QStringLiteral("127.0.0.1"));
    SetField("EditHostUdpPort", QString::number(hostPort));
    SetField("EditDevUdpPort", QString::number(devicePort));
    form->show();
    Click("ButtonConnect");
}

void TesterHarness::SetField(const char *name, const QString &text)
{
    form->findChild<QLineEdit *>(name)->setText(text);
}

void TesterHarness::SetChannel(int channel)
{
    form->findChild<QComboBox *>("ComboBoxCanChannel")->setCurrentIndex(channel);
}

void TesterHarness::Click(const char *button) { form->findChild<QPushButton *>(button)->click(); }

QString TesterHarness::ButtonText(const char *button) const
{
    return form->findChild<QPushButton *>(button)->text();
}

std::uint64_t TesterHarness::Panel(int index) const
{
    const QString text = form->findChild<QLabel *>(QStringLiteral("Panel%1").arg(index))->text();
    return text.section(QStringLiteral("："), 1).toULongLong();
}

void RunEvents(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

std::uint64_t ResidentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toULongLong();
    return 0;
}

} // namespace bench
