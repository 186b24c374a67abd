// SPDX-License-Identifier: GPL-3.0-or-later
#include "DbcChecks.h"
#include "DbcReadState.h"

#include <algorithm>
#include <charconv>

namespace dbc {
namespace {

void ResolveSwitchChoices(ReadState &state)
{
    for (const SwitchChoice &choice : state.choices) {
        Message *message = state.FindMessage(choice.id);
        Signal *signal = nullptr;
        Signal *switchSignal = nullptr;
        if (message)
            for (Signal &candidate : message->signalList) {
                if (candidate.name == choice.signal)
                    signal = &candidate;
                if (candidate.name == choice.switchName)
                    switchSignal = &candidate;
            }
        if (!signal || !switchSignal || !switchSignal->isMultiplexor) {
            state.Report(Diagnostic::Warning, choice.at,
                         "SG_MUL_VAL_ names " + choice.signal + " and " + choice.switchName +
                             (message ? ", not a multiplexed signal and its multiplexor in message " + message->name
                                      : " of no message read") +
                             "; skipped");
            continue;
        }
        if (signal == switchSignal) {
            state.Report(Diagnostic::Warning, choice.at, "signal " + signal->name + " cannot select itself; skipped");
            continue;
        }
        signal->multiplexor = int(switchSignal - message->signalList.data());
        signal->multiplexValues = choice.ranges;
    }
}

// The signals of a message that no switch can select: an mN signal of a
// message with no single multiplexor and no SG_MUL_VAL_ for it, and switches
// that select each other.
std::vector<std::size_t> Unselectable(Message &message)
{
    std::vector<int> switches;
    for (std::size_t i = 0; i < message.signalList.size(); ++i)
        if (message.signalList[i].isMultiplexor)
            switches.push_back(int(i));
    std::vector<std::size_t> unselectable;
    for (std::size_t i = 0; i < message.signalList.size(); ++i) {
        Signal &signal = message.signalList[i];
        if (signal.multiplexor != PendingSwitch)
            continue;
        std::vector<int> others;
        for (int s : switches)
            if (s != int(i))
                others.push_back(s);
        if (others.size() == 1)
            signal.multiplexor = others.front();
        else
            unselectable.push_back(i);
    }
    const int count = int(message.signalList.size());
    for (std::size_t i = 0; i < message.signalList.size(); ++i) {
        int hops = 0;
        for (int at = message.signalList[i].multiplexor; at >= 0 && hops <= count;
             at = message.signalList[std::size_t(at)].multiplexor)
            ++hops;
        if (hops > count && std::find(unselectable.begin(), unselectable.end(), i) == unselectable.end())
            unselectable.push_back(i);
    }
    return unselectable;
}

void FinishMultiplexing(ReadState &state, std::size_t index)
{
    Message &message = state.result.database.messages[index];
    std::vector<Place> &places = state.signalPlaces[index];
    const std::vector<std::size_t> unselectable = Unselectable(message);
    if (unselectable.empty())
        return;
    std::string names;
    std::vector<bool> drop(message.signalList.size(), false);
    for (std::size_t i : unselectable) {
        names += (names.empty() ? "" : ", ") + message.signalList[i].name;
        drop[i] = true;
    }
    state.Report(Diagnostic::Warning, places[unselectable.front()],
                 "message " + message.name + ": which multiplexor selects " + names +
                     " cannot be told (one multiplexor and SG_MUL_VAL_ are missing or loop); skipped");
    DropSignals(message, places, std::move(drop));
}

std::optional<AttributeValue> DefaultOf(const ReadState &state, const std::string &name)
{
    const auto found = state.defaults.find(name);
    if (found == state.defaults.end())
        return std::nullopt;
    return AttributeValue{ResolvedAttribute(state, name, found->second), found->second.isNumber};
}

// An object's value of an attribute, or the attribute's default; empty for
// neither.
std::string AttributeOf(const ReadState &state, const std::map<std::string, std::string> &attributes,
                        const std::string &name)
{
    if (const auto it = attributes.find(name); it != attributes.end())
        return it->second;
    const std::optional<AttributeValue> fallback = DefaultOf(state, name);
    return fallback ? fallback->text : std::string();
}

// Names of over 32 characters: the file names the object by a stand-in
// and gives the whole name in an attribute.
void TakeLongName(std::string &name, std::string &shortName, const std::map<std::string, std::string> &attributes,
                  const char *attribute)
{
    const auto found = attributes.find(attribute);
    if (found == attributes.end() || found->second.empty() || found->second == name)
        return;
    shortName = std::move(name);
    name = found->second;
}

void TakeLongNodeNames(Database &database)
{
    std::map<std::string, std::string> renamed;
    for (Node &node : database.nodes) {
        TakeLongName(node.name, node.shortName, node.attributes, "SystemNodeLongSymbol");
        if (!node.shortName.empty())
            renamed[node.shortName] = node.name;
    }
    if (renamed.empty())
        return;
    const auto rename = [&](std::vector<std::string> &names) {
        for (std::string &name : names)
            if (const auto it = renamed.find(name); it != renamed.end())
                name = it->second;
    };
    for (Message &message : database.messages) {
        rename(message.transmitters);
        for (Signal &signal : message.signalList)
            rename(signal.receivers);
    }
}

void ApplyAttributes(ReadState &state)
{
    Database &database = state.result.database;
    const auto busType = database.attributes.find("BusType");
    if (busType != database.attributes.end())
        database.busType = busType->second;
    else if (const auto fallback = DefaultOf(state, "BusType"))
        database.busType = fallback->text;
    for (Message &message : database.messages) {
        const std::string format = AttributeOf(state, message.attributes, "VFrameFormat");
        if (format.rfind("J1939", 0) == 0 && message.Extended() && !message.independent)
            message.format = FrameFormat::J1939;
        message.fd = format == "StandardCAN_FD" || format == "ExtendedCAN_FD";
        const std::string cycle = AttributeOf(state, message.attributes, "GenMsgCycleTime");
        int milliseconds = 0;
        if (!cycle.empty() &&
            std::from_chars(cycle.data(), cycle.data() + cycle.size(), milliseconds).ec == std::errc() &&
            milliseconds > 0)
            message.cycleTime = milliseconds;
        TakeLongName(message.name, message.shortName, message.attributes, "SystemMessageLongSymbol");
        for (Signal &signal : message.signalList) {
            const std::string start = AttributeOf(state, signal.attributes, "GenSigStartValue");
            double value = 0;
            if (!start.empty() &&
                std::from_chars(start.data(), start.data() + start.size(), value).ec == std::errc())
                signal.startValue = value;
            TakeLongName(signal.name, signal.shortName, signal.attributes, "SystemSignalLongSymbol");
        }
    }
    TakeLongNodeNames(database);
}

} // namespace

std::string ResolvedAttribute(const ReadState &state, const std::string &name, const AttributeValue &value)
{
    const auto definition = state.definitions.find(name);
    if (definition == state.definitions.end() || definition->second.type != "ENUM" || !value.isNumber)
        return value.text;
    std::size_t index = 0;
    const auto [end, error] = std::from_chars(value.text.data(), value.text.data() + value.text.size(), index);
    if (error == std::errc() && end == value.text.data() + value.text.size() &&
        index < definition->second.labels.size())
        return definition->second.labels[index];
    return value.text;
}

void Finish(ReadState &state)
{
    ResolveSwitchChoices(state);
    for (std::size_t i = 0; i < state.result.database.messages.size(); ++i)
        FinishMultiplexing(state, i);
    ApplyAttributes(state);
    for (std::size_t i = 0; i < state.result.database.messages.size(); ++i)
        CheckMessage(state, i);
    if (!state.result.database.messages.empty())
        return;
    if (state.skippedSomething)
        state.Report(Diagnostic::Error, {}, "no message of the file could be read");
    else
        state.Report(Diagnostic::Note, {}, "the file defines no message");
}

} // namespace dbc
