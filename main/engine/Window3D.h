#ifndef KYRX_ENGINE_WINDOW3D_H
#define KYRX_ENGINE_WINDOW3D_H

#include "engine/ToglWindow.h"
#include "math/Color.h"

#include <string>

class EventType;
class InputTentacle;
class PosableStateBase;
class Scene3D;
class ViewManager;
class Object;

/// The OpenGL window that shows the scene, with its own view. It draws in
/// two stages: Display draws a fast low-resolution picture of every object
/// into the back buffer and swaps; while nothing changes, Idle refines the
/// picture in high resolution in the front buffer, one transparency level
/// per idle cycle. Only one window of the process refines at a time (the
/// scene's high-resolution lock), because the objects keep one set of
/// refinement flags for the whole scene.
class Window3D : public ToglWindow {
public:
    Window3D(std::string name, Window3D* parent = nullptr);
    ~Window3D() override;

    int Init(int argc, char** argv) override;
    void Reshape(int x, int y, int w, int h) override;
    /// The low-resolution frame.
    void Display() override;
    /// Offers idle events to Idle (once per cycle) and turns the change
    /// events into redraws.
    int HandleInput(unsigned code, InputInfo* info) override;
    void publishName(const std::string& name) override;

    virtual void setScene3D(Scene3D* scene) { this->scene = scene; }
    Scene3D* getScene3D() const { return scene; }
    virtual void addObject(Object* object, int flag);
    virtual int getX(unsigned char absolute);
    virtual int getY(unsigned char absolute);
    /// One step of the drawing state machine, run once per idle cycle.
    virtual void Idle();

    ViewManager* getViewInfo() const { return viewManager; }
    /// Keeps pointer motion and the idle events coming to the window.
    InputTentacle* getMotionGrabber() const { return motionGrabber; }
    PosableStateBase* getPoseInfo() const { return viewPose; }
    void updatePosableState();
    Window3D* GetParent() const { return parent; }
    Window3D* getDrawingWindow() const { return drawingWindow; }
    void setDrawingWindow(Window3D* w) { drawingWindow = w ? w : this; }

    void requestUpdate() { updateRequested = 1; }
    bool isUpdateRequested() const { return updateRequested != 0; }
    short getTransparencyLevel() const { return transparencyLevel; }
    void setTransparencyLevel(short level) { transparencyLevel = level; }
    int getRefinementState() const { return refinementState; }
    bool isRefinementDone() const { return refinementDone != 0; }
    void setWireframe(bool on) { wireframe = on; }
    bool getWireframe() const { return wireframe; }

    /// True while a movie frame or a screenshot is drawn offscreen.
    bool isRecording() const { return recordedFrame; }
    void setRecordedFrame(bool on) { recordedFrame = on; }

    /// Plane i (0 or 1) as four coefficients, relative to the view's centre
    /// and heading; null clears it.
    void setClippingPlane(int i, const double* plane);
    const kyrx::Color& getSurfaceColor() const { return surfaceColor; }
    void setSurfaceColor(const kyrx::Color& c) { surfaceColor = c; }

    // Drawing helpers.
    void PushTransform(int buffer, int clearDepth, int flag);
    void PopTransform();
    int EnableClippingPlanes();
    void DisableClippingPlanes();
    void DrawSurface();
    void BlankLowResResidue();
    void drawOrtho();
    /// Prints a text at a world point.
    bool globalPrintAt(double x, double y, double z, const char* text, int style, void* font, int xoff = 0,
                       int yoff = 0, bool use2D = false);

    // Priorities: a window draws its share of the low-resolution frames.
    void setCurrentPriority(float p);
    void setDefaultPriority(float p);
    void restoreDefaultPriority();
    void setPriorityInteractive();
    float getCurrentPriority() const { return currentPriority; }
    float getDefaultPriority() const { return defaultPriority; }

    void requestNewSubwindow(Object* object, Window3D* window);

    static Window3D* cast(ToglWindow* window);
    static void exitNextIdle() { exitFlag = true; }
    /// Shows the bridge pane (true) or the path-planning pane of the
    /// navigation interface.
    static void setBridgeView(bool bridge);
    static unsigned windowChangedEvent();

    static int windowToglInitialized;
    static EventType* windowChangedInputType;
    static int usePriorities;
    static float currentPriorityTotal;
    static int priorityParticipants;
    static bool exitFlag;
    static bool bridgeView;

protected:
    /// Makes the window's context current; true when there is one to draw
    /// into (a window without a widget draws into whatever is current).
    bool makeCurrent();
    void swapBuffers();
    void copyFrameToFront();
    void drawLowResPass(int buffer, int index);

    ViewManager* viewManager;
    PosableStateBase* viewPose;
    Scene3D* scene;
    Window3D* parent;
    Window3D* drawingWindow;
    double* clippingPlanes[2];
    float currentPriority;
    float defaultPriority;
    float priorityCredit;
    int pointerX;
    int pointerY;
    bool pointerInside;
    InputTentacle* motionGrabber;
    int refinementState;
    int refinementDone;
    bool wireframe;
    short transparencyLevel;
    int updateRequested;
    bool recordedFrame;
    kyrx::Color surfaceColor;
    int lastIdleSerial;
};


#endif
