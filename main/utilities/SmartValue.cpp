/*
 * Holds one cell together with its kind and manages the lifetime of a String's text. Every setter
 * but the repeat of an owned text releases the old content under the old kind and flag before
 * storing the new. Copies duplicate owned texts and share the others, so a shared text must
 * outlive every value that views it.
 */
#include "utilities/SmartValue.h"

#include "utilities/CLocale.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

SmartValue::SmartValue()
{
    cell.bits = 0;
}

SmartValue::SmartValue(const SmartValue& other) : SmartMemory(other)
{
    cell = other.cell;
    if (kind == String && !notOwned && cell.text) cell.text = strdup(cell.text);
}

SmartValue& SmartValue::operator=(const SmartValue& other)
{
    // Releasing first would free the very text that is to be copied.
    if (this == &other) return *this;
    release();
    SmartMemory::operator=(other);
    cell = other.cell;
    if (kind == String && !notOwned && cell.text) cell.text = strdup(cell.text);
    return *this;
}

SmartValue::~SmartValue()
{
    release();
}

void SmartValue::release()
{
    if (kind == String && !notOwned && cell.text) std::free(cell.text);
    // Clearing the full cell lets the setters write a narrower member without leaving old bytes
    // beside it.
    cell.bits = 0;
}

void SmartValue::set(int value)
{
    release();
    // notOwned keeps its former value, which has no effect until the kind is String again.
    kind = Integer;
    cell.integer = value;
}

void SmartValue::set(float value)
{
    release();
    kind = Float;
    cell.real = value;
}

void SmartValue::set(bool value)
{
    release();
    kind = Bool;
    cell.flag = value ? 1 : 0;
}

void SmartValue::set(const void* value)
{
    release();
    kind = Pointer;
    cell.pointer = value;
}

void SmartValue::set(char* text, int notOwnedFlag)
{
    if (kind == String && !notOwned && cell.text == text) {
        // The same owned text again: keep it alive.
        notOwned = notOwnedFlag;
        return;
    }
    release();
    kind = String;
    notOwned = notOwnedFlag;
    cell.text = text;
}

void SmartValue::set(const char* text)
{
    set(const_cast<char*>(text), 1);
}

bool SmartValue::readsAsNumber(bool integer) const
{
    if (kind != String) return true;
    const char* text = cell.text;
    if (!text) return false;
    const char* end = text;
    if (integer) {
        parseLong(text, &end);
    } else if (!std::isfinite(parseDouble(text, &end))) {
        return false;
    }
    // No characters were consumed, as with an empty text, so there is no number.
    if (end == text) return false;
    while (std::isspace(static_cast<unsigned char>(*end))) ++end;
    return *end == '\0';
}
