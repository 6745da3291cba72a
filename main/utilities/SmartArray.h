#ifndef KYRX_UTILITIES_SMARTARRAY_H
#define KYRX_UTILITIES_SMARTARRAY_H

#include "utilities/SmartValue.h"

/// A growable array of cells of one kind with a selected element. An
/// array whose not-owned flag is 0 owns its String elements. A Bool array
/// holds no elements.
///
/// Copy assignment moves the storage along: both arrays then read the same
/// cells, and only the array assigned to releases them (the source stops
/// owning the storage and its texts).
class SmartArray : public SmartMemory {
public:
    SmartArray();
    SmartArray(int count, IndexType kind, int notOwned);
    SmartArray(const SmartArray& other);
    SmartArray& operator=(const SmartArray& other);
    ~SmartArray() override;

    void init(int count, IndexType kind, int notOwned);

    /// Selects element i (nothing when it is out of range) and loads it into
    /// the current value; answers the array, so that a conversion can follow.
    SmartArray& operator[](int i);

    float asFloat() const;
    const char* asString() const;
    int asInteger() const;
    void* asPointer() const;

    void set(int value);
    void set(float value);
    void set(char* text, int notOwned);
    void set(const char* text);
    void set(const void* value);
    /// Writes the current value into the selected element.
    void set();

    /// Inserts an element at the position (at the end when it lies beyond),
    /// estimating numeric values from the neighbours.
    void insertPosition(int position);
    void deletePosition(int position);
    void clear();

    int getSize() const { return size; }
    int getCapacity() const { return capacity; }
    int getSelected() const { return selected; }
    const SmartValue& getCurrent() const { return current; }

private:
    bool ownsTexts() const { return kind == String && !notOwned; }
    void releaseAll();
    double numeric(int index) const;
    void setNumeric(int index, double value);

    SmartCell* storage;
    SmartValue current;
    int size;
    int capacity;
    int selected;
    mutable bool ownsStorage;
};

#endif
