// SPDX-License-Identifier: GPL-3.0-or-later
#include "LogLoad.h"

#include "ChannelIdentity.h"
#include "LogFormats.h"
#include "ProtocolError.h"
#include "ProtocolFrames.h"

#include <QFile>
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
        const logs::LogInput log = logs::OpenLog(QFile::encodeName(path).toStdString(), std::nullopt, false);
        LoadedLog loaded;
        loaded.table = std::make_unique<MessageTable>();
        loaded.table->SetDecoders(can0, can1);
        logs::LogFrame frame;
        std::uint64_t frames = 0;
        while (log.reader->Next(frame)) {
            // The progress bar and Cancel are read a few thousand times a
            // second at most.
            if (++frames % 4096 == 0) {
                bytesRead.store(log.source->Offset(), std::memory_order_relaxed);
                if (cancelled)
                    return;
            }
            if (frame.fd) {
                ++loaded.fdFrames;
                continue;
            }
            if (frame.kind == logs::FrameKind::Error) {
                ++loaded.errorFrames;
                continue;
            }
            const std::optional<int> channel = protocol::ChannelOfName(frame.interface);
            if (!channel || *channel == protocol::AnyChannel) {
                ++loaded.otherFrames;
                continue;
            }
            const std::int64_t timeNs = frame.time.seconds * 1000000000 + frame.time.nanos;
            const std::size_t row = loaded.table->Add({*channel, timeNs, logs::ClassicOf(frame)});
            feed.Feed(loaded.plotted, row, timeNs, loaded.table->At(row), loaded.table->LatestDecoded());
        }
        bytesRead.store(log.source->Offset(), std::memory_order_relaxed);
        loaded.binary = log.format == logs::LogFormat::Blf;
        loaded.skipCount = log.reader->SkipCount();
        loaded.skips = log.reader->Skips();
        if (frames == 0 && loaded.skipCount > 0) {
            const logs::Skip &first = loaded.skips.front();
            result = platform::Failure{QStringLiteral("%1: %2\n%3 holds no frame that could be read as a %4 log.")
                                           .arg(QString::fromStdString(first.where), QString::fromStdString(first.reason),
                                                path, QLatin1String(logs::FormatName(log.format)))};
        } else if (!cancelled) {
            result = std::move(loaded);
        }
    } catch (const protocol::Error &error) {
        result = platform::Failure{error.Message};
    }
}

} // namespace scope
