// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScopeOptions.h"

#include "CommandLine.h"
#include "WindowCommandLine.h"

namespace scope {

std::optional<int> ReadScopeCommandLine(int argc, char *argv[], StartRequest &request)
{
    const auto add = [](platform::CommandLine &line) {
        line.AddValue({QStringLiteral("dbc")}, QStringLiteral("[CHANNEL=]FILE"),
                      QStringLiteral("decode by this DBC file: CHANNEL's (can0, can1), or without CHANNEL= "
                                     "both channels' where none of their own is given; once per channel"));
        line.AddFlag({QStringLiteral("strict-dbc")},
                     QStringLiteral("refuse a DBC file that holds any warning (overlapping signals, signals past "
                                    "their frame, identifiers out of range), as strict readers do"));
        line.AddValue({QStringLiteral("connect")}, QStringLiteral("ADDRESS[:PORT]"),
                      QStringLiteral("listen to the gateway at ADDRESS with device port PORT (default 4000)"));
    };
    const auto read = [&request](const platform::CommandLine &line) {
        request.dbc = line.Values(QStringLiteral("dbc"));
        request.strictDbc = line.IsSet(QStringLiteral("strict-dbc"));
        // A desktop passes whatever file was opened with the program: a DBC
        // file serves both channels, as one dropped onto the window does.
        QStringList logs;
        for (const QString &file : line.Positional())
            (file.endsWith(QLatin1String(".dbc"), Qt::CaseInsensitive) ? request.dbc : logs) << file;
        if (logs.size() > 1)
            throw platform::UsageError(QStringLiteral("one log at a time, not '%1'").arg(logs[1]));
        request.log = logs.value(0);
        if (!line.IsSet(QStringLiteral("connect")))
            return;
        const QString text = line.Value(QStringLiteral("connect"));
        const qsizetype colon = text.indexOf(QLatin1Char(':'));
        const std::optional<std::uint32_t> ip = platform::ParseIpv4(colon < 0 ? QStringView(text) : QStringView(text).left(colon));
        const std::optional<std::uint16_t> port =
            colon < 0 ? std::optional<std::uint16_t>(protocol::DefaultDevicePort)
                      : platform::ParsePort(QStringView(text).mid(colon + 1), protocol::HighestDevicePort);
        if (!ip || !port)
            line.RefuseValue(QStringLiteral("connect"),
                             QStringLiteral("an IPv4 address and an optional device port from 1 to 65534, such as "
                                            "192.168.0.101 or 192.168.0.101:4000"));
        request.connect = platform::GatewayAddress{*ip, *port};
    };
    return platform::AnswerWindowCommandLine(
        argc, argv, QStringLiteral("corvane-scope"), QStringLiteral("[--dbc [CHANNEL=]FILE]... [--strict-dbc] [--connect ADDRESS[:PORT]] [LOG] [FILE.dbc]..."),
        QStringLiteral("The FERRIX-I/II signal scope: the messages of both channels of a gateway, live,\n"
                       "or of a log (candump, ASC, BLF or TRC), decoded by DBC files. A FILE ending in\n"
                       ".dbc is a DBC file for both channels, as with --dbc FILE."),
        add, read);
}

} // namespace scope
