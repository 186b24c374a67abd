// SPDX-License-Identifier: GPL-3.0-or-later
#include "Commands.h"

#include "ConfigCommand.h"
#include "Errors.h"
#include "GatewayOptions.h"
#include "Messages.h"
#include "Output.h"

#include "FileSave.h"

#include <QFile>

// config show, set, save and load: the gateway's settings as key=value lines.
// Everything the command line and a file say is checked before the first
// datagram leaves; a set or load changes only the fields it names and writes
// every other one back as the gateway reported it.

namespace cli {
namespace {

const QString Who = QStringLiteral("corvane-cli config");

const QString Description = QStringLiteral(
    "Reads and writes the gateway's settings as key=value lines.\n"
    "\n"
    "  show [--json]      prints every setting\n"
    "  set KEY=VALUE...   changes the named settings, reads them back and prints\n"
    "                     what changed\n"
    "  save FILE          writes every setting to FILE\n"
    "  load FILE          writes the settings FILE holds, reads them back and prints\n"
    "                     what changed\n"
    "\n"
    "Keys:\n");

void Print(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines)
        text += line + QLatin1Char('\n');
    PrintResult(text);
}

// The edit that set's arguments make; a key or value that is not valid is a
// usage error.
ConfigEdit EditOf(const QStringList &assignments)
{
    ConfigEdit edit;
    for (const QString &assignment : assignments)
        edit.Add(assignment);
    if (edit.Mac())
        throw UsageError(edit.MacAssignment() + QStringLiteral(": the MAC address is read-only"));
    return edit;
}

ConfigEdit EditFromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw RunError(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    const ConfigEdit edit = ParseConfigText(QString::fromUtf8(file.readAll()), path);
    // An empty file, or one of comments only, is no backup: most likely the
    // wrong file, or one that a full disk cut.
    if (edit.IsEmpty())
        throw RunError(QStringLiteral("%1 holds no settings (key=value lines, as config save writes them)").arg(path));
    return edit;
}

void Save(const QString &path, const QStringList &lines, const QString &gateway)
{
    QString text = QStringLiteral("# settings of the gateway at %1, read by corvane-cli config save\n").arg(gateway);
    for (const QString &line : lines)
        text += line + QLatin1Char('\n');
    // A backup is replaced whole or not at all.
    platform::SaveFile(path, text.toUtf8());
}

// The gateway's settings to show or to keep. A reply that no gateway sends
// (another program at the configuration port, a datagram of junk) is no
// settings: refused, naming the fields out of range.
protocol::TConfigReply ReadSettings(traffic::ConfigClient &client)
{
    const protocol::TConfigReply reply = client.Read();
    const QStringList fields = FieldsNoGatewayHolds(reply);
    if (!fields.isEmpty())
        throw RunError(QStringLiteral("the reply from %1 is not a gateway's reply; out of range: %2")
                           .arg(client.GatewayText(), fields.join(QStringLiteral(", "))));
    return reply;
}

} // namespace

void AddConfigOptions(platform::CommandLine &line)
{
    line.AddValue({QStringLiteral("config-port")}, QStringLiteral("PORT"),
                  QStringLiteral("the gateway's configuration port (3000)"));
    line.AddValue({QStringLiteral("timeout")}, QStringLiteral("MS"),
                  QStringLiteral("how long to wait for the gateway's answer; the request\n"
                                 "goes out three times within it (1000)"));
}

QString HostPortTaken()
{
    return QStringLiteral("another program holds it (a corvane-cli dump perhaps, which takes the gateway's traffic "
                          "at the same port): -P PORT asks from another port");
}

traffic::ConfigClientOptions ConfigOptions(const platform::CommandLine &line, const GatewayAddress &gateway)
{
    traffic::ConfigClientOptions options;
    options.gateway = {gateway.device.ip,
                       line.Port(QStringLiteral("config-port")).value_or(protocol::GatewayConfigPort)};
    options.bindIp = gateway.bind;
    options.hostPort = gateway.hostPort;
    options.timeoutMs = int(line.Number(QStringLiteral("timeout"), 1, 600000).value_or(options.timeoutMs));
    options.portTaken = HostPortTaken();
    return options;
}

