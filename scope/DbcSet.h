// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ChannelDatabases.h"
#include "Exceptions.h"

#include <QString>
#include <QStringList>

namespace scope {

// A DBC file that could not be read or is refused: the reasons, each as
// "FILE:LINE:COLUMN: error: ...", the first ten and then a count.
class DbcError : public platform::Exception {
public:
    using Exception::Exception;
};

// The DBC files the window decodes by: one for can0, one for can1, or one
// for both (for a channel that has none of its own). A file opened for a
// channel takes the place of the one it had.
class DbcSet {
public:
    explicit DbcSet(bool strict = false);

    // Reads "[CHANNEL=]FILE" as --dbc takes it; CHANNEL is can0 or can1.
    // Throws DbcError and keeps what it had. The file's warnings stay with
    // it (Warnings).
    void Load(const QString &argument);
    const dbc::FrameDecoder *For(int channel) const;
    const dbc::Database *DatabaseFor(int channel) const;
    // The warnings of every file loaded, as DiagnosticLines gives them,
    // and how many there are in all.
    QStringList Warnings() const;
    int WarningCount() const;

private:
    dbc::LoadPolicy policy;
    dbc::ChannelDatabases databases;
};

} // namespace scope
