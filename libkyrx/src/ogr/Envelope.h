#ifndef KYRX_OGR_ENVELOPE_H
#define KYRX_OGR_ENVELOPE_H

#include "kyrx/math/Box.h"

#include <boost/shared_ptr.hpp>

class OGREnvelope;

namespace kyrx {
namespace ogr {

/// A two-dimensional extent. Copies are independent. A new envelope holds no
/// extent yet and converts to false until something is merged into it.
class Envelope {
public:
    Envelope();
    explicit Envelope(const OGREnvelope& envelope);
    Envelope(const Envelope& other);
    Envelope& operator=(const Envelope& other);
    /// Spans the box's two corners.
    explicit Envelope(const Box<double, 2>& box);

    explicit operator bool() const;

    void Merge(const Envelope& other);
    void Merge(double x, double y);
    bool Intersects(const Envelope& other) const;
    bool Contains(const Envelope& other) const;

    /// From (minimum x, minimum y) to (maximum x, maximum y).
    operator Box<double, 2>() const;

    /// The OGR extent, for filling by OGR calls.
    OGREnvelope& get() const { return *envelope_; }

private:
    boost::shared_ptr<OGREnvelope> envelope_;
};

} // namespace ogr
} // namespace kyrx

#endif
