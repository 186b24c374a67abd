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
    // How the dissector is loaded: named on the command line, or found in
    // the personal plugin folder as a user installs it.
    enum Loading { ScriptOption, PluginFolder };

    explicit Tshark(Loading loading);

    // The fields of every packet of the capture (-T fields): one row a
    // packet, one cell a field, several occurrences joined by commas. Empty
    // when the run fails; Failure() then tells why.
    QList<QStringList> Fields(const QString &capture, const QStringList &fields,
                              const QStringList &options = {});
    QString Failure() const { return failure; }

private:
    Loading loading;
    QTemporaryDir home;
    QString failure;
};

// The dissector's script in the source tree.
QString DissectorScript();

} // namespace wiresharktest
