// SPDX-License-Identifier: GPL-3.0-or-later
#include "Application.h"
#include "HandlerGuard.h"
#include "MainForm.h"
#include "WindowCommandLine.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    if (const std::optional<int> status = platform::AnswerWindowCommandLine(
            argc, argv, QStringLiteral("corvane"),
            QStringLiteral("The FERRIX-I/II CAN traffic tester: sends a composed frame on either channel\n"
                           "of the gateway a given number of times at a given interval, and lists all\n"
                           "traffic of each channel with running counts.")))
        return *status;
    QApplication app(argc, argv);
    platform::SetApplicationTitle(QStringLiteral("FERRIX-I/II Tester"));
    platform::RunGuarded([] {
        tester::TMainForm MainForm;
        MainForm.show();
        QApplication::exec();
    });
    return 0;
}
