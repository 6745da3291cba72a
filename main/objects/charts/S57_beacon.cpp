/*
 * Reads a beacon's shape and special purposes, links it to its equipment and joins their
 * information texts. Links run both ways: resolveReferences lists a piece here and tells the piece
 * so, the destructor tells the listed pieces that the beacon goes, and detachSupplemental drops a
 * piece that goes first. References are looked up in a map of long names, so the objects they name
 * must be in that map before resolveReferences runs.
 */
#include "objects/charts/S57_beacon.h"

#include "engine/model/ObjectType.h"
#include "objects/charts/S57.h"
#include "objects/charts/S57_supplemental.h"
#include "utilities/CLocale.h"
#include "utilities/DottedAddress.h"
#include "utilities/Report.h"

#include "kyrx/ogr/FieldName.h"

#include <algorithm>

namespace {

// The attributes read here, by their S-57 acronyms; each is found in a
// layer's layout once.
const kyrx::ogr::FieldName BCNSHP("BCNSHP");
const kyrx::ogr::FieldName CATSPM("CATSPM");

// Indexed by the BCNSHP code; row 0 is also the shape of a beacon for which no code was read.
const char* const beaconShapeName[] = {"Unknown", "Stake, pole, perch, or post", "Withy (tree without roots)",
                                       "Beacon tower", "Lattice beacon", "Pile beacon",
                                       "Cairn (mound of stones)", "Buoyant beacon"};

} // namespace

S57_beacon::S57_beacon() : shape(0)
{
    pointSize = 4.0;
}

S57_beacon::~S57_beacon()
{
    // The beacon does not delete its equipment, it just ends the link from the other side.
    for (S57_supplemental* equipment : supplementals) equipment->unlistedBy(this);
}

void S57_beacon::registerType() { ObjectType<S57_beacon>::registerAs("S57_beacon", "", defaultContextMenu); }

ObjectRegistrationEntry* S57_beacon::getRegistrationEntry() { return ObjectType<S57_beacon>::entry(); }

void S57_beacon::SetAttributes(kyrx::ogr::Feature feature, const S57_LayerInfo& row, int index)
{
    S57_object::SetAttributes(feature, row, index);
    if (auto f = feature[BCNSHP]) shape = f.GetValue<int>();
    // Read as text, not as a number, because CATSPM can list several categories.
    if (auto f = feature[CATSPM]) {
        setCategories(f.GetValue<std::string>());
    }
}

void S57_beacon::ShowS57Info(Scene3D* scene)
{
    // A virtual call, through which a derived class puts in its own shape names while the order of
    // the text stays the same.
    ShowS57ShapeInfo(scene);
    S57_object::ShowS57Info(scene);
    // Runs backwards: equipment attached as A, then B, is shown as B, then A.
    for (auto it = supplementals.rbegin(); it != supplementals.rend(); ++it) (*it)->ShowS57Info(scene);
}

void S57_beacon::ShowS57ShapeInfo(Scene3D* scene)
{
    showPurposeAndShape(scene, named(beaconShapeName, shape));
}

void S57_beacon::showPurposeAndShape(Scene3D* scene, const char* shapeName)
{
    std::string purpose;
    // The purpose line is left out when no purpose string can be made.
    if (generateSpecialPurposeString(purpose)) append(scene, purpose);
    appendNamed(scene, "Shape:\t%s\n", shapeName);
}

void S57_beacon::resolveReferences(LnamMap& lnamMap, const boost::filesystem::path& directory)
{
    S57_object::resolveReferences(lnamMap, directory);
    for (const std::string& reference : getLongNameRefs()) {
        auto found = lnamMap.find(reference);
        // A name that maps to a null pointer is treated like a name that is not in the map.
        if (found == lnamMap.end() || !found->second) {
            // The cell may hold it in a layer that the chart does not show.
            const S57* cell = getParent() ? dynamic_cast<S57*>(getParent()->getParent()) : nullptr;
            const std::string* hidden = cell ? cell->classNotShown(reference) : nullptr;
            if (hidden)
                reportError("[Object " + reference + " (" + *hidden + ") is not shown]");
            else
                reportError("[Missing object " + reference + "]");
            // One unresolved reference is reported and skipped, and the remaining ones are still
            // attached.
            continue;
        }
        if (S57_supplemental* equipment = dynamic_cast<S57_supplemental*>(found->second)) {
            supplementals.push_back(equipment);
            equipment->listedBy(this);
            equipment->setParentS57(this);
        } else {
            // An object may have no address; the message then ends with an empty one.
            DottedAddress* address = found->second->getAddress();
            reportError("Unsure how to associate with child " + (address ? address->getAddress() : std::string()));
        }
    }
}

void S57_beacon::detachSupplemental(S57_supplemental* equipment)
{
    // Removes every entry equal to the pointer, so a piece listed twice leaves nothing behind.
    supplementals.erase(std::remove(supplementals.begin(), supplementals.end(), equipment), supplementals.end());
}
