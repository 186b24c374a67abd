// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FrameForwarder.h"

#include <QCanBusDevice>
#include <QObject>
#include <QString>
#include <memory>

namespace bridge {

// Forwards every data and remote frame that one connected device receives
// to the other, both ways. Each device may live in a thread of its own: the
// frames cross between the threads, and each side is read, written and let
// go of in its own.
class ChannelBridge : public QObject {
    Q_OBJECT
public:
    ChannelBridge(QString name, std::unique_ptr<QCanBusDevice> gateway,
                  std::unique_ptr<QCanBusDevice> device);
    ~ChannelBridge() override;

    const QString &Name() const { return name; }
    // "NAME: gateway to device N forwarded, N dropped; device to gateway ...".
    QString Report() const;

signals:
    // One side left the connected state; reason says which and why. Emitted
    // in that side's thread.
    void Lost(const QString &reason);

private:
    void Watch(QCanBusDevice &side, const QString &which);

    const QString name;
    std::unique_ptr<QCanBusDevice> gateway;
    std::unique_ptr<QCanBusDevice> device;
    FrameForwarder toDevice;
    FrameForwarder toGateway;
};

} // namespace bridge
