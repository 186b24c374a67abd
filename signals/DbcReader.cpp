// SPDX-License-Identifier: GPL-3.0-or-later
#include "DbcReader.h"

#include "DbcLexer.h"
#include "DbcText.h"
#include "NumberText.h"
#include "SignalLayout.h"

#include <algorithm>
#include <charconv>
#include <set>
#include <unordered_map>

namespace dbc {
namespace {

constexpr std::uint32_t ExtendedBit = 0x80000000u;
constexpr std::uint32_t IndependentId = 0xC0000000u;

// The statements of the format; a statement that cannot be read is skipped
// up to its ';' or to the next statement that begins a line.
const std::set<std::string_view> &Keywords()
{
    static const std::set<std::string_view> words = {
        "VERSION", "NS_", "BS_", "BU_", "VAL_TABLE_", "BO_", "SG_", "EV_", "CM_", "BA_DEF_",
        "BA_DEF_DEF_", "BA_", "VAL_", "SIG_VALTYPE_", "BO_TX_BU_", "SG_MUL_VAL_", "SIG_GROUP_",
        "ENVVAR_DATA_", "SGTYPE_", "SGTYPE_VAL_", "BA_DEF_SGTYPE_", "BA_SGTYPE_", "SIG_TYPE_REF_",
        "BA_DEF_REL_", "BA_REL_", "BA_DEF_DEF_REL_", "BU_SG_REL_", "BU_EV_REL_", "BU_BO_REL_",
        "CAT_DEF_", "CAT_", "FILTER", "EV_DATA_", "NS_DESC_", "SIGTYPE_VALTYPE_", "SG_MUL_VAL_",
    };
    return words;
}

// Statements that say nothing about how frames decode.
const std::set<std::string_view> &Skipped()
{
    static const std::set<std::string_view> words = {
        "EV_", "SIG_GROUP_", "ENVVAR_DATA_", "SGTYPE_", "SGTYPE_VAL_", "BA_DEF_SGTYPE_",
        "BA_SGTYPE_", "SIG_TYPE_REF_", "BA_DEF_REL_", "BA_REL_", "BA_DEF_DEF_REL_", "BU_SG_REL_",
        "BU_EV_REL_", "BU_BO_REL_", "CAT_DEF_", "CAT_", "FILTER", "EV_DATA_", "SIGTYPE_VALTYPE_",
    };
    return words;
}

// Where a statement stops being readable: the reader reports it and skips
// the rest of the statement.
struct Unreadable {
    Token at;
    std::string what;
};

struct AttributeDefinition {
    std::string type; // INT, HEX, FLOAT, STRING, ENUM
    std::vector<std::string> labels;
    std::string defaultValue;
};

// An attribute value as the file writes it: a number or a string.
struct AttributeValue {
    std::string text;
    bool isNumber = false;
};

class Reader {
public:
    Reader(std::string_view text, ReadResult &result) : lexer(text), result(result) {}

    void Read()
    {
        while (lexer.Peek().kind != Token::End) {
            const Token start = lexer.Peek();
            try {
                if (start.kind != Token::Identifier)
                    throw Unreadable{start, "a keyword such as BO_ or SG_"};
                Statement(std::string(start.text));
            } catch (const Unreadable &fault) {
                Report(Diagnostic::Error, fault.at,
                       "expected " + fault.what + ", found " + Describe(fault.at));
                const Token &next = lexer.Peek();
                SkipStatement(next.line == start.line && next.column == start.column);
            }
        }
        Finish();
    }

private:
    // --- tokens ------------------------------------------------------------

    static std::string Describe(const Token &token)
    {
        switch (token.kind) {
        case Token::End: return "the end of the file";
        case Token::String: return "a string";
        default: break;
        }
        std::string text(token.text.substr(0, 40));
        return "'" + text + (token.text.size() > 40 ? "...'" : "'");
    }

    void Report(Diagnostic::Severity severity, const Token &at, std::string message)
    {
        result.diagnostics.push_back({severity, at.line, at.column, std::move(message)});
    }

