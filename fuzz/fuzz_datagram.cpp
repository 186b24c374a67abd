// SPDX-License-Identifier: GPL-3.0-or-later
// A datagram as the tester's receiver takes it: split into records and shown
// in a traffic table. The split and the decoding of each record, without the
// table, are fuzz_datagram_records.

#include "CanFrame.h"
#include "Check.h"
#include "TrafficTable.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const protocol::FrameRun run = protocol::SplitDatagram(data, size);
    if (run.count == 0)
        return 0;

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
