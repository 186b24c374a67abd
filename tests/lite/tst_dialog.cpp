// SPDX-License-Identifier: GPL-3.0-or-later
#include "Boxes.h"
#include "CompactTesterDlg.h"
#include "Controls.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QAbstractItemView>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

using lite::CCompactTesterDlg;

namespace {

// SimSun at 9 points, 96 dots per inch, has base units of 6 by 12 pixels: a
// dialog unit is 1.5 pixels either way.
int Pixels(int dialogUnits) { return (dialogUnits * 3 + 1) / 2; }

QRect PixelRect(int x, int y, int cx, int cy)
{
    return {Pixels(x), Pixels(y), Pixels(cx), Pixels(cy)};
}

// The control called name, or else the label or group box showing text.
QWidget *Control(QWidget *dialog, const QString &name, const QString &text)
{
    if (!name.isEmpty())
        return dialog->findChild<QWidget *>(name);
    for (QLabel *label : dialog->findChildren<QLabel *>())
        if (label->text() == text)
            return label;
    for (QGroupBox *group : dialog->findChildren<QGroupBox *>())
        if (group->title() == text)
            return group;
    return nullptr;
}

// Runs answer on the next pop-up menu or modal dialog that opens, from
// inside its own event loop.
void WhenOpened(std::function<QWidget *()> find, std::function<void(QWidget *)> answer)
{
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, find, answer] {
        if (QWidget *widget = find(); widget && widget->isVisible()) {
            timer->deleteLater();
            timer->stop();
            answer(widget);
        }
    });
    timer->start();
}

QWidget *OpenMenu() { return QApplication::activePopupWidget(); }
QWidget *OpenDialog() { return QApplication::activeModalWidget(); }

void ClickMenuItem(QWidget *menu, const QString &text)
{
    auto *popup = static_cast<QMenu *>(menu);
    for (QAction *action : popup->actions())
        if (action->text() == text)
            QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(action).center());
}

} // namespace

class TestDialog : public QObject {
    Q_OBJECT
private slots:
    void controls_data();
    void controls();
    void window();
    void defaults();
    void tabOrder();
    void channelItems();
    void aboutBoxFromTheRightClickMenu();
    void linesReachAssistiveTechnology();
};

void TestDialog::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("place");
    auto row = [](const char *name, const QString &text, int x, int y, int cx, int cy) {
        QTest::newRow(qPrintable(*name ? QString(name) : text))
            << QString(name) << text << PixelRect(x, y, cx, cy);
    };
    row("IDC_CONNECT", "连接", 346, 20, 46, 14);
    row("", "数据:", 9, 67, 21, 8);
    row("IDC_DATA", "88 12 34 56 78 11 22 33 44 55 66 77 88", 31, 65, 160, 12);
    row("IDC_SEND", "发送", 291, 65, 47, 14);
    row("IDC_PACKETS", "", 14, 103, 373, 110);
    row("", " 信息 ", 11, 93, 389, 125);
    row("", "设备IP地址：", 15, 21, 49, 8);
    row("IDC_DEVICE_IP", "192.168.0.101", 64, 20, 60, 13);
    row("IDC_DEVICE_PORT", "4000", 166, 21, 33, 14);
    row("", "设备端口：", 125, 24, 41, 8);
    row("", "主机端口：", 201, 24, 41, 8);
    row("IDC_HOST_PORT", "4800", 243, 21, 36, 14);
    row("", "连接", 10, 5, 390, 44);
    row("", "发送数据", 0, 50, 400, 38);
    row("IDC_CLEAR", "清除显示", 345, 65, 50, 14);
    row("", "第几路CAN：", 194, 67, 46, 8);
}

void TestDialog::controls()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QRect, place);
    CCompactTesterDlg dialog;
    dialog.show();
    QWidget *control = Control(&dialog, name, text);
    QVERIFY(control);
    QCOMPARE(control->geometry(), place);
    QCOMPARE(testsupport::ControlText(control), text);
    QVERIFY(control->isEnabled());
    // Every label's text fits its box in the dialog font.
    if (auto *label = qobject_cast<QLabel *>(control))
        QVERIFY(label->fontMetrics().horizontalAdvance(text) <= label->width());
}

void TestDialog::window()
{
    CCompactTesterDlg dialog;
    dialog.show();
    QCOMPARE(dialog.windowTitle(), QStringLiteral("FERRIX-I/II Tester"));
    QCOMPARE(dialog.size(), QSize(618, 342));
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    QCOMPARE(dialog.font().pixelSize(), 12);
    QCOMPARE(dialog.BaseUnits().x, 6);
    QCOMPARE(dialog.BaseUnits().y, 12);
    const Qt::WindowFlags flags = dialog.windowFlags();
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Window);
    QVERIFY(!dialog.windowIcon().isNull());
    QCOMPARE(dialog.windowIcon().availableSizes(), (QList<QSize>{{32, 32}, {16, 16}}));
    auto *combo = dialog.findChild<QComboBox *>("IDC_CHANNEL");
    QCOMPARE(combo->geometry().topLeft(), QPoint(Pixels(240), Pixels(65)));
    QCOMPARE(combo->width(), Pixels(47));
    QVERIFY(!combo->isEditable());
    auto *connect = dialog.findChild<QPushButton *>("IDC_CONNECT");
    QVERIFY(connect->isDefault());
    QCOMPARE(dialog.focusWidget(), connect);
}

