#pragma once

#include "engine/model/Object.h"

#include <typeinfo>

/// dynamic_cast<T*> over a run of objects mostly of one class or a few:
/// the answers for the last class found to be a T and the last found not
/// to be one are kept, so that a run of one class asks the type system
/// once. Null where the object is not a T.
template <class T>
class ClassCast {
public:
    T* operator()(Object* object)
    {
        const std::type_info* objectClass = &typeid(*object);
        if (objectClass == isClass) return static_cast<T*>(object);
        if (objectClass == notClass) return nullptr;
        T* cast = dynamic_cast<T*>(object);
        (cast ? isClass : notClass) = objectClass;
        return cast;
    }

private:
    const std::type_info* isClass = nullptr;
    const std::type_info* notClass = nullptr;
};
