#include "utilities/EngineContext.h"

// Constant initialisation: the context is in place before any code of the
// program runs, whatever order the translation units start in.
EngineContext engineContext;

void EngineContext::reset()
{
    interfaceInterp = nullptr;
    programInterp = nullptr;
    addressInterp = nullptr;
    mainWindow = nullptr;
    mainScene = nullptr;
    sceneClock = nullptr;
    selectedObject = nullptr;
    frameOfReference = nullptr;
    ky = nullptr;
    objectNeighborhood = nullptr;
    pointHandle = nullptr;
    doubleClickInteractor = nullptr;
}

bool EngineContext::isFresh() const
{
    return !interfaceInterp && !programInterp && !addressInterp && !mainWindow && !mainScene && !sceneClock &&
           !selectedObject && !frameOfReference && !ky && !objectNeighborhood && !pointHandle && !doubleClickInteractor;
}