void TestDialog::defaults()
{
    CCompactTesterDlg dialog;
    dialog.show();
    QCOMPARE(dialog.m_strDeviceIp, QStringLiteral("192.168.0.101"));
    QCOMPARE(dialog.m_nDevicePort, 4000);
    QCOMPARE(dialog.m_nHostPort, 4800);
    QCOMPARE(dialog.m_strData, QStringLiteral("88 12 34 56 78 11 22 33 44 55 66 77 88"));
    QCOMPARE(dialog.m_bConnected.load(), 0);
    QCOMPARE(dialog.m_cbChannel.GetCurSel(), 0);
    QCOMPARE(dialog.findChild<QComboBox *>("IDC_CHANNEL")->currentText(), QStringLiteral("0"));
    QCOMPARE(dialog.findChild<QAbstractItemView *>("IDC_PACKETS")->model()->rowCount(), 0);
}

void TestDialog::tabOrder()
{
    CCompactTesterDlg dialog;
    const QStringList expected = {"IDC_CONNECT",   "IDC_DATA",        "IDC_SEND",
                                  "IDC_PACKETS",   "IDC_DEVICE_IP",   "IDC_DEVICE_PORT",
                                  "IDC_HOST_PORT", "IDC_CLEAR",       "IDC_CHANNEL"};
    QWidget *start = dialog.findChild<QWidget *>(expected.first());
    QStringList chain;
    QWidget *widget = start;
    do {
        if (widget->focusPolicy() & Qt::TabFocus)
            chain << widget->objectName();
        widget = widget->nextInFocusChain();
    } while (widget != start);
    QCOMPARE(chain, expected);
}

void TestDialog::channelItems()
{
    CCompactTesterDlg dialog;
    auto *combo = dialog.findChild<QComboBox *>("IDC_CHANNEL");
    QCOMPARE(combo->count(), 2);
    QCOMPARE(combo->itemText(0), QStringLiteral("0"));
    QCOMPARE(combo->itemText(1), QStringLiteral("1"));
    // Nothing is chosen before the dialog starts.
    QCOMPARE(combo->currentIndex(), -1);
    dialog.show();
    QCOMPARE(combo->currentIndex(), 0);
}

void TestDialog::aboutBoxFromTheRightClickMenu()
{
    CCompactTesterDlg dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    QStringList menuItems;
    QString caption;
    QStringList lines;
    QSize aboutSize;
    QSize iconSize;
    WhenOpened(OpenMenu, [&](QWidget *menu) {
        for (QAction *action : static_cast<QMenu *>(menu)->actions())
            menuItems << (action->isSeparator() ? QStringLiteral("-") : action->text());
        WhenOpened(OpenDialog, [&](QWidget *about) {
            caption = about->windowTitle();
            aboutSize = about->size();
            for (QLabel *label : about->findChildren<QLabel *>()) {
                if (label->pixmap().isNull())
                    lines << label->text();
                else
                    iconSize = label->size();
            }
            auto *ok = about->findChild<QPushButton *>("IDOK");
            QCOMPARE(ok->text(), QStringLiteral("确定"));
            QVERIFY(ok->isDefault());
            QTest::mouseClick(ok, Qt::LeftButton);
        });
        ClickMenuItem(menu, QStringLiteral("关于 corvane-lite(&A)..."));
    });
    // A right click on the dialog outside the list: on the "发送数据" frame.
    QWidget *frame = Control(&dialog, {}, QStringLiteral("发送数据"));
    const QPoint at = frame->mapTo(&dialog, QPoint(3, frame->height() - 3));
    QTest::mouseClick(dialog.windowHandle(), Qt::RightButton, {}, at);

    QCOMPARE(menuItems, (QStringList{"-", "关于 corvane-lite(&A)..."}));
    QCOMPARE(caption, QStringLiteral("关于 corvane-lite"));
    QCOMPARE(lines, (QStringList{"corvane-lite 1.0 版", "FERRIX-I/II 网关测试工具"}));
    QCOMPARE(aboutSize, QSize(Pixels(235), Pixels(55)));
    QCOMPARE(iconSize, QSize(32, 32));
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(dialog.isVisible());
}

void TestDialog::linesReachAssistiveTechnology()
{
    CCompactTesterDlg dialog;
    dialog.show();
    dialog.AppendLine(QStringLiteral("连接成功"));
    dialog.AppendLine(QStringLiteral("数据长度超过范围,最大为13个字节"));
    QAccessibleInterface *list =
        QAccessible::queryAccessibleInterface(dialog.findChild<QWidget *>("IDC_PACKETS"));
    QVERIFY(list);
    QCOMPARE(list->role(), QAccessible::List);
    QVERIFY(list->tableInterface());
    QCOMPARE(list->tableInterface()->rowCount(), 2);
    QAccessibleInterface *second = list->tableInterface()->cellAt(1, 0);
    QVERIFY(second);
    QCOMPARE(second->text(QAccessible::Name), QStringLiteral("数据长度超过范围,最大为13个字节"));
    QVERIFY(second->state().selected);
}

QTEST_MAIN(TestDialog)
#include "tst_dialog.moc"
