#ifndef KYRX_UTILITIES_SMARTMEMORY_H
#define KYRX_UTILITIES_SMARTMEMORY_H

#include <cstdint>

/// One tagged cell. It is as wide as a pointer, so that texts and pointers
/// are held at full width.
union SmartCell {
    std::int32_t integer;
    float real;
    char* text;
    const void* pointer;
    std::int32_t flag;
    std::uintptr_t bits;
};

/// The kind tag of tagged values and its conversion rules.
class SmartMemory {
public:
    enum IndexType { Invalid = 0,
                     Integer = 1,
                     Float = 2,
                     String = 3,
                     Pointer = 4,
                     Bool = 5 };

    SmartMemory();
    SmartMemory(const SmartMemory& other) = default;
    virtual ~SmartMemory();
    /// Copies the kind and the not-owned flag.
    SmartMemory& operator=(const SmartMemory& other) = default;

    static const char* typeName(IndexType kind);
    const char* typeName() const;
    const char* formatString() const;
    IndexType getType() const { return kind; }
    int isNotOwned() const { return notOwned; }

    /// Conversions of a cell by this holder's kind. Texts other than a
    /// non-owned String live in the shared buffer returnValue until the next
    /// conversion to text; an Invalid cell has no text (null).
    const char* asString(const SmartCell& cell) const;
    int asInteger(const SmartCell& cell) const;
    float asFloat(const SmartCell& cell) const;
    bool asBool(const SmartCell& cell) const;
    void* asPointer(const SmartCell& cell) const;
    /// Writes the text of asString into buffer (which must hold 256
    /// characters) and returns its length.
    int printTo(const SmartCell& cell, char* buffer) const;

    static const char* const indexName[6];
    static const char* const format[6];
    static char (&returnValue)[256];

protected:
    /// The table index of a kind: its low byte, 0 for any invalid kind.
    static int indexOf(IndexType kind);

    IndexType kind;
    /// Nonzero: a String cell points at text this holder does not own.
    int notOwned;
};

#endif
