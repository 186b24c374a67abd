// SPDX-License-Identifier: GPL-3.0-or-later
#include "ConfigFields.h"

#include "TextConvert.h"

namespace config {
namespace {

QString HostIPEdit(int octet) { return QStringLiteral("EditHostIP%1").arg(octet); }
QString DevIPEdit(int octet) { return QStringLiteral("EditDevIP%1").arg(octet); }

// The controls of one channel, in the order they are built and shown.
struct ChannelControls {
    QString AccCode, AccMask, Filter, Timer0, Timer1, Mode;
};

ChannelControls Controls(int channel)
{
    const QString can = QStringLiteral("Can%1").arg(channel);
    return {QStringLiteral("EditAccCode") + can, QStringLiteral("EditAccMask") + can,
            QStringLiteral("ComboBoxFilter") + can, QStringLiteral("EditTimer0") + can,
            QStringLiteral("EditTimer1") + can, QStringLiteral("CheckBoxMode") + can};
}

int Decimal(const TConfigFields &fields, const QString &edit)
{
    return platform::StrToInt(fields.Text(edit));
}

// The user types the digits alone; the prefix makes the conversion read them
// as hexadecimal and also shows in the error message.
std::uint32_t Hexadecimal(const TConfigFields &fields, const QString &edit)
{
    return std::uint32_t(platform::StrToInt(QStringLiteral("0x") + fields.Text(edit)));
}

} // namespace

protocol::TGatewayConfig BuildConfig(const TConfigFields &fields)
{
    protocol::TGatewayConfig config;
    for (int octet = 0; octet < 4; ++octet)
        config.HostIP[octet] = std::uint8_t(Decimal(fields, HostIPEdit(octet)));
    config.HostUdpPort = std::uint16_t(Decimal(fields, QStringLiteral("EditHostUdpPort")));
    for (int octet = 0; octet < 4; ++octet)
        config.DevIP[octet] = std::uint8_t(Decimal(fields, DevIPEdit(octet)));
    config.DevNetMask = {0xFF, 0xFF, 0xFF, 0x00};
    config.DevRouterIP = {config.DevIP[0], config.DevIP[1], config.DevIP[2], 0x01};
    config.DevUdpPort = std::uint16_t(Decimal(fields, QStringLiteral("EditDevUdpPort")));
    for (int channel = 0; channel < 2; ++channel) {
        const ChannelControls controls = Controls(channel);
        protocol::TCanChannelConfig &can = config.Can(channel);
        can.AccCode = Hexadecimal(fields, controls.AccCode);
        can.AccMask = Hexadecimal(fields, controls.AccMask);
        can.FilterMode = std::uint8_t(fields.ItemIndex(controls.Filter));
        can.Btr0 = std::uint8_t(Hexadecimal(fields, controls.Timer0));
        can.Btr1 = std::uint8_t(Hexadecimal(fields, controls.Timer1));
        can.SelfTxRx = fields.Checked(controls.Mode) ? 1 : 0;
    }
    return config;
}

void ShowConfig(TConfigFields &fields, const protocol::TGatewayConfig &config)
{
    for (int octet = 0; octet < 4; ++octet)
        fields.SetText(HostIPEdit(octet), QString::number(config.HostIP[octet]));
    fields.SetText(QStringLiteral("EditHostUdpPort"), QString::number(config.HostUdpPort));
    for (int octet = 0; octet < 4; ++octet)
        fields.SetText(DevIPEdit(octet), QString::number(config.DevIP[octet]));
    fields.SetText(QStringLiteral("EditDevUdpPort"), QString::number(config.DevUdpPort));
    for (int channel = 0; channel < 2; ++channel) {
        const ChannelControls controls = Controls(channel);
        const protocol::TCanChannelConfig &can = config.Can(channel);
        fields.SetText(controls.AccCode, platform::IntToHex(can.AccCode, 8));
        fields.SetText(controls.AccMask, platform::IntToHex(can.AccMask, 8));
        fields.SetItemIndex(controls.Filter, can.FilterMode <= 1 ? can.FilterMode : -1);
        fields.SetText(controls.Timer0, platform::IntToHex(can.Btr0, 2));
        fields.SetText(controls.Timer1, platform::IntToHex(can.Btr1, 2));
        fields.SetChecked(controls.Mode, can.SelfTxRx != 0);
    }
}

void ClearFields(TConfigFields &fields)
{
    for (int octet = 0; octet < 4; ++octet)
        fields.SetText(HostIPEdit(octet), QString());
    fields.SetText(QStringLiteral("EditHostUdpPort"), QString());
    for (int octet = 0; octet < 4; ++octet)
        fields.SetText(DevIPEdit(octet), QString());
    fields.SetText(QStringLiteral("EditDevUdpPort"), QString());
    for (int channel = 0; channel < 2; ++channel) {
        const ChannelControls controls = Controls(channel);
        fields.SetText(controls.AccCode, QString());
        fields.SetText(controls.AccMask, QString());
        fields.SetItemIndex(controls.Filter, 0);
        fields.SetText(controls.Timer0, QString());
        fields.SetText(controls.Timer1, QString());
        fields.SetChecked(controls.Mode, false);
    }
}

} // namespace config
