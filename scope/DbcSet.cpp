// SPDX-License-Identifier: GPL-3.0-or-later
#include "DbcSet.h"

#include "DbcReader.h"

#include <QFile>

namespace scope {
namespace {

// The first few errors tell what is wrong; a box of a hundred tells no more.
constexpr int ErrorsShown = 5;

} // namespace

void DbcSet::Load(const QString &argument)
{
    dbc::ChannelFile file = dbc::SplitChannelFile(argument.toStdString());
    const QString path = QString::fromStdString(file.path);
    if (!file.channel.empty() && file.channel != "can0" && file.channel != "can1")
        throw DbcError(QStringLiteral("'%1' names no channel: write can0=FILE, can1=FILE or FILE (both)")
                           .arg(argument));
    QFile input(path);
    if (!input.open(QIODevice::ReadOnly))
        throw DbcError(QStringLiteral("cannot read %1: %2").arg(path, input.errorString()));
    const QByteArray bytes = input.readAll();
    if (input.error() != QFileDevice::NoError)
        throw DbcError(QStringLiteral("cannot read %1: %2").arg(path, input.errorString()));
    dbc::ReadResult read = dbc::ReadDbc(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    QStringList errors;
    int errorCount = 0;
    for (const dbc::Diagnostic &diagnostic : read.diagnostics) {
        if (diagnostic.severity != dbc::Diagnostic::Error)
            continue;
        if (++errorCount <= ErrorsShown)
            errors << QString::fromStdString(dbc::FormatDiagnostic(file.path, diagnostic));
    }
    if (errorCount > ErrorsShown)
        errors << QStringLiteral("and %1 more").arg(errorCount - ErrorsShown);
    if (errorCount > 0)
        throw DbcError(errors.join(QLatin1Char('\n')));
    databases.Set(std::move(file.channel), std::move(file.path), std::move(read.database));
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

QStringList DbcSet::Arguments() const
{
    QStringList arguments;
    for (const auto &entry : databases.Entries())
        arguments << (entry->channel.empty() ? QString() : QString::fromStdString(entry->channel) + QLatin1Char('='))
                         + QString::fromStdString(entry->path);
    return arguments;
}

} // namespace scope
