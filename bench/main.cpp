// SPDX-License-Identifier: GPL-3.0-or-later
#include "Figures.h"
#include "TimeZone.h"

#include <QApplication>
#include <QStringList>
#include <cstdio>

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

} // namespace

int main(int argc, char *argv[])
{
    // The harness's own nodes on Qt's virtual bus stamp every frame with the
    // local clock: they must not be what limits the programs measured.
    platform::ReadTimeZoneOnce();
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    bench::Settings settings;
    settings.quick = arguments.contains(QStringLiteral("--quick"));
    std::printf("%-46s %14s %14s %8s  %-10s %-14s\n", "figure", "corvane", "baseline", "ratio",
                "unit", "goal");
    using Run = std::vector<bench::Figure> (*)(const bench::Settings &);
    const Run runs[] = {bench::LosslessReceiveRate, bench::BatchReceiveRate, bench::SendRate,
                        bench::Pacing, bench::Responsiveness, bench::Memory,
                        bench::LiteListing, bench::CliFormatting, bench::CliDump,
                        bench::CliPlay, bench::PluginReceiveRate, bench::BridgeRate,
                        bench::SignalDecoding, bench::CliGateways, bench::ScopePlots,
                        bench::ScopeLoad};
    // --only N runs figure N alone.
    const qsizetype only = arguments.indexOf(QStringLiteral("--only"));
    const int chosen = only >= 0 && only + 1 < arguments.size() ? arguments[only + 1].toInt() : 0;
    for (int i = 0; i < int(std::size(runs)); ++i)
        if (chosen == 0 || chosen == i + 1)
            for (const bench::Figure &figure : runs[i](settings))
                Print(figure);
    return 0;
}
