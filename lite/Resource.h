// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Numbers of the compact tester's resources, controls and commands.

namespace lite {

constexpr int IDD_ABOUTBOX = 100;
constexpr int IDS_ABOUTBOX = 101;
constexpr int IDR_MAINFRAME = 128;
constexpr int IDD_COMPACTTESTER_DIALOG = 129;
constexpr int IDR_POPMENU = 130;

constexpr int IDC_CONNECT = 1003;
constexpr int IDC_DEVICE_IP = 1012;
constexpr int IDC_DEVICE_PORT = 1013;
constexpr int IDC_HOST_PORT = 1014;
constexpr int IDC_CLEAR = 1016;
constexpr int IDC_CHANNEL = 1017;
constexpr int IDC_SEND = 1025;
constexpr int IDC_DATA = 1029;
constexpr int IDC_PACKETS = 1039;

// The About item of the system menu.
constexpr unsigned IDM_ABOUTBOX = 0x0010;
// "刷新" in the packet list's menu.
constexpr int ID_REFRESH = 32771;

} // namespace lite
