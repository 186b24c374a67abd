// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <optional>
#include <vector>

namespace bench {

// One line of the table: what was measured, by the tester and by the bare
// socket loop of the same run (none where no loop is run: the line then
// shows "-"), and the goal it is held against.
struct Figure {
    Figure(QString name, double corvane, std::optional<double> baseline, QString unit, QString goal,
           bool ratio = true, QString note = {})
        : name(std::move(name)), corvane(corvane), baseline(baseline), unit(std::move(unit)),
          goal(std::move(goal)), ratio(ratio), note(std::move(note))
    {
    }

    QString name;
    double corvane;
    std::optional<double> baseline;
    QString unit;
    QString goal;
    bool ratio; // print corvane / baseline
    QString note;
};

struct Settings {
    bool quick = false;
    int Seconds(int full, int quickSeconds) const { return quick ? quickSeconds : full; }
};

std::vector<Figure> LosslessReceiveRate(const Settings &settings);
std::vector<Figure> BatchReceiveRate(const Settings &settings);
std::vector<Figure> SendRate(const Settings &settings);
std::vector<Figure> Pacing(const Settings &settings);
std::vector<Figure> Responsiveness(const Settings &settings);
std::vector<Figure> Memory(const Settings &settings);
std::vector<Figure> LiteListing(const Settings &settings);
std::vector<Figure> CliFormatting(const Settings &settings);
std::vector<Figure> CliDump(const Settings &settings);
std::vector<Figure> CliPlay(const Settings &settings);
std::vector<Figure> PluginReceiveRate(const Settings &settings);
std::vector<Figure> BridgeRate(const Settings &settings);
std::vector<Figure> SignalDecoding(const Settings &settings);
std::vector<Figure> CliGateways(const Settings &settings);
std::vector<Figure> ScopePlots(const Settings &settings);
std::vector<Figure> ScopeLoad(const Settings &settings);
std::vector<Figure> TrcLogRates(const Settings &settings);
std::vector<Figure> CandumpLogRates(const Settings &settings);
std::vector<Figure> BlfLogRates(const Settings &settings);
std::vector<Figure> AscLogRates(const Settings &settings);

} // namespace bench