    void Expect(char mark)
    {
        if (!lexer.Peek().Is(mark))
            throw Unreadable{lexer.Peek(), std::string("'") + mark + "'"};
        lexer.Take();
    }

    bool Accept(char mark)
    {
        if (!lexer.Peek().Is(mark))
            return false;
        lexer.Take();
        return true;
    }

    std::string Name(const char *what)
    {
        if (lexer.Peek().kind != Token::Identifier)
            throw Unreadable{lexer.Peek(), what};
        return std::string(lexer.Take().text);
    }

    std::string Text(const char *what)
    {
        if (lexer.Peek().kind != Token::String || lexer.Peek().unterminated)
            throw Unreadable{lexer.Peek(), what};
        return lexer.Take().value;
    }

    double Real(const char *what)
    {
        const Token &token = lexer.Peek();
        const std::optional<NumberText> number =
            token.kind == Token::Number ? ReadNumber(token.text) : std::nullopt;
        if (!number)
            throw Unreadable{token, what};
        lexer.Take();
        return number->real;
    }

    // An integer of up to 64 bits, negative or not; the value as unsigned
    // bits.
    std::int64_t Integer(const char *what)
    {
        const Token &token = lexer.Peek();
        if (token.kind != Token::Number)
            throw Unreadable{token, what};
        const std::optional<NumberText> number = ReadNumber(token.text);
        if (!number || !number->isInteger || (number->negative && number->magnitude > (std::uint64_t(1) << 63)))
            throw Unreadable{token, std::string(what) + " (a whole number of at most 64 bits)"};
        lexer.Take();
        return number->negative ? std::int64_t(0 - number->magnitude) : std::int64_t(number->magnitude);
    }

    int SmallInteger(const char *what, std::int64_t low, std::int64_t high)
    {
        const Token at = lexer.Peek();
        const std::int64_t value = Integer(what);
        if (value < low || value > high)
            throw Unreadable{at, std::string(what) + " from " + std::to_string(low) + " to " +
                                     std::to_string(high)};
        return int(value);
    }

    // Skips to the statement's ';', or to the next keyword that begins a
    // line, whichever comes first.
    // A statement's first token is skipped whatever it is, so that reading
    // always moves on.
    void SkipStatement(bool first)
    {
        while (lexer.Peek().kind != Token::End) {
            const Token &token = lexer.Peek();
            // A word at the start of a line is the next statement, known or
            // not; a known keyword is one even when indented.
            if (!first && token.firstOnLine && token.kind == Token::Identifier &&
                (token.column == 1 || Keywords().count(token.text)))
                return;
            first = false;
            if (lexer.Take().Is(';'))
                return;
        }
    }

    // --- statements --------------------------------------------------------

    void Statement(const std::string &keyword)
    {
        if (keyword == "SG_") {
            const Token at = lexer.Take();
            SignalStatement(at);
            return;
        }
        currentMessage = -1;
        if (keyword == "VERSION") {
            lexer.Take();
            result.database.version = Text("the version string");
        } else if (keyword == "NS_") {
            NewSymbols();
        } else if (keyword == "BS_") {
            lexer.Take();
            Expect(':');
            SkipRestOfLine();
        } else if (keyword == "BU_") {
            Nodes();
        } else if (keyword == "VAL_TABLE_") {
            ValueTable();
        } else if (keyword == "BO_") {
            MessageStatement();
        } else if (keyword == "CM_") {
            CommentStatement();
        } else if (keyword == "BA_DEF_") {
            AttributeDefinitionStatement();
        } else if (keyword == "BA_DEF_DEF_") {
            AttributeDefault();
        } else if (keyword == "BA_") {
            AttributeStatement();
        } else if (keyword == "VAL_") {
            Values();
        } else if (keyword == "SIG_VALTYPE_") {
            SignalValueType();
        } else if (keyword == "BO_TX_BU_") {
            Transmitters();
        } else if (keyword == "SG_MUL_VAL_") {
            MultiplexValues();
        } else {
            const Token at = lexer.Peek();
            if (warnedSkips.insert(keyword).second)
                Report(Diagnostic::Warning, at,
                       Skipped().count(keyword)
                           ? keyword + " is not needed for decoding; every " + keyword + " skipped"
                           : "unknown keyword '" + keyword.substr(0, 40) + "'; every such statement skipped");
            SkipStatement(true);
        }
    }

