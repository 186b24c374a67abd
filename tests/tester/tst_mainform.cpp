// SPDX-License-Identifier: GPL-3.0-or-later
#include "Controls.h"
#include "MainForm.h"
#include "StatusBar.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

using tester::TMainForm;

using testsupport::ControlText;

class TestMainForm : public QObject {
    Q_OBJECT
private slots:
    void controls_data();
    void controls();
    void window();
    void comboItems();
    void tabOrder();
    void tables();
    void statusPanels();
};

void TestMainForm::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<QString>("text");
    auto row = [](const char *name, int x, int y, int w, int h, const QString &text) {
        QTest::newRow(name) << QString::fromLatin1(name) << QRect(x, y, w, h) << text;
    };
    row("GroupBox2", 8, 8, 665, 57, "连接");
    row("Label42", 8, 28, 73, 13, "设备IP地址:    ");
    row("EditDevIP", 80, 24, 89, 21, "192.168.0.101");
    row("Label19", 176, 28, 66, 13, "设备端口:     ");
    row("EditDevUdpPort", 240, 24, 49, 21, "4000");
    row("Label1", 296, 28, 66, 13, "主机端口:     ");
    row("EditHostUdpPort", 360, 24, 49, 21, "4800");
    row("Label2", 416, 28, 76, 13, "第几路CAN :    ");
    row("ComboBoxCanChannel", 490, 24, 71, 21, "0");
    row("ButtonConnect", 574, 24, 75, 25, "连接");
    row("GroupBox1", 8, 66, 665, 87, " 发送数据帧 ");
    row("Label4", 24, 24, 48, 13, "帧类型：");
    row("ComboBoxFrameType", 88, 20, 65, 21, "标准帧");
    row("Label5", 176, 24, 48, 13, "帧格式：");
    row("ComboBoxFrameFormat", 248, 20, 73, 21, "数据帧");
    row("Label6", 328, 24, 58, 13, "帧ID：0x    ");
    row("EditFrameID", 392, 20, 73, 21, "FFFFFFFF");
    row("Label7", 16, 56, 33, 13, "数据:  ");
    row("EditData", 48, 53, 145, 21, "01 02 03 04 05 06 07 08 ");
    row("Label15", 192, 56, 75, 13, "发送总帧数:    ");
    row("EditSendTotalFrame", 264, 53, 65, 21, "1");
    row("Label16", 336, 56, 93, 13, "帧与帧的间隔:      ");
    row("EditInterval", 424, 53, 41, 21, "10");
    row("Label17", 472, 56, 22, 13, "ms   ");
    row("ButtonSend", 576, 24, 75, 25, "发送");
    row("ButtonClear", 576, 48, 75, 25, "清除显示");
    row("GroupBox6", 8, 160, 665, 193, "CAN0通道信息");
    row("ListViewCan0", 16, 16, 633, 145, "");
    row("CheckBoxCan0DataDisplay", 520, 168, 129, 17, "显示CAN0通道数据");
    row("GroupBox4", 8, 360, 665, 193, "CAN1通道信息");
    row("ListViewCan1", 16, 16, 633, 145, "");
    row("CheckBoxCan1DataDisplay", 520, 168, 137, 17, "显示CAN1通道数据");
    row("StatusBarStaticCan", 0, 557, 678, 20, "");
}

void TestMainForm::controls()
{
    QFETCH(QString, name);
    QFETCH(QRect, place);
    QFETCH(QString, text);
    TMainForm form;
    auto *widget = form.findChild<QWidget *>(name);
    QVERIFY(widget);
    QCOMPARE(widget->geometry(), place);
    QCOMPARE(ControlText(widget), text);
    QVERIFY(widget->isEnabled());
    if (auto *check = qobject_cast<QCheckBox *>(widget))
        QVERIFY(check->isChecked());
}

void TestMainForm::window()
{
    TMainForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(form.windowTitle().startsWith(QStringLiteral("FERRIX-I/II Tester  ")));
    QVERIFY(form.windowTitle().endsWith(QStringLiteral("  ")));
    QCOMPARE(form.size(), QSize(678, 577));
    QCOMPARE(form.minimumSize(), form.maximumSize());
    QVERIFY(!(form.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(form.windowFlags() & Qt::WindowMinimizeButtonHint);
    QCOMPARE(form.font().pixelSize(), 11);
    QCOMPARE(form.findChild<QWidget *>("ButtonConnect")->window(), &form);
}

void TestMainForm::comboItems()
{
    TMainForm form;
    auto items = [&](const char *name) {
        auto *combo = form.findChild<QComboBox *>(name);
        QStringList texts;
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
        // Drop-down lists, item 0 chosen: the index shows as a leading mark.
        texts.prepend(combo->isEditable() ? "editable" : QString::number(combo->currentIndex()));
        return texts;
    };
    QCOMPARE(items("ComboBoxCanChannel"), QStringList({"0", "0", "1"}));
    QCOMPARE(items("ComboBoxFrameType"), QStringList({"0", "标准帧", "扩展帧"}));
    QCOMPARE(items("ComboBoxFrameFormat"), QStringList({"0", "数据帧", "远程帧"}));
}

void TestMainForm::tabOrder()
{
    TMainForm form;
    const QStringList expected = {
        "ComboBoxFrameType", "ComboBoxFrameFormat", "EditFrameID", "EditData",
        "EditSendTotalFrame", "EditInterval", "ButtonSend", "ButtonClear",
        "CheckBoxCan0DataDisplay", "ListViewCan0", "CheckBoxCan1DataDisplay", "ListViewCan1",
        "EditDevIP", "ComboBoxCanChannel", "ButtonConnect", "EditHostUdpPort", "EditDevUdpPort",
    };
    QCOMPARE(testsupport::TabChain(form.findChild<QWidget *>(expected.first())), expected);
}

void TestMainForm::tables()
{
    TMainForm form;
    const QStringList captions = {"序号", "传输方向", "帧ID", "帧类型", "帧格式", "数据长度", "数据"};
    const QList<int> widths = {50, 70, 80, 70, 70, 70, 215};
    for (const char *name : {"ListViewCan0", "ListViewCan1"}) {
        auto *view = form.findChild<QTableView *>(name);
        QVERIFY(view->showGrid());
        QCOMPARE(view->palette().color(QPalette::Base), QColor(192, 220, 192));
        QCOMPARE(view->model()->rowCount(), 0);
        QCOMPARE(view->model()->columnCount(), 7);
        for (int column = 0; column < 7; ++column) {
            QCOMPARE(view->model()->headerData(column, Qt::Horizontal).toString(),
                     captions[column]);
            QCOMPARE(view->horizontalHeader()->sectionSize(column), widths[column]);
            const auto alignment = view->model()
                                       ->headerData(column, Qt::Horizontal, Qt::TextAlignmentRole)
                                       .value<Qt::Alignment>();
            QCOMPARE(bool(alignment & Qt::AlignHCenter), column != 0);
        }
    }
}

void TestMainForm::statusPanels()
{
    TMainForm form;
    auto *bar = form.findChild<platform::StatusBar *>("StatusBarStaticCan");
    QCOMPARE(bar->PanelCount(), 4);
    const QStringList texts = {"CAN0发送的总帧数：0", "CAN0接受的总帧数：0", "CAN1发送的总帧数：0",
                               "CAN1接受的总帧数：0"};
    for (int panel = 0; panel < 4; ++panel) {
        QLabel *label = bar->Panel(panel);
        QCOMPARE(label->text(), texts[panel]);
        QCOMPARE(label->x(), panel * 170);
        if (panel < 3)
            QCOMPARE(label->width(), 170);
    }
}

QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
