#ifndef KYRX_ENGINE_OBJECTREGISTRY_H
#define KYRX_ENGINE_OBJECTREGISTRY_H

#include "engine/model/ObjectRegistrationEntry.h"

#include <string>

class Object;

/// The object-type registry: one process-wide table of the object types, in
/// the order they registered, filled once by the program's list of types
/// and read afterwards. Its entries live as long as the process.
class ObjectRegistry {
public:
    /// Adds an entry for the type; no test for duplicates is made.
    static ObjectRegistrationEntry* registerObject(const char* className, const char* extension,
                                                   Object* (*instantiate)(), const char* menu);
    /// Adds an entry under another name for a type registered before; the
    /// extension is the target's when null.
    static ObjectRegistrationEntry* registerAlias(const char* alias, const char* target,
                                                  const char* extension);
    /// The first entry with the class name, or null.
    static ObjectRegistrationEntry* getRegistryEntry(const std::string& className);
    /// The first entry whose extension, with a leading dot, is the one given;
    /// null when none.
    static ObjectRegistrationEntry* getRegistryEntryFromExt(const std::string& extension);
    static Object* createFromClassname(const std::string& className);
    static Object* createFromExtension(const std::string& extension);
    static ObjectRegistrationEntry** getObjectRegistry();
    static int getObjectRegistrySize();
    /// The entries the table holds before it grows.
    static int getObjectRegistryCapacity() { return maxEntries; }

private:
    static ObjectRegistrationEntry* appendEntry(ObjectRegistrationEntry* entry);
    static ObjectRegistrationEntry* findEntry(const std::string& className);

    static ObjectRegistrationEntry**& objectRegistry;
    static int& numEntries;
    static int& maxEntries;
};

/// The program's list of object types: a function that registers each type
/// in the registry's fixed order. The engine knows no type beyond its own
/// collection; the program installs the list before anything is looked up.
void setObjectTypeList(void (*list)());
/// Registers every object type of the installed list, once. Lookups call it
/// first, so no static initialisation order matters; without a list it does
/// nothing.
void registerObjectTypes();

#endif
