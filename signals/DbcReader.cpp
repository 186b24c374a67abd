// SPDX-License-Identifier: GPL-3.0-or-later
#include "DbcReader.h"

#include "DbcLexer.h"
#include "DbcReadState.h"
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
constexpr const char *IndependentName = "VECTOR__INDEPENDENT_SIG_MSG";

// The statements of the format; a statement that cannot be read is skipped
// up to its ';' or to the next statement that begins a line.
const std::set<std::string_view> &Keywords()
{
    static const std::set<std::string_view> words = {
        "VERSION", "NS_", "BS_", "BU_", "VAL_TABLE_", "BO_", "SG_", "EV_", "CM_", "BA_DEF_",
        "BA_DEF_DEF_", "BA_", "VAL_", "SIG_VALTYPE_", "BO_TX_BU_", "SG_MUL_VAL_", "SIG_GROUP_",
        "ENVVAR_DATA_", "SGTYPE_", "SGTYPE_VAL_", "BA_DEF_SGTYPE_", "BA_SGTYPE_", "SIG_TYPE_REF_",
        "BA_DEF_REL_", "BA_REL_", "BA_DEF_DEF_REL_", "BU_SG_REL_", "BU_EV_REL_", "BU_BO_REL_",
        "CAT_DEF_", "CAT_", "FILTER", "EV_DATA_", "NS_DESC_", "SIGTYPE_VALTYPE_",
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

// What cannot be skipped: the file is no DBC file, or not as the tools
// write one.
struct Refusal {
    Token at;
    std::string what;
};

Place PlaceOf(const Token &token) { return {token.line, token.column}; }

class Reader {
public:
    Reader(std::string_view text, ReadState &state) : lexer(text), state(state), result(state.result) {}

    void Read()
    {
        while (lexer.Peek().kind != Token::End) {
            const Token start = lexer.Peek();
            openString.reset();
            try {
                if (start.kind != Token::Identifier)
                    throw Refusal{start, "expected a keyword such as BO_ or SG_, found " + Describe(start)};
                Statement(std::string(start.text));
            } catch (const Unreadable &fault) {
                if (openString)
                    state.Report(Diagnostic::Error, PlaceOf(*openString),
                                 "the quote opened here is not closed on its line, and the text up to line " +
                                     std::to_string(fault.at.line) + " reads as no statement");
                else
                    Skip(fault.at, "expected " + fault.what + ", found " + Describe(fault.at) + "; statement skipped");
                const Token &next = lexer.Peek();
                SkipStatement(next.line == start.line && next.column == start.column);
            } catch (const Refusal &fault) {
                state.Report(Diagnostic::Error, PlaceOf(fault.at), fault.what);
                const Token &next = lexer.Peek();
                SkipStatement(next.line == start.line && next.column == start.column);
            }
        }
        Finish(state);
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

    // A warning for something that the rest of the file does without.
    void Skip(const Token &at, std::string message)
    {
        state.skippedSomething = true;
        state.Report(Diagnostic::Warning, PlaceOf(at), std::move(message));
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
        const Token &token = lexer.Peek();
        if (token.kind == Token::String && token.unterminated)
            throw Refusal{token, "the quote opened here is never closed"};
        if (token.kind != Token::String)
            throw Unreadable{token, what};
        // A string may run over lines (comments do), but where the statement
        // then fails, the quote that opened it is the likelier fault.
        if (token.value.find('\n') != std::string::npos && !openString)
            openString = token;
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

    // Whether the next token is a keyword that begins a line: the next
    // statement, where one without its ';' ends.
    bool AtNextStatement() const
    {
        const Token &token = lexer.Peek();
        return token.kind == Token::End ||
               (token.firstOnLine && token.kind == Token::Identifier && Keywords().count(token.text));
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
        } else if (Skipped().count(keyword) || Keywords().count(keyword)) {
            const Token at = lexer.Peek();
            if (warnedSkips.insert(keyword).second)
                state.Report(Diagnostic::Note, PlaceOf(at),
                             keyword + " is not needed for decoding; every " + keyword + " skipped");
            SkipStatement(true);
        } else {
            throw Refusal{lexer.Peek(), "'" + keyword.substr(0, 40) + "' is no statement of a DBC file"};
        }
    }

    void SkipRestOfLine()
    {
        while (lexer.Peek().kind != Token::End && !lexer.Peek().firstOnLine)
            lexer.Take();
    }

    // NS_ lists the keywords a file may use, themselves keywords, so no word
    // ends it: the list ends at the first word followed by ':' (BS_:), or at
    // BU_ or BO_ at the start of a line.
    void NewSymbols()
    {
        lexer.Take();
        Expect(':');
        while (lexer.Peek().kind == Token::Identifier) {
            const Token &word = lexer.Peek();
            if (word.firstOnLine && (word.text == "BU_" || word.text == "BO_"))
                return;
            Lexer after = lexer;
            after.Take();
            if (after.Peek().Is(':'))
                return;
            lexer.Take();
        }
    }

    void Nodes()
    {
        lexer.Take();
        Expect(':');
        // Some tools list one node a line, indented.
        while (lexer.Peek().kind == Token::Identifier && !Keywords().count(lexer.Peek().text) &&
               (!lexer.Peek().firstOnLine || lexer.Peek().column > 1)) {
            const Token at = lexer.Peek();
            std::string name(lexer.Take().text);
            if (!nodeNames.insert(name).second)
                state.Report(Diagnostic::Warning, PlaceOf(at), "node " + name + " is listed twice");
            else {
                Node node;
                node.name = std::move(name);
                result.database.nodes.push_back(std::move(node));
            }
        }
    }

    std::map<std::int64_t, std::string> Labels(const Token &keyword)
    {
        std::map<std::int64_t, std::string> labels;
        while (lexer.Peek().kind == Token::Number) {
            const std::int64_t value = Integer("a raw value");
            labels[value] = Text("the value's name in quotes");
        }
        if (lexer.Peek().kind == Token::Identifier && AtNextStatement()) {
            state.Report(Diagnostic::Warning, PlaceOf(keyword),
                         std::string(keyword.text) + " has no ';' at its end; read up to the next statement");
            return labels;
        }
        Expect(';');
        return labels;
    }

    void ValueTable()
    {
        const Token keyword = lexer.Take();
        Name("the value table's name");
        Labels(keyword);
    }

    static bool HasBitsAbove29(std::uint64_t raw)
    {
        return raw > 0xFFFFFFFFu || (raw & ~std::uint64_t(ExtendedBit)) > 0x1FFFFFFF;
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
        if (raw == IndependentId || name == IndependentName) {
            // The editor's list of signals that belong to no message.
            message.independent = true;
            message.id = 0;
            message.format = FrameFormat::Extended;
        } else if (HasBitsAbove29(raw)) {
            Skip(idToken, "identifier " + std::string(idToken.text) + " of message " + name +
                              " has bits above the 29 that a frame's identifier holds; the message and its "
                              "signals skipped");
            return;
        } else if (raw & ExtendedBit) {
            message.id = std::uint32_t(raw & ~ExtendedBit);
            message.format = FrameFormat::Extended;
        } else if (raw > 0x7FF) {
            message.id = std::uint32_t(raw);
            message.format = FrameFormat::Extended;
            if (!warnedExtendedWithoutBit) {
                warnedExtendedWithoutBit = true;
                state.Report(Diagnostic::Warning, PlaceOf(idToken),
                             "message " + name +
                                 " has a 29-bit identifier without bit 31 set; read as extended, as is "
                                 "every such message of this file");
            }
        } else {
            message.id = std::uint32_t(raw);
        }
        if (const auto other = messageNames.find(name); other != messageNames.end()) {
            Skip(keyword, "message " + name + " repeats the name of message " + name + "; skipped with its signals");
            return;
        }
        const auto key = std::make_pair(message.id, message.format);
        if (!message.independent) {
            if (const auto other = messageKeys.find(key); other != messageKeys.end()) {
                Skip(keyword, "message " + name + " repeats the identifier of message " +
                                  result.database.messages[std::size_t(other->second)].name +
                                  "; skipped with its signals");
                return;
            }
        }
        const int index = int(result.database.messages.size());
        messageNames.emplace(name, index);
        if (!message.independent)
            messageKeys.emplace(key, index);
        state.messageIds[std::uint64_t(fileId)] = index;
        result.database.messages.push_back(std::move(message));
        state.messagePlaces.push_back(PlaceOf(keyword));
        state.signalPlaces.emplace_back();
        currentMessage = index;
    }

    void SignalStatement(const Token &keyword)
    {
        Signal signal;
        signal.name = Name("the signal's name");
        std::string multiplexing;
        Token multiplexingToken;
        if (lexer.Peek().kind == Token::Identifier) {
            multiplexingToken = lexer.Peek();
            multiplexing = std::string(lexer.Take().text);
        }
        Expect(':');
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
            state.skippedSomething = true;
            if (!warnedOrphanSignal) {
                warnedOrphanSignal = true;
                state.Report(Diagnostic::Warning, PlaceOf(keyword),
                             "signal " + signal.name +
                                 " belongs to no message that could be read; skipped, as is every such "
                                 "signal");
            }
            return;
        }
        Message &message = result.database.messages[std::size_t(currentMessage)];
        if (message.Find(signal.name)) {
            Skip(keyword, "signal " + signal.name + " appears twice in message " + message.name +
                              "; the second skipped");
            return;
        }
        if (!multiplexing.empty())
            ReadMultiplexing(multiplexingToken, multiplexing, signal);
        LayOut(signal);
        state.signalPlaces[std::size_t(currentMessage)].push_back(PlaceOf(keyword));
        message.signalList.push_back(std::move(signal));
    }

    // "M", "m3", "m3M"; the switch of an mN signal is found once the message
    // is whole. A lone "m" is read as "M", as the common tools read it.
    void ReadMultiplexing(const Token &at, const std::string &text, Signal &signal)
    {
        if (text == "M" || text == "m") {
            if (text == "m")
                state.Report(Diagnostic::Warning, PlaceOf(at),
                             "signal " + signal.name + " is marked 'm'; read as 'M', the multiplexor");
            signal.isMultiplexor = true;
            return;
        }
        std::size_t end = text.size();
        if (text.back() == 'M') {
            signal.isMultiplexor = true;
            --end;
        }
        std::uint64_t value = 0;
        const auto [stop, error] = std::from_chars(text.data() + 1, text.data() + end, value);
        if (text[0] != 'm' || error != std::errc() || stop != text.data() + end || end == 1)
            throw Unreadable{at, "M, mN or mNM after the signal's name"};
        signal.multiplexValues.push_back({value, value});
        signal.multiplexor = PendingSwitch;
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
                Message *message = state.FindMessage(Integer("the message's identifier"));
                const std::string text = Text("the comment");
                if (message)
                    message->comment = text;
            } else if (kind == "SG_") {
                Message *message = state.FindMessage(Integer("the message's identifier"));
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
        state.definitions[name] = std::move(definition);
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
        state.defaults[name] = value;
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
                Message *message = state.FindMessage(Integer("the message's identifier"));
                target = message ? &message->attributes : nullptr;
            } else if (kind == "SG_") {
                Message *message = state.FindMessage(Integer("the message's identifier"));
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
            (*target)[name] = ResolvedAttribute(state, name, value);
    }

    void Values()
    {
        const Token keyword = lexer.Take();
        if (lexer.Peek().kind == Token::Identifier) {
            Name("the environment variable's name");
            Labels(keyword);
            return;
        }
        const Token at = lexer.Peek();
        Message *message = state.FindMessage(Integer("the message's identifier"));
        const std::string name = Name("the signal's name");
        auto labels = Labels(keyword);
        Signal *signal = FindSignal(message, name);
        if (!signal) {
            Skip(at, "VAL_ names signal " + name + " of no message read; skipped");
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
        Message *message = state.FindMessage(Integer("the message's identifier"));
        const std::string name = Name("the signal's name");
        Accept(':');
        const int type = SmallInteger("the value type: 0, 1 (float) or 2 (double)", 0, 2);
        Expect(';');
        Signal *signal = FindSignal(message, name);
        if (!signal)
            return;
        const int needed = type == 1 ? 32 : type == 2 ? 64 : signal->length;
        if (signal->length != needed) {
            Skip(at, "signal " + name + " is " + std::to_string(signal->length) + " bits long; a " +
                         (type == 1 ? "float" : "double") + " needs " + std::to_string(needed) +
                         "; read as an integer");
            return;
        }
        signal->valueType = type == 1 ? ValueType::Float : type == 2 ? ValueType::Double : ValueType::Integer;
        LayOut(*signal);
    }

    void Transmitters()
    {
        lexer.Take();
        Message *message = state.FindMessage(Integer("the message's identifier"));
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
        state.choices.push_back({PlaceOf(at), id, name, switchName, std::move(ranges)});
    }

    // --- lookups ------------------------------------------------------------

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
        if (!nodeNames.count(name))
            return nullptr;
        for (Node &node : result.database.nodes)
            if (node.name == name)
                return &node;
        return nullptr;
    }

    Lexer lexer;
    ReadState &state;
    ReadResult &result;
    int currentMessage = -1;
    // The string of this statement that ran over a line end, if any.
    std::optional<Token> openString;
    std::unordered_map<std::string, int> messageNames;
    std::map<std::pair<std::uint32_t, FrameFormat>, int> messageKeys;
    std::set<std::string> nodeNames;
    std::set<std::string> warnedSkips;
    bool warnedExtendedWithoutBit = false;
    bool warnedOrphanSignal = false;
};

} // namespace

void ReadResult::Add(Diagnostic diagnostic)
{
    (diagnostic.severity == Diagnostic::Error ? errors : diagnostic.severity == Diagnostic::Warning ? warnings : notes) += 1;
    if (diagnostics.size() < KeptDiagnostics)
        diagnostics.push_back(std::move(diagnostic));
}

ReadResult ReadDbc(std::string_view bytes)
{
    ReadResult result;
    const FileText text = DecodeFileText(bytes);
    result.fromWindows1252 = text.fromWindows1252;
    ReadState state(result);
    Reader(text.utf8, state).Read();
    return result;
}

std::string FormatDiagnostic(const std::string &file, const Diagnostic &diagnostic)
{
    std::string where = file;
    if (diagnostic.line > 0)
        where += ":" + std::to_string(diagnostic.line) + ":" + std::to_string(diagnostic.column);
    return where + (diagnostic.severity == Diagnostic::Error     ? ": error: "
                    : diagnostic.severity == Diagnostic::Warning ? ": warning: "
                                                                 : ": note: ") +
           diagnostic.message;
}

} // namespace dbc
