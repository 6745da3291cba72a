/*
 * Fills catalogue rows and finds a row's scene class through two pointers, at the moment it is
 * asked for.
 */
#include "objects/charts/S57_LayerInfo.h"

#include <utility>

S57_LayerInfo::S57_LayerInfo() : registrationEntry(nullptr) {}

S57_LayerInfo::S57_LayerInfo(std::string acronym, std::string className,
                             ObjectRegistrationEntry* const* registrationEntry, std::string defaultLabel)
    : acronym(std::move(acronym)), className(std::move(className)), registrationEntry(registrationEntry),
      defaultLabel(std::move(defaultLabel))
{
}

ObjectRegistrationEntry* S57_LayerInfo::sceneClass() const
{
    // A default-made row has no address to follow, so it yields null too.
    return registrationEntry ? *registrationEntry : nullptr;
}
