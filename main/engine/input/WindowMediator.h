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

private:
    /// Offers the event to the window of the node the walk stands on
    /// through its own chain (the record naming the window); a window that
    /// answers -1 leaves.
    void offerTo(SteadyWalk& walk, unsigned code, InputInfo* info);
    /// The same for every window with a chain from the node on; answers 1.
    int offerFrom(InteractorList* node, unsigned code, InputInfo* info);

    /// For the custom events handed to the windows: the windows whose own
    /// chain takes them, and (the mark) the last window with a chain.
    Routes windowRoutes;
};

/// The window mediator "Window"; made with the main window, null before.
extern WindowMediator*& windowMediator;

#endif
