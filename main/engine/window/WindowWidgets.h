#ifndef KYRX_ENGINE_WINDOWWIDGETS_H
#define KYRX_ENGINE_WINDOWWIDGETS_H

#include "engine/event/Interactor.h"

#include <string>
#include <utility>

class ToglWindow;
class ViewManager;

/// The on-screen widgets of one 3-D window as the window sees them: an
/// interactor on the priority mediator of the window's chain that follows
/// the view, is drawn after the scene and takes the view home. The layer
/// that draws them installs their maker; a window made without one has no
/// widgets.
class WindowWidgets : public Interactor {
public:
    WindowWidgets(std::string name, int defaultResult) : Interactor(std::move(name), defaultResult) {}

    /// The view's pose may have changed.
    virtual void UpdatePose() = 0;
    /// The window's size changed.
    virtual void Resize() = 0;
    /// The view's home values become its current ones.
    virtual void ViewHome() = 0;
    /// Draws the widgets in the window's eye frame.
    virtual void DrawWidgets() = 0;

    /// What the installing layer provides: the widgets of a window's view,
    /// and the settings and menu of the widgets, set up once for the main
    /// window.
    struct Maker {
        WindowWidgets* (*make)(ViewManager* view) = nullptr;
        void (*registerWithTcl)(ToglWindow* mainWindow) = nullptr;
    };
    static void install(const Maker& maker);
    /// Whether a maker is installed.
    static bool installed();
    /// The widgets of a view, or null without a maker.
    static WindowWidgets* make(ViewManager* view);
    /// Sets up the widgets' settings and menu, if a maker is installed.
    static void registerWithTcl(ToglWindow* mainWindow);
};

#endif
