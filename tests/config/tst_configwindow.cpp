// SPDX-License-Identifier: GPL-3.0-or-later
#include "Controls.h"
#include "MainForm.h"
#include "StatusBar.h"
#include "TNMUDP.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTest>

using config::TMainForm;

namespace {

// Place of a control among its siblings: later ones lie over earlier ones.
int Stacking(TMainForm &form, const char *name)
{
    // Qt keeps children() in stacking order, bottom first. A control nested in a group box is
    // found by name but is no direct child of the form, so it gives -1 and must not be compared
    // this way.
    return int(form.children().indexOf(form.findChild<QWidget *>(name)));
}

} // namespace

// Builds the main form without any gateway and checks its layout, stacking, tab order, status
// panels and start values. Every test makes a fresh form and finds controls by object name, so
// these names tie the tables to the form. controls_data() feeds controls() one row per control,
// and the other tests cover what a single row cannot express, such as which control lies over
// which. Only window() calls show(); the others read geometry and state from a form they do not
// show.
class TestConfigWindow : public QObject {
    Q_OBJECT
private slots:
    void controls_data();
    void controls();
    void overlaps();
    void window();
    void filterLists();
    void tabOrder();
    void statusPanels();
    void startState();
};

void TestConfigWindow::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    // Relative to the parent in the same row, not to the window.
    QTest::addColumn<QPoint>("place");
    QTest::addColumn<QSize>("size"); // invalid where the window sizes it to its text
    QTest::addColumn<QString>("text");
    auto row = [](const char *name, const char *parent, int x, int y, int w, int h,
                  const QString &text) {
        // The control's name is also the row's tag, so a failure names the control. The caption is
        // passed as a QString because it holds Chinese text, which Latin-1 could not carry.
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(parent)
                            << QPoint(x, y) << QSize(w, h) << text;
    };
    auto label = [&](const char *name, const char *parent, int x, int y, const QString &text) {
        // A QSize of -1 by -1 is invalid, which makes controls() skip the size comparison.
        row(name, parent, x, y, -1, -1, text);
    };
    row("GroupBox9", "MainForm", 8, 8, 473, 65, "Conncet(连接)");
    // Trailing blanks count in the comparison, so a row must repeat the caption with exactly as
    // many as the form has.
    row("Label42", "GroupBox9", 8, 28, 167, 13, "Device IP Address(设备IP地址):    ");
    row("EditIP", "GroupBox9", 176, 24, 89, 21, "192.168.0.101");
    row("ButtonConnect", "MainForm", 368, 32, 89, 25, "Connect(连接)");
    // The frame ends at 80 + 481 = 561, below the window's height of 551, so its lower edge is out
    // of view. The Read, Write and Default buttons lie inside its area but are children of the
    // form.
    row("GroupBox10", "MainForm", 8, 80, 457, 481, "Setup(参数设置)");
    row("ButtonRead", "MainForm", 368, 104, 89, 25, "Read(读取)");
    row("ButtonWrite", "MainForm", 368, 128, 89, 25, "Write(写入)");
    row("ButtonDefault", "MainForm", 368, 152, 89, 25, "Default(默认)");
    // Unlike the three buttons above it, this one is a child of the setup frame. Its place 360, 96
    // plus the frame's 8, 80 gives 368, 176 in the window, in line with the others.
    row("ButtonClear", "GroupBox10", 360, 96, 89, 25, "Clear(清除)");
    row("GroupBox5", "MainForm", 16, 96, 337, 169, "Ethernet (以太网)");
    row("GroupBox7", "MainForm", 16, 272, 217, 257, "CAN0(0通道)");
    row("GroupBox8", "MainForm", 240, 272, 217, 257, "CAN1(1通道)");
    // 532 + 19 = 551 and a width of 470: the bar fills the bottom edge of the window exactly.
    row("StatusBar1", "MainForm", 0, 532, 470, 19, "");

    label("Label16", "GroupBox5", 16, 28, "HostIP(主机IP地址):    ");
    row("EditHostIP0", "GroupBox5", 152, 24, 33, 21, "192");
    row("Label20", "GroupBox5", 192, 28, 9, 13, ":  ");
    row("EditHostIP1", "GroupBox5", 200, 24, 33, 21, "168");
    row("Label21", "GroupBox5", 240, 28, 9, 13, ":  ");
    row("EditHostIP2", "GroupBox5", 248, 24, 33, 21, "0");
    row("Label24", "GroupBox5", 288, 28, 9, 13, ":  ");
    row("EditHostIP3", "GroupBox5", 296, 24, 33, 21, "55");
    label("Label17", "GroupBox5", 16, 64, "HostUdpPort(主机端口):     ");
    row("EditHostUdpPort", "GroupBox5", 152, 60, 49, 21, "4800");
    label("Label18", "GroupBox5", 16, 104, "DevIP(设备IP地址):      ");
    row("EditDevIP0", "GroupBox5", 152, 100, 33, 21, "192");
    row("Label25", "GroupBox5", 192, 104, 9, 13, ":  ");
    row("EditDevIP1", "GroupBox5", 200, 100, 33, 21, "168");
    row("Label27", "GroupBox5", 240, 104, 9, 13, ":  ");
    row("EditDevIP2", "GroupBox5", 248, 100, 33, 21, "0");
    row("Label28", "GroupBox5", 288, 104, 9, 13, ":  ");
    row("EditDevIP3", "GroupBox5", 296, 100, 33, 21, "101");
    label("Label19", "GroupBox5", 16, 144, "DevUdpPort(设备端口):     ");
    row("EditDevUdpPort", "GroupBox5", 152, 140, 49, 21, "4000");
    // These two separators belong to the form, although their place falls within the Ethernet
    // group's area; overlaps() checks that they lie beneath the setup frame.
    row("Label22", "MainForm", 216, 164, 9, 13, ":  ");
    row("Label23", "MainForm", 264, 164, 9, 13, ":  ");

    label("Label29", "GroupBox7", 16, 32, "AccCode(验收码): 0x     ");
    row("EditAccCodeCan0", "GroupBox7", 136, 28, 65, 21, "00000000");
    label("Label30", "GroupBox7", 16, 72, "(AccMask)屏蔽码: 0x     ");
    row("EditAccMaskCan0", "GroupBox7", 136, 68, 65, 21, "FFFFFFFF");
    label("Label32", "GroupBox7", 16, 112, "(Filter Mode)滤波方式:     ");
    // For a list the text is the current item, so this row also fixes the selection at the start.
    row("ComboBoxFilterCan0", "GroupBox7", 136, 108, 65, 21, "Single");
    label("Label31", "GroupBox7", 16, 156, "(BTR0)定时器0:    0x     ");
    row("EditTimer0Can0", "GroupBox7", 136, 152, 65, 21, "00");
    label("Label34", "GroupBox7", 16, 196, "(BTR1)定时器1:    0x   ");
    row("EditTimer1Can0", "GroupBox7", 136, 192, 65, 21, "14");
    label("Label1", "GroupBox7", 16, 232, "Self TX-RX (自发自收)    ");
    row("CheckBoxModeCan0", "GroupBox7", 136, 232, 49, 17, "");

    // Places repeat those of the CAN0 group because they count from the group's own corner.
    // Captions cannot simply be copied over: Label1 ends in four blanks, Label2 in five.
    label("Label33", "GroupBox8", 16, 32, "AccCode(验收码): 0x     ");
    row("EditAccCodeCan1", "GroupBox8", 136, 28, 65, 21, "00000000");
    label("Label35", "GroupBox8", 16, 72, "(AccMask)屏蔽码: 0x     ");
    row("EditAccMaskCan1", "GroupBox8", 136, 68, 65, 21, "FFFFFFFF");
    label("Label37", "GroupBox8", 16, 112, "(Filter Mode)滤波方式:     ");
    row("ComboBoxFilterCan1", "GroupBox8", 136, 108, 65, 21, "Single");
    label("Label36", "GroupBox8", 16, 156, "(BTR0)定时器0:    0x     ");
    row("EditTimer0Can1", "GroupBox8", 136, 152, 65, 21, "00");
    label("Label38", "GroupBox8", 16, 196, "(BTR1)定时器1:    0x   ");
    row("EditTimer1Can1", "GroupBox8", 136, 192, 65, 21, "14");
    label("Label2", "GroupBox8", 16, 232, "Self TX-RX (自发自收)     ");
    row("CheckBoxModeCan1", "GroupBox8", 136, 232, 49, 17, "");
}

