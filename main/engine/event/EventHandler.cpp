#include "engine/event/EventHandler.h"

#include "engine/event/InputMediator.h"
#include "utilities/CLocale.h"
#include "utilities/DottedAddress.h"
#include "utilities/InterfaceInterp.h"

#include <tcl.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

std::string addressOf(Addressable* item)
{
    if (!item) return "";
    DottedAddress* address = item->getAddress();
    return address ? address->getAddress() : std::string();
}

// Appends text so that Tcl reads it back as the same characters wherever it
// stands: every character with a meaning to Tcl gets a backslash, line
// ends and the other blanks and control characters their backslash forms.
void appendLiteral(std::string& out, const std::string& text)
{
    for (const char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        switch (c) {
        case '\n': out += "\\n"; continue;
        case '\t': out += "\\t"; continue;
        case '\r': out += "\\r"; continue;
        case '\f': out += "\\f"; continue;
        case '\v': out += "\\v"; continue;
        default: break;
        }
        if (c < 0x20) {
            // Three octal digits, so that a digit after it is its own.
            const char digits[] = {'\\', static_cast<char>('0' + (c >> 6)), static_cast<char>('0' + ((c >> 3) & 7)),
                                   static_cast<char>('0' + (c & 7))};
            out.append(digits, sizeof digits);
            continue;
        }
        if (std::strchr("\\[]{}$\";# ", ch))
            out += '\\';
        out += ch;
    }
}

// Where the script being copied stands, so that a value is known to be a
// whole word or part of one: at the top level, in a braced word, in a
// bracketed command or in a quoted word. A braced word counts as a script,
// as the bodies of after, if and bind are.
class ScriptPlace {
public:
    bool inQuotes() const { return contexts.back() == Quote; }
    bool atWordStart() const { return wordStart; }

    // Follows the script over one character of its own (not an escaped one).
    void pass(char c)
    {
        const Context top = contexts.back();
        if (top == Quote) {
            if (c == '"') {
                contexts.pop_back();
            } else if (c == '[') {
                contexts.push_back(Bracket);
                wordStart = true;
                return;
            }
            wordStart = false;
            return;
        }
        if (separates(c)) {
            wordStart = true;
            return;
        }
        switch (c) {
        case '"':
            if (wordStart) contexts.push_back(Quote);
            break;
        case '{':
            if (wordStart || top == Brace) {
                contexts.push_back(Brace);
                wordStart = true;
                return;
            }
            break;
        case '}':
            if (top == Brace) contexts.pop_back();
            break;
        case '[':
            contexts.push_back(Bracket);
            wordStart = true;
            return;
        case ']':
            if (top == Bracket) contexts.pop_back();
            break;
        default:
            break;
        }
        wordStart = false;
    }

    // Whether the script's text from `at` on ends a word that began before.
    bool endsWord(const std::string& text, size_t at) const
    {
        if (at >= text.size() || separates(text[at])) return true;
        switch (text[at]) {
        case ']':
            return contexts.back() == Bracket;
        case '}':
            return contexts.back() == Brace;
        case '\\':
            return at + 1 < text.size() && text[at + 1] == '\n';
        default:
            return false;
        }
    }

private:
    enum Context { Top, Brace, Bracket, Quote };
    // What ends a word outside quotes: a blank, a line end or a semicolon.
    static bool separates(char c) { return c != '\0' && (c == ';' || std::strchr(" \t\n\r\f\v", c) != nullptr); }
    std::vector<Context> contexts{Top};
    bool wordStart = true;
};

// The extra value k of a record, and what it holds.
bool extraValue(const InputInfo* record, int k, InputInfo::polyInfo& value, unsigned& held)
{
    if (!record || !record->values || k >= record->numValues) return false;
    value = record->values[k];
    held = record->valueTypes ? record->valueTypes[k] : EventCode::NoValue;
    return true;
}

} // namespace

EventHandler::EventHandler(std::string name)
    : Interactor(std::move(name), 1), kind(None), plainCallback(nullptr), recordCallback(nullptr), code(0),
      hasPercent(false), charMode(false)
{
}

EventHandler::~EventHandler() = default;

