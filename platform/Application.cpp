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

QString TitleFromExecutable()
{
    QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    if (name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        name.chop(4);
    return name.left(1).toUpper() + name.mid(1).toLower();
}

} // namespace

QString ApplicationTitle()
{
    const QString &title = StoredTitle();
    return title.isEmpty() ? TitleFromExecutable() : title;
}

void SetApplicationTitle(const QString &title) { StoredTitle() = title; }

} // namespace platform