    void SkipRestOfLine()
    {
        while (lexer.Peek().kind != Token::End && !lexer.Peek().firstOnLine)
            lexer.Take();
    }

    // NS_ lists the keywords a file may use, themselves keywords: it ends
    // where the symbols of the bus or the nodes begin.
    void NewSymbols()
    {
        lexer.Take();
        Expect(':');
        while (lexer.Peek().kind == Token::Identifier) {
            const std::string_view word = lexer.Peek().text;
            if (word == "BS_" || word == "BU_" || word == "BO_" || word == "VAL_TABLE_" ||
                word == "VERSION")
                return;
            lexer.Take();
        }
    }

    void Nodes()
    {
        lexer.Take();
        Expect(':');
        while (lexer.Peek().kind == Token::Identifier && !lexer.Peek().firstOnLine) {
            const Token at = lexer.Peek();
            std::string name(lexer.Take().text);
            if (FindNode(name))
                Report(Diagnostic::Warning, at, "node " + name + " is listed twice");
            else
                result.database.nodes.push_back({std::move(name), {}, {}});
        }
    }

    std::map<std::int64_t, std::string> Labels()
    {
        std::map<std::int64_t, std::string> labels;
        while (lexer.Peek().kind == Token::Number) {
            const std::int64_t value = Integer("a raw value");
            labels[value] = Text("the value's name in quotes");
        }
        Expect(';');
        return labels;
    }

    void ValueTable()
    {
        lexer.Take();
        const std::string name = Name("the value table's name");
        result.database.valueTables[name] = Labels();
    }

    void MessageStatement()
    {
        const Token keyword = lexer.Take();
        const Token idToken = lexer.Peek();
        const std::int64_t fileId = Integer("the message's identifier");
        const std::string name = Name("the message's name");
        Expect(':');
        const int size = SmallInteger("the message's size in bytes", 0, 64);
        const std::string transmitter = Name("the transmitting node (Vector__XXX for none)");

        Message message;
        message.name = name;
        message.size = size;
        if (transmitter != "Vector__XXX")
            message.transmitters.push_back(transmitter);
        const auto raw = std::uint64_t(fileId);
        if (raw == IndependentId) {
            message.independent = true;
            message.id = 0;
            message.format = FrameFormat::Extended;
        } else if (raw > 0xFFFFFFFFu || (raw & ExtendedBit && (raw & ~ExtendedBit) > 0x1FFFFFFF) ||
                   (!(raw & ExtendedBit) && raw > 0x1FFFFFFF)) {
            Report(Diagnostic::Error, idToken,
                   "identifier " + std::string(idToken.text) + " of message " + name +
                       " is neither 11 nor 29 bits; the message and its signals skipped");
            return;
        } else if (raw & ExtendedBit) {
            message.id = std::uint32_t(raw & ~ExtendedBit);
            message.format = FrameFormat::Extended;
        } else if (raw > 0x7FF) {
            message.id = std::uint32_t(raw);
            message.format = FrameFormat::Extended;
            if (!warnedExtendedWithoutBit) {
                warnedExtendedWithoutBit = true;
                Report(Diagnostic::Warning, idToken,
                       "message " + name +
                           " has a 29-bit identifier without bit 31 set; read as extended, as is "
                           "every such message of this file");
            }
        } else {
            message.id = std::uint32_t(raw);
        }
        if (size > 8)
            Report(Diagnostic::Warning, keyword,
                   "message " + name + " is " + std::to_string(size) +
                       " bytes long; classic frames carry at most 8, so signals past them are never "
                       "decoded");
        for (const Message &other : result.database.messages) {
            if (other.name == name || (!message.independent && !other.independent &&
                                       other.id == message.id && other.format == message.format)) {
                Report(Diagnostic::Warning, keyword,
                       "message " + name + " repeats " +
                           (other.name == name ? "the name" : "the identifier") + " of message " +
                           other.name + "; skipped with its signals");
                return;
            }
        }
        messageIds[MessageKey(fileId)] = int(result.database.messages.size());
        result.database.messages.push_back(std::move(message));
        currentMessage = int(result.database.messages.size()) - 1;
    }

