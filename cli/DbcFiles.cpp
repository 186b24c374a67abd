// SPDX-License-Identifier: GPL-3.0-or-later
#include "DbcFiles.h"

#include "CommandLine.h"
#include "Errors.h"
#include "Messages.h"

namespace cli {
namespace {

void PrintLines(const QString &who, const std::vector<std::string> &lines)
{
    for (const std::string &line : lines)
        PrintDiagnostic(who, QString::fromStdString(line));
}

// A refused file's reasons go to standard error line by line, as its
// warnings do; the error that ends the command is the last of them.
[[noreturn]] void Fail(const QString &who, const dbc::LoadError &error)
{
    const QStringList lines = QString::fromStdString(error.what()).split(QLatin1Char('\n'));
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        PrintDiagnostic(who, lines[i]);
    if (error.usage)
        throw UsageError(QStringLiteral("--dbc: ") + lines.back());
    throw RunError(lines.back());
}

} // namespace

void AddStrictDbcFlag(platform::CommandLine &line)
{
    line.AddFlag({QStringLiteral("strict-dbc")},
                 QStringLiteral("refuse a DBC file that holds any warning (overlapping signals, signals "
                                "past their frame, identifiers out of range), as strict readers do"));
}

dbc::LoadPolicy DbcPolicy(const platform::CommandLine &line)
{
    dbc::LoadPolicy policy;
    policy.strict = line.IsSet(QStringLiteral("strict-dbc"));
    return policy;
}

std::unique_ptr<dbc::Database> LoadDbcFile(const QString &path, const QString &who, const dbc::LoadPolicy &policy)
{
    try {
        dbc::ReadResult read = dbc::LoadDbc(path.toStdString(), policy);
        PrintLines(who, dbc::DiagnosticLines(path.toStdString(), read));
        return std::make_unique<dbc::Database>(std::move(read.database));
    } catch (const dbc::LoadError &error) {
        Fail(who, error);
    }
}

DbcFiles DbcFiles::Load(const QStringList &arguments, const QString &who, const dbc::LoadPolicy &policy,
                        const ChannelResolver &resolve)
{
    DbcFiles loaded;
    for (const QString &argument : arguments) {
        std::string text = argument.toStdString();
        if (resolve) {
            const dbc::ChannelFile file = dbc::SplitChannelFile(text);
            if (!file.channel.empty())
                text = resolve(file.channel) + "=" + file.path;
        }
        try {
            PrintLines(who, loaded.files.Load(text, policy).warnings);
        } catch (const dbc::LoadError &error) {
            Fail(who, error);
        }
    }
    return loaded;
}

const dbc::FrameDecoder *DbcFiles::For(std::string_view channel) const
{
    const dbc::ChannelDatabases::Entry *file = files.For(channel);
    return file ? file->decoder.get() : nullptr;
}

const dbc::Message &DbcFiles::Message(std::string_view channel, const std::string &name) const
{
    const dbc::ChannelDatabases::Entry *file = files.For(channel);
    if (!file)
        throw UsageError(QStringLiteral("no --dbc file serves %1").arg(QString::fromUtf8(channel.data(), qsizetype(channel.size()))));
    if (const dbc::Message *message = file->database->Find(name))
        return *message;
    throw UsageError(QStringLiteral("%1 has no message %2").arg(QString::fromStdString(file->path), QString::fromStdString(name)));
}

std::vector<std::string> DbcFiles::Channels() const
{
    std::vector<std::string> channels;
    for (const auto &entry : files.Entries())
        channels.push_back(entry->channel);
    return channels;
}

} // namespace cli
