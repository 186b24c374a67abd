// SPDX-License-Identifier: GPL-3.0-or-later
#include "DbcDescription.h"

#include "PhysicalValue.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

namespace cli {
namespace {

std::string Hex(std::uint32_t id, bool extended)
{
    char text[16];
    std::snprintf(text, sizeof text, extended ? "0x%08X" : "0x%03X", unsigned(id));
    return text;
}

const char *FormatName(dbc::FrameFormat format)
{
    switch (format) {
    case dbc::FrameFormat::Standard: return "standard";
    case dbc::FrameFormat::Extended: return "extended";
    case dbc::FrameFormat::J1939: return "J1939";
    }
    return "";
}

const char *TypeName(const dbc::Signal &signal)
{
    if (signal.valueType == dbc::ValueType::Float)
        return "float";
    if (signal.valueType == dbc::ValueType::Double)
        return "double";
    return signal.isSigned ? "signed" : "unsigned";
}

std::string Join(const std::vector<std::string> &names)
{
    std::string text;
    for (const std::string &name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

std::string Selection(const dbc::Message &message, const dbc::Signal &signal)
{
    std::string text = message.signalList[std::size_t(signal.multiplexor)].name + " = ";
    for (std::size_t i = 0; i < signal.multiplexValues.size(); ++i) {
        const dbc::MuxRange &range = signal.multiplexValues[i];
        text += (i ? ", " : "") + std::to_string(range.low);
        if (range.high != range.low)
            text += ".." + std::to_string(range.high);
    }
    return text;
}

// A comment on a line of its own under what it is about, quoted, its own
// line breaks kept and indented to match; nothing for none.
std::string CommentLines(const std::string &comment, const std::string &indent)
{
    if (comment.empty())
        return {};
    std::string text = indent + "\"";
    for (const char c : comment) {
        if (c == '\r')
            continue;
        text += c;
        if (c == '\n')
            text += indent + " ";
    }
    return text + "\"\n";
}

QString ToQString(const std::string &text) { return QString::fromStdString(text); }

QJsonArray Names(const std::vector<std::string> &names)
{
    QJsonArray array;
    for (const std::string &name : names)
        array.append(ToQString(name));
    return array;
}

} // namespace

std::string MessageHeading(const dbc::Message &message)
{
    std::string out;
    if (message.independent)
        out += message.name + " (signals of no message; matches no frame)";
    else
        out += Hex(message.id, message.Extended()) + " " + message.name + ", " + std::to_string(message.size) +
               " bytes, " + FormatName(message.format);
    if (message.cycleTime)
        out += ", every " + std::to_string(*message.cycleTime) + " ms";
    if (!message.transmitters.empty())
        out += ", from " + Join(message.transmitters);
    return out + "\n";
}

std::string DescribeText(const std::string &path, const dbc::ReadResult &read)
{
    std::string out;
    std::size_t signalCount = 0;
    for (const dbc::Message &message : read.database.messages)
        signalCount += message.signalList.size();
    const auto count = [](std::size_t n, const char *one, const char *many) {
        return std::to_string(n) + " " + (n == 1 ? one : many);
    };
    out += path + ": " + count(read.database.messages.size(), "message", "messages") + ", " +
           count(signalCount, "signal", "signals") + (read.fromWindows1252 ? ", read as Windows-1252" : "") + "\n";
    out += CommentLines(read.database.comment, "  ");
    for (const dbc::Node &node : read.database.nodes)
        if (!node.comment.empty())
            out += "  node " + node.name + "\n" + CommentLines(node.comment, "    ");
    for (const dbc::Message &message : read.database.messages) {
        out += "\n" + MessageHeading(message);
        out += CommentLines(message.comment, "  ");
        for (const dbc::Signal &signal : message.signalList) {
            out += "  " + signal.name + ": " + std::to_string(signal.startBit) + "|" + std::to_string(signal.length) +
                   (signal.order == dbc::ByteOrder::LittleEndian ? " little-endian " : " big-endian ") +
                   TypeName(signal) + ", x" + dbc::FormatNumber(signal.factor) +
                   (signal.offset < 0 ? " - " + dbc::FormatNumber(-signal.offset) : " + " + dbc::FormatNumber(signal.offset));
            if (signal.minimum < signal.maximum)
                out += ", " + dbc::FormatNumber(signal.minimum) + " .. " + dbc::FormatNumber(signal.maximum);
            if (!signal.unit.empty())
                out += " " + signal.unit;
            if (signal.isMultiplexor)
                out += ", multiplexor";
            if (signal.multiplexor >= 0)
                out += ", when " + Selection(message, signal);
            if (signal.startValue)
                out += ", starts at raw " + dbc::FormatNumber(*signal.startValue);
            if (!signal.receivers.empty())
                out += ", to " + Join(signal.receivers);
            out += "\n";
            out += CommentLines(signal.comment, "    ");
            if (!signal.labels.empty()) {
                std::string labels;
                for (const auto &[raw, label] : signal.labels)
                    labels += (labels.empty() ? "" : ", ") + std::to_string(raw) + " " + label;
                out += "    values: " + labels + "\n";
            }
        }
    }
    const std::vector<std::string> diagnostics = dbc::DiagnosticLines(path, read, true);
    if (!diagnostics.empty())
        out += "\n";
    for (const std::string &line : diagnostics)
        out += line + "\n";
    return out;
}

std::string DescribeJson(const std::string &path, const dbc::ReadResult &read)
{
    QJsonArray messages;
    for (const dbc::Message &message : read.database.messages) {
        QJsonArray signalList;
        for (const dbc::Signal &signal : message.signalList) {
            QJsonObject item{{"name", ToQString(signal.name)},
                             {"start_bit", signal.startBit},
                             {"length", signal.length},
                             {"byte_order", signal.order == dbc::ByteOrder::LittleEndian ? "little_endian" : "big_endian"},
                             {"type", TypeName(signal)},
                             {"factor", signal.factor},
                             {"offset", signal.offset},
                             {"minimum", signal.minimum},
                             {"maximum", signal.maximum},
                             {"unit", ToQString(signal.unit)},
                             {"multiplexor", signal.isMultiplexor}};
            if (signal.multiplexor >= 0) {
                QJsonArray ranges;
                for (const dbc::MuxRange &range : signal.multiplexValues)
                    ranges.append(QJsonArray{double(range.low), double(range.high)});
                item["selected_by"] = ToQString(message.signalList[std::size_t(signal.multiplexor)].name);
                item["selected_when"] = ranges;
            }
            if (signal.startValue)
                item["start_value"] = *signal.startValue;
            item["receivers"] = Names(signal.receivers);
            QJsonObject labels;
            for (const auto &[raw, label] : signal.labels)
                labels[QString::number(raw)] = ToQString(label);
            item["values"] = labels;
            item["comment"] = ToQString(signal.comment);
            signalList.append(item);
        }
        QJsonObject item{{"name", ToQString(message.name)},
                         {"id", double(message.id)},
                         {"format", message.independent ? "none" : FormatName(message.format)},
                         {"size", message.size},
                         {"comment", ToQString(message.comment)},
                         {"signals", signalList}};
        if (message.cycleTime)
            item["cycle_time_ms"] = *message.cycleTime;
        item["transmitters"] = Names(message.transmitters);
        messages.append(item);
    }
    QJsonArray diagnostics;
    for (const dbc::Diagnostic &diagnostic : read.diagnostics)
        diagnostics.append(QJsonObject{{"severity", diagnostic.severity == dbc::Diagnostic::Error     ? "error"
                                                    : diagnostic.severity == dbc::Diagnostic::Warning ? "warning"
                                                                                                      : "note"},
                                       {"line", diagnostic.line},
                                       {"column", diagnostic.column},
                                       {"message", ToQString(diagnostic.message)}});
    QJsonArray nodes;
    for (const dbc::Node &node : read.database.nodes)
        nodes.append(QJsonObject{{"name", ToQString(node.name)}, {"comment", ToQString(node.comment)}});
    const QJsonObject document{{"file", ToQString(path)},
                               {"encoding", read.fromWindows1252 ? "windows-1252" : "utf-8"},
                               {"comment", ToQString(read.database.comment)},
                               {"nodes", nodes},
                               {"messages", messages},
                               {"diagnostics", diagnostics},
                               {"warnings", read.warnings},
                               {"errors", read.errors}};
    return QJsonDocument(document).toJson(QJsonDocument::Compact).toStdString() + "\n";
}

} // namespace cli
