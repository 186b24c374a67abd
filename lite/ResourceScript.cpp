// SPDX-License-Identifier: GPL-3.0-or-later
#include "ResourceScript.h"

#include "Dialog.h"
#include "Resource.h"

namespace lite {
namespace {

const QString IconPath = QStringLiteral(":/lite/icon.png");
const QString SmallIconPath = QStringLiteral(":/lite/icon-16.png");

} // namespace

const DialogTemplate &CompactTesterDialogTemplate()
{
    using K = ControlKind;
    static const DialogTemplate dialog{
        QStringLiteral("FERRIX-I/II Tester"),
        QStringLiteral("宋体"),
        9,
        412,
        228,
        true,
        {
            {K::DefPushButton, IDC_CONNECT, "IDC_CONNECT", QStringLiteral("连接"), 346, 20, 46, 14},
            {K::Label, IDC_STATIC, "", QStringLiteral("数据:"), 9, 67, 21, 8},
            {K::Edit, IDC_DATA, "IDC_DATA", {}, 31, 65, 160, 12},
            {K::PushButton, IDC_SEND, "IDC_SEND", QStringLiteral("发送"), 291, 65, 47, 14},
            {K::ListBox, IDC_PACKETS, "IDC_PACKETS", {}, 14, 103, 373, 110},
            {K::GroupBox, IDC_STATIC, "", QStringLiteral(" 信息 "), 11, 93, 389, 125},
            {K::Label, IDC_STATIC, "", QStringLiteral("设备IP地址："), 15, 21, 49, 8},
            {K::Edit, IDC_DEVICE_IP, "IDC_DEVICE_IP", {}, 64, 20, 60, 13},
            {K::Edit, IDC_DEVICE_PORT, "IDC_DEVICE_PORT", {}, 166, 21, 33, 14},
            {K::Label, IDC_STATIC, "", QStringLiteral("设备端口："), 125, 24, 41, 8},
            {K::Label, IDC_STATIC, "", QStringLiteral("主机端口："), 201, 24, 41, 8},
            {K::Edit, IDC_HOST_PORT, "IDC_HOST_PORT", {}, 243, 21, 36, 14},
            {K::GroupBox, IDC_STATIC, "", QStringLiteral("连接"), 10, 5, 390, 44},
            {K::GroupBox, IDC_STATIC, "", QStringLiteral("发送数据"), 0, 50, 400, 38},
            {K::PushButton, IDC_CLEAR, "IDC_CLEAR", QStringLiteral("清除显示"), 345, 65, 50, 14},
            {K::DropDownList, IDC_CHANNEL, "IDC_CHANNEL", {}, 240, 65, 47, 30,
             {QStringLiteral("0"), QStringLiteral("1")}},
            {K::Label, IDC_STATIC, "", QStringLiteral("第几路CAN："), 194, 67, 46, 8},
        },
    };
    return dialog;
}

const DialogTemplate &AboutBoxTemplate()
{
    using K = ControlKind;
    static const DialogTemplate dialog{
        QStringLiteral("关于 corvane-lite"),
        QStringLiteral("宋体"),
        9,
        235,
        55,
        false,
        {
            {K::Icon, IDC_STATIC, "", IconPath, 11, 17, 20, 20},
            {K::Label, IDC_STATIC, "", QStringLiteral("corvane-lite 1.0 版"), 40, 10, 119, 8},
            {K::Label, IDC_STATIC, "", QStringLiteral("FERRIX-I/II 网关测试工具"), 40, 25, 119, 8},
            {K::DefPushButton, IDOK, "IDOK", QStringLiteral("确定"), 178, 7, 50, 14},
        },
    };
    return dialog;
}

const MenuTemplate &PopMenu()
{
    // The pop-up "popmenu".
    static const MenuTemplate menu{{{ID_REFRESH, QStringLiteral("刷新")}}};
    return menu;
}

QString LoadString(int id)
{
    return id == IDS_ABOUTBOX ? QStringLiteral("关于 corvane-lite(&A)...") : QString();
}

QIcon LoadIcon(int id)
{
    QIcon icon;
    if (id == IDR_MAINFRAME) {
        icon.addFile(IconPath);
        icon.addFile(SmallIconPath);
    }
    return icon;
}

} // namespace lite
