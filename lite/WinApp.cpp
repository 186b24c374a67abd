// SPDX-License-Identifier: GPL-3.0-or-later
#include "WinApp.h"

#include "Application.h"

#include <QApplication>
#include <QFileInfo>

namespace lite {
namespace {

CWinApp *theOnlyApp = nullptr;

} // namespace

CWinApp::CWinApp() { theOnlyApp = this; }

CWinApp::~CWinApp() { theOnlyApp = nullptr; }

int AfxWinMain(int argc, char *argv[])
{
    QApplication application(argc, argv);
    platform::SetApplicationTitle(
        QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
    if (!theOnlyApp || !theOnlyApp->InitInstance())
        return 0;
    return QApplication::exec();
}

} // namespace lite
