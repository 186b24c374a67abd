#pragma once

#include "CanFrame.h"
#include "ChannelInbox.h"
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

// One CAN channel of a gateway as a Qt Serial Bus device. Frames go out as
// 13-byte records to the channel's port; frames come in on the host port,
// which every device of this process for the same gateway shares.
class FerrixDevice : public QCanBusDevice {
    Q_OBJECT
public:
    explicit FerrixDevice(const platform::GatewayChannel &channel);
    ~FerrixDevice() override;

    void setConfigurationParameter(ConfigurationKey key, const QVariant &value) override;
    bool writeFrame(const QCanBusFrame &frame) override;
    // Writes count frames in order, each as writeFrame would, handing them
    // to the system in as few calls as it can; returns how many went out. A
    // frame that is refused, or that the system refuses, sets the error and
    // is skipped.
    std::size_t WriteFrames(const QCanBusFrame *frames, std::size_t count);
    QString interpretErrorFrame(const QCanBusFrame &errorFrame) override;
    QCanBusDeviceInfo deviceInfo() const override;

protected:
    bool open() override;
    void close() override;

private:
    // Hands on what has arrived, a list at a time, and looks again shortly
    // while frames keep coming.
    void Deliver();
    // Hands on everything that has arrived so far.
    void DeliverAll();
    // The inbox's frames into arrivals; false when it had none.
    bool TakeArrivals();
    // Back to the first record of arrivals.
    void Rewind();
    // True when every record of arrivals was handed on.
    bool AllHandedOn() const;
    // The next records of arrivals, most of them, into the device's queue,
    // through the filter.
    void HandOn(std::size_t most);
    // Writes the bit rate into the gateway, the exchange listening at
    // listenPort (0: any); false with the error set.
    bool ApplyBitRate(const QVariant &value, std::uint16_t listenPort);

    const platform::GatewayChannel channel;
    FrameFilter filter;
    std::shared_ptr<HostLink> link;
    std::shared_ptr<ChannelInbox> inbox;
    Arrivals arrivals;
    Arrivals::Cursor cursor;    // the next datagram of arrivals after current
    Arrivals::Datagram current; // the datagram being handed on
    std::size_t handed = 0;     // its records handed on so far
    QList<QCanBusFrame> frames;
    platform::PayloadBlock payloads;
    // Room reused by WriteFrames: the records to send and their frames.
    std::vector<protocol::TCanFrame> outgoing;
    std::vector<const QCanBusFrame *> accepted;
    // A child, so that it moves with the device to another thread.
    QTimer again{this};
};

} // namespace canbus
