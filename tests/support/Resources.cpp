// SPDX-License-Identifier: GPL-3.0-or-later
#include "Resources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <malloc.h>
#include <unistd.h>

namespace testsupport {

int OpenSocketCount()
{
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    int sockets = 0;
    for (const QString &entry : descriptors.entryList(QDir::Files | QDir::System))
        if (QFileInfo(descriptors.filePath(entry)).symLinkTarget().contains(QLatin1String("socket:")))
            ++sockets;
    return sockets;
}

long ResidentKilobytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * (::sysconf(_SC_PAGESIZE) / 1024) : -1;
}

long SettledHeapKilobytes()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const struct mallinfo2 info = ::mallinfo2();
    return long((info.uordblks + info.hblkhd) / 1024);
}

} // namespace testsupport
