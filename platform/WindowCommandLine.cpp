// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowCommandLine.h"

#include "CommandLine.h"

namespace platform {

std::optional<int> AnswerWindowCommandLine(int argc, char *argv[], const QString &program,
                                           const QString &synopsis, const QString &description,
                                           const std::function<void(CommandLine &)> &add,
                                           const std::function<void(const CommandLine &)> &read)
{
    CommandLine line(program, QStringLiteral("[QT-OPTIONS]") + (synopsis.isEmpty() ? QString() : QLatin1Char(' ') + synopsis),
                     description);
    line.ReadWordOptions();
    add(line);
    // The options of QGuiApplication and QApplication, and those of the X11
    // platform.
    for (const char *name : {"platform", "platformpluginpath", "platformtheme", "plugin", "qmljsdebugger",
                             "qwindowgeometry", "qwindowicon", "qwindowtitle", "session", "display", "geometry",
                             "style", "stylesheet"})
        line.AddUnlisted({QLatin1String(name)}, true);
    for (const char *name : {"reverse", "widgetcount", "nograb", "dograb", "sync"})
        line.AddUnlisted({QLatin1String(name)}, false);
    line.SetEpilogue(QStringLiteral("Qt's own options, such as -platform NAME, -style NAME and -reverse, go to Qt."));
    return line.Answer(ArgumentList(argc, argv).mid(1), [&line, &read] { read(line); });
}

std::optional<int> AnswerWindowCommandLine(int argc, char *argv[], const QString &program,
                                           const QString &description)
{
    return AnswerWindowCommandLine(argc, argv, program, QString(), description, [](CommandLine &) {},
                                   [](const CommandLine &line) {
                                       if (!line.Positional().isEmpty())
                                           throw UsageError(QStringLiteral("unexpected argument '%1'")
                                                                .arg(line.Positional().first()));
                                   });
}

} // namespace platform
