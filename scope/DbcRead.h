// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DbcSet.h"
#include "Expected.h"

#include <QFutureWatcher>
#include <QString>
#include <functional>
#include <memory>

namespace scope {

// Reads a DBC file on a worker thread, so that the window goes on while a
// file of a whole vehicle is read and its decoder built; done runs on the
// thread that made the read once it is over. Destroyed before that, the
// read is dropped: the reader cannot stop midway, so it runs to its end on
// the worker, which owns all it touches, and what it read is thrown away.
class DbcRead {
public:
    DbcRead(QString argument, const dbc::LoadPolicy &policy, std::function<void()> done);

    // "[CHANNEL=]FILE", as asked.
    const QString &Argument() const { return argument; }
    // Once done has run: the file, or why it was not read.
    platform::Expected<DbcFile> Take();

private:
    using Result = std::shared_ptr<platform::Expected<DbcFile>>;

    const QString argument;
    QFutureWatcher<Result> watcher;
};

} // namespace scope
