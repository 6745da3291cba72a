#include "kyrx/ogr/CoordinateTransformation.h"

#include <ogr_spatialref.h>

namespace kyrx {
namespace ogr {

namespace {

struct DestroyTransformation {
    void operator()(OGRCoordinateTransformation* transformation) const
    {
        OGRCoordinateTransformation::DestroyCT(transformation);
    }
};

} // namespace

CoordinateTransformation::CoordinateTransformation(const SpatialReference& source,
                                                   const SpatialReference& target)
{
    if (!source || !target)
        return;
    OGRCoordinateTransformation* transformation =
        OGRCreateCoordinateTransformation(source.get(), target.get());
    if (transformation)
        transformation_.reset(transformation, DestroyTransformation());
}

bool CoordinateTransformation::Transform(int count, double* x, double* y, double* z) const
{
    if (!transformation_ || count < 0 || (count > 0 && (!x || !y)))
        return false;
    return transformation_->Transform(count, x, y, z) != 0;
}

} // namespace ogr
} // namespace kyrx
