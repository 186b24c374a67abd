// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DbcReader.h"

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// What reading a DBC file collects beyond the database itself, for the work
// done once the whole file is read (DbcFinish.cpp): statements may refer to
// messages and signals that come later in the file.
namespace dbc {

struct Place {
    int line = 0;
    int column = 0;
};

// SG_MUL_VAL_: which switch selects a signal, and by which values.
struct SwitchChoice {
    Place at;
    std::int64_t id = 0;
    std::string signal;
    std::string switchName;
    std::vector<MuxRange> ranges;
};

struct AttributeDefinition {
    std::string type; // INT, HEX, FLOAT, STRING, ENUM
    std::vector<std::string> labels;
};

// An attribute value as the file writes it: a number or a string.
struct AttributeValue {
    std::string text;
    bool isNumber = false;
};

// The switch of an mN signal, found once its message is whole.
constexpr int PendingSwitch = -2;

struct ReadState {
    explicit ReadState(ReadResult &result) : result(result) {}

    void Report(Diagnostic::Severity severity, Place at, std::string message)
    {
        result.Add({severity, at.line, at.column, std::move(message)});
    }

    ReadResult &result;
    std::unordered_map<std::uint64_t, int> messageIds; // by the file's identifier, bit 31 and all
    std::map<std::string, AttributeDefinition> definitions;
    std::map<std::string, AttributeValue> defaults;
    std::vector<SwitchChoice> choices;
    // Of each message's BO_, and of each of its signals' SG_, in step with
    // Database::messages and Message::signalList.
    std::vector<Place> messagePlaces;
    std::vector<std::vector<Place>> signalPlaces;
    bool skippedSomething = false;

    Message *FindMessage(std::int64_t fileId)
    {
        const auto found = messageIds.find(std::uint64_t(fileId));
        return found == messageIds.end() ? nullptr : &result.database.messages[std::size_t(found->second)];
    }
};

// Resolves what refers forward (multiplexing, attributes, long names) and
// checks what only the whole file tells (overlapping signals, signals past
// their message).
void Finish(ReadState &state);

// An enumeration's value by its label: files give its index, and some its
// label.
std::string ResolvedAttribute(const ReadState &state, const std::string &name, const AttributeValue &value);

} // namespace dbc
