#include "GatewayApp.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    return emulator::RunGateway(QCoreApplication::arguments());
}
