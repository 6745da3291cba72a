/*
 * Holds the values of a column in one of two vectors, picked by its kind, while the other stays
 * empty. Reads outside the column give a default, writes beyond the end grow it, and inserting or
 * deleting shifts the later values.
 */
#include "objects/data/DataColumn.h"

#include "utilities/CLocale.h"

DataColumn::DataColumn(Kind k, int count) : kind(k)
{
    resize(count);
}

void DataColumn::resize(int count)
{
    if (count < 0) count = 0;
    if (isNumber())
        numbers.resize(count, 0.0f);
    else
        texts.resize(count);
}

float DataColumn::number(int i) const
{
    if (!isNumber() || i < 0 || i >= static_cast<int>(numbers.size())) return 0.0f;
    return numbers[i];
}

std::string DataColumn::text(int i) const
{
    if (i < 0 || i >= size()) return std::string();
    if (!isNumber()) return texts[i];
    return formatC("%g", numbers[i]);
}

void DataColumn::setNumber(int i, float value)
{
    if (i < 0 || !isNumber()) return;
    if (i >= static_cast<int>(numbers.size())) numbers.resize(i + 1, 0.0f);
    numbers[i] = value;
}

void DataColumn::setText(int i, const std::string& value)
{
    if (i < 0) return;
    if (isNumber()) {
        setNumber(i, static_cast<float>(parseDouble(value.c_str())));
        return;
    }
    if (i >= static_cast<int>(texts.size())) texts.resize(i + 1);
    texts[i] = value;
}

void DataColumn::insertPosition(int position)
{
    if (position < 0) return;
    const int n = size();
    const int at = position < n ? position : n;
    // With three values, position 1 gives at 1 and newSize 4; position 5 gives at 3 and newSize 6,
    // so two more values follow the inserted one.
    const int newSize = position < n ? n + 1 : position + 1;
    if (!isNumber()) {
        texts.insert(texts.begin() + at, std::string());
        texts.resize(newSize);
        return;
    }
    float value = 0.0f;
    // Between 2 and 6 the new value is 4; after them it is 10, before them -2. It is worked out
    // before the insert moves the neighbours.
    if (at > 0 && at < n)
        value = 0.5f * numbers[at - 1] + 0.5f * numbers[at];
    else if (at == n && n >= 2)
        value = 2.0f * numbers[n - 1] - numbers[n - 2];
    else if (at == 0 && n >= 2)
        value = 2.0f * numbers[0] - numbers[1];
    numbers.insert(numbers.begin() + at, value);
    // Values appended beyond the end continue the column straight.
    for (int k = n + 1; k < newSize; ++k)
        numbers.push_back(k >= 2 ? 2.0f * numbers[k - 1] - numbers[k - 2] : 0.0f);
}

void DataColumn::deletePosition(int position)
{
    if (position < 0 || position >= size()) return;
    if (isNumber())
        numbers.erase(numbers.begin() + position);
    else
        texts.erase(texts.begin() + position);
}
