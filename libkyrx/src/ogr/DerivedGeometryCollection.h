#ifndef KYRX_OGR_DERIVEDGEOMETRYCOLLECTION_H
#define KYRX_OGR_DERIVEDGEOMETRYCOLLECTION_H

#include "kyrx/ogr/GeometryCollection.h"

#include <boost/pointer_cast.hpp>
#include <boost/shared_ptr.hpp>

namespace kyrx {
namespace ogr {

/// View of a collection of one member kind (a multipoint: Point members of
/// an OGRMultiPoint), iterated as views of that kind.
template <class Member, class OGRCollection>
class DerivedGeometryCollection : public GeometryCollection {
public:
    typedef iterator_base<Member, Member const, OGRCollection> const_iterator;
    typedef boost::reverse_iterator<const_iterator> const_reverse_iterator;

    DerivedGeometryCollection() = default;
    DerivedGeometryCollection(const Geometry& geometry)
        : GeometryCollection(geometry),
          derived_(boost::dynamic_pointer_cast<OGRCollection>(geometry_))
    {
    }

    explicit operator bool() const { return static_cast<bool>(derived_); }

    const_iterator begin() const { return const_iterator(derived_, 0); }
    const_iterator end() const { return const_iterator(derived_, derived_ ? size() : 0); }
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

protected:
    boost::shared_ptr<OGRCollection> derived_;
};

} // namespace ogr
} // namespace kyrx

#endif
