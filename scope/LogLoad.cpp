// SPDX-License-Identifier: GPL-3.0-or-later
#include "LogLoad.h"

#include "CandumpLog.h"
#include "ChannelIdentity.h"

#include <QFileInfo>

namespace scope {

LogLoad::LogLoad(QString path, const dbc::FrameDecoder *can0, const dbc::FrameDecoder *can1, PlotFeed plotFeed,
                 std::function<void()> finished)
    : feed(std::move(plotFeed)), fileSize(std::uint64_t(QFileInfo(path).size())), done(std::move(finished))
{
    thread = std::thread([this, path = std::move(path), can0, can1] {
        Run(path, can0, can1);
        done();
    });
}

LogLoad::~LogLoad()
{
    Cancel();
    thread.join();
}

void LogLoad::Run(const QString &path, const dbc::FrameDecoder *can0, const dbc::FrameDecoder *can1)
{
    try {
        protocol::candump::LogReader log(path);
        LoadedLog loaded;
        loaded.table = std::make_unique<MessageTable>();
        loaded.table->SetDecoders(can0, can1);
        protocol::candump::LogLine line;
        std::uint64_t lines = 0;
        while (log.Next(line)) {
            if (line.fd) {
                ++loaded.fdFrames;
                continue;
            }
            const std::optional<int> channel = protocol::ChannelOfName(line.interface);
            if (!channel || *channel == protocol::AnyChannel) {
                ++loaded.otherFrames;
                continue;
            }
            const std::int64_t timeNs = std::int64_t(line.seconds) * 1000000000 + line.nanos;
            const std::size_t row = loaded.table->Add({*channel, timeNs, line.frame});
            feed.Feed(loaded.plotted, row, timeNs, loaded.table->At(row), loaded.table->LatestDecoded());
            // The progress bar and Cancel are read a few thousand times a
            // second at most.
            if (++lines % 4096 == 0) {
                bytesRead.store(log.BytesRead(), std::memory_order_relaxed);
                if (cancelled)
                    return;
            }
        }
        bytesRead.store(log.BytesRead(), std::memory_order_relaxed);
        if (!cancelled)
            result = std::move(loaded);
    } catch (const protocol::Error &error) {
        result = platform::Failure{error.Message};
    }
}

} // namespace scope
