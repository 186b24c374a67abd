// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ChannelDatabases.h"
#include "FrameDecoder.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class CommandLine;
}

namespace cli {

// --strict-dbc, on every command that takes --dbc.
void AddStrictDbcFlag(platform::CommandLine &line);
dbc::LoadPolicy DbcPolicy(const platform::CommandLine &line);

// The name that the command's frames carry for a --dbc CHANNEL; a
// UsageError for a channel that the command has no frames of.
using ChannelResolver = std::function<std::string(const std::string &channel)>;

// The DBC files of --dbc [CHANNEL=]FILE, each read once: two channels are
// usually two buses with two databases; a file without CHANNEL= serves
// every channel that has none of its own.
class DbcFiles {
public:
    // Reads every file by policy, printing its warnings on standard error
    // (the first ten, then a count). A file that cannot be read or is
    // refused (its reasons printed) is a RunError; no file after '=', or
    // two for one channel, a UsageError. resolve, where given, turns each
    // CHANNEL into the name the command's frames carry.
    static DbcFiles Load(const QStringList &arguments, const QString &who, const dbc::LoadPolicy &policy,
                         const ChannelResolver &resolve = {});

    // The decoder for a channel ("can0"), or null where no file serves it.
    const dbc::FrameDecoder *For(std::string_view channel) const;
    // The message named so in the file of the channel; a UsageError naming
    // the file where it has none.
    const dbc::Message &Message(std::string_view channel, const std::string &name) const;
    // The channels that files were given for, in the order given; empty
    // where one serves every channel.
    std::vector<std::string> Channels() const;

private:
    dbc::ChannelDatabases files;
};

// Reads one DBC file by policy, printing its warnings; a RunError when it
// cannot be read or is refused.
std::unique_ptr<dbc::Database> LoadDbcFile(const QString &path, const QString &who, const dbc::LoadPolicy &policy);

} // namespace cli
