// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "IdPattern.h"

#include <AcceptanceFilter.h>

#include <vector>

namespace filter {

// Which frames the remote bit of a filter lets through.
enum class Frames { DataAndRemote, DataOnly, RemoteOnly };

// The bits a filter compares in one data byte; a byte the frame does not
// carry is not compared.
struct ByteCheck {
    std::uint8_t value = 0; // zero in the free bits
    std::uint8_t free = 0xFF;

    bool Checked() const { return free != 0xFF; }
};

// What one filter of the controller compares in a standard frame.
struct StandardRule {
    IdPattern ids;
    Frames frames = Frames::DataAndRemote;
    ByteCheck first;  // data byte 1
    ByteCheck second; // data byte 2, single mode only
};

// What one filter compares in an extended frame.
struct ExtendedRule {
    IdPattern ids;
    Frames frames = Frames::DataAndRemote;
};

struct FilterRule {
    StandardRule standard;
    ExtendedRule extended;
};

// The filters that a code, mask and mode set up: one in single mode, two in
// dual mode. The register layout is the controller's, as the gateway applies
// it (protocol::AcceptanceFilter).
std::vector<FilterRule> Rules(const protocol::AcceptanceFilter &filter);

// The settings that pass every frame, data or remote, whatever its data
// bytes, whose identifier one of the patterns holds. Standard patterns have
// 11 bits; extended ones 29, and in dual mode only the top 16 of them count.
protocol::AcceptanceFilter SingleFilter(const IdPattern &ids);
protocol::AcceptanceFilter DualFilter(const IdPattern &first, const IdPattern &second);

} // namespace filter
