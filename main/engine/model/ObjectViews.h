#ifndef KYRX_ENGINE_OBJECTVIEWS_H
#define KYRX_ENGINE_OBJECTVIEWS_H

#include "utilities/InstalledAnswers.h"
#include <functional>
#include <string>

class Object;
class PosableStateBase;
class ToglWindow;
class Window3D;

/// What objects ask of the windows they are picked from and shown in: a 3-D
/// window's view pose and eye, the line of sight through a pixel, the
/// windows by name, and what the program's windows show. The window layer
/// installs the answers. Until then there are no windows: no window is a
/// 3-D window or has a view pose (null) or a line of sight (false), none is
/// found by name (null, with TCL_OK, so the asker reports), no view locks to
/// an object (false), a widget has no path (empty), the interface is the
/// full one (0) and there is no pane to show.
class ObjectViews : public InstalledAnswers<ObjectViews> {
public:
    virtual ~ObjectViews() = default;

    /// The window as a 3-D window; null when it is none.
    virtual Window3D* window3D(ToglWindow* window);
    /// The pose of the 3-D window's view.
    virtual PosableStateBase* viewPose(Window3D* window);
    /// The view of the window follows the object; false when it has none.
    virtual bool lockViewTo(Window3D* window, Object* object);
    /// The 3-D window of the address (an error, reported, when the address
    /// names no 3-D window); a Tcl code.
    virtual int findWindow(const std::string& name, Window3D*& window);
    /// The Tk path of the window's widget.
    virtual std::string widgetPath(ToglWindow* window);

    /// The interface the main window shows (MainWindow::getInterfaceType).
    virtual int interfaceType();
    /// Shows the bridge pane (true) or the path-planning pane of the
    /// navigation interface.
    virtual void setBridgeView(bool bridge);
    /// Two scene points of the line of sight through the pixel (x, y) of
    /// the 3-D window, at depths 0 and 0.5 (with the side-by-side stereo's
    /// offset), read in the window's own GL context; false when the window
    /// has no view or a point does not unproject.
    virtual bool lineOfSight(ToglWindow* window, double x, double y, double nearPoint[3], double farPoint[3]);

    /// What the key P does in a 3-D window: the object families set the
    /// making of a navigation path here (nothing without one).
    static std::function<void(Window3D*)> newNavigationPath;
};

#endif
