// SPDX-License-Identifier: GPL-3.0-or-later
#include "Application.h"
#include "Boxes.h"
#include "Exceptions.h"
#include "HandlerGuard.h"
#include "MessageBoxes.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <memory>

using namespace platform;
using testsupport::BoxAnswerer;

// A click handler that ends in a conversion error.
class Handlers : public QObject {
public:
    int reached = 0;
    void Click()
    {
        ++reached;
        throw EConvertError(QStringLiteral("'x' is not a valid integer value"));
    }
};

class TestBoxes : public QObject {
    Q_OBJECT
private slots:
    void fixedBox();
    void fixedBoxThenLeavesTheWindowUsable();
    void fixedBoxThenOutlivesItsWindow();
    void plainMessageBox();
    void guardShowsTheErrorBox();
    void defaultTitleComesFromTheExecutable();
    void titleFromFileName_data();
    void titleFromFileName();
};

void TestBoxes::fixedBox()
{
    BoxAnswerer answerer;
    ShowFixedBox(QStringLiteral("Bind Error"), QStringLiteral("Error"));
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen[0].title, QStringLiteral("Error"));
    QCOMPARE(answerer.seen[0].text, QStringLiteral("Bind Error"));
    QCOMPARE(answerer.seen[0].icon, int(QMessageBox::NoIcon));
}

void TestBoxes::fixedBoxThenLeavesTheWindowUsable()
{
    QWidget window;
    window.show();
    bool after = false;
    ShowFixedBoxThen(QStringLiteral("通道CAN0发送失败!"), QStringLiteral("Waring"),
                     BoxIcon::Warning, &window, [&] { after = true; });
    QVERIFY(!after);
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(window.isEnabled());
    BoxAnswerer answerer;
    QTRY_VERIFY(after);
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen[0].title, QStringLiteral("Waring"));
    QCOMPARE(answerer.seen[0].text, QStringLiteral("通道CAN0发送失败!"));
    QCOMPARE(answerer.seen[0].icon, int(QMessageBox::Warning));
    QVERIFY(!answerer.seen[0].modal);
}

// A window closed while its box is open: closing the box later must not
// reach into the window.
void TestBoxes::fixedBoxThenOutlivesItsWindow()
{
    auto window = std::make_unique<QWidget>();
    window->show();
    bool after = false;
    ShowFixedBoxThen(QStringLiteral("通道CAN0发送失败!"), QStringLiteral("Waring"),
                     BoxIcon::Warning, window.get(), [&] { after = true; });
    window.reset();
    BoxAnswerer answerer;
    QTRY_COMPARE(answerer.seen.size(), 1);
    const auto boxOpen = [] {
        const QWidgetList windows = QApplication::topLevelWidgets();
        return std::any_of(windows.begin(), windows.end(),
                           [](QWidget *w) { return qobject_cast<QMessageBox *>(w) != nullptr; });
    };
    QTRY_VERIFY(!boxOpen());
    QVERIFY(!after);
}

void TestBoxes::plainMessageBox()
{
    SetApplicationTitle(QStringLiteral("FERRIX-I/II Tester"));
    BoxAnswerer answerer;
    ShowMessage(QStringLiteral("请先打开端口"));
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen[0].title, QStringLiteral("FERRIX-I/II Tester"));
    QCOMPARE(answerer.seen[0].text, QStringLiteral("请先打开端口"));
    QCOMPARE(answerer.seen[0].icon, int(QMessageBox::NoIcon));
}

void TestBoxes::guardShowsTheErrorBox()
{
    SetApplicationTitle(QStringLiteral("FERRIX-I/II Tester"));
    BoxAnswerer answerer;
    QPushButton button;
    Handlers handlers;
    ConnectHandler(&button, &QPushButton::clicked, &handlers, &Handlers::Click);
    button.click();
    QCOMPARE(handlers.reached, 1);
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen[0].title, QStringLiteral("FERRIX-I/II Tester"));
    QCOMPARE(answerer.seen[0].text, QStringLiteral("'x' is not a valid integer value."));
    QCOMPARE(answerer.seen[0].icon, int(QMessageBox::Critical));
    QVERIFY(answerer.seen[0].modal);
    button.click();
    QCOMPARE(handlers.reached, 2);
    QCOMPARE(answerer.seen.size(), 2);
}

void TestBoxes::defaultTitleComesFromTheExecutable()
{
    SetApplicationTitle(QString());
    QCOMPARE(ApplicationTitle(), QStringLiteral("tst_boxes"));
}

void TestBoxes::titleFromFileName_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("title");
    QTest::newRow("lower case stays") << "corvane-config" << "corvane-config";
    QTest::newRow("first letter kept") << "Corvane-Config" << "Corvane-config";
    QTest::newRow("rest lowered") << "cORVANE-CONFIG" << "corvane-config";
    QTest::newRow("extension dropped") << "CORVANE-CONFIG.EXE" << "Corvane-config";
    QTest::newRow("one letter") << "c.exe" << "c";
}

void TestBoxes::titleFromFileName()
{
    QFETCH(QString, fileName);
    QFETCH(QString, title);
    QCOMPARE(TitleFromFileName(fileName), title);
}

QTEST_MAIN(TestBoxes)
#include "tst_boxes.moc"