// A file that holds another gateway's MAC address is a restore onto a new
// gateway: said, not refused.
void ChangeSettings(traffic::ConfigClient &client, const ConfigEdit &edit, const QString &source)
{
    const protocol::TConfigReply before = client.Read();
    if (edit.Mac() && *edit.Mac() != before.Mac) {
        PrintDiagnostic(Who, QStringLiteral("%1 holds the settings of %2; writing them to %3")
                      .arg(source, MacText(*edit.Mac()), MacText(before.Mac)));
    }
    protocol::TGatewayConfig wanted = before.Config;
    edit.ApplyTo(wanted);
    if (wanted.ToBytes() == before.Config.ToBytes()) {
        PrintDiagnostic(Who, QStringLiteral("nothing to change; the gateway at %1 holds these settings already")
                      .arg(client.GatewayText()));
        return;
    }
    protocol::TConfigReply kept;
    try {
        kept = client.Write(wanted);
    } catch (const traffic::ConfigError &error) {
        QString message = QStringLiteral("wrote the settings, then ") + error.Message;
        if (wanted.DevIP != before.Config.DevIP)
            message += QStringLiteral("; the new device_ip may answer instead");
        throw RunError(message);
    }
    const QStringList lost = ConfigChanges(wanted, kept.Config);
    if (!lost.isEmpty())
        throw RunError(QStringLiteral("the gateway at %1 did not keep what was written (written -> read back): %2")
                           .arg(client.GatewayText(), lost.join(QStringLiteral(", "))));
    Print(ConfigChanges(before.Config, kept.Config));
}

int RunConfig(const QStringList &arguments)
{
    platform::CommandLine line(QStringLiteral("corvane-cli config"),
                     QStringLiteral("[OPTIONS] show|set|save|load [KEY=VALUE...|FILE]"),
                     Description + ConfigKeysHelp().chopped(1));
    AddGatewayOptions(line, GatewayUse::Settings, false);
    AddConfigOptions(line);
    line.AddFlag({QStringLiteral("json")}, QStringLiteral("show: one JSON object instead of lines"));
    if (!line.ParseToRun(arguments))
        return 0;

    const traffic::ConfigClientOptions options = ConfigOptions(line, ReadGateway(line, GatewayUse::Settings));

    const QStringList positional = line.Positional();
    const QString action = positional.value(0);
    const QStringList rest = positional.mid(1);
    const bool json = line.IsSet(QStringLiteral("json"));
    if (json && action != QLatin1String("show"))
        throw UsageError(QStringLiteral("--json goes with show only"));

    // The whole request is checked here, before the gateway is asked anything.
    std::optional<ConfigEdit> edit;
    if (action == QLatin1String("show")) {
        if (!rest.isEmpty())
            throw UsageError(QStringLiteral("show takes no arguments, not '%1'").arg(rest.join(QLatin1Char(' '))));
    } else if (action == QLatin1String("set")) {
        if (rest.isEmpty())
            throw UsageError(QStringLiteral("set needs KEY=VALUE"));
        edit = EditOf(rest);
    } else if (action == QLatin1String("save") || action == QLatin1String("load")) {
        if (rest.size() != 1)
            throw UsageError(QStringLiteral("%1 takes one FILE").arg(action));
        if (action == QLatin1String("load"))
            edit = EditFromFile(rest[0]);
    } else {
        throw UsageError(action.isEmpty() ? QStringLiteral("an action is needed: show, set, save or load")
                                          : QStringLiteral("no action '%1'; show, set, save or load").arg(action));
    }

    traffic::ConfigClient client(options);
    if (edit) {
        ChangeSettings(client, *edit, rest.value(0));
    } else if (action == QLatin1String("save")) {
        Save(rest[0], ConfigLines(ReadSettings(client)), client.GatewayText());
    } else if (json) {
        PrintResult(ConfigJson(ReadSettings(client)));
    } else {
        Print(ConfigLines(ReadSettings(client)));
    }
    return 0;
}

} // namespace cli
