#ifndef KYRX_SCENE_LOCALENU_H
#define KYRX_SCENE_LOCALENU_H

#include "kyrx/scene/Ellipsoid.h"

#include "kyrx/math/Matrix.h"
#include "kyrx/math/Translation.h"

#include <cmath>

namespace kyrx {
namespace geo {

/// A local east-north-up frame at an origin on an ellipsoid: turns
/// Earth-centred points into metres east, north and up of the origin.
template <class E>
class LocalENU {
public:
    typedef Point<double, ReferenceFrame<geo::Geodetic<LatLon>, E>> GeodeticPoint;
    typedef Point<double, ReferenceFrame<ECEF<XYZ>, E>> CentredPoint;

    explicit LocalENU(GeodeticPoint const& origin)
    {
        double const phi = Radians<double>(origin[0]);
        double const lambda = Radians<double>(origin[1]);
        double const sinPhi = std::sin(phi), cosPhi = std::cos(phi);
        double const sinLambda = std::sin(lambda), cosLambda = std::cos(lambda);
        Matrix<double, 4, 4> r;
        r(0, 0) = -sinLambda;
        r(0, 1) = cosLambda;
        r(1, 0) = -sinPhi * cosLambda;
        r(1, 1) = -sinPhi * sinLambda;
        r(1, 2) = cosPhi;
        r(2, 0) = cosPhi * cosLambda;
        r(2, 1) = cosPhi * sinLambda;
        r(2, 2) = sinPhi;
        r(3, 3) = 1.0;
        CentredPoint const o(origin);
        matrix = r * Translation<double>(-static_cast<Vector<double, 3> const&>(o)).GetMatrix();
    }

    /// The local (east, north, up) coordinates of an Earth-centred point.
    kyrx::Point<double> operator()(CentredPoint const& p) const
    {
        Vector<double, 4> const local = matrix * Vector<double, 4>(p[0], p[1], p[2], 1.0);
        return kyrx::Point<double>(local[0], local[1], local[2]);
    }

    /// The matrix from Earth-centred to local coordinates.
    Matrix<double, 4, 4> const& GetMatrix() const { return matrix; }

private:
    Matrix<double, 4, 4> matrix;
};

} // namespace geo
} // namespace kyrx

#endif
