// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace wiresharktest {

// Debian's tshark with the project's dissector, in a home folder of its own
// so that no setting of the user's changes what it shows, and without name
// resolution.
class Tshark {
public:
    // How the dissector is loaded: named on the command line (after a
    // script that takes away the bit32 library, as Wireshark's builds with
    // Lua 5.4 lack it), or found in the personal plugin folder as a user
    // installs it.
    enum Loading { ScriptOption, PluginFolder };

    explicit Tshark(Loading loading);

    // The fields of every packet of the capture (-T fields): one row a
    // packet, one cell a field, several occurrences joined by commas. Empty
    // when the run fails; Failure() then tells why.
    QList<QStringList> Fields(const QString &capture, const QStringList &fields,
                              const QStringList &options = {});
    // The names of the fields that the protocol registers (tshark -G fields),
    // expert information included. Empty when the run fails.
    QStringList RegisteredFields(const QString &protocol);
    QString Failure() const { return failure; }

private:
    // tshark's standard output; empty with Failure() set when it fails.
    QString Run(QStringList arguments);

    Loading loading;
    QTemporaryDir home;
    QString failure;
};

// The dissector's script in the source tree.
QString DissectorScript();

} // namespace wiresharktest
