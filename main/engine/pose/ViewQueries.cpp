#include "engine/pose/ViewQueries.h"

namespace {
ViewQueries* installedQueries = nullptr;
}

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

ViewQueries& ViewQueries::installed()
{
    static ViewQueries none;
    return installedQueries ? *installedQueries : none;
}

void ViewQueries::install(ViewQueries* queries)
{
    installedQueries = queries;
}
