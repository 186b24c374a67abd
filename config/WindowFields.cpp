// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowFields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace config {

template <class Control>
Control *WindowFields::Find(const QString &name) const
{
    auto *control = window->findChild<Control *>(name);
    // A name missing from the window definition is a fault of the program:
    // stop with the name rather than read through a null pointer.
    if (!control)
        qFatal("WindowFields: the window has no field named %s", qPrintable(name));
    return control;
}

QString WindowFields::Text(const QString &edit) const { return Find<QLineEdit>(edit)->text(); }

void WindowFields::SetText(const QString &edit, const QString &text)
{
    Find<QLineEdit>(edit)->setText(text);
}

int WindowFields::ItemIndex(const QString &comboBox) const
{
    return Find<QComboBox>(comboBox)->currentIndex();
}

void WindowFields::SetItemIndex(const QString &comboBox, int index)
{
    Find<QComboBox>(comboBox)->setCurrentIndex(index);
}

bool WindowFields::Checked(const QString &checkBox) const
{
    return Find<QCheckBox>(checkBox)->isChecked();
}

void WindowFields::SetChecked(const QString &checkBox, bool checked)
{
    Find<QCheckBox>(checkBox)->setChecked(checked);
}

} // namespace config
