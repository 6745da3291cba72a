#include "engine/event/EventHandler.h"

#include "engine/event/InputMediator.h"
#include "engine/window/ToglWindow.h"
#include "utilities/CLocale.h"
#include "utilities/DottedAddress.h"

#include <tcl.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Codes that differ only in their low four bits (value type and bit 0x8)
// name the same event.
bool sameEvent(unsigned a, unsigned b) { return (a & ~0xfu) == (b & ~0xfu); }

std::string addressOf(Addressable* item)
{
    if (!item) return "";
    DottedAddress* address = item->getAddress();
    return address ? address->getAddress() : std::string();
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
}

void EventHandler::setCallback(int (*callback)(unsigned, InputInfo*))
{
    kind = CallbackForAll;
    recordCallback = callback;
    code = 0;
}

void EventHandler::setScript(const char* text, unsigned c)
{
    kind = ScriptForCode;
    script = text ? text : "";
    code = c;
    scanForPercent();
}

void EventHandler::setScript(const char* text)
{
    setScript(text, 0);
    kind = ScriptForAll;
}

void EventHandler::setSink(unsigned c)
{
    kind = Sink;
    code = c;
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
        return sameEvent(c, code) ? runScript(c, info) : 0;
    case ScriptForAll:
        return runScript(c, info);
    case Sink:
        return sameEvent(c, code) ? 1 : 0;
    default:
        return 0;
    }
}

int EventHandler::runScript(unsigned c, InputInfo* info)
{
    Tcl_Interp* in = ToglWindow::interp;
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
    int failed = ToglWindow::Tcl_Eval(text.c_str(), result);
    Tcl_RestoreInterpState(in, state);
    if (failed) return 1;
    return static_cast<int>(std::atoi(result.c_str()));
}

void EventHandler::appendElement(std::string& out, const std::string& text)
{
    if (text.empty()) {
        out += "{}";
        return;
    }
    int flags = 0;
    const int size = Tcl_ScanCountedElement(text.data(), static_cast<int>(text.size()), &flags);
    std::vector<char> quoted(static_cast<size_t>(size) + 1);
    // A word in the middle of a script is never the first of a list.
    const int used = Tcl_ConvertCountedElement(text.data(), static_cast<int>(text.size()), quoted.data(),
                                               flags | TCL_DONT_QUOTE_HASH);
    out.append(quoted.data(), static_cast<size_t>(used));
}

void EventHandler::append(std::string& out, const InputInfo::polyInfo& value, unsigned type)
{
    switch (type) {
    case EventCode::IntValue:
        if (charMode)
            appendElement(out, std::string(1, static_cast<char>(value.intValue)));
        else
            out += std::to_string(static_cast<long>(value.intValue));
        break;
    case EventCode::LongValue:
        out += std::to_string(value.longValue);
        break;
    case EventCode::DoubleValue:
        out += formatC("%g", value.doubleValue);
        break;
    case EventCode::AddressValue:
        appendElement(out, addressOf(value.address));
        break;
    case EventCode::StringValue:
        appendElement(out, value.string ? value.string : "");
        break;
    case EventCode::PointerValue:
        out += formatC("@%lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(value.pointer)));
        break;
    default:
        break;
    }
}

void EventHandler::fillCallback(std::string& out, const std::string& text, InputInfo* info)
{
    out.clear();
    out.reserve(2 * (text.size() + 10));
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        if (text[i] != '%') {
            out += text[i];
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
        // Only the records of pointer-valued events (the click events) carry
        // the record of an earlier event.
        if (redirect)
            record = info && (info->code & EventCode::ValueTypeMask) == EventCode::PointerValue
                ? static_cast<InputInfo*>(info->value1.pointer)
                : nullptr;
        switch (field) {
        case '%':
            out += '%';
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
            const int k = field - '0';
            // Values the record does not have give nothing.
            if (record && record->values && k < record->numValues)
                append(out, record->values[k], type);
            else
                out += "{}";
            break;
        }
        case 'E':
            appendElement(out, record ? addressOf(record->source) : "");
            break;
        case 'M':
            if (record) append(out, record->value2, type);
            break;
        case 'N':
            out += std::to_string(record ? record->numValues : 0);
            break;
        case 'S':
            out += std::to_string(record ? record->serialNumber : 0);
            break;
        case 'T': {
            InputMediator* naming = record && record->source ? record->source : globalInputMediator;
            const unsigned c = record ? record->code : 0;
            appendElement(out, naming ? naming->nameOfEventType(c) : std::string());
            break;
        }
        case 'V':
            if (record) append(out, record->value1, type);
            break;
        case 'W':
            appendElement(out, record ? addressOf(record->window) : "");
            break;
        case 'X':
            if (record) append(out, record->x, type);
            break;
        case 'Y':
            if (record) append(out, record->y, type);
            break;
        case 'Z':
            if (record) append(out, record->z, type);
            break;
        case 't': {
            const unsigned t = record ? record->code & EventCode::ValueTypeMask : 0;
            const char* names = " ildasp";
            if (t >= 1 && t <= 6)
                out += names[t];
            else
                out += "{}";
            break;
        }
        case 'v':
            out += record && record->synthetic ? "1" : "0";
            break;
        default:
            out += '%';
            out += field;
            break;
        }
        charMode = false;
    }
}
