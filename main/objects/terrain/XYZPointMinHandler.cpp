/*
 * Replaces the kept height, and the alternate that came with it, when a greater height arrives.
 */
#include "objects/terrain/XYZPointMinHandler.h"

#include "kyrx/math/Numeric.h"
#include "objects/terrain/QPN_Data.h"

void XYZPointMinHandler::Add(QPN_Data& sample)
{
    if (kyrx::IsNan(average) || sample.z > average) {
        // Reached with a NaN height only while no height is kept yet; later ones already fail the
        // comparison.
        if (kyrx::IsNan(sample.z)) return;
        average = sample.z;
        if (!kyrx::IsNan(sample.alternate)) alternateData = sample.alternate;
    }
}
