#ifndef KYRX_OBJECTS_CHARTS_S57_LAYERINFO_H
#define KYRX_OBJECTS_CHARTS_S57_LAYERINFO_H

#include <string>

struct ObjectRegistrationEntry;

/// One row of the S-57 object-class catalogue: an object-class acronym, the
/// object class's name, where to find the registry entry of the scene class
/// that presents its features, and the label prefix of a feature without a
/// name of its own. The row keeps the address of the scene class's entry
/// pointer, not the entry, so it is right whenever the type registers.
struct S57_LayerInfo {
    S57_LayerInfo();
    S57_LayerInfo(std::string acronym, std::string className, ObjectRegistrationEntry* const* registrationEntry,
                  std::string defaultLabel);

    /// The registry entry of the row's scene class; null when the object
    /// class has none.
    ObjectRegistrationEntry* sceneClass() const;

    std::string acronym;
    std::string className;
    ObjectRegistrationEntry* const* registrationEntry;
    std::string defaultLabel;
};

#endif
