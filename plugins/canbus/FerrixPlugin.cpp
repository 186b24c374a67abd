// SPDX-License-Identifier: GPL-3.0-or-later
// The plugin Qt Serial Bus loads for the key "ferrix":
// QCanBus::instance()->createDevice("ferrix", "192.168.0.101/can0").
#include "DeviceFactory.h"

#include <QCanBusFactory>
#include <QObject>

namespace canbus {

class FerrixPlugin : public QObject, public QCanBusFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QCanBusFactory" FILE "ferrix.json")
    Q_INTERFACES(QCanBusFactory)

public:
    QCanBusDevice *createDevice(const QString &interfaceName, QString *errorMessage) const override
    {
        platform::Expected<std::unique_ptr<QCanBusDevice>> device = CreateDevice(interfaceName);
        if (errorMessage)
            *errorMessage = device.Error();
        return device ? std::move(*device).release() : nullptr;
    }

    // Gateways answer only when asked at a known address, so none is listed.
    QList<QCanBusDeviceInfo> availableDevices(QString *errorMessage) const override
    {
        if (errorMessage)
            errorMessage->clear();
        return {};
    }
};

} // namespace canbus

#include "FerrixPlugin.moc"