void TestConfigWindow::controls()
{
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QPoint, place);
    QFETCH(QSize, size);
    QFETCH(QString, text);
    TMainForm form;
    auto *widget = form.findChild<QWidget *>(name);
    // Ends the test for a name that the form does not have, before the pointer is used.
    QVERIFY(widget);
    QCOMPARE(widget->parentWidget()->objectName(), parent);
    QCOMPARE(widget->pos(), place);
    if (size.isValid())
        QCOMPARE(widget->size(), size);
    QCOMPARE(testsupport::ControlText(widget), text);
    QVERIFY(widget->isEnabled());
    // The tick is not part of the text column, so the start state of check boxes is tested here.
    if (auto *check = qobject_cast<QCheckBox *>(widget))
        QVERIFY(!check->isChecked());
}

// The window keeps the overlaps of its controls: the setup frame lies under
// the groups and buttons it surrounds, over the two stray separators, and
// under the status bar; the connect button lies over the connect frame.
void TestConfigWindow::overlaps()
{
    TMainForm form;
    // The button is nested in the setup frame, so Stacking() cannot rank it; its place in the
    // window is checked instead.
    QCOMPARE(form.findChild<QWidget *>("ButtonClear")->mapTo(&form, QPoint(0, 0)),
             QPoint(368, 176));
    const int setup = Stacking(form, "GroupBox10");
    for (const char *over : {"GroupBox5", "GroupBox7", "GroupBox8", "ButtonRead", "ButtonWrite",
                             "ButtonDefault", "StatusBar1"})
        QVERIFY2(Stacking(form, over) > setup, over);
    for (const char *under : {"Label22", "Label23"})
        QVERIFY2(Stacking(form, under) < setup, under);
    // Lying on top hides nothing unless the widget paints its own background. The frame has to
    // cover the separators, and the bar has to cover the frame's lower part.
    QVERIFY(form.findChild<QWidget *>("GroupBox10")->autoFillBackground());
    QVERIFY(form.findChild<QWidget *>("StatusBar1")->autoFillBackground());
    QVERIFY(Stacking(form, "ButtonConnect") > Stacking(form, "GroupBox9"));
    // right() is 8 + 473 - 1 = 480 in a window 470 wide, so the frame's right border is cut off.
    QVERIFY(form.findChild<QWidget *>("GroupBox9")->geometry().right() >= form.width());
}

