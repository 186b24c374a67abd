// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BusFrame.h"

#include <QStringList>
#include <QStringView>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace cli {

// The frames a dump shows, chosen as candump's interface arguments choose
// them: an interface (a channel of a gateway, or both), each followed by comma-separated
// filters:
//   <id>:<mask>  passes a frame when frame id & mask == id & mask
//   <id>~<mask>  passes a frame when they differ
//   j            a frame must pass every filter of the argument, not one
// The id and mask are hex; an id of 8 digits marks an extended frame, as
// the kernel's filters have it (bit 31 of a mask asks for the frame kind,
// bit 30 for remote frames). A frame is shown when one argument passes it.
class FrameSelection {
public:
    // What an interface names: a gateway, by its place among the dump's
    // gateways, and its channel, 0, 1 or protocol::AnyChannel.
    struct Interface {
        std::size_t gateway = 0;
        int channel = 0;
    };

    // Each argument's interface, the text up to the first comma, is read by
    // interfaceOf (a name it refuses is its UsageError). No arguments: "any"
    // of the gateway at place 0, every frame of both channels. A bad filter
    // is a UsageError that names it.
    static FrameSelection Parse(const QStringList &arguments,
                                const std::function<Interface(QStringView interface)> &interfaceOf);

    bool Accepts(std::size_t gateway, int channel, const protocol::BusFrame &frame) const;

private:
    struct Filter {
        std::uint32_t id;   // masked, with the kernel's flags
        std::uint32_t mask;
        bool inverted;
    };
    struct Source {
        std::size_t gateway;
        int channel; // protocol::AnyChannel: either
        std::vector<Filter> filters;
        bool join = false;
        bool Passes(const protocol::BusFrame &frame) const;
    };

    std::vector<Source> sources;
};

} // namespace cli
