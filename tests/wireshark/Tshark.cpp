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
    failure.clear();
    const QString program = QStandardPaths::findExecutable(QStringLiteral("tshark"));
    if (program.isEmpty()) {
        failure = QStringLiteral("tshark not found: scripts/deps.sh installs it");
        return {};
    }
    QStringList arguments{QStringLiteral("-n"), QStringLiteral("-r"), capture, QStringLiteral("-T"),
                          QStringLiteral("fields"), QStringLiteral("-E"), QStringLiteral("separator=/t")};
    for (const QString &field : fields)
        arguments << QStringLiteral("-e") << field;
    if (loading == ScriptOption)
        arguments << QStringLiteral("-X") << QStringLiteral("lua_script:") + DissectorScript();
    arguments += options;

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

    QList<QStringList> rows;
    QString output = QString::fromUtf8(tshark.readAllStandardOutput());
    if (output.endsWith(QLatin1Char('\n')))
        output.chop(1);
    for (const QString &line : output.split(QLatin1Char('\n')))
        rows << line.split(QLatin1Char('\t'));
    return rows;
}

} // namespace wiresharktest
