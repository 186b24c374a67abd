#include "BridgeApp.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    return bridge::RunBridge(QCoreApplication::arguments());
}
