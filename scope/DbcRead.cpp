// SPDX-License-Identifier: GPL-3.0-or-later
#include "DbcRead.h"

#include <QtConcurrent/QtConcurrentRun>

namespace scope {

DbcRead::DbcRead(QString path, const dbc::LoadPolicy &policy, std::function<void()> done) : argument(std::move(path))
{
    // Queued, so that done may destroy this read: the watcher is then no
    // longer in its signal.
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &watcher, std::move(done), Qt::QueuedConnection);
    watcher.setFuture(QtConcurrent::run([argument = argument, policy]() -> Result {
        try {
            return std::make_shared<platform::Expected<DbcFile>>(DbcSet::Read(argument, policy));
        } catch (const std::exception &error) {
            // DbcError's text, or the few words of memory running out.
            return std::make_shared<platform::Expected<DbcFile>>(platform::Failure{QString::fromUtf8(error.what())});
        }
    }));
}

platform::Expected<DbcFile> DbcRead::Take() { return std::move(*watcher.result()); }

} // namespace scope
