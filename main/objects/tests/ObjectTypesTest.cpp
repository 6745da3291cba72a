// The program's object types take their places in the registry's order.
#include "objects/ObjectTypes.h"
#include "engine/model/Object.h"
#include "engine/model/ObjectRegistrationEntry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Every type and alias of the program, in the order they register.
const std::vector<std::string> registryOrder = {
    "Line", "EK500", "S57_sounding", "S57_landmark", "S57_land", "S57_supplemental", "S57_buoy",
    "S57_building", "S57_bridge", "S57_beacon", "S57_area", "S57_object", "S57", "DataTriangles",
    "DataPoints", "DataLines", "DXF_BLOCK", "DXF_layer", "DXF", "VesselPredictor", "TimeVaryingObject",
    "TVTarn", "Tide", "RulerPost", "RubberBandObject", "X3D", "FishSchool", "XYZStream", "WhalePath", "Vip",
    "Vessel", "SwathStream", "Srtm", "Reson", "Tube", "Triangles", "TextureScreen", "Text", "Sound",
    "Reference", "Points", "NetCDF", "Label", "Hugin", "Tarn", "Flow", "Floater", "DynamicTides", "Curtain",
    "CurrentLayer", "Current", "CoordinateGrid", "Chart", "Caption", "BasicVessel", "NavigationPath",
    "CursorObject", "ProximityHighlighter", "Boundary", "AveragingOverview", "ObjectCollection"};

// Checks what installObjectTypes leaves in the registry that Object gives out through its static
// functions: first the order of the entries, then the context menus of a few types. Each test
// installs the types itself, so either can run alone or after the other.
TEST(ObjectTypes, RegisterInTheRegistrysOrderEachOnce)
{
    // The second call must leave no second entries: a repeated name would be searched for behind
    // its own place in the list and not be found.
    installObjectTypes();
    installObjectTypes();
    ObjectRegistrationEntry** registry = Object::getObjectRegistry();
    const int count = Object::getObjectRegistrySize();
    ASSERT_GE(count, 2);
    std::string registered;
    std::size_t next = 0;
    for (int i = 0; i < count; ++i) {
        const std::string& name = registry[i]->className;
        registered += name + " ";
        // The search starts behind the previous match, so the registry has to follow the list but
        // may leave names out. After "Line" and "S57_sounding", at places 0 and 2, next is 3, and
        // an "EK500" coming now would fail because its place is 1.
        auto found = std::find(registryOrder.begin() + next, registryOrder.end(), name);
        ASSERT_NE(found, registryOrder.end()) << name << " is out of place, twice or unknown: " << registered;
        next = static_cast<std::size_t>(found - registryOrder.begin()) + 1;
    }
    EXPECT_EQ(registry[count - 1]->className, "ObjectCollection") << registered;
}

// The types whose menus add entries to the default add them before its
// closing brace; the others keep the default.
TEST(ObjectTypes, ContextMenusAddTheirEntriesToTheDefault)
{
    installObjectTypes();
    const std::string base = Object::defaultContextMenu;
    // Drops the last character of the default menu, its closing brace, so that entries can be put
    // in before it.
    const std::string open = base.substr(0, base.size() - 1);
    const struct {
        const char* type;
        const char* added;
    } menus[] = {
        {"CurrentLayer", "{Add Floater} addFloater {Add Many Floaters} addManyFloaters {Add Group of Floaters} "
                         "addGroupOfFloaters {Add Grid of Floaters} addGridOfFloaters "},
        {"Tarn", "{Fuse} fuse {Restore holes} restore {Rubberband} {rubberband} "},
        {"Sound", "{Play} play {Stop} stop "},
        {"TextureScreen", "{Play} play {Stop} stop {Pause} pause "},
        {"Text", ""},
        {"Line", ""},
    };
    for (const auto& menu : menus) {
        ObjectRegistrationEntry* entry = Object::getRegistryEntry(menu.type);
        ASSERT_NE(entry, nullptr) << menu.type;
        // The texts must agree to the character, including the space after each added entry. For
        // "Text" and "Line" nothing is added, and putting the brace back gives the default menu
        // again.
        EXPECT_EQ(entry->contextMenu, open + menu.added + "}") << menu.type;
    }
}

} // namespace
