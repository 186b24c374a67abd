// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChannelDatabases.h"

namespace dbc {

namespace {

// A channel's name, as dump and candump name them ("can0", "g0.111c0"), or
// a gateway's channel ("127.0.0.111/can0", "127.0.0.111:4000/can1"); not a
// path such as "./a" or "logs/a".
bool IsChannel(std::string_view text)
{
    const std::size_t slash = text.find('/');
    if (slash == std::string_view::npos)
        return !text.empty() && text != "." && text != "..";
    const std::string_view gateway = text.substr(0, slash);
    const std::string_view channel = text.substr(slash + 1);
    return !gateway.empty() && gateway.find_first_not_of("0123456789.:") == std::string_view::npos &&
           gateway.find_first_of("0123456789") != std::string_view::npos && !channel.empty() &&
           channel.find('/') == std::string_view::npos;
}

} // namespace

ChannelFile SplitChannelFile(std::string_view argument)
{
    const std::size_t equals = argument.find('=');
    if (equals != std::string_view::npos && IsChannel(argument.substr(0, equals)))
        return {std::string(argument.substr(0, equals)), std::string(argument.substr(equals + 1))};
    return {std::string(), std::string(argument)};
}

const ChannelDatabases::Entry &ChannelDatabases::Load(std::string_view argument, const LoadPolicy &policy)
{
    ChannelFile file = SplitChannelFile(argument);
    if (file.path.empty())
        throw LoadError("'" + std::string(argument) + "' names no DBC file after its '='", true);
    if (!policy.replaceSameChannel)
        if (const Entry *other = Exactly(file.channel))
            throw LoadError(file.channel.empty()
                                ? "two files for every channel (" + other->path + " and " + file.path + ")"
                                : "two files for " + file.channel + " (" + other->path + " and " + file.path + ")",
                            true);
    ReadResult read = LoadDbc(file.path, policy);
    auto entry = NewEntry(std::move(file.channel), std::move(file.path), std::move(read.database));
    entry->warnings = DiagnosticLines(entry->path, read);
    entry->warningCount = read.warnings;
    return Put(std::move(entry));
}

const ChannelDatabases::Entry &ChannelDatabases::Set(std::string channel, std::string path, Database database)
{
    return Put(NewEntry(std::move(channel), std::move(path), std::move(database)));
}

std::unique_ptr<ChannelDatabases::Entry> ChannelDatabases::NewEntry(std::string channel, std::string path,
                                                                      Database database)
{
    auto entry = std::make_unique<Entry>();
    entry->channel = std::move(channel);
    entry->path = std::move(path);
    entry->database = std::make_unique<Database>(std::move(database));
    entry->decoder = std::make_unique<FrameDecoder>(*entry->database);
    return entry;
}

const ChannelDatabases::Entry &ChannelDatabases::Put(std::unique_ptr<Entry> entry)
{
    for (std::unique_ptr<Entry> &old : entries)
        if (old->channel == entry->channel) {
            old = std::move(entry);
            return *old;
        }
    entries.push_back(std::move(entry));
    return *entries.back();
}

const ChannelDatabases::Entry *ChannelDatabases::Exactly(std::string_view channel) const
{
    for (const std::unique_ptr<Entry> &entry : entries)
        if (entry->channel == channel)
            return entry.get();
    return nullptr;
}

const ChannelDatabases::Entry *ChannelDatabases::For(std::string_view channel) const
{
    if (const Entry *own = Exactly(channel))
        return own;
    return Exactly(std::string_view());
}

} // namespace dbc
