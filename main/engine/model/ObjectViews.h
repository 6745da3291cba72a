#ifndef KYRX_ENGINE_OBJECTVIEWS_H
#define KYRX_ENGINE_OBJECTVIEWS_H

#include "utilities/InstalledAnswers.h"
#include <string>

class Object;
class PosableStateBase;
class ToglWindow;
class ViewManager;
class Window3D;

/// What objects ask of the windows they are drawn in and picked from: a 3-D
/// window's view and its pose, its transparency pass, the windows by name,
/// and what the program's windows show. The window layer installs the
/// answers. Until then there are no windows: no window is a 3-D window or
/// has a view (null), none is found by name (null, with TCL_OK, so the
/// asker reports), no view locks to an object (false), the transparency
/// pass is 0 and is not set, a widget has no path (empty), the interface is
/// the full one and the dominant eye the first (0), and nothing is printed
/// (false).
class ObjectViews : public InstalledAnswers<ObjectViews> {
public:
    virtual ~ObjectViews() = default;

    /// The window as a 3-D window; null when it is none.
    virtual Window3D* window3D(ToglWindow* window);
    /// The view of the 3-D window, and the pose of that view.
    virtual ViewManager* view(Window3D* window);
    virtual PosableStateBase* viewPose(Window3D* window);
    /// The eye point of the window's view and the scale of its pose; false
    /// when the window has no view or no pose.
    virtual bool eyeAndScale(Window3D* window, double& x, double& y, double& scale);
    /// The view of the window follows the object; false when it has none.
    virtual bool lockViewTo(Window3D* window, Object* object);
    /// The transparency level the window draws in its current pass.
    virtual short transparencyLevel(Window3D* window);
    virtual void setTransparencyLevel(Window3D* window, short level);
    /// The 3-D window of the address (an error, reported, when the address
    /// names no 3-D window); a Tcl code.
    virtual int findWindow(const std::string& name, Window3D*& window);
    /// The Tk path of the window's widget.
    virtual std::string widgetPath(ToglWindow* window);
    /// Prints text in the window's bitmap or stroke font (as
    /// ToglWindow::printAt); false when nothing was printed.
    virtual bool printAt(ToglWindow* window, double x, double y, double z, const char* text, int style, void* font,
                         int xoff = 0, int yoff = 0, bool use2D = false);

    /// The interface the main window shows (MainWindow::getInterfaceType).
    virtual int interfaceType();
    /// The eye whose pass completes a high-resolution drawing in stereo.
    virtual int dominantEye();
};

#endif
