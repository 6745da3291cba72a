#ifndef KYRX_OGR_LINEARRING_H
#define KYRX_OGR_LINEARRING_H

#include "kyrx/ogr/LineString.h"

#include <boost/shared_ptr.hpp>

class OGRLinearRing;

namespace kyrx {
namespace ogr {

/// View of a ring of a polygon.
class LinearRing : public LineString {
public:
    LinearRing() = default;
    LinearRing(const Geometry& geometry);

    explicit operator bool() const { return static_cast<bool>(ring_); }

    /// OGR's orientation test; false for a view that converts to false.
    bool isClockwise() const;

private:
    boost::shared_ptr<OGRLinearRing> ring_;
};

} // namespace ogr
} // namespace kyrx

#endif
