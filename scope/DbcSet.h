// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ChannelDatabases.h"
#include "Exceptions.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace scope {

// A DBC file that could not be read or is refused: the reasons, each as
// "FILE:LINE:COLUMN: error: ...", the first ten and then a count.
class DbcError : public platform::Exception {
public:
    using Exception::Exception;
};

// One DBC file read for can0, can1 or both, its decoder built: made on a
// worker thread, since a file of a whole vehicle takes seconds, and then
// put into the window's DbcSet on the window's thread.
class DbcFile {
public:
    const dbc::ChannelDatabases::Entry &Entry() const { return *databases.Entries().front(); }

private:
    friend class DbcSet;
    dbc::ChannelDatabases databases; // of this one file
};

// The DBC files the window decodes by: one for can0, one for can1, or one
// for both (for a channel that has none of its own). A file put in for a
// channel takes the place of the one it had.
class DbcSet {
public:
    explicit DbcSet(bool strict = false);

    const dbc::LoadPolicy &Policy() const { return policy; }
    // Reads "[CHANNEL=]FILE" as --dbc takes it; CHANNEL is can0 or can1.
    // Touches no set, so it runs on any thread. Throws DbcError.
    static DbcFile Read(const QString &argument, const dbc::LoadPolicy &policy);
    // The file's warnings stay with it (Warnings).
    void Put(DbcFile file);

    const dbc::FrameDecoder *For(int channel) const;
    const dbc::Database *DatabaseFor(int channel) const;
    // The warnings of every file loaded, as DiagnosticLines gives them,
    // and how many there are in all.
    QStringList Warnings() const;
    int WarningCount() const;

private:
    // Both channels', can0's, can1's.
    enum Slot { BothSlot, Can0Slot, Can1Slot, SlotCount };
    const DbcFile *FileFor(int channel) const;

    dbc::LoadPolicy policy;
    std::optional<DbcFile> files[SlotCount];
};

} // namespace scope
