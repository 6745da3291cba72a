#ifndef KYRX_OBJECTS_TERRAIN_TERRAINCOMMANDS_H
#define KYRX_OBJECTS_TERRAIN_TERRAINCOMMANDS_H

/// The terrain family's own subcommands of `ky`: tarnBaseColor (the colour
/// of grids drawn without a colour table) and defaultTides (the default
/// tide object).
class TerrainCommands {
public:
    /// Adds the subcommands to the ky command's table; safe to call again.
    static void install();
};

#endif
