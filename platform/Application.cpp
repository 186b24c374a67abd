// SPDX-License-Identifier: GPL-3.0-or-later
#include "Application.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace platform {
namespace {

QString &StoredTitle()
{
    static QString title;
    return title;
}

} // namespace

QString TitleFromFileName(QString name)
{
    if (name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        name.chop(4);
    return name.left(1) + name.mid(1).toLower();
}

QString ApplicationTitle()
{
    const QString &title = StoredTitle();
    return title.isEmpty()
        ? TitleFromFileName(QFileInfo(QCoreApplication::applicationFilePath()).fileName())
        : title;
}

void SetApplicationTitle(const QString &title) { StoredTitle() = title; }

} // namespace platform
