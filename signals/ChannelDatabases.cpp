// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChannelDatabases.h"

namespace dbc {

ChannelFile SplitChannelFile(std::string_view argument)
{
    const std::size_t equals = argument.find('=');
    if (equals != std::string_view::npos && equals > 0 && argument.substr(0, equals).find('/') == std::string_view::npos)
        return {std::string(argument.substr(0, equals)), std::string(argument.substr(equals + 1))};
    return {std::string(), std::string(argument)};
}

const ChannelDatabases::Entry &ChannelDatabases::Set(std::string channel, std::string path, Database database)
{
    auto entry = std::make_unique<Entry>();
    entry->channel = std::move(channel);
    entry->path = std::move(path);
    entry->database = std::make_unique<Database>(std::move(database));
    entry->decoder = std::make_unique<FrameDecoder>(*entry->database);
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
