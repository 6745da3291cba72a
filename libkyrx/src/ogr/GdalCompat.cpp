/*
 * Gathers the GDAL calls whose defaults or types the rest of the library should not meet directly.
 * References leave here in traditional GIS axis order, datasets are opened read-only and closed by
 * their last handle, and 64-bit field types and counts are brought down to the plain ones. Both
 * open functions first turn away unsuitable paths, then register the drivers once, then open.
 */
#include "kyrx/ogr/GdalCompat.h"

#include "kyrx/RegularFile.h"
#include "kyrx/Reporting.h"
#include "kyrx/ogr/GdalMessages.h"
#include "kyrx/ogr/SharedFromOgr.h"

#include <boost/filesystem/operations.hpp>

#include <gdal.h>
#include <gdal_priv.h>
#include <ogr_feature.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include <cstring>
#include <limits>
#include <mutex>

namespace kyrx {
namespace ogr {
namespace compat {

void useTraditionalAxisOrder(OGRSpatialReference& reference)
{
    reference.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
}

boost::shared_ptr<OGRSpatialReference> shareInTraditionalOrder(OGRSpatialReference* reference)
{
    if (!reference)
        return boost::shared_ptr<OGRSpatialReference>();
    // A reference already in the wanted order is shared as it is. Any other is cloned first, since
    // changing its order in place would change it for everyone else who holds it.
    if (reference->GetAxisMappingStrategy() == OAMS_TRADITIONAL_GIS_ORDER) {
        return make_shared_from_ogr(reference);
    }
    OGRSpatialReference* clone = reference->Clone();
    if (!clone)
        return boost::shared_ptr<OGRSpatialReference>();
    useTraditionalAxisOrder(*clone);
    return boost::shared_ptr<OGRSpatialReference>(clone, ogr_deleter<OGRSpatialReference>());
}

boost::shared_ptr<OGRSpatialReference> newReference()
{
    OGRSpatialReference* reference = new OGRSpatialReference();
    useTraditionalAxisOrder(*reference);
    return boost::shared_ptr<OGRSpatialReference>(reference, ogr_deleter<OGRSpatialReference>());
}

OGRErr setFromUserInput(OGRSpatialReference& reference, const char* text)
{
    // The text may come in many forms, a URL or a file name among them; these options keep OGR
    // from fetching or reading anything to resolve it.
    static const char* const options[] = {"ALLOW_NETWORK_ACCESS=NO", "ALLOW_FILE_ACCESS=NO",
                                          nullptr};
    OGRErr result = reference.SetFromUserInput(text ? text : "", options);
    // Set after the parsing and whatever its result, so the reference is in traditional order even
    // when an error is returned.
    useTraditionalAxisOrder(reference);
    return result;
}

namespace {

std::once_flag driversRegistered;

struct CloseDataset {
    void operator()(GDALDataset* dataset) const
    {
        // A shared pointer built with a deleter calls it even for a null pointer, which is what a
        // failed open leaves.
        if (dataset)
            GDALClose(GDALDataset::ToHandle(dataset));
    }
};

bool isS57(const char* path)
{
    // Only identifies the file and opens nothing, so openVector can choose the driver and its
    // options beforehand.
    GDALDriverH driver = GDALIdentifyDriverEx(path, GDAL_OF_VECTOR, nullptr, nullptr);
    const char* name = driver ? GDALGetDriverShortName(driver) : nullptr;
    return name && std::strcmp(name, "S57") == 0;
}

// A named pipe or a device would be waited on or read without end; a
// folder may be a dataset of some drivers. Reported by name.
bool refused(const boost::filesystem::path& path)
{
    const std::string refusal = RegularFile::Refusal(path);
    boost::system::error_code error;
    // A folder passes even with a refusal, because it may be a dataset. The error code overload
    // keeps a failing file system query from throwing; it then counts as no folder and the refusal
    // stands.
    if (refusal.empty() || boost::filesystem::is_directory(path, error))
        return false;
    Report(Severity::Error, path.string() + ": " + refusal);
    return true;
}

void registerDrivers()
{
    // Threads that arrive during the first registration wait for it to finish, so none opens a
    // file with half the drivers present. ReportGdalMessages runs before the drivers are
    // registered.
    std::call_once(driversRegistered, [] {
        ReportGdalMessages();
        GDALAllRegister();
    });
}

} // namespace

boost::shared_ptr<GDALDataset> openRaster(const boost::filesystem::path& path, const char* driver)
{
    if (refused(path)) return boost::shared_ptr<GDALDataset>();
    registerDrivers();
    // The null-ended list confines the open to the one driver named, so no other driver can take
    // the file.
    const char* const drivers[] = {driver, nullptr};
    GDALDatasetH handle =
        GDALOpenEx(path.string().c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, drivers, nullptr, nullptr);
    return boost::shared_ptr<GDALDataset>(GDALDataset::FromHandle(handle), CloseDataset());
}

boost::shared_ptr<GDALDataset> openVector(const boost::filesystem::path& path)
{
    if (refused(path)) return boost::shared_ptr<GDALDataset>();
    registerDrivers();
    const std::string native = path.string();
    const unsigned flags = GDAL_OF_VECTOR | GDAL_OF_READONLY;
    GDALDatasetH handle;
    // S-57 files are told apart first because the options below belong to that driver alone; other
    // files are offered to every vector driver without options.
    if (isS57(native.c_str())) {
        static const char* const drivers[] = {"S57", nullptr};
        // What the reader relies on is asked for, whatever the environment's
        // OGR_S57_OPTIONS (which other programs have their users set) says:
        // sounding groups as one feature, references by long name, updates
        // applied, empty numbers unset.
        static const char* const options[] = {"LIST_AS_STRING=YES", "SPLIT_MULTIPOINT=OFF",
                                              "ADD_SOUNDG_DEPTH=OFF", "LNAM_REFS=ON",
                                              "UPDATES=APPLY", "PRESERVE_EMPTY_NUMBERS=OFF",
                                              nullptr};
        handle = GDALOpenEx(native.c_str(), flags, drivers, options, nullptr);
    } else {
        handle = GDALOpenEx(native.c_str(), flags, nullptr, nullptr, nullptr);
    }
    return boost::shared_ptr<GDALDataset>(GDALDataset::FromHandle(handle), CloseDataset());
}

bool isFieldSet(const OGRFeature& feature, int index)
{
    // The range is tested first because OGR does not accept an index outside the layout. A field
    // set to null counts as not set.
    return index >= 0 && index < feature.GetFieldCount() && feature.IsFieldSetAndNotNull(index);
}

OGRFieldType classicFieldType(OGRFieldType type)
{
    // Lets callers switch on one integer type and one list type. They must go back to the unfolded
    // type where the element width matters, as Feature's string reading does.
    switch (type) {
    case OFTInteger64:
        return OFTInteger;
    case OFTInteger64List:
        return OFTIntegerList;
    default:
        return type;
    }
}

int featureCount(OGRLayer& layer)
{
    // TRUE asks for a count even if the layer has to be read through for it, which can be slow.
    GIntBig count = layer.GetFeatureCount(TRUE);
    if (count < 0)
        return 0;
    // Clamped and not cast, since a cast could turn a large count negative: 3000000000 gives
    // 2147483647.
    if (count > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    return static_cast<int>(count);
}

} // namespace compat
} // namespace ogr
} // namespace kyrx
