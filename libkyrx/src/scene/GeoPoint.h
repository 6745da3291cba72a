#ifndef KYRX_SCENE_GEOPOINT_H
#define KYRX_SCENE_GEOPOINT_H

#include "kyrx/math/Point.h"

// Coordinates typed by their reference frame. Include scene/Ellipsoid.h,
// which completes the conversions declared here.

namespace kyrx {
namespace geo {

// Tags that label coordinates by the order of their elements and the kind
// of frame they are in; they hold no data.
struct LatLon {};
struct XYZ {};

template <class T, class Frame>
class Point;

template <class Order>
struct Geodetic {
};

/// Earth-centred Earth-fixed frames; the call converts a geodetic point of
/// an ellipsoid to an Earth-centred one with that ellipsoid's parameters.
template <class Order>
struct ECEF;

/// A kind of frame on a reference ellipsoid (given by its tag type).
template <class Kind, class EllipsoidTag>
struct ReferenceFrame {
};

template <>
struct ECEF<XYZ> {
    template <class T, class O, class E>
    Point<T, ReferenceFrame<ECEF<XYZ>, E>> operator()(Point<T, ReferenceFrame<Geodetic<O>, E>> const& p) const;
};

/// A point typed by its reference frame.
template <class T, class Frame>
class Point : public kyrx::Point<T> {
public:
    Point() {}
    explicit Point(kyrx::Point<T> const& p) : kyrx::Point<T>(p) {}
    Point(T x, T y, T z) : kyrx::Point<T>(x, y, z) {}
};

/// Geodetic: element 0 latitude (degrees), 1 longitude (degrees, east
/// positive), 2 height above the ellipsoid (metres).
template <class T, class E>
class Point<T, ReferenceFrame<Geodetic<LatLon>, E>> : public kyrx::Point<T> {
public:
    Point() {}
    explicit Point(kyrx::Point<T> const& p) : kyrx::Point<T>(p) {}
};

/// Earth-centred Earth-fixed: x towards latitude 0 longitude 0, z towards
/// the north pole, in metres.
template <class T, class E>
class Point<T, ReferenceFrame<ECEF<XYZ>, E>> : public kyrx::Point<T> {
public:
    Point() {}
    Point(T x, T y, T z) : kyrx::Point<T>(x, y, z) {}
    /// Converts a geodetic point of the same ellipsoid.
    Point(Point<T, ReferenceFrame<Geodetic<LatLon>, E>> const& p);
};

} // namespace geo
} // namespace kyrx

#endif