    void SignalStatement(const Token &keyword)
    {
        Signal signal;
        signal.name = Name("the signal's name");
        std::string multiplexing;
        if (lexer.Peek().kind == Token::Identifier)
            multiplexing = std::string(lexer.Take().text);
        Expect(':');
        const Token startToken = lexer.Peek();
        signal.startBit = SmallInteger("the start bit", 0, 511);
        Expect('|');
        signal.length = SmallInteger("the signal's length in bits", 1, 64);
        Expect('@');
        const Token orderToken = lexer.Peek();
        if (orderToken.kind != Token::Number || (orderToken.text != "0" && orderToken.text != "1"))
            throw Unreadable{orderToken, "the byte order, 1 (little-endian) or 0 (big-endian)"};
        signal.order = lexer.Take().text == "1" ? ByteOrder::LittleEndian : ByteOrder::BigEndian;
        if (lexer.Peek().Is('+') || lexer.Peek().Is('-'))
            signal.isSigned = lexer.Take().Is('-');
        else
            throw Unreadable{lexer.Peek(), "'+' (unsigned) or '-' (signed)"};
        Expect('(');
        signal.factor = Real("the factor");
        Expect(',');
        signal.offset = Real("the offset");
        Expect(')');
        Expect('[');
        signal.minimum = Real("the minimum");
        Expect('|');
        signal.maximum = Real("the maximum");
        Expect(']');
        signal.unit = Text("the unit in quotes");
        while (lexer.Peek().kind == Token::Identifier && !lexer.Peek().firstOnLine) {
            std::string receiver(lexer.Take().text);
            if (receiver != "Vector__XXX")
                signal.receivers.push_back(std::move(receiver));
            if (!Accept(','))
                break;
        }

        if (currentMessage < 0) {
            if (!warnedOrphanSignal) {
                warnedOrphanSignal = true;
                Report(Diagnostic::Warning, keyword,
                       "signal " + signal.name +
                           " belongs to no message that could be read; skipped, as is every such "
                           "signal");
            }
            return;
        }
        Message &message = result.database.messages[std::size_t(currentMessage)];
        if (message.Find(signal.name)) {
            Report(Diagnostic::Warning, keyword,
                   "signal " + signal.name + " appears twice in message " + message.name +
                       "; the second skipped");
            return;
        }
        if (!multiplexing.empty() && !ReadMultiplexing(multiplexing, signal))
            throw Unreadable{keyword, "M, mN or mNM after the signal's name"};
        LayOut(signal);
        if (signal.order == ByteOrder::BigEndian && !Fits(signal, 8) && message.size <= 8) {
            Report(Diagnostic::Error, startToken,
                   "signal " + signal.name + " runs past the last bit of the frame; skipped");
            return;
        }
        if (signal.order == ByteOrder::LittleEndian && signal.startBit + signal.length > 8 * std::max(message.size, 8)) {
            Report(Diagnostic::Error, startToken,
                   "signal " + signal.name + " runs past the last bit of its message; skipped");
            return;
        }
        places[{currentMessage, signal.name}] = keyword;
        message.signalList.push_back(std::move(signal));
    }

