// SPDX-License-Identifier: GPL-3.0-or-later
#include "AddressRange.h"

#include "Exceptions.h"
#include "ValueText.h"

#include <QtEndian>

namespace platform {
namespace {

constexpr std::uint32_t MulticastFirst = 0xE0000000; // 224.0.0.0
constexpr std::uint32_t MulticastLast = 0xEFFFFFFF;  // 239.255.255.255

std::optional<std::uint32_t> HostOrder(QStringView text)
{
    const std::optional<std::uint32_t> ip = ParseIpv4(text);
    if (!ip)
        return std::nullopt;
    return qFromBigEndian(*ip);
}

[[noreturn]] void NoRange(QStringView text)
{
    throw UsageError(QStringLiteral("'%1' is no range of addresses: write %2").arg(text.toString(), AddressRangeForm()));
}

std::optional<AddressRange> Subnet(QStringView address, QStringView bits)
{
    const std::optional<std::uint32_t> ip = HostOrder(address);
    const std::optional<long long> prefix = ParseWholeNumber(bits, 0, 32);
    if (!ip || !prefix || bits.startsWith(QLatin1Char('-')))
        return std::nullopt;
    const std::uint32_t mask = *prefix == 0 ? 0 : ~std::uint32_t(0) << (32 - *prefix);
    const AddressRange whole{*ip & mask, (*ip & mask) | ~mask};
    // A /31 has no network or broadcast address (RFC 3021), a /32 is one host.
    if (*prefix >= 31)
        return whole;
    return AddressRange{whole.first + 1, whole.last - 1};
}

std::optional<AddressRange> Span(QStringView from, QStringView to)
{
    const std::optional<std::uint32_t> first = HostOrder(from);
    if (!first)
        return std::nullopt;
    std::optional<std::uint32_t> last = HostOrder(to);
    if (!last) {
        const std::optional<long long> octet = ParseWholeNumber(to, 0, 255);
        if (!octet || to.startsWith(QLatin1Char('-')) || (to.size() > 1 && to[0] == QLatin1Char('0')))
            return std::nullopt;
        last = (*first & 0xFFFFFF00) | std::uint32_t(*octet);
    }
    if (*last < *first)
        return std::nullopt;
    return AddressRange{*first, *last};
}

} // namespace

AddressRange ReadAddressRange(QStringView text)
{
    std::optional<AddressRange> range;
    if (const qsizetype slash = text.indexOf(QLatin1Char('/')); slash >= 0)
        range = Subnet(text.left(slash), text.mid(slash + 1));
    else if (const qsizetype dash = text.indexOf(QLatin1Char('-')); dash >= 0)
        range = Span(text.left(dash), text.mid(dash + 1));
    else if (const std::optional<std::uint32_t> ip = HostOrder(text))
        range = AddressRange{*ip, *ip};
    if (!range)
        NoRange(text);
    // Nothing answers these as one gateway: a request to them reaches every
    // host there is, or none.
    if (range->first == 0)
        throw UsageError(QStringLiteral("'%1' holds 0.0.0.0, which is no gateway's address").arg(text.toString()));
    if (range->last == 0xFFFFFFFF)
        throw UsageError(
            QStringLiteral("'%1' holds 255.255.255.255, the broadcast address: name gateways' own addresses")
                .arg(text.toString()));
    if (range->first <= MulticastLast && range->last >= MulticastFirst)
        throw UsageError(QStringLiteral("'%1' holds multicast addresses (224.0.0.0 to 239.255.255.255), which "
                                        "are no gateway's address")
                             .arg(text.toString()));
    return *range;
}

QString AddressRangeForm()
{
    return QStringLiteral("ADDRESS/BITS (192.168.0.0/24), ADDRESS-LAST (192.168.0.100-120) or one IPv4 address");
}

} // namespace platform
