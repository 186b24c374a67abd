// SPDX-License-Identifier: GPL-3.0-or-later
#include "DbcSet.h"

namespace scope {

DbcSet::DbcSet(bool strict)
{
    policy.strict = strict;
    policy.replaceSameChannel = true;
}

DbcFile DbcSet::Read(const QString &argument, const dbc::LoadPolicy &policy)
{
    const dbc::ChannelFile file = dbc::SplitChannelFile(argument.toStdString());
    if (!file.channel.empty() && file.channel != "can0" && file.channel != "can1")
        throw DbcError(QStringLiteral("'%1' names no channel: write can0=FILE, can1=FILE or FILE (both)")
                           .arg(argument));
    DbcFile read;
    try {
        read.databases.Load(argument.toStdString(), policy);
    } catch (const dbc::LoadError &error) {
        throw DbcError(QString::fromStdString(error.what()));
    }
    return read;
}

void DbcSet::Put(DbcFile file)
{
    const std::string &channel = file.Entry().channel;
    const Slot slot = channel.empty() ? BothSlot : channel == "can0" ? Can0Slot : Can1Slot;
    files[slot] = std::move(file);
}

const DbcFile *DbcSet::FileFor(int channel) const
{
    const std::optional<DbcFile> &own = files[channel == 0 ? Can0Slot : Can1Slot];
    const std::optional<DbcFile> &shared = own ? own : files[BothSlot];
    return shared ? &*shared : nullptr;
}

const dbc::FrameDecoder *DbcSet::For(int channel) const
{
    const DbcFile *file = FileFor(channel);
    return file ? file->Entry().decoder.get() : nullptr;
}

const dbc::Database *DbcSet::DatabaseFor(int channel) const
{
    const DbcFile *file = FileFor(channel);
    return file ? file->Entry().database.get() : nullptr;
}

QStringList DbcSet::Warnings() const
{
    QStringList lines;
    for (const std::optional<DbcFile> &file : files)
        if (file)
            for (const std::string &line : file->Entry().warnings)
                lines << QString::fromStdString(line);
    return lines;
}

int DbcSet::WarningCount() const
{
    int count = 0;
    for (const std::optional<DbcFile> &file : files)
        if (file)
            count += file->Entry().warningCount;
    return count;
}

} // namespace scope
