#ifndef KYRX_SCREENS_SCREENCOMMANDS_H
#define KYRX_SCREENS_SCREENCOMMANDS_H

/// What the screens family adds to the engine: how image textures ask a
/// terrain grid which of their texels it covers, for fusion.
namespace ScreenCommands {

void install();

} // namespace ScreenCommands

#endif
