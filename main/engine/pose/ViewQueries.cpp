/*
 * Supplies the fallback answers, which are the same whatever view or point is passed.
 */
#include "engine/pose/ViewQueries.h"

kyrx::Point<double> ViewQueries::referencePoint(ViewManager*)
{
    return kyrx::Point<double>(0, 0, 0);
}

double ViewQueries::pixelSizeAt(ViewManager*, const kyrx::Point<double>&)
{
    return 0;
}

float ViewQueries::heightExaggeration(ViewManager*)
{
    return 0;
}
