// The object-type registry: one process-wide table of the object types,
// filled once by the program's list of types and read afterwards.
#include "engine/model/ObjectRegistry.h"

#include "engine/model/Object.h"

#include "utilities/Contract.h"
#include "utilities/EngineContext.h"

#include <cstring>

namespace {

// Null until a list is installed. registerObjectTypes then returns without setting its flag, so a
// list installed later still runs at the next lookup.
void (*typeList)() = nullptr;
bool& typesRegistered = engineContext.lasting.objectTypesRegistered;

} // namespace

void setObjectTypeList(void (*list)())
{
    typeList = list;
}

void registerObjectTypes()
{
    if (typesRegistered || !typeList) return;
    // Set before the list runs, so that a lookup made from inside the list does not start it
    // again; such a lookup sees only the types registered so far.
    typesRegistered = true;
    typeList();
}

// These are references into engineContext.lasting, so when appendEntry replaces the array or
// raises a count, the context's own fields change.
ObjectRegistrationEntry**& ObjectRegistry::objectRegistry = engineContext.lasting.objectTypes;
int& ObjectRegistry::numEntries = engineContext.lasting.objectTypeCount;
int& ObjectRegistry::maxEntries = engineContext.lasting.objectTypesAllocated;

// Grows the array by 50 slots when it is full: with 50 of 50 used, the next entry makes an array
// of 100 and copies the 50 pointers. The entries themselves do not move, so pointers to them stay
// good, but a pointer to the old array does not.
ObjectRegistrationEntry* ObjectRegistry::appendEntry(ObjectRegistrationEntry* entry)
{
    if (numEntries >= maxEntries) {
        maxEntries += 50;
        auto** grown = new ObjectRegistrationEntry*[maxEntries];
        for (int i = 0; i < numEntries; ++i) grown[i] = objectRegistry[i];
        delete[] objectRegistry;
        objectRegistry = grown;
    }
    objectRegistry[numEntries++] = entry;
    return entry;
}

ObjectRegistrationEntry* ObjectRegistry::findEntry(const std::string& className)
{
    // Of entries with the same name, the one registered first wins.
    for (int i = 0; i < numEntries; ++i)
        if (objectRegistry[i]->className == className) return objectRegistry[i];
    return nullptr;
}

ObjectRegistrationEntry* ObjectRegistry::registerObject(const char* className, const char* extension,
                                                Object* (*instantiate)(), const char* menu)
{
    auto* entry = new ObjectRegistrationEntry;
    entry->className = className ? className : "";
    entry->extension = extension ? extension : "";
    entry->instantiate = instantiate;
    entry->contextMenu = menu ? menu : "";
    return appendEntry(entry);
}

ObjectRegistrationEntry* ObjectRegistry::registerAlias(const char* alias, const char* target,
                                               const char* extension)
{
    // findEntry does not run the type list, so the target has to be registered before its alias.
    ObjectRegistrationEntry* original = findEntry(target ? target : "");
    KY_CONTRACT(original);
    auto* entry = new ObjectRegistrationEntry;
    entry->className = alias ? alias : "";
    // Only null takes the target's extension; an empty string leaves the alias without one.
    entry->extension = extension ? std::string(extension) : original->extension;
    entry->instantiate = original->instantiate;
    entry->contextMenu = original->contextMenu;
    entry->aliasTarget = original->className;
    return appendEntry(entry);
}

ObjectRegistrationEntry* ObjectRegistry::getRegistryEntry(const std::string& className)
{
    registerObjectTypes();
    return findEntry(className);
}

ObjectRegistrationEntry* ObjectRegistry::getRegistryEntryFromExt(const std::string& extension)
{
    registerObjectTypes();
    // The dot belongs to the argument: an entry with extension "abc" matches ".abc" but not "abc".
    for (int i = 0; i < numEntries; ++i)
        if ("." + objectRegistry[i]->extension == extension) return objectRegistry[i];
    return nullptr;
}

namespace {

Object* create(ObjectRegistrationEntry* entry)
{
    if (!entry || !entry->instantiate) return nullptr;
    Object* object = entry->instantiate();
    // An alias shares its target's instantiate function, which cannot know the alias, so the new
    // object is given the alias's name here.
    if (object && !entry->aliasTarget.empty()) object->initializeAs(entry->className);
    return object;
}

} // namespace

Object* ObjectRegistry::createFromClassname(const std::string& className)
{
    return create(getRegistryEntry(className));
}

Object* ObjectRegistry::createFromExtension(const std::string& extension)
{
    return create(getRegistryEntryFromExt(extension));
}

// Hands out the table's own array, which a later registration may replace when it grows; fetch it
// again after registering types.
ObjectRegistrationEntry** ObjectRegistry::getObjectRegistry()
{
    registerObjectTypes();
    return objectRegistry;
}

int ObjectRegistry::getObjectRegistrySize()
{
    registerObjectTypes();
    return numEntries;
}
