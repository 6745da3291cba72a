#ifndef KYRX_OGR_GDALCOMPAT_H
#define KYRX_OGR_GDALCOMPAT_H

// The one place that knows which GDAL the library runs on. Everything the
// handles need from GDAL 3 beyond the classic OGR calls goes through here:
// axis order, restricted parsing of outside definitions, opening vector
// data sets, null fields, 64-bit field types and counts.

#include <boost/filesystem/path.hpp>
#include <boost/shared_ptr.hpp>

#include <ogr_core.h>

class GDALDataset;
class OGRFeature;
class OGRLayer;
class OGRSpatialReference;

namespace kyrx {
namespace ogr {
namespace compat {

/// Puts a reference into longitude-first (x = easting/longitude) order,
/// the order every call of this library assumes.
void useTraditionalAxisOrder(OGRSpatialReference& reference);

/// A shared pointer to a reference that is in traditional axis order: the
/// object itself (one more reference taken on it) when it already is, or a
/// private clone set to that order. Null gives an empty pointer.
boost::shared_ptr<OGRSpatialReference> shareInTraditionalOrder(OGRSpatialReference* reference);

/// A new, empty reference in traditional axis order; freed with its last
/// handle.
boost::shared_ptr<OGRSpatialReference> newReference();

/// SetFromUserInput with file and network access off, so that text from
/// scene files or the console can name a system but never make the library
/// read a file or contact a host.
OGRErr setFromUserInput(OGRSpatialReference& reference, const char* text);

/// Opens a vector data set read-only; S-57 cells get their list attributes
/// as comma-separated text. Empty when nothing can open the path. The data
/// set is closed with the last copy.
boost::shared_ptr<GDALDataset> openVector(const boost::filesystem::path& path);

/// Opens a raster data set read-only through the driver named (such as
/// "GTiff"). Empty when it cannot open the path. The data set is closed
/// with the last copy.
boost::shared_ptr<GDALDataset> openRaster(const boost::filesystem::path& path, const char* driver);

/// True when the field exists, is set and is not null.
bool isFieldSet(const OGRFeature& feature, int index);

/// The field type with the 64-bit integer types folded onto their 32-bit
/// counterparts (the library reads every integer through int).
OGRFieldType classicFieldType(OGRFieldType type);

/// The exact number of features of the layer, clamped to the int range.
int featureCount(OGRLayer& layer);

} // namespace compat
} // namespace ogr
} // namespace kyrx

#endif
