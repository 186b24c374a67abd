#include "HandlerGuard.h"
#include "MainForm.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    platform::RunGuarded([] {
        config::TMainForm MainForm;
        MainForm.show();
        QApplication::exec();
    });
    return 0;
}
