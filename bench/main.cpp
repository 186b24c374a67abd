// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandLine.h"
#include "Exceptions.h"
#include "Figures.h"
#include "TimeZone.h"

#include <QApplication>
#include <QStringList>
#include <cstdio>
#include <set>
#include <thread>

namespace {

void Print(const bench::Figure &figure)
{
    const QString ratio = figure.ratio && figure.baseline && *figure.baseline > 0
        ? QString::number(figure.corvane / *figure.baseline, 'f', 2)
        : QStringLiteral("-");
    const QString baseline = figure.baseline ? QString::number(*figure.baseline, 'f', 2) : QStringLiteral("-");
    std::printf("%-46s %14.2f %14s %8s  %-10s %-14s %s\n", qPrintable(figure.name),
                figure.corvane, qPrintable(baseline), qPrintable(ratio), qPrintable(figure.unit),
                qPrintable(figure.goal), qPrintable(figure.note));
    std::fflush(stdout);
}

// The figures in the order they run; a figure's number is its place here.
struct FigureRun {
    const char *name;
    const char *what;
    std::vector<bench::Figure> (*run)(const bench::Settings &);
};

const FigureRun Runs[] = {
    {"receive", "the tester: lossless rate, 1 record a datagram; loss at 42,000/s",
     bench::LosslessReceiveRate},
    {"batch", "the tester: lossless receive, 1000 records a datagram", bench::BatchReceiveRate},
    {"send", "a run of interval 0: frames arrived a second, beside sendmmsg", bench::SendRate},
    {"pacing", "the pacing of a run of 500 frames 10 ms apart", bench::Pacing},
    {"timer", "a 10 ms timer's lateness on the window thread under load", bench::Responsiveness},
    {"memory", "memory growth over a flood", bench::Memory},
    {"lite", "corvane-lite: listing rate, memory per record, emptying the list", bench::LiteListing},
    {"format", "dump's formatting alone", bench::CliFormatting},
    {"dump", "dump -f and dump --dbc: lossless rates; loss at 42,500/s", bench::CliDump},
    {"play", "play: pacing, and play -s 0 beside sendto", bench::CliPlay},
    {"plugin", "the ferrix plugin's devices beside the tester's receiver", bench::PluginReceiveRate},
    {"bridge", "corvane-bridge on Qt's virtual bus, beside the plugin, the bus", bench::BridgeRate},
    {"signals", "the DBC engine: decoding beside one by hand; reading 1 MB",
     bench::SignalDecoding},
    {"gateways", "dump of eight gateways on one host port", bench::CliGateways},
    {"plots", "corvane-scope's plots: redraw and memory", bench::ScopePlots},
    {"scope", "corvane-scope's window under both buses saturated", bench::ScopeLoad},
    {"trc", "TRC 2.1 read and written on one core, beside python-can", bench::TrcLogRates},
    {"candump", "candump logs read and written on one core, beside python-can", bench::CandumpLogRates},
    {"blf", "BLF logs: reading and writing beside zlib alone and python-can", bench::BlfLogRates},
    {"asc", "ASC logs: reading and writing on one core, beside python-can", bench::AscLogRates},
};
constexpr int FigureCount = int(std::size(Runs));

platform::CommandLine BenchCommandLine()
{
    QString figures;
    for (int i = 0; i < FigureCount; ++i)
        figures += QStringLiteral("  %1 %2 %3\n")
                       .arg(i + 1, 2)
                       .arg(QLatin1String(Runs[i].name), -9)
                       .arg(QLatin1String(Runs[i].what));
    platform::CommandLine line(
        QStringLiteral("corvane-bench"), QStringLiteral("[OPTIONS]"),
        QStringLiteral("Measures corvane's programs on loopback, each figure beside a bare socket\n"
                       "loop (or another baseline) of the same run, and prints one table: what\n"
                       "corvane reaches, the baseline, their ratio and the goal. A figure puts load\n"
                       "on every core for a while; all of it stays on 127.0.0.1 and ends by itself."));
    line.AddFlag({QStringLiteral("quick")}, QStringLiteral("each figure briefly, as a smoke check"));
    line.AddValue({QStringLiteral("only")}, QStringLiteral("FIGURE"),
                  QStringLiteral("run this figure alone (its number or its name); given again,\n"
                                 "that one too"));
    line.SetEpilogue(QStringLiteral("Figures:\n") + figures);
    return line;
}

// The figures --only chooses, by number from 0; every one when none.
std::set<int> Chosen(const platform::CommandLine &line)
{
    if (!line.Positional().isEmpty())
        throw platform::UsageError(QStringLiteral("unexpected argument '%1'").arg(line.Positional().first()));
    std::set<int> chosen;
    for (const QString &figure : line.Values(QStringLiteral("only"))) {
        bool number = false;
        const int place = figure.toInt(&number) - 1;
        int found = number && place >= 0 && place < FigureCount ? place : -1;
        for (int i = 0; i < FigureCount && found < 0; ++i)
            if (figure == QLatin1String(Runs[i].name))
                found = i;
        if (found < 0)
            line.RefuseValue(QStringLiteral("only"),
                             QStringLiteral("a figure's number from 1 to %1 or its name (--help lists them)")
                                 .arg(FigureCount),
                             figure);
        chosen.insert(found);
    }
    if (chosen.empty())
        for (int i = 0; i < FigureCount; ++i)
            chosen.insert(i);
    return chosen;
}

} // namespace

int main(int argc, char *argv[])
{
    // Answered before the application starts, so that help and refusals
    // need no display.
    platform::CommandLine line = BenchCommandLine();
    std::set<int> chosen;
    if (const std::optional<int> status =
            line.Answer(platform::ArgumentList(argc, argv).mid(1), [&] { chosen = Chosen(line); }))
        return *status;
    // The harness's own nodes on Qt's virtual bus stamp every frame with the
    // local clock: they must not be what limits the programs measured.
    platform::ReadTimeZoneOnce();
    QApplication app(argc, argv);
    bench::Settings settings;
    settings.quick = line.IsSet(QStringLiteral("quick"));
    // The load generators send on one thread a core: their top rates
    // depend on it.
    std::printf("%u cores\n", std::thread::hardware_concurrency());
    std::printf("%-46s %14s %14s %8s  %-10s %-14s\n", "figure", "corvane", "baseline", "ratio",
                "unit", "goal");
    for (const int figure : chosen)
        for (const bench::Figure &result : Runs[figure].run(settings))
            Print(result);
    return 0;
}
