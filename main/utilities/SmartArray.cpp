/*
 * Keeps a block of untagged cells whose common kind is held once, in the array itself, and reaches
 * them through a selection. Indexing picks an element and loads it into a current value; the
 * setters change that value first and then write it to the selected cell, converted to the array's
 * kind. The conversions read the selected cell directly. Two separate ownerships run through the
 * code: ownsStorage covers the cell block, notOwned covers the texts in String cells. Both decide
 * what is freed on release, growth and deletion.
 */
#include "utilities/SmartArray.h"

#include <cstdlib>
#include <cstring>

SmartArray::SmartArray()
    : storage(nullptr), size(0), capacity(0), selected(-1), ownsStorage(true)
{
}

SmartArray::SmartArray(int count, IndexType newKind, int newNotOwned) : SmartArray()
{
    init(count, newKind, newNotOwned);
}

SmartArray::SmartArray(const SmartArray& other) : SmartArray()
{
    *this = other;
}

SmartArray& SmartArray::operator=(const SmartArray& other)
{
    if (this == &other) return *this;
    // Arrays that already share a block must not release it here, or the cells about to be taken
    // over would be gone.
    if (storage != other.storage) releaseAll();
    // Takes the source's not-owned flag, so it has to run before that flag is set to 1 below;
    // otherwise neither array would free the texts.
    SmartMemory::operator=(other);
    storage = other.storage;
    current = other.current;
    size = other.size;
    capacity = other.capacity;
    selected = other.selected;
    ownsStorage = other.ownsStorage;
    // The source keeps reading the cells but no longer releases them.
    other.ownsStorage = false;
    const_cast<SmartArray&>(other).notOwned = 1;
    return *this;
}

SmartArray::~SmartArray()
{
    releaseAll();
}

void SmartArray::releaseAll()
{
    // An array that has handed its block on only forgets the pointer; freeing here would pull the
    // cells from under the new holder.
    if (storage && ownsStorage) {
        if (ownsTexts())
            for (int i = 0; i < size; ++i) std::free(storage[i].text);
        std::free(storage);
    }
    storage = nullptr;
    // Back to owning, so that the next block allocated by init is freed in its turn.
    ownsStorage = true;
    size = 0;
    capacity = 0;
    selected = -1;
}

void SmartArray::init(int count, IndexType newKind, int newNotOwned)
{
    // Must come before kind and notOwned change, because the release uses the old values to decide
    // whether the cells hold texts to free.
    releaseAll();
    if (count < 0) count = 0;
    kind = newKind;
    notOwned = newNotOwned;
    if (kind == Integer || kind == Float || kind == String || kind == Pointer) {
        size = capacity = count;
        // Zeroed cells give numbers of 0 and null texts, which later calls can pass to free
        // without harm.
        if (count > 0) storage = static_cast<SmartCell*>(std::calloc(count, sizeof(SmartCell)));
        if (count > 0 && !storage) size = capacity = 0;
    }
}

void SmartArray::clear()
{
    releaseAll();
}

SmartArray& SmartArray::operator[](int i)
{
    // A failed selection leaves current as it was, but the conversions then answer 0 or null and
    // the setters reach no element.
    if (i < 0 || i >= size || kind == Bool || !storage) {
        selected = -1;
        return *this;
    }
    selected = i;
    switch (kind) {
    case Integer:
        current.set(static_cast<int>(storage[i].integer));
        break;
    case Float:
        current.set(storage[i].real);
        break;
    case Pointer:
        current.set(storage[i].pointer);
        break;
    case String:
        // The const overload makes current a view of the element's text, so the array remains its
        // one owner.
        current.set(static_cast<const char*>(storage[i].text));
        break;
    default:
        break;
    }
    return *this;
}

float SmartArray::asFloat() const
{
    if (selected < 0 || selected >= size) return 0.0f;
    return SmartMemory::asFloat(storage[selected]);
}

const char* SmartArray::asString() const
{
    // For an owned text the answer is a copy in the shared buffer, cut at 255 characters; for a
    // text not owned it is the stored pointer itself.
    if (selected < 0 || selected >= size) return nullptr;
    return SmartMemory::asString(storage[selected]);
}

int SmartArray::asInteger() const
{
    if (selected < 0 || selected >= size) return 0;
    return SmartMemory::asInteger(storage[selected]);
}

void* SmartArray::asPointer() const
{
    if (selected < 0 || selected >= size) return nullptr;
    return SmartMemory::asPointer(storage[selected]);
}

void SmartArray::set(int value)
{
    current.set(value);
    set();
}

void SmartArray::set(float value)
{
    current.set(value);
    set();
}

void SmartArray::set(char* text, int textNotOwned)
{
    current.set(text, textNotOwned);
    set();
}

void SmartArray::set(const char* text)
{
    current.set(text);
    set();
}

void SmartArray::set(const void* value)
{
    current.set(value);
    set();
}

