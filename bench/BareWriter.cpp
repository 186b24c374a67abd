// SPDX-License-Identifier: GPL-3.0-or-later
#include "BareWriter.h"

#include "BusFrame.h"
#include "Candump.h"
#include "DatagramSlots.h"
#include "CanFrame.h"
#include "GatewayReceiver.h"
#include "ThreadPriority.h"

#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>
#include <vector>

namespace bench {
namespace {

constexpr std::size_t BlockBytes = 1 << 20;

void WriteAll(int fd, const char *data, std::size_t size)
{
    while (size > 0) {
        const ssize_t went = ::write(fd, data, size);
        if (went <= 0)
            return;
        data += went;
        size -= std::size_t(went);
    }
}

} // namespace

BareWriter::BareWriter(const QString &path, Take take)
    : socket(platform::UdpSocket::Open()),
      fd(::open(path.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644))
{
    socket->Bind(0);
    socket->SetReceiveBuffer(traffic::ReceiveBufferBytes);
    thread = std::thread([this, take] {
        pthread_setname_np(pthread_self(), "bare writer");
        platform::RaiseThreadPriority();
        static thread_local std::uint8_t buffer[protocol::DatagramBufferSize];
        platform::DatagramSlots batch(take == Take::Batched ? 64 : 1, protocol::DatagramBufferSize);
        std::vector<char> block(BlockBytes + 64 * protocol::MaxFramesPerDatagram * 96);
        std::size_t used = 0;
        char stamp[protocol::candump::MaxTimeChars];
        std::size_t stampLength = 0;
        const auto stampNow = [&] {
            timespec now{};
            ::clock_gettime(CLOCK_REALTIME, &now);
            stampLength = protocol::candump::WriteTime(stamp, std::uint64_t(now.tv_sec),
                                                       std::uint32_t(now.tv_nsec / 1000), 10);
        };
        const auto lines = [&](const std::uint8_t *data, std::size_t length) {
            if (length % protocol::FrameSize != 0)
                return;
            for (std::size_t at = 0; at < length; at += protocol::FrameSize) {
                std::memcpy(block.data() + used, stamp, stampLength);
                std::memcpy(block.data() + used + stampLength, "can0 ", 5);
                used += stampLength + 5;
                used += protocol::candump::WriteFrame(block.data() + used, protocol::FromRecord(data + at),
                                                      protocol::candump::LengthCode::AsLength);
                block[used++] = '\n';
            }
            records.fetch_add(length / protocol::FrameSize, std::memory_order_relaxed);
        };
        platform::SocketAddress from;
        for (;;) {
            if (take == Take::Batched) {
                const platform::Received got = socket->ReceiveMany(batch);
                if (got.status == platform::Received::Released)
                    break;
                if (got.status != platform::Received::Datagram)
                    continue;
                stampNow();
                for (std::size_t i = 0; i < got.length; ++i)
                    if (!batch.At(i).oversize)
                        lines(batch.At(i).data, batch.At(i).length);
            } else {
                const platform::Received got = socket->ReceiveFrom(buffer, sizeof buffer, from);
                if (got.status == platform::Received::Released)
                    break;
                if (got.status != platform::Received::Datagram)
                    continue;
                stampNow();
                lines(buffer, got.length);
            }
            if (used >= BlockBytes) {
                WriteAll(fd, block.data(), used);
                used = 0;
            }
        }
        WriteAll(fd, block.data(), used);
    });
}

BareWriter::~BareWriter()
{
    socket->Release();
    thread.join();
    ::close(fd);
}

} // namespace bench
