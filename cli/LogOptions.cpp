// SPDX-License-Identifier: GPL-3.0-or-later
#include "LogOptions.h"

#include "Channels.h"
#include "CommandLine.h"
#include "Errors.h"
#include "Messages.h"

namespace cli {

std::optional<logs::LogFormat> FormatOption(const platform::CommandLine &line, const QString &option)
{
    if (!line.IsSet(option))
        return std::nullopt;
    const QString name = line.Value(option);
    if (const auto format = logs::FormatNamed(name.toStdString()))
        return format;
    throw UsageError(QStringLiteral("%1 takes %2, not '%3'").arg(line.Display(option), QLatin1String(logs::FormatNames()), name));
}

std::vector<std::pair<std::string, int>> ReadChannelMap(const QStringList &values)
{
    std::vector<std::pair<std::string, int>> map;
    for (const QString &value : values) {
        const QString name = value.section(QLatin1Char('='), 0, 0);
        const QString channel = value.section(QLatin1Char('='), 1);
        bool number = false;
        int index = channel.toInt(&number) - 1;
        if (!number && channel.startsWith(QLatin1String("can")))
            index = channel.mid(3).toInt(&number);
        if (name.isEmpty() || !value.contains(QLatin1Char('=')) || !number || index < 0 || index >= logs::MaxChannels)
            throw UsageError(QStringLiteral("--map takes NAME=CHANNEL, the file's channel as it numbers it "
                                            "(1 to %1) or as canN (can0 the first), not '%2'")
                                 .arg(logs::MaxChannels)
                                 .arg(value));
        for (const auto &[other, taken] : map)
            if (taken == index || other == name.toStdString())
                throw UsageError(QStringLiteral("--map gives %1 twice").arg(other == name.toStdString() ? name : channel));
        map.emplace_back(name.toStdString(), index);
    }
    return map;
}

void PrintSkips(const QString &who, const std::vector<logs::Skip> &skips, std::uint64_t count)
{
    for (const logs::Skip &skip : skips)
        PrintDiagnostic(who, QString::fromStdString(skip.where + ": " + skip.reason + "; skipped"));
    if (count > skips.size())
        PrintDiagnostic(who, QStringLiteral("and %1 more lines skipped").arg(count - skips.size()));
}

void PrintChosen(const QString &who, const logs::LogWriter &writer) { PrintChosen(who, writer.Chosen()); }

void PrintChosen(const QString &who, const std::vector<std::pair<std::string, int>> &chosen)
{
    for (const auto &[name, channel] : chosen)
        PrintDiagnostic(who, QStringLiteral("%1 on channel %2 (%3)")
                                 .arg(QString::fromStdString(name))
                                 .arg(channel + 1)
                                 .arg(QString::fromUtf8(logs::ChannelInterface(channel).data())));
}

} // namespace cli
