#include "objects/terrain/XYZPointHandler.h"

#include "kyrx/math/Numeric.h"
#include "objects/terrain/QPN_Data.h"

#include <algorithm>

namespace {

// Inserts after equal values and answers the element the method reports.
float insertAndPick(std::vector<float>& list, float v)
{
    list.insert(std::upper_bound(list.begin(), list.end(), v), v);
    std::size_t n = list.size();
    return list[n == 1 ? 0 : n / 2 - 1];
}

} // namespace

void XYZPointHandler::Add(QPN_Data& sample)
{
    // A NaN has no place in an ordered list; it carries no height.
    if (!kyrx::IsNan(sample.z)) average = insertAndPick(values, sample.z);
    if (!kyrx::IsNan(sample.alternate)) alternateData = insertAndPick(alternates, sample.alternate);
}
