// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AcceptanceFilter.h"
#include "ConfigDatagrams.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace cli {

// The gateway's settings as key=value lines, one for every field of the
// record under a plain name (host_ip=192.168.0.55, can0.btr1=0x14, ...),
// in the record's order, then the MAC address, which is read-only.
QStringList ConfigLines(const protocol::TConfigReply &reply);

// The same settings as one JSON object: the channels' keys inside "can0"
// and "can1", ports and register values as numbers.
QByteArray ConfigJson(const protocol::TConfigReply &reply);

// "02:1A:2B:3C:4D:5E", as the mac key shows it.
QString MacText(const std::array<std::uint8_t, 6> &mac);

// "single" or "dual", as the filter_mode keys show a channel's mode.
QString FilterModeText(std::uint8_t mode);

// The fields of a reply that no gateway holds, each as "key=value (why)": a
// filter mode or self_rx other than its two values, a host_ip or device_ip
// of 0.0.0.0 or 255.255.255.255, a multicast MAC address (the broadcast
// address among them). Empty for a reply that a gateway may send.
QStringList FieldsNoGatewayHolds(const protocol::TConfigReply &reply);

// The keys whose values differ between two records, as "key: old -> new".
QStringList ConfigChanges(const protocol::TGatewayConfig &before, const protocol::TGatewayConfig &after);

// Every key and the values it takes, for the command's help.
QString ConfigKeysHelp();

// The checked assignments of one command line or file, each field set at
// most once, ready to change a record the gateway reported.
class ConfigEdit {
public:
    // Takes "KEY=VALUE"; throws UsageError "KEY=VALUE: reason" for a key
    // that does not exist, a value that is malformed or out of range, or a
    // field that an earlier assignment sets already.
    void Add(const QString &assignment);

    // Sets a channel's acceptance code, mask and filter mode as numbers,
    // replacing what earlier assignments set of them: a setting that a
    // command made, which has no text to read.
    void SetAcceptanceFilter(int channel, const protocol::AcceptanceFilter &filter);

    bool IsEmpty() const { return assignments.empty(); }

    // Sets the fields that the assignments name; every other byte of record
    // stays as it is.
    void ApplyTo(protocol::TGatewayConfig &record) const;

    // The MAC address an assignment names, if one does: shown settings carry
    // it, but no command can write it.
    std::optional<std::array<std::uint8_t, 6>> Mac() const { return mac; }
    QString MacAssignment() const { return macText; }

private:
    struct Assignment {
        int key;
        std::uint64_t value;
        QString text;
    };
    // Sets the key to a value of its kind, replacing an earlier assignment
    // of its fields.
    void Put(int key, std::uint64_t value);

    std::vector<Assignment> assignments;
    std::optional<std::array<std::uint8_t, 6>> mac;
    QString macText;
};

// A file of key=value lines, as ConfigLines writes them; blank lines and
// lines that start with # are skipped. Throws RunError "source:LINE: reason"
// when any line is refused.
ConfigEdit ParseConfigText(const QString &text, const QString &source);

} // namespace cli
