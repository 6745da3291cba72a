#ifndef KYRX_ENGINE_WINDOWCURSOR_H
#define KYRX_ENGINE_WINDOWCURSOR_H

#include "engine/event/Interactor.h"

#include <string>
#include <utility>

class ToglWindow;

/// The pointer the program draws itself, into the dominant eye only, as the
/// windows see it: an interactor on the global mediators that the windows
/// ask to take itself off their front buffer before they draw into it and
/// to draw itself again after. The input layer makes it (WindowInput).
class WindowCursor : public Interactor {
public:
    WindowCursor(std::string name, int defaultResult) : Interactor(std::move(name), defaultResult) {}

    /// Each does nothing for a window other than the cursor's own.
    virtual void DrawCursor(ToglWindow* window) = 0;
    virtual void RemoveCursor(ToglWindow* window) = 0;
    /// The setting that switches the one-eyed pointer on (1).
    virtual void SetOneEyedFlagPtr(int* flag) = 0;
};

#endif
