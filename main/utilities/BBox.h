#ifndef KYRX_UTILITIES_BBOX_H
#define KYRX_UTILITIES_BBOX_H

#include "kyrx/math/Point.h"

/// The four-dimensional extent of an object or a collection: a box in scene
/// coordinates (x east, y north, z up) and, optionally, a span of time in
/// seconds since 1970. A box without volume counts as empty when merged;
/// the time span is absent while start and end are both 0.
class BBox {
public:
    BBox();

    void reset();
    void set(const kyrx::Point<double>& point);
    void set(const BBox& other);
    void expand(const kyrx::Point<double>& point);
    /// Merges the other box in; answers whether this box changed.
    bool merge(const BBox& other);
    void expandTime(double t);
    void expandTime(double s, double e);
    /// Widens a span of time to t as expandTime does the box's (a span of
    /// two zeros is none: it becomes t).
    static void expandSpan(double& start, double& end, double t);

    bool hasVolume() const;
    bool hasTimeSpan() const { return start != 0.0 || end != 0.0; }
    /// Overlap in x and y with strict inequalities: touching boxes do not.
    bool overlapps(const BBox& other) const;
    bool contains(const kyrx::Point<double>& point) const;
    bool isInX(double x) const { return west <= x && x <= east; }
    bool isInY(double y) const { return south <= y && y <= north; }
    bool isInZ(double z) const { return bottom <= z && z <= top; }
    void debugPrint() const;

    double north;
    double south;
    double east;
    double west;
    double top;
    double bottom;
    double start;
    double end;
};

#endif
