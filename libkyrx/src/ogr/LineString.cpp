#include "kyrx/ogr/LineString.h"

#include <ogr_geometry.h>

#include <boost/pointer_cast.hpp>

namespace kyrx {
namespace ogr {

LineString::const_iterator::const_iterator(boost::shared_ptr<OGRLineString> line, int index)
    : line_(std::move(line)), index_(index)
{
    load();
}

void LineString::const_iterator::load() const
{
    if (line_ && index_ >= 0 && index_ < line_->getNumPoints())
        line_->getPoint(index_, current_.point_.get());
}

const Point LineString::const_iterator::dereference() const
{
    // A point of its own, so that a stored point keeps its coordinates
    // when this iterator (or a copy that shares the walking point) moves.
    load();
    Point value;
    *value.point_ = *current_.point_;
    return value;
}

void LineString::const_iterator::move(int n)
{
    index_ += n;
    load();
}

bool LineString::const_iterator::equal(const const_iterator& other) const
{
    // Iterators of a missing line are equal at the same index, so that
    // begin() == end() for an empty view.
    return line_.get() == other.line_.get() && index_ == other.index_;
}

LineString::LineString(const Geometry& geometry)
    : Curve(geometry), line_(boost::dynamic_pointer_cast<OGRLineString>(geometry_))
{
}

int LineString::size() const
{
    return line_ ? line_->getNumPoints() : 0;
}

int LineString::getPoints(double* xs, double* ys, double* zs) const
{
    const int n = size();
    if (n > 0)
        line_->getPoints(xs, sizeof(double), ys, sizeof(double), zs, sizeof(double));
    return n;
}

LineString::const_iterator LineString::begin() const
{
    return const_iterator(line_, 0);
}

LineString::const_iterator LineString::end() const
{
    return const_iterator(line_, size());
}

} // namespace ogr
} // namespace kyrx
