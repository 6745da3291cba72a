/*
 * Interprets a bare cell according to the kind stored in its holder, and converts it to text,
 * integer, float, truth or pointer. Every conversion first maps the kind to a table index and
 * switches on that, so an unknown kind behaves like Invalid. Texts that must be made are printed
 * into one static buffer shared by all holders, so a caller has to copy such a text before asking
 * for another.
 */
#include "utilities/SmartMemory.h"

#include "utilities/CLocale.h"
#include "utilities/EngineContext.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The order of both tables must follow the values of IndexType, which index them directly.
const char* const SmartMemory::indexName[6] = {"Invalid", "Integer", "Float",
                                               "String", "Pointer", "Bool"};
// Pointers print at their full width.
const char* const SmartMemory::format[6] = {"%x", "%d", "%f", "%s", "@%" PRIxPTR, "%i"};
char (&SmartMemory::returnValue)[256] = engineContext.smartMemoryText;

SmartMemory::SmartMemory() : kind(Integer), notOwned(0) {}

SmartMemory::~SmartMemory() = default;

// Only the low byte counts: 0x103 is read as 3, String, while 7 falls outside the range and
// becomes 0.
int SmartMemory::indexOf(IndexType kind)
{
    int index = static_cast<int>(kind) & 0xff;
    return (index >= 1 && index <= 5) ? index : 0;
}

const char* SmartMemory::typeName(IndexType kind)
{
    return indexName[indexOf(kind)];
}

const char* SmartMemory::typeName() const
{
    return typeName(kind);
}

const char* SmartMemory::formatString() const
{
    return format[indexOf(kind)];
}

int SmartMemory::printTo(const SmartCell& cell, char* buffer) const
{
    CLocaleScope scope;
    // returnValue is a reference to an array, so this is 256, not the size of a pointer; buffer
    // itself would give the latter.
    const size_t size = sizeof returnValue;
    switch (indexOf(kind)) {
    case Integer:
        return std::snprintf(buffer, size, "%d", cell.integer);
    case Float:
        return std::snprintf(buffer, size, "%f", static_cast<double>(cell.real));
    case String:
        if (!cell.text) {
            buffer[0] = '\0';
            return 0;
        }
        std::strncpy(buffer, cell.text, size - 1);
        // strncpy writes no terminator when the text fills the space. A text of 300 characters is
        // cut to 255, and 255 is returned.
        buffer[size - 1] = '\0';
        return static_cast<int>(std::strlen(buffer));
    case Pointer:
        return std::snprintf(buffer, size, "@%" PRIxPTR, cell.bits);
    case Bool:
        return std::snprintf(buffer, size, "%i", cell.flag ? 1 : 0);
    default:
        buffer[0] = '\0';
        return 0;
    }
}

const char* SmartMemory::asString(const SmartCell& cell) const
{
    switch (indexOf(kind)) {
    case String:
        // A text not owned goes out uncopied and at full length, and a null text stays null rather
        // than becoming an empty one.
        if (notOwned || !cell.text) return cell.text;
        printTo(cell, returnValue);
        return returnValue;
    case Invalid:
        return nullptr;
    default:
        printTo(cell, returnValue);
        return returnValue;
    }
}

int SmartMemory::asInteger(const SmartCell& cell) const
{
    switch (indexOf(kind)) {
    case Integer:
        return cell.integer;
    case Float:
        // Drops the fraction toward zero: 2.9 gives 2 and -2.9 gives -2.
        return static_cast<int>(cell.real);
    case String:
        return cell.text ? static_cast<int>(parseLong(cell.text)) : 0;
    case Pointer:
        return static_cast<int>(static_cast<std::intptr_t>(cell.bits));
    case Bool:
        return cell.flag ? 1 : 0;
    default:
        return 0;
    }
}

float SmartMemory::asFloat(const SmartCell& cell) const
{
    switch (indexOf(kind)) {
    case Integer:
        return static_cast<float>(cell.integer);
    case Float:
        return cell.real;
    case String:
        return cell.text ? static_cast<float>(parseDouble(cell.text)) : 0.0f;
    case Pointer:
        return static_cast<float>(cell.bits);
    case Bool:
        return cell.flag ? 1.0f : 0.0f;
    default:
        return 0.0f;
    }
}

bool SmartMemory::asBool(const SmartCell& cell) const
{
    switch (indexOf(kind)) {
    case Integer:
        return cell.integer != 0;
    case String:
        // Tests whether there is a text, not what it says.
        return cell.text != nullptr;
    case Pointer:
        return cell.pointer != nullptr;
    case Bool:
        return cell.flag != 0;
    default:
        // Float comes here too and is judged by the whole cell, so whoever stores a float must
        // clear the other bytes first.
        return cell.bits != 0;
    }
}

void* SmartMemory::asPointer(const SmartCell& cell) const
{
    switch (indexOf(kind)) {
    case String:
        // Reads back the form printTo gives a pointer: "@1f" becomes address 0x1f. Any text
        // without the leading @ gives null.
        if (cell.text && cell.text[0] == '@')
            return reinterpret_cast<void*>(
                static_cast<std::uintptr_t>(std::strtoull(cell.text + 1, nullptr, 16)));
        return nullptr;
    case Pointer:
        return const_cast<void*>(cell.pointer);
    default:
        return nullptr;
    }
}