void EventHandler::setCallback(int (*callback)(), unsigned c)
{
    kind = CallbackForCode;
    plainCallback = callback;
    code = c;
    interestsChanged();
}

void EventHandler::setCallback(int (*callback)(unsigned, InputInfo*))
{
    kind = CallbackForAll;
    recordCallback = callback;
    code = 0;
    interestsChanged();
}

void EventHandler::setScript(const char* text, unsigned c)
{
    kind = ScriptForCode;
    script = text ? text : "";
    code = c;
    scanForPercent();
    interestsChanged();
}

void EventHandler::setScript(const char* text)
{
    setScript(text, 0);
    kind = ScriptForAll;
    interestsChanged();
}

void EventHandler::setSink(unsigned c)
{
    kind = Sink;
    code = c;
    interestsChanged();
}

void EventHandler::scanForPercent() { hasPercent = script.find('%') != std::string::npos; }

int EventHandler::HandleInput(unsigned c, InputInfo* info)
{
    switch (kind) {
    case CallbackForCode:
        return c == code && plainCallback ? plainCallback() : 0;
    case CallbackForAll:
        return recordCallback ? recordCallback(c, info) : 0;
    case ScriptForCode:
        return EventCode::sameEvent(c, code) ? runScript(c, info) : 0;
    case ScriptForAll:
        return runScript(c, info);
    case Sink:
        return EventCode::sameEvent(c, code) ? 1 : 0;
    default:
        return 0;
    }
}

bool EventHandler::takesEvent(unsigned c)
{
    switch (kind) {
    case CallbackForCode:
        return EventCode::sameEvent(c, code) && plainCallback;
    case CallbackForAll:
        return recordCallback != nullptr;
    case ScriptForCode:
    case Sink:
        return EventCode::sameEvent(c, code);
    case ScriptForAll:
        return true;
    default:
        return false;
    }
}

int EventHandler::runScript(unsigned c, InputInfo* info)
{
    Tcl_Interp* in = InterfaceInterp::interp;
    if (!in) return 0;
    std::string text;
    if (hasPercent) {
        // The record is built for the code being handled.
        unsigned saved = 0;
        if (info) {
            saved = info->code;
            info->code = c;
        }
        fillCallback(text, script, info);
        if (info) info->code = saved;
    } else {
        text = script;
    }
    // The handler runs inside whatever command offered the event: that
    // command keeps its own result.
    Tcl_InterpState state = Tcl_SaveInterpState(in, TCL_OK);
    std::string result;
    int failed = InterfaceInterp::eval(text.c_str(), result);
    Tcl_RestoreInterpState(in, state);
    if (failed) return 1;
    return static_cast<int>(std::atoi(result.c_str()));
}

