// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Expected.h"

#include <QCanBusDevice>
#include <QList>
#include <QVariant>

namespace canbus {

// The frames a device lets through, by Qt's RawFilterKey rules: a frame
// passes when it matches one filter of the list (identifier under the mask,
// frame type unless the filter's is InvalidFrame, base or extended format),
// and every frame passes an empty list.
class FrameFilter {
public:
    FrameFilter() = default;
    // The filter a RawFilterKey value sets: an invalid value clears the
    // filter; a value that is no list of filters, a filter of type
    // UnknownFrame or an identifier beyond 29 bits is refused.
    static platform::Expected<FrameFilter> FromParameter(const QVariant &value);

    bool Accepts(const QCanBusFrame &frame) const;

private:
    QList<QCanBusDevice::Filter> filters;
};

} // namespace canbus
