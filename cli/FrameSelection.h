#pragma once

#include "BusFrame.h"

#include <QStringList>
#include <cstdint>
#include <vector>

namespace cli {

// The frames a dump shows, chosen as candump's interface arguments choose
// them: can0, can1 or any, each followed by comma-separated filters:
//   <id>:<mask>  passes a frame when frame id & mask == id & mask
//   <id>~<mask>  passes a frame when they differ
//   j            a frame must pass every filter of the argument, not one
// The id and mask are hex; an id of 8 digits marks an extended frame, as
// the kernel's filters have it (bit 31 of a mask asks for the frame kind,
// bit 30 for remote frames). A frame is shown when one argument passes it.
class FrameSelection {
public:
    // No arguments: every frame of both channels. A bad argument is a
    // UsageError that names it.
    static FrameSelection Parse(const QStringList &arguments);

    bool Accepts(int channel, const protocol::BusFrame &frame) const;

private:
    struct Filter {
        std::uint32_t id;   // masked, with the kernel's flags
        std::uint32_t mask;
        bool inverted;
    };
    struct Source {
        int channel; // -1: either
        std::vector<Filter> filters;
        bool join = false;
        bool Passes(const protocol::BusFrame &frame) const;
    };

    std::vector<Source> sources;
};

} // namespace cli
