/*
 * Keeps running sums, so a new sample updates the means without the earlier samples being stored.
 */
#include "objects/terrain/XYZPointAvgHandler.h"

#include "kyrx/math/Numeric.h"
#include "objects/terrain/QPN_Data.h"

void XYZPointAvgHandler::Add(QPN_Data& sample)
{
    count += 1;
    sum += sample.z;
    average = static_cast<float>(sum / count);
    if (!kyrx::IsNan(sample.alternate)) {
        alternateSum += sample.alternate;
        // Alternates of NaN, then 10, give 10 / 2 = 5.
        alternateData = static_cast<float>(alternateSum / count);
    }
}
