// SPDX-License-Identifier: GPL-3.0-or-later
#include "HandlerGuard.h"
#include "MainForm.h"
#include "WindowCommandLine.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    if (const std::optional<int> status = platform::AnswerWindowCommandLine(
            argc, argv, QStringLiteral("corvane-config"),
            QStringLiteral("The FERRIX-I/II configurator: reads, edits and writes the gateway's settings.")))
        return *status;
    QApplication app(argc, argv);
    platform::RunGuarded([] {
        config::TMainForm MainForm;
        MainForm.show();
        QApplication::exec();
    });
    return 0;
}
