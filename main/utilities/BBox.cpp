/*
 * Grows a box in space and a span in time, each with its own notion of empty: opposite sides equal
 * on all three axes, or both times 0. The first point belongs in set and later ones in expand,
 * because expand compares with the present sides, which are 0 after a reset. merge treats the two
 * parts one after the other.
 */
#include "utilities/BBox.h"
#include "utilities/Report.h"

BBox::BBox()
{
    reset();
}

void BBox::reset()
{
    north = south = east = west = top = bottom = start = end = 0.0;
}

void BBox::set(const kyrx::Point<double>& point)
{
    east = west = point[0];
    north = south = point[1];
    top = bottom = point[2];
}

void BBox::set(const BBox& other)
{
    *this = other;
}

void BBox::expand(const kyrx::Point<double>& point)
{
    if (point[0] > east) east = point[0];
    if (point[0] < west) west = point[0];
    if (point[1] > north) north = point[1];
    if (point[1] < south) south = point[1];
    if (point[2] > top) top = point[2];
    if (point[2] < bottom) bottom = point[2];
}

bool BBox::hasVolume() const
{
    // One differing pair is enough, so a flat rectangle or a line has volume here, while a single
    // point has none.
    return east != west || north != south || top != bottom;
}

bool BBox::merge(const BBox& other)
{
    bool changed = false;
    // A lone point is replaced, not joined: merging east 6, west 5 into a point at 1 gives 5 to 6.
    // This branch reports a change even when the sides come out equal.
    if (!hasVolume()) {
        north = other.north;
        south = other.south;
        east = other.east;
        west = other.west;
        top = other.top;
        bottom = other.bottom;
        changed = true;
    } else {
        auto grow = [&changed](double& side, double value, bool larger) {
            if (larger ? value > side : value < side) {
                side = value;
                changed = true;
            }
        };
        grow(east, other.east, true);
        grow(north, other.north, true);
        grow(top, other.top, true);
        grow(west, other.west, false);
        grow(south, other.south, false);
        grow(bottom, other.bottom, false);
    }
    // Without this return, the zeros of an absent span would pull start down to 0.
    if (!other.hasTimeSpan()) return changed;
    if (!hasTimeSpan()) {
        start = other.start;
        end = other.end;
        return true;
    }
    if (other.end > end) {
        end = other.end;
        changed = true;
    }
    if (other.start < start) {
        start = other.start;
        changed = true;
    }
    return changed;
}

void BBox::expandTime(double t)
{
    expandSpan(start, end, t);
}

void BBox::expandSpan(double& start, double& end, double t)
{
    // From 0, 0 a time of 5 gives 5 to 5; a following 3 gives 3 to 5.
    if (start == 0.0 && end == 0.0) {
        start = end = t;
        return;
    }
    if (t < start) start = t;
    if (t > end) end = t;
}

void BBox::expandTime(double s, double e)
{
    if (start == 0.0 || start > s) start = s;
    if (e > end) end = e;
}

bool BBox::overlapps(const BBox& other) const
{
    return east > other.west && other.east > west && north > other.south && other.north > south;
}

bool BBox::contains(const kyrx::Point<double>& point) const
{
    return isInX(point[0]) && isInY(point[1]) && isInZ(point[2]);
}

void BBox::debugPrint() const
{
    ReportLine(Severity::Debug) << "BBox: n,s,e,w,t,b,s,e " << north << ", " << south << ", " << east << ", " << west
                                << ", " << top << ", " << bottom << ", " << start << ", " << end;
}
