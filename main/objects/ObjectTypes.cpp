// Every object type registers here, in one explicit list whose order is the
// registry's order (the first type without an extension answers to "."),
// and each alias right after its target. Nothing depends on the order in
// which source files are initialised.
#include "objects/ObjectTypes.h"

#include "engine/model/Object.h"
#include "engine/model/ObjectCollection.h"
#include "objects/charts/S57.h"
#include "objects/charts/S57_area.h"
#include "objects/charts/S57_beacon.h"
#include "objects/charts/S57_bridge.h"
#include "objects/charts/S57_building.h"
#include "objects/charts/S57_buoy.h"
#include "objects/charts/S57_land.h"
#include "objects/charts/S57_landmark.h"
#include "objects/charts/S57_object.h"
#include "objects/charts/S57_sounding.h"
#include "objects/charts/S57_supplemental.h"
#include "objects/terrain/Tarn.h"
#include "objects/terrain/TerrainCommands.h"

namespace {

void registerAll()
{
    // Line; the sonar, chart, drawing, vessel, terrain, data and tool
    // types; the proximity highlighter, boundary and averaging overview.
    ObjectCollection::registerType();
    S57_sounding::registerType();
    S57_landmark::registerType();
    S57_land::registerType();
    S57_supplemental::registerType();
    S57_buoy::registerType();
    S57_building::registerType();
    S57_bridge::registerType();
    S57_beacon::registerType();
    S57_area::registerType();
    S57_object::registerType();
    S57::registerType();
    Tarn::registerType();
}

} // namespace

void installObjectTypes()
{
    setObjectTypeList(registerAll);
    registerObjectTypes();
    TerrainCommands::install();
}
