// SPDX-License-Identifier: GPL-3.0-or-later
// A datagram on a channel port of corvane-gateway, under any configuration a
// host may have written: split into records, each put on the bus, passed
// through the channel's acceptance filter and timed on the wire. The filter's
// answer is held against the second formulation that its tests use.

#include "AcceptanceFilter.h"
#include "AcceptanceReference.h"
#include "BitTiming.h"
#include "BusFrame.h"
#include "Candump.h"
#include "CanFrame.h"
#include "Check.h"
#include "GatewayConfig.h"
#include "Wire.h"

#include <cstddef>
#include <cstdint>
#include <fuzzer/FuzzedDataProvider.h>
#include <vector>

namespace {

constexpr std::size_t QueueLimit = 4;

void CheckFrame(const std::uint8_t *record, const protocol::BusFrame &frame)
{
    FUZZ_CHECK(frame.dlc == (record[0] & 0x0F));
    FUZZ_CHECK(frame.id <= (frame.extended ? 0x1FFFFFFFu : 0x7FFu));
    for (int i = frame.DataBytes(); i < 8; ++i)
        FUZZ_CHECK(frame.data[std::size_t(i)] == 0);
    // What the gateway sends its host for the frame carries the frame back.
    const protocol::TCanFrame back = protocol::ToRecord(frame);
    FUZZ_CHECK(protocol::FromRecord(back.data()) == frame);
    // Its trace line reads back as the same frame.
    char text[protocol::candump::MaxFrameChars];
    const std::size_t length = protocol::candump::WriteFrame(text, frame, protocol::candump::LengthCode::Raw);
    FUZZ_CHECK(protocol::candump::ParseFrame({text, length}) == frame);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    protocol::TGatewayConfig::Bytes bytes{};
    input.ConsumeData(bytes.data(), bytes.size());
    const protocol::TGatewayConfig record = protocol::TGatewayConfig::FromBytes(bytes);
    const int channel = input.ConsumeBool() ? 1 : 0;
    const std::vector<std::uint8_t> datagram = input.ConsumeRemainingBytes<std::uint8_t>();

    const protocol::FrameRun run = protocol::SplitDatagram(datagram.data(), datagram.size());
    const protocol::TCanChannelConfig &settings = record.Can(channel);
    const protocol::AcceptanceFilter filter = protocol::AcceptanceFilter::Of(settings);
    const protocol::AcceptanceFilter open{settings.AccCode, 0xFFFFFFFF, settings.FilterMode != 0};
    const protocol::BitTiming timing{settings.Btr0, settings.Btr1};

    // Frames of two nodes on one wire, each with a short transmit queue.
    emulator::Wire wire(2, QueueLimit);
    std::vector<int> offered;
    std::int64_t now = 0;
    for (std::size_t i = 0; i < run.count; ++i) {
        const protocol::BusFrame frame = protocol::FromRecord(run.Record(i));
        CheckFrame(run.Record(i), frame);
        FUZZ_CHECK(filter.Accepts(frame)
                   == testsupport::ReferenceAccepts(settings.FilterMode != 0, settings.AccCode, settings.AccMask, frame));
        FUZZ_CHECK(open.Accepts(frame));
        const std::int64_t wireNs = protocol::WireTimeNs(frame, timing);
        FUZZ_CHECK(wireNs > 0);
        const int from = int(i % 2);
        if (wire.Offer({from, 1 - from, frame, now, wireNs}))
            offered.push_back(int(i));
        now += wireNs / 3;
        for (const emulator::Wire::Transmission &done : wire.Complete(now)) {
            FUZZ_CHECK(!offered.empty());
            FUZZ_CHECK(done.frame == protocol::FromRecord(run.Record(std::size_t(offered.front()))));
            offered.erase(offered.begin());
        }
    }
    // Every frame the wire took completes, in the order it was offered.
    while (const auto next = wire.NextCompletion()) {
        FUZZ_CHECK(*next >= now);
        now = *next;
        for (const emulator::Wire::Transmission &done : wire.Complete(now)) {
            FUZZ_CHECK(!offered.empty());
            FUZZ_CHECK(done.frame == protocol::FromRecord(run.Record(std::size_t(offered.front()))));
            offered.erase(offered.begin());
        }
    }
    FUZZ_CHECK(offered.empty());
    return 0;
}
