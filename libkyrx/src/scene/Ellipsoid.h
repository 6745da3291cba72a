#ifndef KYRX_SCENE_ELLIPSOID_H
#define KYRX_SCENE_ELLIPSOID_H

#include "kyrx/scene/GeoPoint.h"

#include "kyrx/math/Numeric.h"

#include <cmath>

namespace kyrx {
namespace geo {

/// A reference ellipsoid: semi-major axis a and semi-minor axis b in
/// metres, the angular velocity omega in radians per second, and the square
/// of the first eccentricity e2 = 1 - b^2 / a^2.
class Ellipsoid {
public:
    constexpr Ellipsoid(double a, double b, double omega)
        : a(a), b(b), omega(omega), e2(1.0 - (b * b) / (a * a))
    {
    }

    double GetA() const { return a; }
    double GetB() const { return b; }
    double GetOmega() const { return omega; }
    double GetE2() const { return e2; }

    /// The prime-vertical radius of curvature at a latitude in radians.
    double N(double latitude) const
    {
        if (e2 == 0.0)
            return a;
        double const s = std::sin(latitude);
        return a / std::sqrt(1.0 - e2 * s * s);
    }

    /// Geodetic latitude (degrees), longitude (degrees, east positive) and
    /// height (metres) to Earth-centred Earth-fixed x, y, z in metres.
    template <class T, class Order, class E>
    Point<T, ReferenceFrame<ECEF<XYZ>, E>>
    ToEarthCenteredEarthFixed(Point<T, ReferenceFrame<Geodetic<Order>, E>> const& p) const
    {
        double const phi = Radians<double>(p[0]);
        double const lambda = Radians<double>(p[1]);
        double const h = p[2];
        double const n = N(phi);
        double const cosPhi = std::cos(phi);
        return Point<T, ReferenceFrame<ECEF<XYZ>, E>>(
            static_cast<T>((n + h) * cosPhi * std::cos(lambda)),
            static_cast<T>((n + h) * cosPhi * std::sin(lambda)),
            static_cast<T>(((1.0 - e2) * n + h) * std::sin(phi)));
    }

private:
    double a;
    double b;
    double omega;
    double e2;
};

namespace WGS84 {

/// The WGS84 ellipsoid: a = 6378137, b = 6356752.3142, omega = 7.292115e-5.
/// Constant-initialised, so it is ready before any other static code runs.
struct Ellipsoid {
    static constexpr geo::Ellipsoid e{6378137.0, 6356752.3142, 7.292115e-05};
    geo::Ellipsoid const& operator()() const { return e; }
};

} // namespace WGS84

template <class T, class O, class E>
Point<T, ReferenceFrame<ECEF<XYZ>, E>>
ECEF<XYZ>::operator()(Point<T, ReferenceFrame<Geodetic<O>, E>> const& p) const
{
    return E()().ToEarthCenteredEarthFixed(p);
}

template <class T, class E>
Point<T, ReferenceFrame<ECEF<XYZ>, E>>::Point(Point<T, ReferenceFrame<Geodetic<LatLon>, E>> const& p)
    : kyrx::Point<T>(ECEF<XYZ>()(p))
{
}

/// A geodetic WGS84 point: latitude and longitude in degrees, height in metres.
typedef Point<double, ReferenceFrame<Geodetic<LatLon>, WGS84::Ellipsoid>> GeodeticPoint;
/// An Earth-centred Earth-fixed WGS84 point in metres.
typedef Point<double, ReferenceFrame<ECEF<XYZ>, WGS84::Ellipsoid>> ECEFPoint;

} // namespace geo
} // namespace kyrx

#endif