    // "M", "m3", "m3M"; the switch of an mN signal is found once the message
    // is whole.
    static bool ReadMultiplexing(const std::string &text, Signal &signal)
    {
        if (text == "M") {
            signal.isMultiplexor = true;
            return true;
        }
        if (text.size() < 2 || text[0] != 'm')
            return false;
        std::size_t end = text.size();
        if (text.back() == 'M') {
            signal.isMultiplexor = true;
            --end;
        }
        std::uint64_t value = 0;
        const auto [stop, error] = std::from_chars(text.data() + 1, text.data() + end, value);
        if (error != std::errc() || stop != text.data() + end || end == 1)
            return false;
        signal.multiplexValues.push_back({value, value});
        signal.multiplexor = PendingSwitch;
        return true;
    }

    void CommentStatement()
    {
        lexer.Take();
        if (lexer.Peek().kind == Token::String) {
            result.database.comment = Text("the comment");
        } else {
            const std::string kind = Name("BU_, BO_, SG_, EV_ or the comment");
            if (kind == "BU_") {
                const std::string node = Name("the node's name");
                const std::string text = Text("the comment");
                if (Node *found = FindNode(node))
                    found->comment = text;
            } else if (kind == "BO_") {
                Message *message = FindMessage(Integer("the message's identifier"));
                const std::string text = Text("the comment");
                if (message)
                    message->comment = text;
            } else if (kind == "SG_") {
                Message *message = FindMessage(Integer("the message's identifier"));
                const std::string name = Name("the signal's name");
                const std::string text = Text("the comment");
                if (Signal *signal = FindSignal(message, name))
                    signal->comment = text;
            } else if (kind == "EV_") {
                Name("the environment variable's name");
                Text("the comment");
            } else {
                throw Unreadable{lexer.Peek(), "BU_, BO_, SG_, EV_ or the comment"};
            }
        }
        Expect(';');
    }

    void AttributeDefinitionStatement()
    {
        lexer.Take();
        if (lexer.Peek().kind == Token::Identifier)
            lexer.Take(); // BU_, BO_, SG_, EV_: which objects carry it
        const std::string name = Text("the attribute's name in quotes");
        AttributeDefinition definition;
        definition.type = Name("INT, HEX, FLOAT, STRING or ENUM");
        if (definition.type == "INT" || definition.type == "HEX" || definition.type == "FLOAT") {
            Real("the attribute's minimum");
            Real("the attribute's maximum");
        } else if (definition.type == "ENUM") {
            do {
                if (lexer.Peek().kind != Token::String)
                    break;
                definition.labels.push_back(Text("a label"));
            } while (Accept(','));
        } else if (definition.type != "STRING") {
            throw Unreadable{lexer.Peek(), "INT, HEX, FLOAT, STRING or ENUM"};
        }
        Expect(';');
        attributeDefinitions[name] = std::move(definition);
    }

    AttributeValue Value()
    {
        const Token &token = lexer.Peek();
        if (token.kind == Token::String)
            return {Text("the attribute's value"), false};
        if (token.kind == Token::Number)
            return {std::string(lexer.Take().text), true};
        throw Unreadable{token, "the attribute's value"};
    }

    void AttributeDefault()
    {
        lexer.Take();
        const std::string name = Text("the attribute's name in quotes");
        const AttributeValue value = Value();
        Expect(';');
        defaults[name] = value;
    }

    void AttributeStatement()
    {
        lexer.Take();
        const std::string name = Text("the attribute's name in quotes");
        std::map<std::string, std::string> *target = &result.database.attributes;
        if (lexer.Peek().kind == Token::Identifier) {
            const std::string kind = Name("BU_, BO_, SG_ or EV_");
            if (kind == "BU_") {
                Node *node = FindNode(Name("the node's name"));
                target = node ? &node->attributes : nullptr;
            } else if (kind == "BO_") {
                Message *message = FindMessage(Integer("the message's identifier"));
                target = message ? &message->attributes : nullptr;
            } else if (kind == "SG_") {
                Message *message = FindMessage(Integer("the message's identifier"));
                Signal *signal = FindSignal(message, Name("the signal's name"));
                target = signal ? &signal->attributes : nullptr;
            } else if (kind == "EV_") {
                Name("the environment variable's name");
                target = nullptr;
            } else {
                throw Unreadable{lexer.Peek(), "BU_, BO_, SG_ or EV_"};
            }
        }
        const AttributeValue value = Value();
        Expect(';');
        if (target)
            (*target)[name] = Resolved(name, value);
    }

