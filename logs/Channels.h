// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace logs {

// The most channels a log of these formats numbers.
constexpr int MaxChannels = 256;

// "can0" for a file's first channel (ASC 1, BLF 1, TRC bus 1), "can1" for
// the second, and so on: the interface a reader gives its frames, valid for
// as long as the program runs. index from 0 to MaxChannels - 1.
std::string_view ChannelInterface(int index);

// Which channel of a file, from 0, an interface's frames are written on:
// canN on N, unless --map says otherwise; other names on the lowest channel
// not yet taken, in the order they first come. The mapping of the other
// names is told (Chosen), so that a reader of the file can tell them apart.
class ChannelMap {
public:
    // NAME=CHANNEL pairs, the file's channel counted from 0.
    explicit ChannelMap(std::vector<std::pair<std::string, int>> given = {});

    // None where every channel is taken.
    std::optional<int> FileChannel(std::string_view interface);
    // The names given a channel of their own, in the order they came.
    const std::vector<std::pair<std::string, int>> &Chosen() const { return chosen; }

private:
    std::map<std::string, int, std::less<>> channels;
    std::vector<bool> taken;
    std::vector<std::pair<std::string, int>> chosen;
};

} // namespace logs
