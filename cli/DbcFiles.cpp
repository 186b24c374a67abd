// SPDX-License-Identifier: GPL-3.0-or-later
#include "DbcFiles.h"

#include "DbcReader.h"
#include "Errors.h"
#include "Messages.h"

#include <QFile>

namespace cli {

QByteArray ReadFileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw RunError(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw RunError(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    return bytes;
}

std::unique_ptr<dbc::Database> ReadDbcFile(const QString &path, const QString &who)
{
    const QByteArray bytes = ReadFileBytes(path);
    dbc::ReadResult read = dbc::ReadDbc(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    int errors = 0;
    for (const dbc::Diagnostic &diagnostic : read.diagnostics) {
        PrintDiagnostic(who, QString::fromStdString(dbc::FormatDiagnostic(path.toStdString(), diagnostic)));
        errors += diagnostic.severity == dbc::Diagnostic::Error;
    }
    if (errors > 0)
        throw RunError(QStringLiteral("%1 holds %2 %3; 'corvane-cli dbc %1' shows what was read")
                           .arg(path)
                           .arg(errors)
                           .arg(errors == 1 ? "error" : "errors"));
    return std::make_unique<dbc::Database>(std::move(read.database));
}

DbcFiles DbcFiles::Load(const QStringList &arguments, const QString &who)
{
    DbcFiles loaded;
    for (const QString &argument : arguments) {
        dbc::ChannelFile file = dbc::SplitChannelFile(argument.toStdString());
        if (const dbc::ChannelDatabases::Entry *other = loaded.files.Exactly(file.channel)) {
            const QString path = QString::fromStdString(file.path);
            const QString otherPath = QString::fromStdString(other->path);
            throw UsageError(file.channel.empty()
                                 ? QStringLiteral("--dbc: two files for every channel (%1 and %2)").arg(otherPath, path)
                                 : QStringLiteral("--dbc: two files for %1 (%2 and %3)")
                                       .arg(QString::fromStdString(file.channel), otherPath, path));
        }
        std::unique_ptr<dbc::Database> database = ReadDbcFile(QString::fromStdString(file.path), who);
        loaded.files.Set(std::move(file.channel), std::move(file.path), std::move(*database));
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
    throw RunError(QStringLiteral("%1 has no message %2").arg(QString::fromStdString(file->path), QString::fromStdString(name)));
}

} // namespace cli
