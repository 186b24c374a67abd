// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace lite {

// The kinds of control a dialog template holds; each becomes one widget.
enum class ControlKind {
    DefPushButton, // pressed by Enter
    PushButton,
    Label,
    Edit,         // one line, border, scrolls horizontally
    ListBox,      // vertical scroll bar, border
    GroupBox,
    DropDownList, // a combo box that cannot be typed into
    Icon,         // a picture shown at its own size
};

// The number of labels, group boxes and icons, which nothing refers to.
constexpr int IDC_STATIC = -1;

// One control, placed and sized in dialog units.
struct DialogItem {
    ControlKind kind;
    int id;
    const char *name;  // object name of the widget; empty for IDC_STATIC
    QString text;      // caption, or for an Icon the image's resource path
    int x, y, cx, cy;
    QStringList items = {}; // a drop-down list's initial items
};

// A dialog as data: caption, font, client size in dialog units and the
// controls in template order, which is also the tab order.
struct DialogTemplate {
    QString caption;
    QString fontFace;
    int pointSize;
    int cx, cy;
    bool minimizeBox;   // also gives the dialog a button on the task bar
    std::vector<DialogItem> items;
};

// The items of a menu resource's pop-up, each a command number and a text.
struct MenuItem {
    int command;
    QString text;
};
struct MenuTemplate {
    std::vector<MenuItem> items;
};

} // namespace lite
