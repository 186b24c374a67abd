// SPDX-License-Identifier: GPL-3.0-or-later
#include "Channels.h"

#include <array>
#include <charconv>

namespace logs {
namespace {

// canN with N a number of no leading zero, below MaxChannels.
std::optional<int> CanNumber(std::string_view interface)
{
    if (interface.size() < 4 || interface.substr(0, 3) != "can" || (interface[3] == '0' && interface.size() > 4))
        return std::nullopt;
    int number = 0;
    const auto [end, error] = std::from_chars(interface.data() + 3, interface.data() + interface.size(), number);
    if (error != std::errc() || end != interface.data() + interface.size() || number >= MaxChannels)
        return std::nullopt;
    return number;
}

} // namespace

std::string_view ChannelInterface(int index)
{
    static const std::array<std::string, MaxChannels> names = [] {
        std::array<std::string, MaxChannels> made;
        for (int i = 0; i < MaxChannels; ++i)
            made[std::size_t(i)] = "can" + std::to_string(i);
        return made;
    }();
    return names[std::size_t(index)];
}

ChannelMap::ChannelMap(std::vector<std::pair<std::string, int>> given) : taken(MaxChannels, false)
{
    for (auto &[name, channel] : given) {
        taken[std::size_t(channel)] = true;
        channels.emplace(std::move(name), channel);
    }
}

std::optional<int> ChannelMap::FileChannel(std::string_view interface)
{
    if (const auto found = channels.find(interface); found != channels.end())
        return found->second;
    int channel = -1;
    if (const std::optional<int> number = CanNumber(interface); number && !taken[std::size_t(*number)]) {
        channel = *number;
    } else {
        for (int free = 0; free < MaxChannels && channel < 0; ++free)
            if (!taken[std::size_t(free)])
                channel = free;
        if (channel < 0)
            return std::nullopt;
        chosen.emplace_back(std::string(interface), channel);
    }
    taken[std::size_t(channel)] = true;
    channels.emplace(std::string(interface), channel);
    return channel;
}

} // namespace logs
