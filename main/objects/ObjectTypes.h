#ifndef KYRX_OBJECTS_OBJECTTYPES_H
#define KYRX_OBJECTS_OBJECTTYPES_H

/// Installs the program's object types in the registry, in its fixed order,
/// together with the object families' own words of the ky command. Safe to
/// call more than once.
void installObjectTypes();

#endif
