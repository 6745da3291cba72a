#include "engine/window/WindowLasting.h"

#include "engine/texture/TextureMap.h"
#include "utilities/EngineContext.h"

WindowLasting& WindowLasting::one()
{
    if (!engineContext.lasting.window)
        engineContext.lasting.window = new WindowLasting;
    return *engineContext.lasting.window;
}

namespace {

// Made while the program starts, on its one thread, so that the threads
// that ask later only read.
const bool made = (WindowLasting::one(), true);

} // namespace
