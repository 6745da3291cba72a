#ifndef KYRX_OGR_LINESTRING_H
#define KYRX_OGR_LINESTRING_H

#include "kyrx/ogr/Curve.h"
#include "kyrx/ogr/Point.h"

#include <boost/iterator/iterator_facade.hpp>
#include <boost/iterator/reverse_iterator.hpp>
#include <boost/shared_ptr.hpp>

class OGRLineString;

namespace kyrx {
namespace ogr {

/// View of a line string with random-access iteration over its points.
class LineString : public Curve {
public:
    /// Walks the points of a line through one reused point of its own, so
    /// moving allocates nothing per point. Dereferencing yields an
    /// independent point with the coordinates at the iterator's index.
    class const_iterator
        : public boost::iterator_facade<const_iterator, const Point,
                                        boost::random_access_traversal_tag, const Point, int> {
    public:
        const_iterator() = default;
        const_iterator(boost::shared_ptr<OGRLineString> line, int index);

    private:
        friend class boost::iterator_core_access;

        const Point dereference() const;
        void increment() { move(1); }
        void decrement() { move(-1); }
        void advance(int n) { move(n); }
        int distance_to(const const_iterator& other) const { return other.index_ - index_; }
        bool equal(const const_iterator& other) const;
        void move(int n);
        void load() const;

        boost::shared_ptr<OGRLineString> line_;
        int index_ = 0;
        Point current_;
    };
    typedef boost::reverse_iterator<const_iterator> const_reverse_iterator;

    LineString() = default;
    LineString(const Geometry& geometry);

    explicit operator bool() const { return static_cast<bool>(line_); }

    /// The number of points; 0 for a view that converts to false.
    int size() const;
    /// Copies the coordinates of every point, in order, into xs, ys and zs
    /// (size() values each; z is 0 for a line without heights), without
    /// making a view per point. Answers size().
    int getPoints(double* xs, double* ys, double* zs) const;
    const_iterator begin() const;
    const_iterator end() const;
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

protected:
    boost::shared_ptr<OGRLineString> line_;
};

} // namespace ogr
} // namespace kyrx

#endif