    // An enumeration's value is stored by its label: files give its index,
    // and some its label.
    std::string Resolved(const std::string &name, const AttributeValue &value) const
    {
        const auto definition = attributeDefinitions.find(name);
        if (definition == attributeDefinitions.end() || definition->second.type != "ENUM" ||
            !value.isNumber)
            return value.text;
        std::size_t index = 0;
        const auto [end, error] =
            std::from_chars(value.text.data(), value.text.data() + value.text.size(), index);
        if (error == std::errc() && end == value.text.data() + value.text.size() &&
            index < definition->second.labels.size())
            return definition->second.labels[index];
        return value.text;
    }

    void Values()
    {
        lexer.Take();
        if (lexer.Peek().kind == Token::Identifier) {
            Name("the environment variable's name");
            Labels();
            return;
        }
        const Token at = lexer.Peek();
        Message *message = FindMessage(Integer("the message's identifier"));
        const std::string name = Name("the signal's name");
        auto labels = Labels();
        Signal *signal = FindSignal(message, name);
        if (!signal) {
            Report(Diagnostic::Warning, at, "VAL_ names signal " + name + " of no message read; skipped");
            return;
        }
        signal->labels.clear();
        for (const auto &[key, label] : labels)
            signal->labels[NormalizedKey(*signal, key)] = label;
    }

    // Files write a signed signal's values as negative numbers or as the
    // raw bits: either one means the same value.
    static std::int64_t NormalizedKey(const Signal &signal, std::int64_t key)
    {
        if (!signal.isSigned || key < 0)
            return key;
        return RawValue(signal, std::uint64_t(key) & signal.place.mask);
    }

    void SignalValueType()
    {
        lexer.Take();
        const Token at = lexer.Peek();
        Message *message = FindMessage(Integer("the message's identifier"));
        const std::string name = Name("the signal's name");
        Accept(':');
        const int type = SmallInteger("the value type: 0, 1 (float) or 2 (double)", 0, 2);
        Expect(';');
        Signal *signal = FindSignal(message, name);
        if (!signal)
            return;
        const int needed = type == 1 ? 32 : type == 2 ? 64 : signal->length;
        if (signal->length != needed) {
            Report(Diagnostic::Error, at,
                   "signal " + name + " is " + std::to_string(signal->length) + " bits long; a " +
                       (type == 1 ? "float" : "double") + " needs " + std::to_string(needed) +
                       "; read as an integer");
            return;
        }
        signal->valueType = type == 1 ? ValueType::Float : type == 2 ? ValueType::Double : ValueType::Integer;
    }

    void Transmitters()
    {
        lexer.Take();
        Message *message = FindMessage(Integer("the message's identifier"));
        Expect(':');
        while (lexer.Peek().kind == Token::Identifier) {
            std::string node(lexer.Take().text);
            if (message && std::find(message->transmitters.begin(), message->transmitters.end(),
                                     node) == message->transmitters.end())
                message->transmitters.push_back(std::move(node));
            if (!Accept(','))
                break;
        }
        Expect(';');
    }

    // SG_MUL_VAL_ id signal switch low-high, low-high ;
    void MultiplexValues()
    {
        lexer.Take();
        const Token at = lexer.Peek();
        const std::int64_t id = Integer("the message's identifier");
        const std::string name = Name("the signal's name");
        const std::string switchName = Name("the multiplexor's name");
        std::vector<MuxRange> ranges;
        do {
            const std::int64_t low = Integer("the lowest value that selects the signal");
            Expect('-');
            const std::int64_t high = Integer("the highest value that selects the signal");
            if (low < 0 || high < low)
                throw Unreadable{at, "a range low-high of values, low not above high"};
            ranges.push_back({std::uint64_t(low), std::uint64_t(high)});
        } while (Accept(','));
        Expect(';');
        extendedMultiplexing.push_back({at, id, name, switchName, std::move(ranges)});
    }

