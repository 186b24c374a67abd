// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MainForm.h"

#include <QElapsedTimer>
#include <QString>
#include <cstdint>
#include <memory>

namespace bench {

// The real tester window, offscreen, connected to 127.0.0.1 with the given
// device port and a free host port.
class TesterHarness {
public:
    explicit TesterHarness(std::uint16_t devicePort);

    std::uint16_t HostPort() const { return hostPort; }
    void SetField(const char *name, const QString &text);
    void SetChannel(int channel);
    void Click(const char *button);
    QString ButtonText(const char *button) const;
    // The count a status panel shows.
    std::uint64_t Panel(int index) const;
    std::uint64_t ReceivedRecords() const { return Panel(1) + Panel(3); }

private:
    std::unique_ptr<tester::TMainForm> form;
    std::uint16_t hostPort = 0;
};

// Runs the window thread's events for ms milliseconds.
void RunEvents(int ms);
// Runs events while busy() holds, looking every few milliseconds: a
// program's thread goes on taking what arrives while a load lasts.
template <class F>
void RunEventsWhile(F busy)
{
    while (busy())
        RunEvents(5);
}
// Runs events until value() has not changed for quietMs, at most limitMs.
template <class F>
void RunEventsUntilQuiet(F value, int quietMs = 200, int limitMs = 10000)
{
    QElapsedTimer total;
    total.start();
    auto last = value();
    QElapsedTimer quiet;
    quiet.start();
    while (quiet.elapsed() < quietMs && total.elapsed() < limitMs) {
        RunEvents(10);
        const auto now = value();
        if (now != last) {
            last = now;
            quiet.restart();
        }
    }
}

// Resident memory of the process, in kB.
std::uint64_t ResidentKb();

} // namespace bench
