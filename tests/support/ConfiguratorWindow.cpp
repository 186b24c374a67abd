// SPDX-License-Identifier: GPL-3.0-or-later
#include "ConfiguratorWindow.h"

#include "StatusBar.h"
#include "TNMUDP.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace testsupport {

ConfiguratorWindow::ConfiguratorWindow(quint16 gatewayPort, quint16 hostPort)
    : form(config::ConfigPorts{gatewayPort, hostPort})
{
    Edit("EditIP")->setText(QStringLiteral("127.0.0.1"));
    QObject::connect(&form.Endpoint(), &platform::TNMUDP::OnDataReceived, &form,
                     [this] { ++datagramsSeen; });
}

QLineEdit *ConfiguratorWindow::Edit(const char *name) { return form.findChild<QLineEdit *>(name); }
QComboBox *ConfiguratorWindow::Combo(const char *name) { return form.findChild<QComboBox *>(name); }
QCheckBox *ConfiguratorWindow::Check(const char *name) { return form.findChild<QCheckBox *>(name); }

void ConfiguratorWindow::Click(const char *button)
{
    QTest::mouseClick(form.findChild<QPushButton *>(button), Qt::LeftButton);
}

QString ConfiguratorWindow::Panel(int panel)
{
    return form.findChild<platform::StatusBar *>("StatusBar1")->PanelText(panel);
}

QStringList ConfiguratorWindow::State()
{
    QStringList state;
    for (QLineEdit *edit : form.findChildren<QLineEdit *>())
        state << edit->objectName() + '=' + edit->text();
    for (QComboBox *combo : form.findChildren<QComboBox *>())
        state << combo->objectName() + '=' + QString::number(combo->currentIndex());
    for (QCheckBox *check : form.findChildren<QCheckBox *>())
        state << check->objectName() + '=' + (check->isChecked() ? "on" : "off");
    state << "Panel0=" + Panel(0) << "Panel1=" + Panel(1);
    return state;
}

bool ConfiguratorWindow::Read()
{
    Click("ButtonClear");
    Click("ButtonRead");
    return QTest::qWaitFor([this] { return Panel(0).startsWith(QLatin1String("FromIP:")); }, 10000);
}

} // namespace testsupport
