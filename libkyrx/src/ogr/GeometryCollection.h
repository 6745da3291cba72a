#ifndef KYRX_OGR_GEOMETRYCOLLECTION_H
#define KYRX_OGR_GEOMETRYCOLLECTION_H

#include "kyrx/ogr/Geometry.h"

#include <boost/iterator/iterator_facade.hpp>
#include <boost/iterator/reverse_iterator.hpp>
#include <boost/shared_ptr.hpp>

#include <ogr_geometry.h>

namespace kyrx {
namespace ogr {

/// View of a geometry collection, iterated as views of its members.
class GeometryCollection : public Geometry {
public:
    /// Walks the members of a collection; the current member is rebuilt as
    /// Member(collection, index) at every step (at the end index it is a view
    /// that converts to false).
    template <class Member, class ConstMember, class Collection>
    class iterator_base
        : public boost::iterator_facade<iterator_base<Member, ConstMember, Collection>, ConstMember,
                                        boost::random_access_traversal_tag, ConstMember, int> {
    public:
        iterator_base() = default;
        iterator_base(boost::shared_ptr<Collection> collection, int index)
            : collection_(std::move(collection)), index_(index), current_(collection_, index_)
        {
        }

    private:
        friend class boost::iterator_core_access;

        ConstMember dereference() const { return current_; }
        void increment() { move(1); }
        void decrement() { move(-1); }
        void advance(int n) { move(n); }
        int distance_to(const iterator_base& other) const { return other.index_ - index_; }
        // Iterators of a missing collection are equal at the same index, so
        // that begin() == end() for an empty view.
        bool equal(const iterator_base& other) const
        {
            return collection_.get() == other.collection_.get() && index_ == other.index_;
        }
        void move(int n)
        {
            index_ += n;
            current_ = Member(collection_, index_);
        }

        boost::shared_ptr<Collection> collection_;
        int index_ = 0;
        Member current_;
    };

    typedef iterator_base<Geometry, Geometry const, OGRGeometryCollection> const_iterator;
    typedef boost::reverse_iterator<const_iterator> const_reverse_iterator;

    GeometryCollection() = default;
    GeometryCollection(const Geometry& geometry)
        : Geometry(geometry),
          collection_(boost::dynamic_pointer_cast<OGRGeometryCollection>(geometry_))
    {
    }

    explicit operator bool() const { return static_cast<bool>(collection_); }

    /// The number of members; 0 for a view that converts to false.
    int size() const { return collection_ ? collection_->getNumGeometries() : 0; }
    const_iterator begin() const { return const_iterator(collection_, 0); }
    const_iterator end() const { return const_iterator(collection_, size()); }
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

protected:
    boost::shared_ptr<OGRGeometryCollection> collection_;
};

} // namespace ogr
} // namespace kyrx

#endif
