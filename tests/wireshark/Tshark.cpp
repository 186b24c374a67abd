// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tshark.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace wiresharktest {

QString DissectorScript() { return QStringLiteral(FERRIX_DISSECTOR); }

Tshark::Tshark(Loading loading) : loading(loading)
{
    if (loading == PluginFolder) {
        const QString folder = home.filePath(QStringLiteral(".local/lib/wireshark/plugins"));
        QDir().mkpath(folder);
        QFile::copy(DissectorScript(), folder + QStringLiteral("/ferrix.lua"));
    }
}

QList<QStringList> Tshark::Fields(const QString &capture, const QStringList &fields,
                                  const QStringList &options)
{
    QStringList arguments{QStringLiteral("-n"), QStringLiteral("-r"), capture, QStringLiteral("-T"),
                          QStringLiteral("fields"), QStringLiteral("-E"), QStringLiteral("separator=/t")};
    for (const QString &field : fields)
        arguments << QStringLiteral("-e") << field;
    QString output = Run(arguments + options);
    if (!failure.isEmpty())
        return {};
    QList<QStringList> rows;
    if (output.endsWith(QLatin1Char('\n')))
        output.chop(1);
    for (const QString &line : output.split(QLatin1Char('\n')))
        rows << line.split(QLatin1Char('\t'));
    return rows;
}

// -G must come first: tshark reads it before its other options.
QStringList Tshark::RegisteredFields(const QString &protocol)
{
    const QString output = Run({QStringLiteral("-G"), QStringLiteral("fields")});
    QStringList names;
    // A field's line: F, its title, its name, its type, its protocol, ...
    for (const QString &line : output.split(QLatin1Char('\n'))) {
        const QStringList cells = line.split(QLatin1Char('\t'));
        if (cells.size() > 4 && cells[0] == QLatin1String("F") && cells[4] == protocol)
            names << cells[2];
    }
    return names;
}

QString Tshark::Run(QStringList arguments)
{
    failure.clear();
    const QString program = QStandardPaths::findExecutable(QStringLiteral("tshark"));
    if (program.isEmpty()) {
        failure = QStringLiteral("tshark not found: scripts/deps.sh installs it");
        return {};
    }
    if (loading == ScriptOption)
        arguments << QStringLiteral("-X") << QStringLiteral("lua_script:") + QStringLiteral(WITHOUT_BIT32)
                  << QStringLiteral("-X") << QStringLiteral("lua_script:") + DissectorScript();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
    QProcess tshark;
    tshark.setProcessEnvironment(environment);
    tshark.start(program, arguments);
    if (!tshark.waitForFinished(60000)) {
        failure = QStringLiteral("tshark did not finish: ") + tshark.errorString();
        return {};
    }

    // tshark warns on every run as root; anything else it says on standard
    // error (a script error, a dissector bug) is a failure.
    QStringList complaints;
    for (const QString &line : QString::fromUtf8(tshark.readAllStandardError()).split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty() && !line.startsWith(QLatin1String("Running as user")))
            complaints << line;
    if (tshark.exitStatus() != QProcess::NormalExit || tshark.exitCode() != 0 || !complaints.isEmpty()) {
        failure = QStringLiteral("tshark %1 failed (exit %2): %3")
                      .arg(arguments.join(QLatin1Char(' ')))
                      .arg(tshark.exitCode())
                      .arg(complaints.join(QLatin1Char('\n')));
        return {};
    }
    return QString::fromUtf8(tshark.readAllStandardOutput());
}

} // namespace wiresharktest
