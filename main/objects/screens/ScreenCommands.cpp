/*
 * Lets image textures ask a terrain grid about coverage; a null grid covers nothing, so callers
 * needn't check.
 */
#include "objects/screens/ScreenCommands.h"

#include "engine/texture/ImageMap.h"
#include "objects/terrain/Tarn.h"

namespace ScreenCommands {

void install()
{
    ImageMap::gridCovers = [](Tarn* grid, double x1, double y1, double x2, double y2) {
        return grid && grid->HasValueInRange(x1, y1, x2, y2);
    };
}

} // namespace ScreenCommands
