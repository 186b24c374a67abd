// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Dialog.h"
#include "ResourceScript.h"

namespace lite {

// The About box: the icon, the program's name and version, and "确定".
class CAboutBox : public CDialog {
public:
    explicit CAboutBox(QWidget *pParent = nullptr) : CDialog(AboutBoxTemplate(), pParent) {}
};

} // namespace lite