void TestConfigWindow::window()
{
    TMainForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The three title checks work together: one blank after the fixed words, no second one, and
    // two blanks at the end. A title with nothing between would have several blanks in a row there
    // and fail the second check. The text between is left open.
    QVERIFY(form.windowTitle().startsWith(QStringLiteral("FERRIX-I/II Config ")));
    QVERIFY(!form.windowTitle().startsWith(QStringLiteral("FERRIX-I/II Config  ")));
    QVERIFY(form.windowTitle().endsWith(QStringLiteral("  ")));
    QCOMPARE(form.size(), QSize(470, 551));
    // Equal limits are what keep the user from resizing the window.
    QCOMPARE(form.minimumSize(), form.maximumSize());
    QVERIFY(!(form.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(form.windowFlags() & Qt::WindowMinimizeButtonHint);
    // family() returns the name that was asked for, so this holds on systems without the font.
    QCOMPARE(form.font().family(), QStringLiteral("MS Sans Serif"));
    // pixelSize() is -1 for a font sized in points, so this also requires a size set in pixels.
    QCOMPARE(form.font().pixelSize(), 11);
}

void TestConfigWindow::filterLists()
{
    TMainForm form;
    for (const char *name : {"ComboBoxFilterCan0", "ComboBoxFilterCan1"}) {
        auto *combo = form.findChild<QComboBox *>(name);
        QVERIFY(!combo->isEditable());
        // Order matters as well as number: the item's index is the filter byte in the record, 0
        // for Single and 1 for Dual.
        QCOMPARE(combo->count(), 2);
        QCOMPARE(combo->itemText(0), QStringLiteral("Single"));
        QCOMPARE(combo->itemText(1), QStringLiteral("Dual"));
        QCOMPARE(combo->currentIndex(), 0);
    }
}

void TestConfigWindow::tabOrder()
{
    TMainForm form;
    // The order is the form's own and not that of the places on screen: Default comes before Read
    // and Write, and the ports before the addresses.
    QStringList expected = {"ButtonConnect", "ButtonDefault", "ButtonRead", "ButtonWrite",
                            "EditHostUdpPort", "EditDevUdpPort"};
    for (const char *row : {"EditHostIP", "EditDevIP"})
        for (int octet = 0; octet < 4; ++octet)
            expected << QStringLiteral("%1%2").arg(row).arg(octet);
    for (int channel = 0; channel < 2; ++channel)
        for (const char *field : {"EditAccCode", "EditAccMask", "ComboBoxFilter", "EditTimer0",
                                  "EditTimer1", "CheckBoxMode"})
            expected << QStringLiteral("%1Can%2").arg(field).arg(channel);
    expected << "EditIP" << "ButtonClear";

    // Qt's focus chain is a ring, so the walk needs a named start. Comparing whole lists also
    // catches a control that joins the chain unexpectedly.
    QCOMPARE(testsupport::TabChain(form.findChild<QWidget *>(expected.first())), expected);
}

// Panel 0 is 235 wide; panel 1 reaches the right end of the bar, so the
// whole MAC line shows.
void TestConfigWindow::statusPanels()
{
    TMainForm form;
    auto *bar = form.findChild<platform::StatusBar *>("StatusBar1");
    QCOMPARE(bar->PanelCount(), 2);
    QCOMPARE(bar->Panel(0)->x(), 0);
    QCOMPARE(bar->Panel(0)->width(), 235);
    QCOMPARE(bar->Panel(1)->x(), 235);
    // 235 + 235 = 470, the full width of the window.
    QCOMPARE(bar->Panel(1)->x() + bar->Panel(1)->width(), form.width());
    const QString mac = QStringLiteral("MAC Address:02-1A-2B-3C-4D-5E");
    // contentsRect() leaves out the panel's frame, so the text has to fit into the space that is
    // really drawn on.
    QVERIFY(bar->Panel(1)->fontMetrics().horizontalAdvance(mac)
            < bar->Panel(1)->contentsRect().width());
}

void TestConfigWindow::startState()
{
    TMainForm form;
    QVERIFY(!form.Connected());
    // The program's window talks to the gateway's port 3000 from port 4800.
    // (Tests aim their windows at free ports instead; tst_configconnection
    // shows that a window uses the ports it is given.)
    QCOMPARE(form.Ports().gateway, quint16(3000));
    QCOMPARE(form.Ports().host, quint16(4800));
    const platform::TNMUDP &endpoint = form.Endpoint();
    QCOMPARE(endpoint.RemoteHost(), QString());
    QCOMPARE(endpoint.RemotePort(), quint16(0));
    QCOMPARE(endpoint.LocalPort(), quint16(0));
    // The endpoint is bound before any connect, although its remote side and LocalPort() are still
    // unset. A datagram can therefore reach a window that is not connected.
    QVERIFY(endpoint.BoundPort() != 0);
    auto *bar = form.findChild<platform::StatusBar *>("StatusBar1");
    QCOMPARE(bar->PanelText(0), QString());
    QCOMPARE(bar->PanelText(1), QString());
}

QTEST_MAIN(TestConfigWindow)
#include "tst_configwindow.moc"
