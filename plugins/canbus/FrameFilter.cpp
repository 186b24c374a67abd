// SPDX-License-Identifier: GPL-3.0-or-later
#include "FrameFilter.h"

namespace canbus {
namespace {

bool Matches(const QCanBusDevice::Filter &filter, const QCanBusFrame &frame)
{
    if ((frame.frameId() & filter.frameIdMask) != (filter.frameId & filter.frameIdMask))
        return false;
    if (filter.type != QCanBusFrame::InvalidFrame && filter.type != frame.frameType())
        return false;
    const QCanBusDevice::Filter::FormatFilter format = frame.hasExtendedFrameFormat()
        ? QCanBusDevice::Filter::MatchExtendedFormat
        : QCanBusDevice::Filter::MatchBaseFormat;
    return (filter.format & format) != 0;
}

} // namespace

platform::Expected<FrameFilter> FrameFilter::FromParameter(const QVariant &value)
{
    FrameFilter filter;
    if (!value.isValid())
        return filter;
    if (!value.canConvert<QList<QCanBusDevice::Filter>>())
        return platform::Failure{QStringLiteral("RawFilterKey takes a QList<QCanBusDevice::Filter>, not a %1")
                                     .arg(QLatin1String(value.typeName()))};
    filter.filters = value.value<QList<QCanBusDevice::Filter>>();
    for (const QCanBusDevice::Filter &one : std::as_const(filter.filters)) {
        if (one.type == QCanBusFrame::UnknownFrame)
            return platform::Failure{QStringLiteral("a filter of frame type UnknownFrame matches nothing")};
        if (one.frameId > 0x1FFFFFFFu)
            return platform::Failure{
                QStringLiteral("filter identifier 0x%1 is longer than 29 bits").arg(one.frameId, 0, 16)};
    }
    return filter;
}

bool FrameFilter::Accepts(const QCanBusFrame &frame) const
{
    if (filters.isEmpty())
        return true;
    for (const QCanBusDevice::Filter &filter : filters) {
        if (Matches(filter, frame))
            return true;
    }
    return false;
}

} // namespace canbus