void SmartArray::set()
{
    if (selected < 0 || selected >= size || !storage) return;
    SmartCell& element = storage[selected];
    switch (kind) {
    case Integer:
        // A number fills only part of a pointer-wide cell, so the whole cell is cleared first.
        element.bits = 0;
        element.integer = current.asInteger();
        break;
    case Float:
        element.bits = 0;
        element.real = current.asFloat();
        break;
    case Pointer:
        element.pointer = current.asPointer();
        break;
    case String:
        if (notOwned) {
            element.text = const_cast<char*>(current.asString());
        } else if (current.getType() == String && !current.isNotOwned()) {
            // The value's own text moves into the array.
            std::free(element.text);
            element.text = const_cast<char*>(current.getCell().text);
            // The array frees the text from now on; current keeps pointing at it as a view.
            current.disown();
        } else {
            // Copy first: the value may be a view of this very element.
            const char* text = current.asString();
            char* copy = text ? strdup(text) : nullptr;
            std::free(element.text);
            element.text = copy;
            // If current was a view of the old element text, that text has just been freed, so it
            // is pointed at the new copy.
            if (current.getType() == String) current.set(static_cast<const char*>(copy));
        }
        break;
    default:
        break;
    }
}

double SmartArray::numeric(int index) const
{
    return kind == Integer ? static_cast<double>(storage[index].integer)
                           : static_cast<double>(storage[index].real);
}

void SmartArray::setNumeric(int index, double value)
{
    storage[index].bits = 0;
    if (kind == Integer)
        storage[index].integer = static_cast<std::int32_t>(value);
    else
        storage[index].real = static_cast<float>(value);
}

// Opens a gap, growing the block if needed, and fills it. With {10, 20}, position 1 gives {10, 15,
// 20}, position 0 gives {0, 10, 20}, and position 4 gives {10, 20, 30, 40, 50}: the end is
// extended until the position exists.
void SmartArray::insertPosition(int position)
{
    if (position < 0 || kind == Bool || kind == Invalid) return;
    const int n = size;
    const int newSize = position < n ? n + 1 : position + 1;
    const int at = position < n ? position : n;

    SmartCell* cells = storage;
    bool fresh = false;
    if (capacity < newSize || !storage) {
        cells = static_cast<SmartCell*>(std::calloc(newSize, sizeof(SmartCell)));
        // Nothing has been changed yet, so a failed allocation leaves the array as it was.
        if (!cells) return;
        fresh = true;
        if (storage) std::memcpy(cells, storage, at * sizeof(SmartCell));
    }
    // The elements from the new position on move up by one.
    if (storage) std::memmove(cells + at + 1, storage + at, (n - at) * sizeof(SmartCell));
    if (fresh) {
        // Frees the old cells only; the text pointers in them were carried over to the new block.
        if (storage && ownsStorage) std::free(storage);
        storage = cells;
        ownsStorage = true;
        capacity = newSize;
    }
    size = newSize;

    const bool isNumeric = kind == Integer || kind == Float;
    if (isNumeric) {
        double value = 0.0;
        if (at > 0 && at < n) {
            // The gap is already open, so the old element from this position is now at + 1.
            // Integer results lose their fraction: between 10 and 15 the new value is 12.
            value = 0.5 * numeric(at - 1) + 0.5 * numeric(at + 1);
        } else if (at == n) {
            if (n >= 2) value = 2.0 * numeric(n - 1) - numeric(n - 2);
        } else if (at == 0 && n >= 2) {
            // Old elements 0 and 1 now sit at 1 and 2, and their line is continued backwards.
            value = 2.0 * numeric(1) - numeric(2);
        }
        if (kind == Float) {
            // Single-precision arithmetic.
            float f = 0.0f;
            if (at > 0 && at < n)
                f = 0.5f * storage[at - 1].real + 0.5f * storage[at + 1].real;
            else if (at == n && n >= 2)
                f = 2.0f * storage[n - 1].real - storage[n - 2].real;
            else if (at == 0 && n >= 2)
                f = 2.0f * storage[1].real - storage[2].real;
            storage[at].bits = 0;
            storage[at].real = f;
        } else {
            setNumeric(at, value);
        }
    } else {
        storage[at].bits = 0;
    }

    // Beyond the old end: continue the straight line.
    for (int i = at + 1; i < newSize && position >= n; ++i) {
        storage[i].bits = 0;
        if (kind == Integer)
            storage[i].integer = i - 2 < 0 ? 0 : 2 * storage[i - 1].integer - storage[i - 2].integer;
        else if (kind == Float)
            storage[i].real = i - 2 < 0 ? 0.0f : 2.0f * storage[i - 1].real - storage[i - 2].real;
        else
            storage[i] = storage[at];
    }
    // Elements from the gap on have moved, so a selection there would name a different element;
    // lower ones stay valid.
    if (selected >= at) selected = -1;
}

void SmartArray::deletePosition(int position)
{
    if (position < 0 || position >= size || !storage) return;
    // The text has to be freed before the move overwrites the only pointer to it.
    if (ownsTexts() && ownsStorage) std::free(storage[position].text);
    std::memmove(storage + position, storage + position + 1,
                 (size - position - 1) * sizeof(SmartCell));
    --size;
    // The vacated cell still holds the old last element's bits. The capacity stays, so a later
    // insertion can reuse this cell without allocating.
    storage[size].bits = 0;
    if (selected >= size) selected = -1;
}
