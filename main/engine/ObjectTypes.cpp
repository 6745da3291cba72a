// Every object type registers here, in one explicit list whose order is the
// registry's order (the first type without an extension answers to "."),
// and each alias right after its target. Nothing depends on the order in
// which source files are initialised.
#include "engine/Object.h"
#include "engine/ObjectCollection.h"
#include "objects/terrain/Tarn.h"

void registerObjectTypes()
{
    static bool registered = false;
    if (registered) return;
    registered = true;

    // Line; the sonar, chart, drawing, vessel, terrain, data and tool
    // types; the proximity highlighter, boundary and averaging overview.
    ObjectCollection::registerType();
    Tarn::registerType();
}
