// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ConfigFields.h"

#include <QMap>

// The settings fields without a window, holding the window's start texts.
class MapFields : public config::TConfigFields {
public:
    MapFields();

    QString Text(const QString &edit) const override { return texts.value(edit); }
    void SetText(const QString &edit, const QString &text) override { texts[edit] = text; }
    int ItemIndex(const QString &comboBox) const override { return items.value(comboBox); }
    void SetItemIndex(const QString &comboBox, int index) override { items[comboBox] = index; }
    bool Checked(const QString &checkBox) const override { return checks.value(checkBox); }
    void SetChecked(const QString &checkBox, bool checked) override { checks[checkBox] = checked; }

    QMap<QString, QString> texts;
    QMap<QString, int> items;
    QMap<QString, bool> checks;
};
