// SPDX-License-Identifier: GPL-3.0-or-later
#include "FrameSelection.h"

#include "Errors.h"
#include "GatewayChannel.h"

#include <QRegularExpression>

namespace cli {
namespace {

// The flags of a Linux CAN identifier, which filters test with the rest.
constexpr std::uint32_t ExtendedFlag = 0x80000000;
constexpr std::uint32_t RemoteFlag = 0x40000000;
constexpr std::uint32_t ErrorFlag = 0x20000000;
constexpr std::uint32_t StandardMask = 0x7FF;

std::uint32_t IdWithFlags(const protocol::BusFrame &frame)
{
    return frame.id | (frame.extended ? ExtendedFlag : 0) | (frame.remote ? RemoteFlag : 0);
}

} // namespace

bool FrameSelection::Source::Passes(const protocol::BusFrame &frame) const
{
    if (filters.empty())
        return true;
    const std::uint32_t id = IdWithFlags(frame);
    for (const Filter &filter : filters) {
        const bool match = ((id & filter.mask) == filter.id) != filter.inverted;
        if (match && !join)
            return true;
        if (!match && join)
            return false;
    }
    return join;
}

FrameSelection FrameSelection::Parse(const QStringList &arguments,
                                     const std::function<Interface(QStringView interface)> &interfaceOf)
{
    static const QRegularExpression FilterPattern(
        QStringLiteral("^([0-9A-Fa-f]{1,8})([:~])([0-9A-Fa-f]{1,8})$"));
    FrameSelection selection;
    for (const QString &argument : arguments.isEmpty() ? QStringList{QStringLiteral("any")} : arguments) {
        const QStringList parts = argument.split(QLatin1Char(','));
        Source source;
        const Interface interface = interfaceOf(parts[0]);
        source.gateway = interface.gateway;
        source.channel = interface.channel;
        for (const QString &part : parts.mid(1)) {
            if (part == QLatin1String("j") || part == QLatin1String("J")) {
                source.join = true;
                continue;
            }
            const QRegularExpressionMatch match = FilterPattern.match(part);
            if (!match.hasMatch())
                throw UsageError(QStringLiteral("'%1': a filter is ID:MASK or ID~MASK in hex, or j, not '%2'")
                                     .arg(argument, part));
            std::uint32_t id = match.captured(1).toUInt(nullptr, 16);
            std::uint32_t mask = match.captured(3).toUInt(nullptr, 16) & ~ErrorFlag;
            if (match.capturedLength(1) == 8)
                id |= ExtendedFlag;
            // As the kernel does: a mask that asks for the frame kind, with an
            // identifier of a standard frame, compares 11 bits only.
            if ((mask & ExtendedFlag) && !(id & ExtendedFlag))
                mask &= StandardMask | ExtendedFlag | RemoteFlag;
            source.filters.push_back({id & mask, mask, match.captured(2) == QLatin1String("~")});
        }
        selection.sources.push_back(std::move(source));
    }
    return selection;
}

bool FrameSelection::Accepts(std::size_t gateway, int channel, const protocol::BusFrame &frame) const
{
    for (const Source &source : sources)
        if (source.gateway == gateway && (source.channel == protocol::AnyChannel || source.channel == channel) && source.Passes(frame))
            return true;
    return false;
}

} // namespace cli
