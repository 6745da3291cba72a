#ifndef KYRX_ENGINE_POINTHANDLE_H
#define KYRX_ENGINE_POINTHANDLE_H

#include "engine/event/Interactor.h"
#include "engine/model/EditHandle.h"
#include "kyrx/math/Point.h"

class DrawContext;
class InputTentacle;
class Object;
class PosableStateBase;
class PosableStateWrapper;
class Window3D;

/// The edit handle of the scene: a marker on the selected object (or on one
/// point of an indexed data set) that can be picked and dragged, moves the
/// pose it is attached to from the keyboard, and lays out new points of a
/// line one click after another. It receives events as an interactor and is
/// picked as a pickable.
///
/// Keys (through the key grabber): Up and Down held raise and lower the pose
/// by 1/scale per idle (10/scale with Control); Left, Right, Prior, Next,
/// Home and End walk the point wrapper's index (Control: the line and steps
/// of 10); Insert and Delete add and remove points; l starts a layout and
/// Escape ends it, dropping the trailing point.
class PointHandle : public Interactor, public EditHandle {
public:
    PointHandle(unsigned short pickMask, unsigned char withWrapper);
    ~PointHandle() override;

    void publishName(const std::string& name) override;
    int HandleInput(unsigned code, InputInfo* info) override;
    int pickAction(unsigned short action, InputInfo* info, unsigned int* names, int count) override;
    void renderPickableObject(const DrawContext& context) override;

    /// Draws the handle's dot at the point (relative to the view's reference
    /// point unless the point is local); mode 0 current and active, 1 current,
    /// 2 other points of the current line, 3 points of other lines.
    void drawIn(const DrawContext& context, const kyrx::Point<double>& point, int mode, unsigned char pointIsLocal,
                float size) override;
    virtual void drawSupportTools(const DrawContext& context, const kyrx::Point<double>& local);
    virtual void drawPickableTools(const DrawContext& context, const kyrx::Point<double>& local);
    virtual void toolAction(unsigned short action, InputInfo* info, unsigned int* names, int count);
    virtual void cancelAction();
    void reset() override;
    virtual void continueResponse();

    void dragObject(Object* object, Window3D* window) override;
    void beginLayout(Object* object);
    void endLayout();

    void setDrawMode(int mode) { drawMode = mode; }
    int getDrawMode() const { return drawMode; }
    bool usingWrapper(PosableStateWrapper* wrapper) const { return wrapper && wrapper == pointWrapper; }
    InputTentacle* getKeyGrabber() const { return keyGrabber; }
    PosableStateWrapper* getPointWrapper() const { return pointWrapper; }
    PosableStateBase* getSelectedPose() const { return selectedPose; }
    bool isActive() const override { return active != 0; }
    /// While the handle draws the selected object for a picking round.
    bool isPickRendering() const { return pickRendering != 0; }
    bool isInLayout() const override { return inLayout != 0; }
    int getHeldKey() const { return heldKey; }
    Window3D* getEditWindow() const { return editWindow; }

    static constexpr int NoKey = 0xff00;

protected:
    /// The pose that edits of the object move: its selected pose, else its
    /// own pose when it lets its base be edited from outside.
    void choosePoseOf(Object* object);
    void fireObjectChanged();
    /// Pushes the handle on the mediator and counts a continuous change.
    void startActive(InputMediator* mediator);
    void recordHandlePoint();
    void setPoseChanging(unsigned char on);

    PosableStateBase* selectedPose;
    PosableStateWrapper* pointWrapper;
    unsigned char pickRendering;
    unsigned char active;
    unsigned char inLayout;
    unsigned char poseFromSelection;
    kyrx::Point<double> handlePoint;
    unsigned char handlePointValid;
    InputTentacle* keyGrabber;
    unsigned char controlHeld;
    unsigned char shiftHeld;
    int heldKey;
    Window3D* editWindow;
    int drawMode;
    int defaultDrawMode;

private:
    int handleKey(unsigned code, InputInfo* info);
};

/// The program's one point handle (a PlanarPointHandle); null until made.
extern PointHandle*& pointHandle;

#endif
