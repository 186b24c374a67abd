// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ChannelDatabases.h"
#include "FrameDecoder.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

// The DBC files of --dbc [CHANNEL=]FILE, each read once: two channels are
// usually two buses with two databases; a file without CHANNEL= serves
// every channel that has none of its own.
class DbcFiles {
public:
    // Reads every file, printing its warnings on standard error as
    // "FILE:LINE:COLUMN: warning: ..."; a file that cannot be read, or that
    // holds errors (all of them printed), is a RunError; two files for one
    // channel are a UsageError.
    static DbcFiles Load(const QStringList &arguments, const QString &who);

    // The decoder for a channel ("can0"), or null where no file serves it.
    const dbc::FrameDecoder *For(std::string_view channel) const;
    // The message named so in the file of the channel; a RunError naming
    // the file where it has none.
    const dbc::Message &Message(std::string_view channel, const std::string &name) const;

private:
    dbc::ChannelDatabases files;
};

// A whole file's bytes; a RunError naming it where it cannot be read.
QByteArray ReadFileBytes(const QString &path);

// Reads a DBC file, printing its diagnostics; a RunError when it cannot be
// read or holds errors.
std::unique_ptr<dbc::Database> ReadDbcFile(const QString &path, const QString &who);

} // namespace cli
