#ifndef KYRX_OGR_COORDINATETRANSFORMATION_H
#define KYRX_OGR_COORDINATETRANSFORMATION_H

#include "kyrx/ogr/SpatialReference.h"

#include <boost/shared_ptr.hpp>

class OGRCoordinateTransformation;

namespace kyrx {
namespace ogr {

/// Shared handle on one OGR transformation between two references; the
/// transformation goes with the last copy.
class CoordinateTransformation {
public:
    CoordinateTransformation() = default;
    /// Empty when OGR cannot relate the two (or either is empty).
    CoordinateTransformation(const SpatialReference& source, const SpatialReference& target);

    /// Converts count points in place (z may be null). True only when the
    /// handle holds a transformation and every point converted.
    bool Transform(int count, double* x, double* y, double* z = nullptr) const;
    /// Converts count points in place as Transform does, with whatever GDAL
    /// or PROJ says meanwhile left unsaid; false when a point did not
    /// convert or anything was said (converting them again through
    /// Transform says it). For a transformation used on a thread other than
    /// the one that reports.
    bool TransformQuietly(int count, double* x, double* y, double* z = nullptr) const;
    /// A transformation of its own between the same references, for
    /// another thread (one transformation serves one thread at a time);
    /// empty when this one is or cannot be copied.
    CoordinateTransformation clone() const;
    /// Whether both handles hold the same transformation.
    bool sameAs(const CoordinateTransformation& other) const { return transformation_ == other.transformation_; }

    explicit operator bool() const { return static_cast<bool>(transformation_); }

private:
    boost::shared_ptr<OGRCoordinateTransformation> transformation_;
};

} // namespace ogr
} // namespace kyrx

#endif
