// Writes settings into a gateway through the configurator's real window,
// offscreen, as a user does: types each FIELD=TEXT argument into the control
// of that name (an edit's text, a filter list's item, a check box's "on" or
// "off"), connects to 127.0.0.1, clicks Write and ends once the window shows
// that the datagram went. Exit status 0 then, 1 otherwise. It binds port
// 4800 and sends to port 3000: a test that runs it holds both locks.
#include "MainForm.h"
#include "StatusBar.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cstdio>

namespace {

bool Type(QWidget &form, const QString &field, const QString &text)
{
    QWidget *control = form.findChild<QWidget *>(field);
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        edit->setText(text);
    else if (auto *list = qobject_cast<QComboBox *>(control))
        list->setCurrentText(text);
    else if (auto *check = qobject_cast<QCheckBox *>(control))
        check->setChecked(text == QLatin1String("on"));
    else
        return false;
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    config::TMainForm form;
    Type(form, QStringLiteral("EditIP"), QStringLiteral("127.0.0.1"));
    for (const QString &argument : QCoreApplication::arguments().mid(1)) {
        const qsizetype equals = argument.indexOf(QLatin1Char('='));
        if (equals < 0 || !Type(form, argument.left(equals), argument.mid(equals + 1))) {
            std::fprintf(stderr, "no control for '%s'\n", qPrintable(argument));
            return 1;
        }
    }
    QTest::mouseClick(form.findChild<QPushButton *>(QStringLiteral("ButtonConnect")), Qt::LeftButton);
    QTest::mouseClick(form.findChild<QPushButton *>(QStringLiteral("ButtonWrite")), Qt::LeftButton);
    auto *status = form.findChild<platform::StatusBar *>(QStringLiteral("StatusBar1"));
    return QTest::qWaitFor([status] { return status->PanelText(0) == QLatin1String("Data sent"); }, 10000)
        ? 0
        : 1;
}
