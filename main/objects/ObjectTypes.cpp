// Every object type registers here, in one explicit list whose order is the
// registry's order (the first type without an extension answers to "."),
// and each alias right after its target. Nothing depends on the order in
// which source files are initialised.
#include "objects/ObjectTypes.h"

#include "engine/model/Object.h"
#include "engine/model/ObjectCollection.h"
#include "objects/terrain/Tarn.h"
#include "objects/terrain/TerrainCommands.h"
#include "objects/vessels/BasicAisVessel.h"
#include "objects/vessels/BasicVessel.h"
#include "objects/vessels/Vessel.h"
#include "objects/vessels/VesselPredictor.h"

namespace {

void registerAll()
{
    // Line; the sonar, chart, drawing, vessel, terrain, data and tool
    // types; the proximity highlighter, boundary and averaging overview.
    ObjectCollection::registerType();
    VesselPredictor::registerType();
    Vessel::registerType();
    Tarn::registerType();
    BasicVessel::registerType();
}

} // namespace

void installObjectTypes()
{
    setObjectTypeList(registerAll);
    registerObjectTypes();
    TerrainCommands::install();
    BasicAisVessel::install();
}
