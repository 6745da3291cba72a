#ifndef KYRX_ENGINE_WINDOWMEDIATOR_H
#define KYRX_ENGINE_WINDOWMEDIATOR_H

#include "engine/event/InputMediator.h"

class ToglWindow;

/// The mediator whose chain holds the windows: it hands a window event to
/// the chain of the window it came from, and the idle event to every window.
/// Windows enter and leave only through PushWindow and RemoveWindow, so
/// every node before the terminal one holds a window.
class WindowMediator : public InputMediator {
public:
    explicit WindowMediator(std::string name);

    int HandleInput(unsigned code, InputInfo* info) override;
    int PushInteractor(Interactor* interactor, int tag) override;
    int PopInteractor(Interactor* interactor, int tag) override;
    int BringInteractorToTop(Interactor* interactor, int tag) override;
    int RemoveInteractor(Interactor* interactor, int tag) override;
    DottedAddress* getClientAddress(Interactor* interactor) override;

    void PushWindow(ToglWindow* window, int tag);
    int RemoveWindow(ToglWindow* window, int tag);

protected:
    /// Whether a window or its own chain takes the custom event.
    bool chainTakes(unsigned code) override;
};

/// The window mediator "Window"; made with the main window, null before.
extern WindowMediator*& windowMediator;

#endif
