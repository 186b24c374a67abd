// SPDX-License-Identifier: GPL-3.0-or-later
#include "Application.h"
#include "HandlerGuard.h"
#include "ScopeOptions.h"
#include "ScopeWindow.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    scope::StartRequest request;
    if (const std::optional<int> status = scope::ReadScopeCommandLine(argc, argv, request))
        return *status;
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("corvane"));
    QApplication::setApplicationName(QStringLiteral("corvane-scope"));
    platform::SetApplicationTitle(QStringLiteral("corvane-scope"));
    platform::RunGuarded([&request] {
        scope::ScopeWindow window(request.strictDbc);
        window.show();
        window.Start(request);
        QApplication::exec();
    });
    return 0;
}
