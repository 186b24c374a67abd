#include "Application.h"
#include "HandlerGuard.h"
#include "MainForm.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    platform::SetApplicationTitle(QStringLiteral("FERRIX-I/II Tester"));
    platform::RunGuarded([] {
        tester::TMainForm MainForm;
        MainForm.show();
        QApplication::exec();
    });
    return 0;
}
