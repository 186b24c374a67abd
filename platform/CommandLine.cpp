// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandLine.h"

#include "SystemError.h"

#include <QCommandLineParser>
#include <cerrno>
#include <cmath>
#include <cstdio>

namespace platform {
namespace {

// The column where help starts, and the width of a help line.
constexpr int HelpColumn = 26;
constexpr int LineWidth = 81;

QString DashedName(const QString &name) { return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name; }

QString DisplayOf(const QStringList &names)
{
    QStringList shown;
    for (const QString &name : names)
        shown << DashedName(name);
    return shown.join(QLatin1Char('/'));
}

// text in lines of at most width characters, broken between words, and at
// every '\n'.
QStringList Wrapped(const QString &text, int width)
{
    QStringList lines;
    for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
        QString line;
        for (const QString &word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (!line.isEmpty() && line.size() + 1 + word.size() > width) {
                lines << line;
                line.clear();
            }
            line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
        }
        lines << line;
    }
    return lines;
}

QString HelpLines(const QStringList &names, const QString &valueName, const QString &help)
{
    QStringList shown;
    for (const QString &name : names)
        shown << DashedName(name);
    QString left = QStringLiteral("  ") + shown.join(QStringLiteral(", "));
    if (!valueName.isEmpty())
        left += QLatin1Char(' ') + valueName;
    const QString indent(HelpColumn, QLatin1Char(' '));
    QString text = left.size() < HelpColumn ? left.leftJustified(HelpColumn) : left + QLatin1Char('\n') + indent;
    text += Wrapped(help, LineWidth - HelpColumn).join(QLatin1Char('\n') + indent);
    return text + QLatin1Char('\n');
}

void WriteOut(const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    if (std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout) != std::size_t(bytes.size())
        || std::fflush(stdout) != 0)
        throw OutputError(QStringLiteral("cannot write to standard output: %1").arg(SystemErrorText(errno)));
}

// The option's value as read reads it, or none when the option is not
// given; a value it reads nothing from is refused with form.
template <class Reader>
auto ReadValue(const CommandLine &line, const QString &name, const QString &form, Reader read)
    -> decltype(read(QStringView()))
{
    if (!line.IsSet(name))
        return std::nullopt;
    const QString text = line.Value(name);
    auto value = read(QStringView(text));
    if (!value)
        line.RefuseValue(name, form);
    return value;
}

} // namespace

CommandLine::CommandLine(const QString &program, const QString &synopsis, const QString &description)
    : program(program), synopsis(synopsis), description(description), parser(std::make_unique<QCommandLineParser>())
{
    parser->setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    parser->setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    AddUnlisted({QStringLiteral("h"), QStringLiteral("help")}, false);
    AddUnlisted({QStringLiteral("version")}, false);
}

CommandLine::~CommandLine() = default;
CommandLine::CommandLine(CommandLine &&) noexcept = default;
CommandLine &CommandLine::operator=(CommandLine &&) noexcept = default;

void CommandLine::ReadWordOptions()
{
    parser->setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
}

void CommandLine::StopAtFirstArgument()
{
    parser->setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
}

void CommandLine::AddFlag(const QStringList &names, const QString &help) { AddValue(names, QString(), help); }

void CommandLine::AddValue(const QStringList &names, const QString &valueName, const QString &help)
{
    AddUnlisted(names, !valueName.isEmpty());
    optionsHelp += HelpLines(names, valueName, help);
}

void CommandLine::AddUnlisted(const QStringList &names, bool takesValue)
{
    const bool added =
        parser->addOption(QCommandLineOption(names, QString(), takesValue ? QStringLiteral("value") : QString()));
    Q_ASSERT_X(added, "CommandLine", "an option registered twice");
    Q_UNUSED(added);
    for (const QString &name : names)
        displayNames.insert(name, DisplayOf(names));
}

void CommandLine::SetEpilogue(const QString &text) { epilogue = text; }

CommandLine::Request CommandLine::Parse(const QStringList &arguments)
{
    if (!parser->parse(QStringList{program} + arguments)) {
        QString error = parser->errorText();
        if (error.endsWith(QLatin1Char('.')))
            error.chop(1);
        throw UsageError(error);
    }
    if (parser->isSet(QStringLiteral("help")))
        return Request::Help;
    if (parser->isSet(QStringLiteral("version")))
        return Request::Version;
    return Request::Run;
}

