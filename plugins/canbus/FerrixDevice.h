#pragma once

#include "ChannelInbox.h"
#include "FrameFilter.h"
#include "GatewayChannel.h"

#include <QCanBusDevice>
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
    explicit FerrixDevice(const GatewayChannel &channel);
    ~FerrixDevice() override;

    void setConfigurationParameter(ConfigurationKey key, const QVariant &value) override;
    bool writeFrame(const QCanBusFrame &frame) override;
    QString interpretErrorFrame(const QCanBusFrame &errorFrame) override;
    QCanBusDeviceInfo deviceInfo() const override;

protected:
    bool open() override;
    void close() override;

private:
    // Moves what the inbox holds into the device's queue, through the filter.
    void Deliver();
    // Writes the bit rate into the gateway, the exchange listening at
    // listenPort (0: any); false with the error set.
    bool ApplyBitRate(const QVariant &value, std::uint16_t listenPort);

    const GatewayChannel channel;
    FrameFilter filter;
    std::shared_ptr<HostLink> link;
    std::shared_ptr<ChannelInbox> inbox;
    std::vector<ChannelInbox::Arrival> arrivals;
};

} // namespace canbus
