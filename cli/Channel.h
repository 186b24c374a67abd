#pragma once

#include <QString>

namespace cli {

// The interface names of the two channels, as logs and filters write them.
inline const char *ChannelName(int channel) { return channel == 0 ? "can0" : "can1"; }

// 0 for can0, 1 for can1, -1 for any other text.
inline int ChannelOf(QStringView text)
{
    if (text == QLatin1String("can0"))
        return 0;
    if (text == QLatin1String("can1"))
        return 1;
    return -1;
}

} // namespace cli
