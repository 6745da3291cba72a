#ifndef KYRX_UTILITIES_CLASSNAME_H
#define KYRX_UTILITIES_CLASSNAME_H

#include <string>
#include <typeinfo>

/// The plain, unqualified name of a class as users see and compare it
/// ("ObjectCollection", never "N3kyrx16ObjectCollectionE" nor
/// "kyrx::ObjectCollection"): the demangled name without its namespaces.
std::string unqualifiedClassName(const std::type_info& type);

/// The unqualified name of the most derived class of a polymorphic object.
template <class T>
std::string classNameOf(const T& object)
{
    return unqualifiedClassName(typeid(object));
}

#endif