bool CommandLine::ParseToRun(const QStringList &arguments)
{
    switch (Parse(arguments)) {
    case Request::Help:
        WriteOut(HelpText());
        return false;
    case Request::Version:
        // A command's version is its program's.
        WriteOut(QStringLiteral("%1 %2\n").arg(program.section(QLatin1Char(' '), 0, 0), QStringLiteral(CORVANE_VERSION)));
        return false;
    case Request::Run:
        break;
    }
    return true;
}

std::optional<int> CommandLine::Answer(const QStringList &arguments, const std::function<void()> &read)
{
    try {
        if (!ParseToRun(arguments))
            return 0;
        if (read)
            read();
    } catch (const UsageError &error) {
        return RefuseCommandLine(program, error.Message);
    } catch (const OutputError &error) {
        std::fprintf(stderr, "%s: %s\n", program.toLocal8Bit().constData(), error.what());
        return 1;
    }
    return std::nullopt;
}

bool CommandLine::IsSet(const QString &name) const { return parser->isSet(name); }

QString CommandLine::Value(const QString &name) const { return parser->value(name); }

QStringList CommandLine::Values(const QString &name) const { return parser->values(name); }

QStringList CommandLine::Positional() const { return parser->positionalArguments(); }

QString CommandLine::Display(const QString &name) const { return displayNames.value(name, name); }

void CommandLine::RefuseValue(const QString &name, const QString &form) const
{
    RefuseValue(name, form, parser->value(name));
}

void CommandLine::RefuseValue(const QString &name, const QString &form, const QString &text) const
{
    throw UsageError(QStringLiteral("%1 takes %2, not '%3'").arg(Display(name), form, text));
}

std::optional<long long> CommandLine::Number(const QString &name, long long low, long long high) const
{
    return ReadValue(*this, name, QStringLiteral("a whole number from %1 to %2").arg(low).arg(high),
                [&](QStringView text) { return ParseWholeNumber(text, low, high); });
}

std::optional<double> CommandLine::Decimal(const QString &name) const
{
    return ReadValue(*this, name, QStringLiteral("a number of at least 0"), [](QStringView text) -> std::optional<double> {
        bool ok = false;
        const double value = text.toDouble(&ok);
        // The comparison turns away a NaN too.
        if (!ok || !(value >= 0) || std::isinf(value))
            return std::nullopt;
        return value;
    });
}

std::optional<std::uint16_t> CommandLine::Port(const QString &name, std::uint16_t highest) const
{
    return ReadValue(*this, name, PortForm(highest), [highest](QStringView text) { return ParsePort(text, highest); });
}

std::optional<std::uint32_t> CommandLine::Ipv4(const QString &name) const
{
    return ReadValue(*this, name, Ipv4Form(), ParseIpv4);
}

std::optional<MacAddress> CommandLine::Mac(const QString &name) const { return ReadValue(*this, name, MacForm(), ParseMac); }

std::optional<std::uint64_t> CommandLine::Size(const QString &name) const
{
    return ReadValue(*this, name, SizeForm(), ParseSize);
}

std::optional<std::chrono::milliseconds> CommandLine::Duration(const QString &name) const
{
    return ReadValue(*this, name, DurationForm(), ParseDuration);
}

QString CommandLine::OptionsHelp() const { return optionsHelp; }

QString CommandLine::HelpText() const
{
    QString text = QStringLiteral("Usage: %1 %2\n").arg(program, synopsis);
    if (!description.isEmpty())
        text += QLatin1Char('\n') + description + QLatin1Char('\n');
    // The common options last, after the program's own.
    text += QStringLiteral("\nOptions:\n") + optionsHelp
        + HelpLines({QStringLiteral("h"), QStringLiteral("help")}, QString(), QStringLiteral("show this text"))
        + HelpLines({QStringLiteral("version")}, QString(), QStringLiteral("show the version"));
    if (!epilogue.isEmpty())
        text += QLatin1Char('\n') + epilogue + QLatin1Char('\n');
    return text;
}

int RefuseCommandLine(const QString &program, const QString &message)
{
    // One write, so that the two lines reach a shared standard error together.
    const QByteArray text =
        QStringLiteral("%1: %2\nTry '%1 --help'.\n").arg(program, message).toLocal8Bit();
    std::fwrite(text.constData(), 1, std::size_t(text.size()), stderr);
    std::fflush(stderr);
    return 2;
}

QStringList ArgumentList(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

} // namespace platform
