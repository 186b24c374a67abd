// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ConfigFields.h"

class QWidget;

namespace config {

// The settings fields as the controls of a window, found by object name.
class WindowFields : public TConfigFields {
public:
    explicit WindowFields(QWidget *window) : window(window) {}

    QString Text(const QString &edit) const override;
    void SetText(const QString &edit, const QString &text) override;
    int ItemIndex(const QString &comboBox) const override;
    void SetItemIndex(const QString &comboBox, int index) override;
    bool Checked(const QString &checkBox) const override;
    void SetChecked(const QString &checkBox, bool checked) override;

private:
    template <class Control>
    Control *Find(const QString &name) const;

    QWidget *const window;
};

} // namespace config
