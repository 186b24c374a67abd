// SPDX-License-Identifier: GPL-3.0-or-later
// Writes settings into a gateway through the configurator's real window,
// offscreen, as a user does:
//
//   configurator_write CONFIG_PORT FIELD=TEXT...
//
// types each FIELD=TEXT into the control of that name (an edit's text, a
// filter list's item, a check box's "on" or "off"), connects to the
// gateway's configuration port CONFIG_PORT on 127.0.0.1 from a free port,
// clicks Write and ends once the window shows that the datagram went. Exit
// status 0 then, 1 otherwise. (The window and the tester's cannot share one
// program: each program's library has its own form classes of the same
// names.)
#include "ConfiguratorWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <cstdio>

namespace {

bool Type(testsupport::ConfiguratorWindow &window, const QString &field, const QString &text)
{
    const QByteArray name = field.toLatin1();
    if (QLineEdit *edit = window.Edit(name))
        edit->setText(text);
    else if (QComboBox *list = window.Combo(name))
        list->setCurrentText(text);
    else if (QCheckBox *check = window.Check(name))
        check->setChecked(text == QLatin1String("on"));
    else
        return false;
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    bool isPort = false;
    const quint16 configPort = arguments.value(0).toUShort(&isPort);
    if (!isPort) {
        std::fprintf(stderr, "usage: configurator_write CONFIG_PORT FIELD=TEXT...\n");
        return 2;
    }
    testsupport::ConfiguratorWindow window(configPort);
    for (const QString &argument : arguments.mid(1)) {
        const qsizetype equals = argument.indexOf(QLatin1Char('='));
        if (equals < 0 || !Type(window, argument.left(equals), argument.mid(equals + 1))) {
            std::fprintf(stderr, "no control for '%s'\n", qPrintable(argument));
            return 1;
        }
    }
    window.Click("ButtonConnect");
    window.Click("ButtonWrite");
    return QTest::qWaitFor([&window] { return window.Panel(0) == QLatin1String("Data sent"); }, 10000) ? 0 : 1;
}
