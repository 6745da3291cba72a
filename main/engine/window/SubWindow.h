#ifndef KYRX_ENGINE_SUBWINDOW_H
#define KYRX_ENGINE_SUBWINDOW_H

#include "engine/window/Window3D.h"
#include "kyrx/math/Point.h"

#include <string>

class PosableStateLock;

/// A second view of the scene attached to a parent window: an inset (or a
/// separate) Togl widget with its own view and light, whose view is coupled
/// to the parent's through its lock and whose anchor the parent draws. The
/// overview is the parent's sub-window that looks straight down on a wider
/// area around the parent's view. The parent keeps the list of its
/// sub-windows; a sub-window leaves it when it is destroyed (with its
/// widget, or with the parent).
class SubWindow : public Window3D {
public:
    /// The words of its own table (CommandTables lists them).
    static const CommandTable<SubWindow>& subwindowWords();

    /// The overview (overview true) or a default sub-window; name empty
    /// gives "sub" and the running count.
    SubWindow(Window3D* parent, bool overview, const std::string& name);
    /// A sub-window starting with the parent's view, centred on centre when
    /// it is valid and at the scale when it is not 0; that view is its home.
    SubWindow(Window3D* parent, const kyrx::Point<double>& centre, double scale, const std::string& name);
    ~SubWindow() override;

    int Init(int argc, char** argv) override;
    int HandleInput(unsigned code, InputInfo* info) override;
    void startPickingRound(unsigned char kind) override;
    void Reshape(int x, int y, int w, int h) override;
    int SubCommand(int argc, const char** argv) override;
    void Idle() override;
    void DrawIn(Window3D* window) override;
    void PerformDrawIns() override;
    int getX(unsigned char absolute) override;
    int getY(unsigned char absolute) override;
    void PostOptionMenu(int x, int y) override;

    int getOuterWidth() const { return outerWidth; }
    int getOuterHeight() const { return outerHeight; }
    void enableProxy(unsigned char shown);
    /// "positionUpdated x y [width height]" from the interface: where the
    /// sub-window is (argv[2], argv[3]) and its outer size.
    int PositionUpdated(int argc, const char** argv);

    bool IsVisible() const { return visible; }
    /// Shows or minimises the sub-window through the interface; TCL_ERROR
    /// (nothing changed) when the interface fails.
    int SetVisible(bool visible);
    bool isOverview() const { return overview; }
    /// The name the sub-window was published under; also its widget's
    /// Togl identifier.
    const std::string& getName() const { return name; }
    /// Whether the interface made the widget.
    bool isCreated() const { return created; }
    /// Why the interface could not make the widget.
    const std::string& getProblem() const { return problem; }
    /// The coupling of this window's light to the parent's light (both
    /// ways, in x, y and z); none until Init.
    PosableStateLock* getLightLock() const { return lightLock; }
    /// Whether the light follows the parent's light now.
    bool isLightLocked() const;
    /// The view lock flags: view_set, scale, position, rotate x, rotate y.
    bool getViewLock(int which) const;

    /// Tcl "subWindowCount": automatic names; the interface keeps it.
    static int& totalSubwindowCount;
    /// Tcl "subwindowsBehavior": 3 separate widgets, else insets; its lowest
    /// bit makes positions relative to the parent.
    static int& subwindowsBehavior;
    static int& subwindowToglInitialized;

private:
    void construct(const std::string& requested);
    /// Why the name cannot be a sub-window's ("" when it can).
    std::string nameRefusal(const std::string& wanted) const;
    int lockWord(const CommandWords& words, bool& stored, long mask);
    int viewWord(const char* word);

    bool visible;
    bool overview;
    bool proxyShown;
    bool viewSetLock;
    bool rotateXLock;
    bool rotateYLock;
    bool scaleLock;
    bool positionLock;
    int x;
    int y;
    int outerWidth;
    int outerHeight;
    PosableStateLock* lightLock;
    bool created;
    std::string name;
    std::string problem;
};

#endif
