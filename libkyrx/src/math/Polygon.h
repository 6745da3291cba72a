#ifndef KYRX_MATH_POLYGON_H
#define KYRX_MATH_POLYGON_H

#include <vector>

namespace kyrx {

/// A polygon with holes: the outer boundary and the inner boundaries, each a
/// sequence of points. No closing point is implied or removed.
template <class P>
struct Polygon {
    typedef P point_type;
    typedef std::vector<P> Ring;

    Ring outer;              ///< outer boundary
    std::vector<Ring> inner; ///< inner boundaries (holes)
};

} // namespace kyrx

#endif
