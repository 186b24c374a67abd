// A datagram as the tester's receiver takes it: split into records, each
// record decoded and shown in a traffic table.

#include "CanFrame.h"
#include "Check.h"
#include "TrafficTable.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const protocol::FrameRun run = protocol::SplitDatagram(data, size);
    if (run.count == 0) {
        FUZZ_CHECK(size == 0 || size % protocol::FrameSize != 0
                   || size > protocol::DatagramBufferSize);
        return 0;
    }
    FUZZ_CHECK(run.count * protocol::FrameSize == size);
    FUZZ_CHECK(run.count <= protocol::MaxFramesPerDatagram);

    for (std::size_t i = 0; i < run.count; ++i) {
        const protocol::DecodedFrame frame = protocol::DecodeFrame(run.Record(i));
        FUZZ_CHECK(frame.DataLength >= 0 && frame.DataLength <= 8);
        FUZZ_CHECK(frame.FrameID <= (frame.FrameType ? 0x1FFFFFFFu : 0x7FFu));
        // Encoding what was decoded gives the record back, but for the bits
        // a reader ignores: 5 and 4 of FrameInfo, a length above 8, the
        // identifier's upper bits and the bytes beyond the data.
        protocol::TCanFrame again{};
        protocol::EncodeFrame(again, frame.FrameType, frame.FrameFormat, frame.FrameID,
                            frame.FrameData.data(), frame.DataLength);
        const protocol::DecodedFrame twice = protocol::DecodeFrame(again.data());
        FUZZ_CHECK(twice.FrameType == frame.FrameType && twice.FrameFormat == frame.FrameFormat
                   && twice.FrameID == frame.FrameID && twice.DataLength == frame.DataLength
                   && twice.FrameData == frame.FrameData);
    }

    // The table keeps the last 1000 records, whatever it held before.
    tester::TrafficModel table;
    const tester::TrafficRun runs[2] = {
        {run.data, run.count, protocol::FrameSize, tester::Direction::Received},
        {run.data, run.count, 0, tester::Direction::Sent},
    };
    table.Append(runs, 2);
    const std::size_t total = 2 * run.count;
    const int rows = table.rowCount();
    FUZZ_CHECK(std::size_t(rows) == (total - 1) % tester::TrafficModel::MaxRows + 1);
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < tester::TrafficModel::ColumnCount; ++column)
            FUZZ_CHECK(table.data(table.index(row, column), Qt::DisplayRole).isValid());
    return 0;
}
