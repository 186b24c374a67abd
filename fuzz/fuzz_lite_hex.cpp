// SPDX-License-Identifier: GPL-3.0-or-later
// The compact tester's two texts: the data field turned into a packet as
// Send does it, and received datagrams listed record by record among the
// dialog's own notices.

#include "AnsiText.h"
#include "Check.h"
#include "HexPacket.h"
#include "PacketListModel.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstring>
#include <cstddef>
#include <cstdint>
#include <fuzzer/FuzzedDataProvider.h>
#include <vector>

namespace {

constexpr int DataTextLimit = 40;   // bytes in the ANSI code page
constexpr std::size_t ReceiveBuffer = 1024;

void SendText(const QString &typed)
{
    const QByteArray text = lite::ToAnsiCodePage(typed);
    FUZZ_CHECK(text.size() <= typed.toUtf8().size());
    if (text.size() >= DataTextLimit)
        return;
    const int count = int(text.size() + 1) / 3;
    FUZZ_CHECK(count <= int(lite::PacketSize));
    std::array<std::uint8_t, lite::PacketSize> packet{};
    if (!lite::ParseHexText(text, count, packet.data()))
        return;
    // The packet's line shows each byte as the two digits that were typed.
    const QString line = lite::FormatPacketLine(packet.data());
    const QString digits = line.right(qsizetype(lite::PacketSize) * 3);
    for (int i = 0; i < count; ++i) {
        FUZZ_CHECK(digits[3 * i] == QChar(QLatin1Char(text[3 * i])).toLower());
        FUZZ_CHECK(digits[3 * i + 1] == QChar(QLatin1Char(text[3 * i + 1])).toLower());
    }
    for (int i = count; i < int(lite::PacketSize); ++i)
        FUZZ_CHECK(digits.mid(3 * i, 3) == QStringLiteral("00 "));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider input(data, size);

    // The field holds UTF-16, lone surrogates included.
    const std::vector<std::uint8_t> units =
        input.ConsumeBytes<std::uint8_t>(2 * input.ConsumeIntegralInRange<std::size_t>(0, 64));
    QString typed(qsizetype(units.size() / 2), Qt::Uninitialized);
    if (!typed.isEmpty())
        std::memcpy(typed.data(), units.data(), std::size_t(typed.size()) * 2);
    SendText(typed);

    lite::PacketListModel model;
    QStringList expected;
    while (input.remaining_bytes() > 0) {
        if (input.ConsumeBool()) {
            const QString note = QString::fromStdString(input.ConsumeRandomLengthString(16));
            model.AppendText(note);
            expected << note;
            continue;
        }
        const std::vector<std::uint8_t> datagram = input.ConsumeBytes<std::uint8_t>(
            input.ConsumeIntegralInRange<std::size_t>(0, ReceiveBuffer + 1));
        // The receive thread's rule: whole records that fit its buffer.
        const std::size_t count = datagram.size() / lite::PacketSize;
        if (datagram.size() > ReceiveBuffer || count == 0
            || datagram.size() % lite::PacketSize != 0)
            continue;
        model.AppendRecords(datagram.data(), count);
        for (std::size_t i = 0; i < count; ++i)
            expected << lite::FormatPacketLine(datagram.data() + i * lite::PacketSize);
    }
    FUZZ_CHECK(model.rowCount() == expected.size());
    for (int row = 0; row < expected.size(); ++row)
        FUZZ_CHECK(model.data(model.index(row), Qt::DisplayRole).toString() == expected[row]);
    return 0;
}
