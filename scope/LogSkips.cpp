// SPDX-License-Identifier: GPL-3.0-or-later
#include "LogSkips.h"

#include <QObject>

namespace scope {

QString SkipsText(const LoadedLog &log)
{
    if (log.skipCount == 0)
        return {};
    // A skip's place is "FILE:LINE" or "FILE:OFFSET"; the file is the one shown.
    const QString place = (log.binary ? QObject::tr("offset %1") : QObject::tr("line %1"))
                              .arg(QString::fromStdString(log.skips.front().where).section(QLatin1Char(':'), -1));
    return log.skipCount == 1 ? QObject::tr("1 skipped, at %1").arg(place)
                              : QObject::tr("%1 skipped, first at %2").arg(log.skipCount).arg(place);
}

QString SkipsList(const LoadedLog &log)
{
    QStringList lines;
    for (const logs::Skip &skip : log.skips)
        lines << QString::fromStdString(skip.where + ": " + skip.reason);
    if (log.skipCount > log.skips.size())
        lines << QObject::tr("and %1 more").arg(log.skipCount - log.skips.size());
    return lines.join(QLatin1Char('\n'));
}

} // namespace scope
