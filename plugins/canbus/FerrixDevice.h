// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BitTiming.h"
#include "CanFrame.h"
#include "ChannelInbox.h"
#include "Expected.h"
#include "FrameFilter.h"
#include "GatewayChannel.h"
#include "PayloadBlock.h"

#include <QCanBusDevice>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <vector>

namespace canbus {

class HostLink;
class PendingCall;

// One CAN channel of a gateway as a Qt Serial Bus device. Frames go out as
// 13-byte records to the channel's port; frames come in on the host port,
// which every device of this process for the same gateway shares.
//
// With BitRateKey set, connecting writes the channel's timing on a thread of
// its own (and waits there, too, while another device's exchange holds the
// host port): the device stays in ConnectingState meanwhile, keeping the
// frames written, and sends them once connected. A device closed or
// destroyed while it connects with frames kept waits for that, so that they
// still go out.
//
// Qt's overrides keep Qt's names (camelCase); the device's own methods are
// PascalCase, as everywhere in the project.
class FerrixDevice : public QCanBusDevice {
    Q_OBJECT
public:
    explicit FerrixDevice(const platform::GatewayChannel &channel);
    ~FerrixDevice() override;

    // QCanBusDevice's.
    void setConfigurationParameter(ConfigurationKey key, const QVariant &value) override;
    bool writeFrame(const QCanBusFrame &frame) override;
    QString interpretErrorFrame(const QCanBusFrame &errorFrame) override;
    QCanBusDeviceInfo deviceInfo() const override;

    // Writes count frames in order, each as writeFrame would, handing them
    // to the system in as few calls as it can; returns how many went out, or
    // were kept while the device connects. A frame that is refused, or that
    // the system refuses, sets the error and is skipped.
    std::size_t WriteFrames(const QCanBusFrame *frames, std::size_t count);

protected:
    bool open() override;
    void close() override;

private:
    // Where the connection is; Qt's state() tells the program the same,
    // without the timing writes.
    enum class Phase {
        Closed,
        // Waiting on a thread of its own for the host port, and writing the
        // timing where there is one to write, before it attaches; the
        // frames written meanwhile are kept.
        Readying,
        // Attached to the host port's link.
        Connected,
        // Connected, with a timing write under way (from another port).
        WritingTiming,
    };

    // What writing a bit rate's timing takes: the registers, and the
    // gateway's configuration port.
    struct TimingWrite {
        protocol::BitTiming timing;
        std::uint16_t configPort;
    };
    // The timing write of bitRate; a failure names the rate or the port.
    platform::Expected<TimingWrite> TimingWriteOf(const QVariant &bitRate) const;

    // Takes the host port's link and listens: the device is connected.
    platform::Expected<void> Attach(std::uint16_t hostPort);
    // The outcome of the call that open started: attaches and sends what
    // was kept, or reports why not.
    void ConnectOnceReady(const platform::Expected<void> &written);
    // Starts writing the timing of bitRate (while connected, from any free
    // port, as the link holds the host port), or queues it behind the
    // write under way.
    void StartTimingWrite(const QVariant &bitRate);
    void TimingWrittenWhileConnected(const QVariant &bitRate, const platform::Expected<void> &written);
    // The frames kept while connecting, sent.
    void SendKept();

    // The three steps of WriteFrames. Keeps the frames until the device is
    // connected, each that can be; returns how many were kept.
    std::size_t KeepUntilConnected(const QCanBusFrame *frames, std::size_t count);
    // The records of the frames the gateway can carry, into outgoing (and
    // the frames into accepted); each other sets the error.
    void TakeSendable(const QCanBusFrame *frames, std::size_t count);
    // Sends outgoing, with the local echoes asked for; returns how many
    // frames went out.
    std::size_t SendTaken();
    // The local echoes of count accepted frames from first, sent at sentNs,
    // that the filter passes, into echoes; those beyond the frames a device
    // keeps are counted as dropped.
    void AddEchoes(std::size_t first, std::size_t count, std::int64_t sentNs, QList<QCanBusFrame> &echoes);

    // Enqueues what has arrived, a list at a time, and looks again shortly
    // while frames keep coming.
    void Deliver();
    // Enqueues everything that has arrived so far.
    void DeliverAll();
    // The inbox's frames into arrivals; false when it had none.
    bool TakeArrivals();
    // Back to the first record of arrivals.
    void Rewind();
    // True when every record of arrivals was enqueued.
    bool AllEnqueued() const;
    // The next records of arrivals, most of them, into the device's queue,
    // through the filter.
    void Enqueue(std::size_t most);
    // Passes the inbox how much the program has read, and reports the frames
    // dropped (by the inbox, or local echoes) once the backlog is down to
    // half its bound.
    void ReleaseReadAndReportDrops();

    const platform::GatewayChannel channel;
    FrameFilter filter;
    std::shared_ptr<HostLink> link;
    std::shared_ptr<ChannelInbox> inbox;
    Arrivals arrivals;
    Arrivals::Cursor cursor;    // the next datagram of arrivals after current
    Arrivals::Datagram current; // the datagram being enqueued
    std::size_t enqueued = 0;   // its records enqueued so far
    QList<QCanBusFrame> frames;
    platform::PayloadBlock payloads;
    // Buffers reused by WriteFrames: the records to send and their frames.
    std::vector<protocol::TCanFrame> outgoing;
    std::vector<const QCanBusFrame *> accepted;
    // Records of the inbox looked at, and the most of them known to have
    // left the device's keeping; local echoes dropped, and the drops of
    // both kinds reported so far.
    std::uint64_t consumed = 0;
    std::uint64_t released = 0;
    std::uint64_t echoesDropped = 0;
    std::uint64_t dropsReported = 0;
    Phase phase = Phase::Closed;
    // The call under way while Readying or WritingTiming, and the rate to
    // write after it.
    std::shared_ptr<PendingCall> pending;
    QVariant nextBitRate;
    std::uint16_t connectingHostPort = 0;
    // A child, so that it moves with the device to another thread.
    QTimer again{this};
};

} // namespace canbus
