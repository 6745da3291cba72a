#ifndef KYRX_OGR_SHAREDFROMOGR_H
#define KYRX_OGR_SHAREDFROMOGR_H

#include <boost/shared_ptr.hpp>

#include <utility>

class OGRLayer;

namespace kyrx {
namespace ogr {

namespace detail {

// Gives back one reference on an object that OGR counts references on.
// Objects with a Release operation are freed by it when nobody else holds
// them any more (the owner already let go); layers belong to their data
// set and are only dereferenced.
template <class T>
inline void giveBackReference(T* object)
{
    object->Release();
}

void giveBackReference(OGRLayer* object);

} // namespace detail

/// Deleter of shared pointers to reference-counted OGR objects: it returns
/// the handle's reference instead of deleting. A keeper, when given, is
/// held until then (a layer keeps its data set open this way).
template <class T>
class ogr_deleter {
public:
    ogr_deleter() = default;
    explicit ogr_deleter(boost::shared_ptr<void> keeper) : keeper_(std::move(keeper)) {}

    void operator()(T* object)
    {
        if (object)
            detail::giveBackReference(object);
        keeper_.reset();
    }

private:
    boost::shared_ptr<void> keeper_;
};

/// Shares an OGR-owned object: takes a reference on it now and gives it
/// back with the last copy of the returned pointer.
template <class T>
boost::shared_ptr<T> make_shared_from_ogr(T* object)
{
    if (object)
        object->Reference();
    return boost::shared_ptr<T>(object, ogr_deleter<T>());
}

/// As above; the keeper (normally the object's owner) stays alive as long
/// as the returned pointer.
template <class T>
boost::shared_ptr<T> make_shared_from_ogr(T* object, boost::shared_ptr<void> keeper)
{
    if (!object)
        return boost::shared_ptr<T>();
    object->Reference();
    return boost::shared_ptr<T>(object, ogr_deleter<T>(std::move(keeper)));
}

} // namespace ogr
} // namespace kyrx

#endif
