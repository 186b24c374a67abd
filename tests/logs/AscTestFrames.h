// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "LogFrame.h"

#include <QByteArray>
#include <QString>
#include <vector>

// Frames of a log as text, so that a test compares them at a glance: the
// candump -L line of can-utils, with candump -x's R or T after it as
// asc2log writes it ("(1506776773.191000) can0 123#0102 R"), the time to the
// microsecond.
QString CandumpLine(const logs::LogFrame &frame);
// Reads such lines back (without R or T on an error frame), the interface
// pointing into names.
std::vector<logs::LogFrame> FramesOf(const QStringList &lines, std::vector<QByteArray> &names);

// Sets TZ for as long as it lives.
class ZoneGuard {
public:
    explicit ZoneGuard(const QByteArray &zone);
    ~ZoneGuard();
    ZoneGuard(const ZoneGuard &) = delete;
    ZoneGuard &operator=(const ZoneGuard &) = delete;

private:
    QByteArray old;
    bool hadOne;
};