    // --- once the whole file is read ---------------------------------------

    struct SwitchChoice {
        Token at;
        std::int64_t id;
        std::string signal;
        std::string switchName;
        std::vector<MuxRange> ranges;
    };

    void Finish()
    {
        for (const SwitchChoice &choice : extendedMultiplexing) {
            Message *message = FindMessage(choice.id);
            Signal *signal = FindSignal(message, choice.signal);
            Signal *switchSignal = FindSignal(message, choice.switchName);
            if (!signal || !switchSignal || !switchSignal->isMultiplexor) {
                Report(Diagnostic::Warning, choice.at,
                       "SG_MUL_VAL_ names " + choice.signal + " and " + choice.switchName +
                           (message ? ", not a multiplexed signal and its multiplexor in message " +
                                          message->name
                                    : " of no message read") +
                           "; skipped");
                continue;
            }
            if (signal == switchSignal) {
                Report(Diagnostic::Error, choice.at,
                       "signal " + signal->name + " cannot select itself; skipped");
                continue;
            }
            signal->multiplexor = int(switchSignal - message->signalList.data());
            signal->multiplexValues = choice.ranges;
        }
        for (std::size_t i = 0; i < result.database.messages.size(); ++i)
            FinishMultiplexing(int(i));
        ApplyAttributes();
        if (result.database.messages.empty())
            result.diagnostics.push_back({Diagnostic::Warning, 0, 0, "the file defines no message"});
    }

    void FinishMultiplexing(int index)
    {
        Message &message = result.database.messages[std::size_t(index)];
        std::vector<int> switches;
        for (std::size_t i = 0; i < message.signalList.size(); ++i)
            if (message.signalList[i].isMultiplexor)
                switches.push_back(int(i));
        std::vector<std::string> unselectable;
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
                unselectable.push_back(signal.name);
        }
        // A switch that is selected by a switch that it selects is never
        // in a frame.
        for (std::size_t i = 0; i < message.signalList.size(); ++i) {
            int hops = 0;
            for (int at = message.signalList[i].multiplexor; at >= 0 && hops <= int(message.signalList.size());
                 at = message.signalList[std::size_t(at)].multiplexor)
                ++hops;
            if (hops > int(message.signalList.size()))
                unselectable.push_back(message.signalList[i].name);
        }
        if (unselectable.empty())
            return;
        std::string names;
        for (const std::string &name : unselectable)
            names += (names.empty() ? "" : ", ") + name;
        Report(Diagnostic::Error, places[{index, unselectable.front()}],
               "message " + message.name + ": which multiplexor selects " + names +
                   " cannot be told (one multiplexor and SG_MUL_VAL_ are missing or loop); skipped");
        auto &list = message.signalList;
        std::vector<Signal> kept;
        std::vector<int> newIndex(list.size(), -1);
        for (std::size_t i = 0; i < list.size(); ++i)
            if (std::find(unselectable.begin(), unselectable.end(), list[i].name) == unselectable.end()) {
                newIndex[i] = int(kept.size());
                kept.push_back(list[i]);
            }
        for (Signal &signal : kept)
            if (signal.multiplexor >= 0)
                signal.multiplexor = newIndex[std::size_t(signal.multiplexor)];
        // A signal whose switch went is never selected either.
        bool removed = true;
        while (removed) {
            removed = false;
            for (std::size_t i = 0; i < kept.size(); ++i)
                if (kept[i].multiplexor == -1 && !kept[i].multiplexValues.empty()) {
                    kept.erase(kept.begin() + std::ptrdiff_t(i));
                    removed = true;
                    break;
                }
        }
        list = std::move(kept);
    }

