// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ChannelDatabases.h"
#include "Exceptions.h"

#include <QString>
#include <QStringList>

namespace scope {

// A DBC file that could not be read or holds errors: the reasons, each as
// "FILE:LINE:COLUMN: error: ...".
class DbcError : public platform::Exception {
public:
    using Exception::Exception;
};

// The DBC files the window decodes by: one for can0, one for can1, or one
// for both (for a channel that has none of its own).
class DbcSet {
public:
    // Reads "[CHANNEL=]FILE" as --dbc takes it; CHANNEL is can0 or can1.
    // Throws DbcError and keeps what it had.
    void Load(const QString &argument);
    const dbc::FrameDecoder *For(int channel) const;
    const dbc::Database *DatabaseFor(int channel) const;
    // The files as --dbc takes them, in the order loaded.
    QStringList Arguments() const;
    bool Empty() const { return databases.Entries().empty(); }

private:
    dbc::ChannelDatabases databases;
};

} // namespace scope
