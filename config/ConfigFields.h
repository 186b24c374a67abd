// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "GatewayConfig.h"

#include <QString>

namespace config {

// The window's settings fields, reached by control name ("EditHostIP0",
// "ComboBoxFilterCan1", ...), so that the record logic runs without a window.
class TConfigFields {
public:
    virtual QString Text(const QString &edit) const = 0;
    virtual void SetText(const QString &edit, const QString &text) = 0;
    // The selected item, -1 for none.
    virtual int ItemIndex(const QString &comboBox) const = 0;
    virtual void SetItemIndex(const QString &comboBox, int index) = 0;
    virtual bool Checked(const QString &checkBox) const = 0;
    virtual void SetChecked(const QString &checkBox, bool checked) = 0;

protected:
    ~TConfigFields() = default;
};

// The record the fields hold. The first text that is no integer ends it
// with EConvertError naming that text; the hexadecimal fields are converted
// with "0x" in front. Only the low bits of each number are kept.
protocol::TGatewayConfig BuildConfig(const TConfigFields &fields);

// Puts every shown field of config into the fields. The device's mask and
// router address have no field.
void ShowConfig(TConfigFields &fields, const protocol::TGatewayConfig &config);

// Empties the text fields; filter lists to "Single", check boxes off.
void ClearFields(TConfigFields &fields);

} // namespace config
