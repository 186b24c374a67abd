#include "Commands.h"

#include "CommandLine.h"
#include "Errors.h"

namespace cli {

int RunDump(const QStringList &arguments)
{
    CommandLine line(QStringLiteral("dump"), QStringLiteral("[OPTIONS] [can0|can1|any]"),
                     QStringLiteral("Lists every frame the gateway sends."));
    line.AddGatewayOptions();
    if (!line.Parse(arguments))
        return 0;
    line.Gateway();
    throw RunError(QStringLiteral("not available yet"));
}

} // namespace cli
