#ifndef KYRX_OBJECTS_DATA_DATACOLUMN_H
#define KYRX_OBJECTS_DATA_DATACOLUMN_H

#include <string>
#include <vector>

/// The values of one named data attribute of a column data object, for
/// one record's points or for all records: numbers (kept as contiguous
/// floats, so that they can be handed out as an array) or texts.
class DataColumn {
public:
    enum Kind { Number = 2,
                Text = 3 };

    explicit DataColumn(Kind kind = Number, int count = 0);

    Kind getKind() const { return kind; }
    bool isNumber() const { return kind == Number; }
    int size() const { return static_cast<int>(isNumber() ? numbers.size() : texts.size()); }
    /// Sizes the column; new values are 0 or empty.
    void resize(int count);

    /// Value i as a number (0 outside the column or for a text).
    float number(int i) const;
    /// Value i as text: a text as it is, a number as "%g" writes it.
    std::string text(int i) const;
    /// Sets value i, growing the column when it is beyond the end.
    void setNumber(int i, float value);
    void setText(int i, const std::string& value);

    /// A new value at the position (appended values up to it when it lies
    /// beyond the end); a number is estimated from its neighbours: the mean
    /// inside, the straight continuation of the two values beside it at
    /// either end, 0 with fewer than two values.
    void insertPosition(int position);
    /// Removes the value at the position (nothing outside the column).
    void deletePosition(int position);

    /// The numbers as one array, or null for a text column.
    float* floats() { return isNumber() && !numbers.empty() ? numbers.data() : nullptr; }
    const std::vector<float>& allNumbers() const { return numbers; }

private:
    Kind kind;
    std::vector<float> numbers;
    std::vector<std::string> texts;
};

#endif
