#ifndef KYRX_OBJECTS_CHARTS_CHARTCLOSER_H
#define KYRX_OBJECTS_CHARTS_CHARTCLOSER_H

#include "kyrx/ogr/DataSource.h"
#include "kyrx/ogr/Layer.h"

#include <memory>
#include <vector>

/// Lets go of a read cell's GDAL data source on a thread of its own, so
/// that the load need not wait while GDAL frees its records of the whole
/// cell: nothing of the cell uses them once its features are made. One
/// cell closes at a time; a close waits for the one before, and the last
/// is waited for before the program ends. Without a second processor the
/// source is let go of at once.
class ChartCloser {
public:
    /// Takes the source and the layers taken from it (which keep it open).
    static void close(std::unique_ptr<kyrx::ogr::DataSource> source, std::vector<kyrx::ogr::Layer> layers);
    /// Waits until what was given to close is closed.
    static void wait();
};

#endif
