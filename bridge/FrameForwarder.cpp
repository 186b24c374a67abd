// SPDX-License-Identifier: GPL-3.0-or-later
#include "FrameForwarder.h"

#include "FerrixDevice.h"

namespace bridge {
namespace {

bool Forwardable(const QCanBusFrame &frame)
{
    return frame.frameType() == QCanBusFrame::DataFrame
        || frame.frameType() == QCanBusFrame::RemoteRequestFrame;
}

} // namespace

FrameForwarder::FrameForwarder(QCanBusDevice &from, QCanBusDevice &to)
    : from(from), to(to), waiting([this] { WriteLater(); })
{
    QObject::connect(&from, &QCanBusDevice::framesReceived, &from, [this] { Read(); });
}

void FrameForwarder::Read()
{
    QList<QCanBusFrame> frames = from.readAllFrames();
    std::uint64_t refused = 0;
    waiting.Give([&](std::vector<QCanBusFrame> &pending) {
        for (QCanBusFrame &frame : frames) {
            if (Forwardable(frame) && pending.size() < MostWaiting)
                pending.push_back(std::move(frame));
            else
                ++refused;
        }
    });
    dropped.fetch_add(refused, std::memory_order_relaxed);
}

void FrameForwarder::Write()
{
    if (!waiting.Take(taken))
        return;
    std::uint64_t written = 0;
    if (auto *gateway = qobject_cast<canbus::FerrixDevice *>(&to)) {
        // A burst goes to the gateway in a few system calls, not one a frame.
        written = gateway->WriteFrames(taken.data(), taken.size());
    } else {
        for (const QCanBusFrame &frame : taken)
            written += to.writeFrame(frame) ? 1 : 0;
    }
    forwarded.fetch_add(written, std::memory_order_relaxed);
    dropped.fetch_add(taken.size() - written, std::memory_order_relaxed);
    WriteLater();
}

void FrameForwarder::WriteLater()
{
    QMetaObject::invokeMethod(&to, [this] { Write(); }, Qt::QueuedConnection);
}

} // namespace bridge
