// Every object type registers here, in one explicit list whose order is the
// registry's order (the first type without an extension answers to "."),
// and each alias right after its target. Nothing depends on the order in
// which source files are initialised.
#include "objects/ObjectTypes.h"

#include "engine/model/Object.h"
#include "engine/model/ObjectCollection.h"
#include "objects/data/DataLines.h"
#include "objects/data/DataPoints.h"
#include "objects/data/DataTriangles.h"
#include "objects/terrain/DynamicTides.h"
#include "objects/terrain/Srtm.h"
#include "objects/terrain/Tarn.h"
#include "objects/terrain/TerrainCommands.h"
#include "objects/terrain/TimeVaryingObject.h"

namespace {

void registerAll()
{
    // Line; the sonar, chart, drawing, vessel, terrain, data and tool
    // types; the proximity highlighter, boundary and averaging overview.
    ObjectCollection::registerType();
    DataTriangles::registerType();
    DataPoints::registerType();
    DataLines::registerType();
    TimeVaryingObject::registerType();
    Srtm::registerType();
    Tarn::registerType();
    DynamicTides::registerType();
}

} // namespace

void installObjectTypes()
{
    setObjectTypeList(registerAll);
    registerObjectTypes();
    TerrainCommands::install();
}
