#ifndef KYRX_UTILITIES_SMARTVALUE_H
#define KYRX_UTILITIES_SMARTVALUE_H

#include "utilities/SmartMemory.h"

/// One tagged value: an Integer, Float, String, Pointer or Bool. A fresh
/// value is the Integer 0. A String value owns its text when its not-owned
/// flag is 0 and then frees it when it is replaced or destroyed.
class SmartValue : public SmartMemory {
public:
    SmartValue();
    /// Copies kind, flag and cell; an owned text is duplicated, so that no
    /// text is ever freed twice.
    SmartValue(const SmartValue& other);
    SmartValue& operator=(const SmartValue& other);
    ~SmartValue() override;

    void set(int value);
    void set(float value);
    void set(bool value);
    void set(const void* value);
    /// A String; notOwned 0 hands the text (from malloc or strdup) over.
    void set(char* text, int notOwned);
    /// A String the value does not own.
    void set(const char* text);

    const char* asString() const { return SmartMemory::asString(cell); }
    int asInteger() const { return SmartMemory::asInteger(cell); }
    float asFloat() const { return SmartMemory::asFloat(cell); }
    bool asBool() const { return SmartMemory::asBool(cell); }
    void* asPointer() const { return SmartMemory::asPointer(cell); }

    /// Whether the value holds a number: every kind but String does; a
    /// String does when its whole text, blanks around it aside, is a
    /// finite decimal number (for integer, a sign and digits alone). Lets
    /// an attribute refuse a word that asInteger or asFloat would read as 0.
    bool readsAsNumber(bool integer) const;

    const SmartCell& getCell() const { return cell; }
    /// Marks an owned text as no longer owned (its new owner frees it).
    void disown() { notOwned = 1; }

private:
    void release();

    SmartCell cell;
};

#endif
