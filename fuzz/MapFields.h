#pragma once

#include "ConfigFields.h"

#include <QMap>

// The configurator's settings fields without a window: what ShowConfig puts
// in is what BuildConfig reads back. A field never written reads as empty,
// as a cleared window's does.
class MapFields : public config::TConfigFields {
public:
    QString Text(const QString &edit) const override { return texts.value(edit); }
    void SetText(const QString &edit, const QString &text) override { texts[edit] = text; }
    int ItemIndex(const QString &comboBox) const override { return items.value(comboBox, 0); }
    void SetItemIndex(const QString &comboBox, int index) override { items[comboBox] = index; }
    bool Checked(const QString &checkBox) const override { return checks.value(checkBox); }
    void SetChecked(const QString &checkBox, bool checked) override { checks[checkBox] = checked; }

private:
    QMap<QString, QString> texts;
    QMap<QString, int> items;
    QMap<QString, bool> checks;
};