std::string EventHandler::valueText(const InputInfo::polyInfo& value, unsigned held, unsigned type) const
{
    // A text, an object, a pointer or an event record lies in the program's
    // memory: read as a number it would give the script its address.
    const bool inMemory = held == EventCode::StringValue || held == EventCode::AddressValue ||
                          held == EventCode::PointerValue || held == InputInfo::RecordValue;
    switch (type) {
    case EventCode::IntValue:
        if (inMemory) return std::string();
        return charMode ? std::string(1, static_cast<char>(value.intValue)) : std::to_string(value.intValue);
    case EventCode::LongValue:
        if (inMemory) return std::string();
        return std::to_string(value.longValue);
    case EventCode::DoubleValue:
        if (inMemory) return std::string();
        return formatC("%g", value.doubleValue);
    case EventCode::AddressValue:
        // Only a value recorded as an address is one: a number (a pose
        // mask, a value a script gave with -i) never is.
        return held == EventCode::AddressValue ? addressOf(value.address) : std::string();
    case EventCode::StringValue:
        return held == EventCode::StringValue && value.string ? std::string(value.string) : std::string();
    case EventCode::PointerValue:
        // A text or an object is no pointer to show.
        if (held == EventCode::StringValue || held == EventCode::AddressValue) return std::string();
        return formatC("@%lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(value.pointer)));
    default:
        return std::string();
    }
}

void EventHandler::fillCallback(std::string& out, const std::string& text, InputInfo* info)
{
    out.clear();
    out.reserve(2 * (text.size() + 10));
    const size_t n = text.size();
    ScriptPlace place;
    for (size_t i = 0; i < n; ++i) {
        if (text[i] == '\\' && i + 1 < n) {
            // An escaped character is the script's own text; an escaped
            // line end is a blank.
            out.append(text, i, 2);
            place.pass(text[i + 1] == '\n' ? ' ' : 'a');
            ++i;
            continue;
        }
        if (text[i] != '%') {
            out += text[i];
            place.pass(text[i]);
            continue;
        }
        const size_t start = i;
        size_t j = i + 1;
        unsigned type = 0;
        bool typed = false;
        charMode = false;
        if (j < n) {
            const char letters[] = "acdilps";
            const unsigned types[] = {4, 1, 3, 1, 2, 6, 5};
            if (const char* at = std::strchr(letters, text[j]); at && *at) {
                type = types[at - letters];
                typed = true;
                charMode = text[j] == 'c';
                ++j;
            }
        }
        bool redirect = false;
        if (j < n && text[j] == 'I') {
            redirect = true;
            ++j;
        }
        if (j >= n) {
            // A sequence cut off by the end of the script stays as it is.
            out.append(text, start, std::string::npos);
            charMode = false;
            break;
        }
        const char field = text[j];
        i = j;
        if (!typed) {
            type = info ? (info->code & EventCode::ValueTypeMask) : 0;
            if (type == 0) type = EventCode::IntValue;
        }
        InputInfo* record = info;
        // Only a value recorded as the record of an earlier event (the
        // click events carry their mouse release) leads to another record.
        if (redirect)
            record = info && info->value1Type == InputInfo::RecordValue ? static_cast<InputInfo*>(info->value1.pointer)
                                                                         : nullptr;
        // What the sequence stands for: a value, or text of the script's own.
        std::string value;
        bool literal = false;
        switch (field) {
        case '%':
            value = "%";
            literal = true;
            break;
        case '0':
        case '1':
        case '2':
        case '3':
        case '4':
        case '5':
        case '6':
        case '7':
        case '8':
        case '9': {
            // Values the record does not have give nothing.
            InputInfo::polyInfo extra;
            unsigned held = EventCode::NoValue;
            if (extraValue(record, field - '0', extra, held)) value = valueText(extra, held, type);
            break;
        }
        case 'E':
            value = record ? addressOf(record->source) : std::string();
            break;
        case 'M':
            if (record) value = valueText(record->value2, record->value2Type, type);
            break;
        case 'N':
            value = std::to_string(record ? record->numValues : 0);
            break;
        case 'S':
            value = std::to_string(record ? record->serialNumber : 0);
            break;
        case 'T': {
            InputMediator* naming = record && record->source ? record->source : globalInputMediator;
            const unsigned c = record ? record->code : 0;
            value = naming ? naming->nameOfEventType(c) : std::string();
            break;
        }
        case 'V':
            if (record) value = valueText(record->value1, record->value1Type, type);
            break;
        case 'W':
            value = record ? addressOf(InputInfo::windowItem(record->window)) : std::string();
            break;
        case 'X':
        case 'Y':
        case 'Z':
            // A window position: numbers only.
            if (record) {
                const InputInfo::polyInfo& at = field == 'X' ? record->x : field == 'Y' ? record->y : record->z;
                value = valueText(at, EventCode::IntValue, type);
            }
            break;
        case 't': {
            const unsigned t = record ? record->code & EventCode::ValueTypeMask : 0;
            const char* names = " ildasp";
            if (t >= 1 && t <= 6) value = std::string(1, names[t]);
            break;
        }
        case 'v':
            value = record && record->synthetic ? "1" : "0";
            break;
        default:
            value = std::string("%") + field;
            literal = true;
            break;
        }
        if (literal) {
            out += value;
        } else if (!value.empty()) {
            appendLiteral(out, value);
        } else if (!place.inQuotes() && place.atWordStart() && place.endsWord(text, i + 1)) {
            // An empty value standing as a whole word stays a word.
            out += "{}";
        }
        place.pass('a');
        charMode = false;
    }
}