    std::optional<AttributeValue> DefaultOf(const std::string &name) const
    {
        const auto found = defaults.find(name);
        if (found == defaults.end())
            return std::nullopt;
        return AttributeValue{Resolved(name, found->second), found->second.isNumber};
    }

    // An object's value of an attribute, or the attribute's default; empty
    // for neither.
    std::string AttributeOf(const std::map<std::string, std::string> &attributes, const std::string &name) const
    {
        if (const auto it = attributes.find(name); it != attributes.end())
            return it->second;
        const std::optional<AttributeValue> fallback = DefaultOf(name);
        return fallback ? fallback->text : std::string();
    }

    void ApplyAttributes()
    {
        Database &database = result.database;
        const auto busType = database.attributes.find("BusType");
        if (busType != database.attributes.end())
            database.busType = busType->second;
        else if (const auto fallback = DefaultOf("BusType"))
            database.busType = fallback->text;
        for (Message &message : database.messages) {
            const std::string format = AttributeOf(message.attributes, "VFrameFormat");
            if (format.rfind("J1939", 0) == 0 && message.Extended() && !message.independent)
                message.format = FrameFormat::J1939;
            const std::string cycle = AttributeOf(message.attributes, "GenMsgCycleTime");
            int milliseconds = 0;
            if (!cycle.empty() &&
                std::from_chars(cycle.data(), cycle.data() + cycle.size(), milliseconds).ec == std::errc() &&
                milliseconds > 0)
                message.cycleTime = milliseconds;
            for (Signal &signal : message.signalList) {
                const std::string start = AttributeOf(signal.attributes, "GenSigStartValue");
                double value = 0;
                if (!start.empty() &&
                    std::from_chars(start.data(), start.data() + start.size(), value).ec == std::errc())
                    signal.startValue = value;
            }
        }
    }

    // --- lookups ------------------------------------------------------------

    static std::uint64_t MessageKey(std::int64_t fileId) { return std::uint64_t(fileId); }

    Message *FindMessage(std::int64_t fileId)
    {
        const auto found = messageIds.find(MessageKey(fileId));
        return found == messageIds.end() ? nullptr : &result.database.messages[std::size_t(found->second)];
    }

    static Signal *FindSignal(Message *message, const std::string &name)
    {
        if (!message)
            return nullptr;
        for (Signal &signal : message->signalList)
            if (signal.name == name)
                return &signal;
        return nullptr;
    }

    Node *FindNode(const std::string &name)
    {
        for (Node &node : result.database.nodes)
            if (node.name == name)
                return &node;
        return nullptr;
    }

    static constexpr int PendingSwitch = -2;

    Lexer lexer;
    ReadResult &result;
    int currentMessage = -1;
    std::unordered_map<std::uint64_t, int> messageIds; // by the file's identifier, bit 31 and all
    std::map<std::string, AttributeDefinition> attributeDefinitions;
    std::map<std::string, AttributeValue> defaults;
    std::vector<SwitchChoice> extendedMultiplexing;
    std::map<std::pair<int, std::string>, Token> places; // of each signal's SG_
    std::set<std::string> warnedSkips;
    bool warnedExtendedWithoutBit = false;
    bool warnedOrphanSignal = false;
};

} // namespace

bool ReadResult::HasErrors() const
{
    return std::any_of(diagnostics.begin(), diagnostics.end(),
                       [](const Diagnostic &d) { return d.severity == Diagnostic::Error; });
}

ReadResult ReadDbc(std::string_view bytes)
{
    ReadResult result;
    const FileText text = DecodeFileText(bytes);
    result.fromWindows1252 = text.fromWindows1252;
    Reader(text.utf8, result).Read();
    return result;
}

std::string FormatDiagnostic(const std::string &file, const Diagnostic &diagnostic)
{
    std::string where = file;
    if (diagnostic.line > 0)
        where += ":" + std::to_string(diagnostic.line) + ":" + std::to_string(diagnostic.column);
    return where + (diagnostic.severity == Diagnostic::Error ? ": error: " : ": warning: ") +
           diagnostic.message;
}

} // namespace dbc
