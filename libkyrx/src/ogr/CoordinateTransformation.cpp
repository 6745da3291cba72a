/*
 * Converts arrays of points in place through an OGR transformation that is held in a shared
 * pointer and ends in DestroyCT. Transform lets GDAL and PROJ messages through, while
 * TransformQuietly and clone hold a Hushed for the length of the call and count anything said as
 * failure. An empty handle turns conversions into false and clones into empty handles, so
 * construction never has to throw for references that cannot be related.
 */
#include "kyrx/ogr/CoordinateTransformation.h"

#include <cpl_error.h>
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

// Notes that something was said, in the flag the handler was pushed with.
void CPL_STDCALL noteSaid(CPLErr, CPLErrorNum, const char*)
{
    // The flag is the user data given to CPLPushErrorHandlerEx, the said member of the Hushed in
    // force.
    if (bool* said = static_cast<bool*>(CPLGetErrorHandlerUserData()))
        *said = true;
}

// While it lives, what GDAL and PROJ say on this thread is only noted (the
// handlers pushed are the thread's own).
class Hushed {
public:
    Hushed() { CPLPushErrorHandlerEx(noteSaid, &said); }
    ~Hushed() { CPLPopErrorHandler(); }
    Hushed(const Hushed&) = delete;
    Hushed& operator=(const Hushed&) = delete;
    bool said = false;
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
    // A count of 0 passes with null arrays, and z is left unchecked because it is optional.
    if (!transformation_ || count < 0 || (count > 0 && (!x || !y)))
        return false;
    return transformation_->Transform(count, x, y, z) != 0;
}

bool CoordinateTransformation::TransformQuietly(int count, double* x, double* y, double* z) const
{
    if (!transformation_ || count < 0 || (count > 0 && (!x || !y)))
        return false;
    Hushed hushed;
    // The points may already be overwritten when this ends in false, so a caller that means to
    // convert them again has to keep the originals.
    const bool converted = transformation_->Transform(count, x, y, z) != 0;
    return converted && !hushed.said;
}

CoordinateTransformation CoordinateTransformation::clone() const
{
    CoordinateTransformation copy;
    if (!transformation_)
        return copy;
    Hushed hushed;
    OGRCoordinateTransformation* own = transformation_->Clone();
    // A copy made with a complaint is given up. No shared pointer owns it yet, so it is destroyed
    // by hand.
    if (own && hushed.said) {
        OGRCoordinateTransformation::DestroyCT(own);
        own = nullptr;
    }
    if (own)
        copy.transformation_.reset(own, DestroyTransformation());
    return copy;
}

} // namespace ogr
} // namespace kyrx
