#ifndef KYRX_ENGINE_OBJECTTYPE_H
#define KYRX_ENGINE_OBJECTTYPE_H

#include "engine/model/Object.h"

/// How an object type T joins the registry. The type registers itself with
/// its class name, file extension and context menu, in a line:
///
///     void Tube::registerType() { ObjectType<Tube>::registerAs("Tube", "tube", defaultContextMenu); }
///     ObjectRegistrationEntry* Tube::getRegistrationEntry() { return ObjectType<Tube>::entry(); }
///
/// The registry makes a T with its default constructor, or with the
/// creation function handed over for a type that needs arguments.
template <class T>
class ObjectType {
public:
    /// Registers T unless it is registered already; answers whether this
    /// call made the entry, so that what goes with it (aliases, event types)
    /// is made once too.
    static bool registerAs(const char* className, const char* extension, const char* menu,
                           Object* (*create)() = makeDefault)
    {
        if (registered) return false;
        registered = Object::registerObject(className, extension, create, menu);
        return true;
    }

    /// T's entry once the program's types are registered; null before.
    static ObjectRegistrationEntry* entry()
    {
        registerObjectTypes();
        return registered;
    }

    /// Where T's entry is kept, for tables made before the types register.
    static constexpr ObjectRegistrationEntry* const* slot() { return &registered; }

private:
    static Object* makeDefault() { return new T(); }

    static inline ObjectRegistrationEntry* registered = nullptr;
};

#endif
