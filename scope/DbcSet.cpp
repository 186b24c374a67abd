// SPDX-License-Identifier: GPL-3.0-or-later
#include "DbcSet.h"

namespace scope {

DbcSet::DbcSet(bool strict)
{
    policy.strict = strict;
    policy.replaceSameChannel = true;
}

void DbcSet::Load(const QString &argument)
{
    const dbc::ChannelFile file = dbc::SplitChannelFile(argument.toStdString());
    if (!file.channel.empty() && file.channel != "can0" && file.channel != "can1")
        throw DbcError(QStringLiteral("'%1' names no channel: write can0=FILE, can1=FILE or FILE (both)")
                           .arg(argument));
    try {
        databases.Load(argument.toStdString(), policy);
    } catch (const dbc::LoadError &error) {
        throw DbcError(QString::fromStdString(error.what()));
    }
}

const dbc::FrameDecoder *DbcSet::For(int channel) const
{
    const dbc::ChannelDatabases::Entry *entry = databases.For(channel == 0 ? "can0" : "can1");
    return entry ? entry->decoder.get() : nullptr;
}

const dbc::Database *DbcSet::DatabaseFor(int channel) const
{
    const dbc::ChannelDatabases::Entry *entry = databases.For(channel == 0 ? "can0" : "can1");
    return entry ? entry->database.get() : nullptr;
}

QStringList DbcSet::Warnings() const
{
    QStringList lines;
    for (const auto &entry : databases.Entries())
        for (const std::string &line : entry->warnings)
            lines << QString::fromStdString(line);
    return lines;
}

int DbcSet::WarningCount() const
{
    int count = 0;
    for (const auto &entry : databases.Entries())
        count += entry->warningCount;
    return count;
}

} // namespace scope
