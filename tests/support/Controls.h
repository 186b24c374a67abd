// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace testsupport {

// The text a control shows, whatever its kind: a label's or button's text,
// an edit's contents, a group box's title, a list's current item.
QString ControlText(QWidget *control);

// The object names of the controls Tab reaches, in order, starting at start.
QStringList TabChain(QWidget *start);

} // namespace testsupport
