#include "Commands.h"

#include "CommandLine.h"
#include "Errors.h"

namespace cli {

int RunSend(const QStringList &arguments)
{
    CommandLine line(QStringLiteral("send"), QStringLiteral("[OPTIONS] CHANNEL FRAME [FRAME...]"),
                     QStringLiteral("Sends frames written as cansend writes them."));
    line.AddGatewayOptions();
    if (!line.Parse(arguments))
        return 0;
    line.Gateway();
    throw RunError(QStringLiteral("not available yet"));
}

} // namespace cli
