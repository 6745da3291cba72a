#ifndef KYRX_ENGINE_PK_WIDGETS_H
#define KYRX_ENGINE_PK_WIDGETS_H

#include <array>
#include <vector>

#include "engine/window/WindowWidgets.h"

class LightDirector;
class Pk_Slider3;
class PosableStateBase;
class ToglWindow;
class ViewManager;
class Window3D;

/// The first selection name of every widget and the compass's number.
constexpr unsigned PK_WIDGETS_IDENTIFIER = 733;
constexpr unsigned PK_WIDGETS_YROTATION_WIDGET = 0;
/// The action states of a widget set.
enum : short {
    PK_WIDGETS_ENTER = 0,
    PK_WIDGETS_EXIT = 1,
    PK_WIDGETS_DRAG = 2,
    PK_WIDGETS_LOCK = 3,
    PK_WIDGETS_NOACTION = 4,
};

/// The on-screen widgets of one 3-D window, drawn in the window's eye frame
/// after the scene: a compass (a ring slider with a compass rose), a
/// horizontal and a vertical scale bar with distance labels, two cross lines
/// and the lighting control. Dragging the compass pointer turns the view's
/// heading continuously, the further the faster (a press of the lock button
/// during the drag keeps the turn going after release); dragging the ring
/// tilts the view; a press on a scale bar starts a scale drag of the view's
/// scale or height exaggeration. The set sits on the priority mediator of
/// its window's chain, so it sees every event of the window first.
class Pk_Widgets : public WindowWidgets {
public:
    /// The scale and button arguments are not used; lockButton is the
    /// button code whose press during a pointer drag locks the turn.
    Pk_Widgets(ViewManager* view, float unusedScale, short unusedButton, short lockButton, short compact);
    ~Pk_Widgets() override;

    /// Builds the "Widget Options" menu and links the settings to Tcl.
    static void RegisterWithTcl(ToglWindow* mainWindow);

    /// Installs the widgets as every 3-D window's (WindowWidgets): each
    /// window made after it has a set of its own. The program and the
    /// tests call it once at their start.
    static void install();

    void UpdatePose() override;
    void Resize() override {}
    void SetVelocityRatio(short, float) {}
    /// The view's home values become its current ones.
    void ViewHome() override;
    int HandleInput(unsigned code, InputInfo* info) override;
    /// Of the custom events break and viewChanged.
    bool takesEvent(unsigned code) override;

    void CallBackMouseFunc(unsigned buttons, unsigned upDown, int x, int y);
    void CallBackMotionFunc(int x, int y);
    void CallBackIdleFunc();
    void UpdateWidgets() { UpdateWidgets(mouseX, mouseY, 0x2000); }
    void UpdateWidgets(int x, int y, short phase);
    /// The action state machine: a press (0x1000) or release at x, y.
    short CheckWidgets(short upDown, int x, int y);
    /// Reads a selection buffer; 1 when a compass part was picked.
    int PickWidgets(const unsigned int* buffer, int hits);
    void AdjustWidgets(int dx, int dy, short phase);
    void SetRotate(float elevation, float azimuth, float unused);
    short ReleaseWidgets();
    void ResetWidgets();
    virtual void GetWindow(int x, int y);
    virtual int DoneWidgets() { return 1; }
    virtual void SetMouse() {}
    virtual void ResetMouse() {}
    void SetScale(float scale);

    void DrawWidgets() override;
    void DrawCompass(const double* angles);
    void DrawScale(float halfLength, bool vertical, float tilt);

    Pk_Slider3* getCompass() const { return compass; }
    LightDirector* getLightDirector() const { return lightDirector; }
    short getActionState() const { return actionState; }
    short getPickedPart() const { return pickedPart; }
    bool isTurnLocked() const { return lockedTurn != 0; }

    // The settings shared by every window (linked to Tcl).
    static int& showCompass;
    static int& showHorizontalScale;
    static int& showVerticalScale;
    static int& showLightingControl;
    static int& shallowAngleCompensation;
    static double& selectionHeight;
    static double& selectionWidth;
    static bool*& isVisible;
    static const char scaleLabel[8][10];

private:
    /// The window pixels (left, bottom, right, top) a scale label printed
    /// at a point covers, outline included; false off the window.
    bool labelBox(double x, double y, const char* text, std::array<int, 4>& box) const;
    /// The smallest shift in pixels that keeps a label clear of those the
    /// drawing placed before it (none where it already is); notes its box.
    void placeLabel(double x, double y, const char* text, int& dx, int& dy);

    /// The selection pass over the widgets at a window position.
    int selectWidgets(int x, int y);
    bool visible() const;

    int lastX;
    int lastY;
    int mouseX;
    int mouseY;
    int windowHeight;
    float aspectRatio;
    Pk_Slider3* compass;
    short pickedWidget;
    short pickedPart;
    short lockedTurn;
    short lockButton;
    short mouseState;
    short actionState;
    bool picking;
    float projection[16];
    ViewManager* view;
    Window3D* window;
    PosableStateBase* viewPose;
    LightDirector* lightDirector;
    float unit;
    /// The scale labels placed in the drawing so far.
    std::vector<std::array<int, 4>> labelBoxes;
};

#endif
