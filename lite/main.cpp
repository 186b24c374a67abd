// SPDX-License-Identifier: GPL-3.0-or-later
#include "CompactTesterApp.h"
#include "WindowCommandLine.h"

lite::CCompactTesterApp theApp;

int main(int argc, char *argv[])
{
    if (const std::optional<int> status = platform::AnswerWindowCommandLine(
            argc, argv, QStringLiteral("corvane-lite"),
            QStringLiteral("The FERRIX-I/II compact tester: sends raw hex packets to the gateway and\n"
                           "lists what arrives.")))
        return *status;
    return lite::AfxWinMain(argc, argv);
}
