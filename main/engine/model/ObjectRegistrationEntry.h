#ifndef KYRX_ENGINE_OBJECTREGISTRATIONENTRY_H
#define KYRX_ENGINE_OBJECTREGISTRATIONENTRY_H

#include <string>

class Object;

/// One entry of the object-type registry. Entries live as long as the
/// process.
struct ObjectRegistrationEntry {
    /// The type's name in Tcl, scene files and the information panel.
    std::string className;
    /// File extension without the dot; empty when files are not made by it.
    std::string extension;
    /// Makes a new default-constructed object of the type.
    Object* (*instantiate)() = nullptr;
    /// A Tcl list of (label, command) pairs for the type's context menu.
    std::string contextMenu;
    /// For an alias, the class name of the entry it was made from.
    std::string aliasTarget;
};

#endif
