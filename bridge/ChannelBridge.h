#pragma once

#include <QCanBusDevice>
#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>

namespace bridge {

// Forwards every data and remote frame that one connected device receives
// to the other, both ways. A frame the other side refuses, and an error
// frame, which no bus carries from one side to the other, are dropped and
// counted.
class ChannelBridge : public QObject {
    Q_OBJECT
public:
    struct Count {
        std::uint64_t forwarded = 0;
        std::uint64_t dropped = 0;
    };

    ChannelBridge(QString name, std::unique_ptr<QCanBusDevice> gateway,
                  std::unique_ptr<QCanBusDevice> device);
    ~ChannelBridge() override;

    const QString &Name() const { return name; }
    const Count &ToDevice() const { return toDevice; }
    const Count &ToGateway() const { return toGateway; }
    // "NAME: gateway to device N forwarded, N dropped; device to gateway ...".
    QString Report() const;

signals:
    // One side left the connected state; reason says which and why.
    void Lost(const QString &reason);

private:
    void Watch(QCanBusDevice &from, QCanBusDevice &to, Count &count, const QString &side);

    const QString name;
    std::unique_ptr<QCanBusDevice> gateway;
    std::unique_ptr<QCanBusDevice> device;
    Count toDevice;
    Count toGateway;
};

} // namespace bridge
