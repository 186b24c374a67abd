#include "Commands.h"

#include "CommandLine.h"
#include "Errors.h"

namespace cli {

int RunPlay(const QStringList &arguments)
{
    CommandLine line(QStringLiteral("play"), QStringLiteral("[OPTIONS] FILE"),
                     QStringLiteral("Replays a candump log with its original timing."));
    line.AddGatewayOptions();
    if (!line.Parse(arguments))
        return 0;
    line.Gateway();
    throw RunError(QStringLiteral("not available yet"));
}

} // namespace cli
