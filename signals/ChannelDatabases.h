// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DbcDatabase.h"
#include "DbcLoad.h"
#include "FrameDecoder.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dbc {

// "[CHANNEL=]FILE", as --dbc takes it: "can0=engine.dbc" serves can0,
// "127.0.0.111/can1=body.dbc" a gateway's can1, "engine.dbc" every channel
// (an empty channel). CHANNEL is a word without '/', or ADDRESS/WORD; a path
// with '=' in it needs a folder before it ("./a=b.dbc").
struct ChannelFile {
    std::string channel;
    std::string path;
};
ChannelFile SplitChannelFile(std::string_view argument);

// The databases of a gateway's buses: two channels are usually two buses
// with two databases, and a database of no channel serves every channel
// that has none of its own.
class ChannelDatabases {
public:
    struct Entry {
        std::string channel; // empty: every channel
        std::string path;
        std::unique_ptr<Database> database; // where the decoder points
        std::unique_ptr<FrameDecoder> decoder;
        // What the file's warnings say, as DiagnosticLines gives them.
        std::vector<std::string> warnings;
        int warningCount = 0;
    };

    // Reads "[CHANNEL=]FILE" by the policy; throws LoadError, keeping what
    // it had.
    const Entry &Load(std::string_view argument, const LoadPolicy &policy);
    // Puts database in the place of the one of the same channel, if any.
    const Entry &Set(std::string channel, std::string path, Database database);
    // The channel's own, else the one of every channel; null for none.
    const Entry *For(std::string_view channel) const;
    // The one given for exactly this channel (empty: every channel), or null.
    const Entry *Exactly(std::string_view channel) const;
    const std::vector<std::unique_ptr<Entry>> &Entries() const { return entries; }

private:
    static std::unique_ptr<Entry> NewEntry(std::string channel, std::string path, Database database);
    const Entry &Put(std::unique_ptr<Entry> entry);

    // Entries stay where they are while others are added.
    std::vector<std::unique_ptr<Entry>> entries;
};

} // namespace dbc
