#ifndef KYRX_ENGINE_WINDOW3D_H
#define KYRX_ENGINE_WINDOW3D_H

#include "engine/draw/DrawContext.h"
#include "engine/draw/DrawState.h"
#include "engine/event/IdleDemand.h"
#include "engine/window/ToglWindow.h"
#include "engine/window/WindowPointerLocator.h"
#include "engine/window/WindowTextPainter.h"
#include "kyrx/math/Color.h"
#include "kyrx/math/Point.h"

#include <boost/shared_ptr.hpp>

#include <list>
#include <functional>
#include <string>
#include <vector>

class Addressable;
struct CommandWords;
class EventType;
class InputTentacle;
class PosableStateBase;
class QPN_Light;
class LinkageCursor;
class Scene3D;
class SubWindow;
class ViewManager;
class Object;
class TextureMap;
class WindowNotes;
class VideoRecorder;
class WindowWidgets;

/// The OpenGL window that shows the scene, with its own view. It draws in
/// two stages: Display draws a fast low-resolution picture of every object
/// into the back buffer and swaps; while nothing changes, Idle refines the
/// picture in high resolution in the front buffer, one transparency level
/// per idle cycle. Only one window of the process refines at a time (the
/// scene's high-resolution lock), because the objects keep one set of
/// refinement flags for the whole scene.
class Window3D : public ToglWindow {
public:
    /// The words of its own table (CommandTables lists them).
    static const CommandTable<Window3D>& windowWords();
    /// The words after priority and after videoRecorder.
    static const CommandTable<Window3D>& priorityWords();
    static const CommandTable<Window3D>& videoWords();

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
    /// The 3-D window's widget subcommands; others go to ToglWindow.
    int SubCommand(int argc, const char** argv) override;
    /// Registers the 3-D window's subcommand names (once per process).
    static void registerSubCommands();

    // Picking rounds and pointer positions.
    /// 2 anchors, 1 objects, 32 the frame of reference; others nothing.
    void startPickingRound(unsigned char kind) override;
    void enablePicking();
    /// The world point under the record's position, read through the depth
    /// buffer; with redraw, one redraw and a second try when none was found.
    /// Where the on-screen widgets cover the scene, the point is the
    /// scene's beneath them (none where no scene lies beneath).
    bool getSelectedLocation(InputInfo* info, kyrx::Point<double>& point, double* depth, bool redraw);
    /// The world point under the pointer (cached until the pointer or the
    /// view moves), or the invalid point.
    kyrx::Point<double> getCursorPosOnSurface(bool redraw);
    /// The pointer's ray meets the horizontal plane at height z.
    bool getCursorPosOnPlane(double& x, double& y, double z);
    kyrx::Point<double> getCursorPosOnSurfaceOrPlane(double z, bool redraw);
    /// Takes the pointer to be at (x, y) in the window, for an interactor
    /// that consumes the motion before the window sees it.
    void notePointer(int x, int y);
    /// Posts the window's option menu at a window position.
    virtual void PostOptionMenu(int x, int y);
    void SetScale(float scale);
    Interactor* getZoomInteractor() const { return zoomInteractor; }
    Interactor* getViewNudger() const { return viewNudger; }
    /// The hb interface's view drag; null in the other interfaces.
    Interactor* getPositionDrag() const { return positionDrag; }
    /// The on-screen widgets; none until Init.
    WindowWidgets* getWidgets() const { return widgets; }
    /// The window's light; none until Init.
    QPN_Light* getLight() const { return light; }
    InputTentacle* getMotionGrabber() const { return motionGrabber; }
    float getPriorityCredit() const { return priorityCredit; }
    /// Whether the pointer is inside the window, and where it was last.
    bool isPointerInside() const { return pointerInside; }

    virtual void setScene3D(Scene3D* scene) { this->scene = scene; }
    Scene3D* getScene3D() const { return scene; }
    virtual void addObject(Object* object, int flag);
    virtual int getX(unsigned char absolute);
    virtual int getY(unsigned char absolute);
    /// One step of the drawing state machine, run once per idle cycle.
    virtual void Idle();
    /// After the window's idle step: asks for the next cycle while the
    /// picture is still to be drawn or refined (IdleDemand).
    void askForNextCycle();

    ViewManager* getViewInfo() const { return viewManager; }
    /// Keeps pointer motion and the idle events coming to the window.
    PosableStateBase* getPoseInfo() const { return viewPose; }
    void updatePosableState();
    Window3D* GetParent() const { return parent; }
    Window3D* getDrawingWindow() const { return drawingWindow; }
    void setDrawingWindow(Window3D* w) { drawingWindow = w ? w : this; }

    /// Asks for a frame: the next idle cycle draws one. Counted as a change
    /// of the scene (see DrawContext::sceneChanges) unless only the view
    /// moved.
    void requestUpdate(bool viewOnly = false)
    {
        if (!viewOnly)
            ++sceneChanges;
        updateRequested = 1;
        IdleDemand::more();
    }
    bool isUpdateRequested() const { return updateRequested != 0; }
    /// The changes of the scene the windows were told of, from 1.
    static unsigned long& sceneChanges;
    short getTransparencyLevel() const { return transparencyLevel; }
    void setTransparencyLevel(short level) { transparencyLevel = level; }
    int getRefinementState() const { return refinementState; }
    bool isRefinementDone() const { return refinementDone != 0; }
    void setWireframe(bool on) { wireframe = on; }
    bool getWireframe() const { return wireframe; }

    /// True while a movie frame or a screenshot is drawn offscreen.
    bool isRecording() const { return recordedFrame; }
    void setRecordedFrame(bool on) { recordedFrame = on; }

    /// The context the objects are drawn with in a pass of this window's
    /// (or, as the drawing window, of another's): its view as it stands
    /// (the pass's transforms applied), its transparency level and
    /// recording, the stereo eyes, its text, the current OpenGL context and
    /// its drawing state.
    DrawContext drawContext(DrawContext::Pass pass, int refinementPass = 0);
    /// The window whose context the fast picture is drawn with: the scene's
    /// global window when one is set, else the drawing window.
    Window3D* fastPictureWindow() const;

    // Screenshots and movies (Window3DCapture.cpp).
    /// Renders the window offscreen at the size and writes the picture to
    /// the file (its kind by the extension). Answers "" when the picture
    /// was written, else the reported failure ("Screenshot failed: ...").
    std::string ScreenShot(int w, int h, const char* path);
    /// The "videoRecorder" words: argv[0] is the action.
    int VideoRecorderCommand(int argc, const char** argv);
    int StartVideoRecorder(int argc, const char** argv);
    int StopVideoRecorder(int argc, const char** argv);
    int AddFrame(int argc, const char** argv);
    int RecordFrame(int argc, const char** argv);
    VideoRecorder* getVideoRecorder() const { return videoRecorder.get(); }
    /// The notes store that every window shares (made by the main window).
    WindowNotes* GetNotes() const { return notes; }
    void ShowWatermark(bool shown) { watermarkOverlay.shown = shown; }
    /// A window stacked with this one in every movie frame: the time strip
    /// below, any other window above; none by default.
    static ToglWindow*& otherMovieWindow;
    static bool& otherMovieWindowIsAbove;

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
    /// At the start of a refinement: notes the pixels of the
    /// low-resolution frame that the refinement must draw over.
    void MarkLowResFrame();
    /// Paints the background over the noted pixels that the refinement
    /// did not draw over, so that nothing of the low-resolution frame
    /// stays in the refined picture.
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

    // Sub-windows: further views of the scene attached to this window.
    /// Appends a sub-window to the list (a default one, unnamed, for null)
    /// and counts it as visible; answers it.
    SubWindow* AddSubwindow(SubWindow* sub);
    /// Takes a sub-window out of the list (forgetting it as the overview).
    void RemoveSubwindow(SubWindow* sub);
    void registerSubWindowVisibility(bool visible);
    /// Shows every sub-window of the list.
    int RestoreSubwindows();
    /// Shows the overview, making it on first use; TCL_ERROR when the
    /// overview remembered is no longer in the list.
    int ShowOverviewWindow();
    /// Draws the sub-windows' anchors into a buffer of this window.
    void DrawSubwindows(int buffer);
    /// Whether the anchors are being drawn into this window for their
    /// depth alone (which they then leave in the depth buffer).
    bool anchorsLeaveDepth() const { return anchorsDepthOnly; }
    /// Each sub-window draws its anchor into this window.
    virtual void PerformDrawIns();
    /// Draws this window's anchor into another window.
    virtual void DrawIn(Window3D* window);
    const std::list<SubWindow*>& getSubwindows() const { return subwindows; }
    SubWindow* getOverview() const { return overview; }
    int getSubwindowCount() const { return numSubwindows; }
    int getVisibleSubwindowCount() const { return numVisibleSubwindows; }
    /// Triggers windowChanged on this window's own mediator (it redraws).
    void triggerWindowChanged();
    /// The widget's Togl identifier (its path while it has none).
    std::string toglIdent() const;

    static Window3D* cast(ToglWindow* window);
    /// The window a drawing context was made for (null when none), found
    /// from the context's window identity. For drawings at or above the
    /// window layer; layers below compare context.window() alone.
    static Window3D* drawnIn(const DrawContext& context);
    /// Looks the name up as AddressLookup::findAddressIn does below the
    /// window neighbourhood; window is the one whose view owns the pose
    /// found. With report set, an item that is no window's view is an error
    /// ("Invalid window: <name>").
    static int findWindow(std::string name, Addressable*& found, Window3D*& window, unsigned char report);
    /// The 3-D cursor all windows share and draw while it is shown; made
    /// by the first window.
    static LinkageCursor*& linkageCursor;
    static void exitNextIdle() { exitFlag = true; }
    /// Ends the program now, through Tcl's exit.
    [[noreturn]] static void exitNow();
    /// Shows the bridge pane (true) or the path-planning pane of the
    /// navigation interface.
    static void setBridgeView(bool bridge);
    static unsigned windowChangedEvent();
    /// Evaluates a command of words, each one word whatever it holds, at
    /// global level in the application's interpreter; its code.
    static int evalList(const std::vector<std::string>& words);

    static int& windowToglInitialized;
    static EventType*& windowChangedInputType;
    static int& usePriorities;
    static float& currentPriorityTotal;
    static int& priorityParticipants;
    static bool& exitFlag;
    static bool& bridgeView;

protected:
    /// Makes the window's context current; true when there is one to draw
    /// into (a window without a widget draws into whatever is current).
    bool makeCurrent();
    void swapBuffers();
    void copyFrameToFront();
    void drawNotes();
    void drawLowResPass(int buffer, int index);
    /// The fast pass of everything but the widgets.
    void drawLowResScene(int buffer, int index);
    /// Draws the on-screen widgets in the eye frame of the buffer's eye,
    /// over the scene, while the scene shows them.
    void drawWidgets(int buffer);
    bool widgetsShown() const;
    /// The world point under the window point (x, y) and its depth; false
    /// where no surface lies there.
    bool surfacePointAt(int x, int y, kyrx::Point<double>& point, double& depth);
    /// The depth the scene alone gives the window point (x, y), drawn again
    /// for that pixel only (the frame on show keeps its depth there); false
    /// when the window cannot draw.
    bool sceneDepthAt(int x, int y, double& depth);
    /// Draws the shown 3-D cursor under its own pose, with the drawing
    /// window's context of the pass.
    template <class Draw>
    void drawLinkageCursor(DrawContext::Pass pass, int refinementPass, Draw draw);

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
    // The sub-windows' anchors are in the refined picture on the screen:
    // they are translucent and blend with what lies under them, so they go
    // over each refined picture once, when it is finished.
    bool anchorsRefined = false;
    bool anchorsDepthOnly = false;
    /// Per pixel from the bottom row up: whether the low-resolution frame
    /// under the refinement drew there (MarkLowResFrame).
    std::vector<bool> lowResDrawn;
    /// Notes in lowResDrawn the pixels the depth buffer holds a depth for.
    void noteDrawnPixels();
    bool wireframe;
    short transparencyLevel;
    int updateRequested;
    bool recordedFrame;
    DrawState drawState;
    WindowTextPainter textPainter{*this};
    WindowPointerLocator pointerLocator{*this};
    boost::shared_ptr<VideoRecorder> videoRecorder;
    WindowNotes* notes;
    kyrx::Color surfaceColor;
    int lastIdleSerial;
    // The read-outs were given the whole view once, while this was the main
    // window (later changes send only the parts that changed).
    bool readoutsShown = false;

    // Pointer caches, cleared by every motion event and view change.
    kyrx::Point<double> surfacePoint;
    bool surfacePointValid;
    kyrx::Point<double> nearPoint;
    kyrx::Point<double> farPoint;
    double rayHeightDifference;
    short rayState;
    kyrx::Point<double> planePoint;
    Interactor* zoomInteractor;
    Interactor* viewNudger = nullptr;
    Interactor* positionDrag = nullptr;
    QPN_Light* light;
    WindowWidgets* widgets = nullptr;
    /// The eye and screen values once a subcommand gave them instead of
    /// the linked variables.
    double* ownEye;
    int* ownScreenSize;
    double* ownScreenEdges;

public:
    /// Placement (0 left/bottom to 1 right/top), size divisor and
    /// visibility of an overlay picture.
    struct Overlay {
        float x = 1, y = 0, s = 4;
        bool shown = false;
    };
    Overlay& getWatermarkSettings() { return watermarkOverlay; }
    Overlay& getCompassSettings() { return compassOverlay; }
    /// The watermark texture of all windows; null until one is set.
    static boost::shared_ptr<TextureMap>& watermark;
    /// The compass rose and the picture of the compass points' letters.
    static boost::shared_ptr<TextureMap>& compass;
    static boost::shared_ptr<TextureMap>& compassPoints;
    /// The rose's inner and outer rings, filled when the rose is loaded.
    static float (&innerCompassX)[16], (&innerCompassY)[16];
    static float (&outerCompassX)[16], (&outerCompassY)[16];
    /// The alpha-test threshold of the compass.
    static float& compassAlpha;
    /// Draw the overlays when there is a picture and the window's flag is
    /// set; the flag of drawCompass tells a frame (true) from a refinement.
    void drawWatermark();
    void drawCompass(bool frame);

protected:
    Overlay watermarkOverlay;
    Overlay compassOverlay;



    std::list<SubWindow*> subwindows;
    SubWindow* overview;
    int numSubwindows;
    int numVisibleSubwindows;

private:
    /// Loads the overlay pictures of the application folder not loaded yet.
    static void loadOverlayPictures();
    void invalidatePointerCaches();
    void sendWorkspaceReadouts(long mask);
    void sendPointerReadouts(InputInfo* info);
    int heightExaggerationWord(const CommandWords& words, bool toScene);
    int createSubwindowWord(const CommandWords& words);
    int setWatermarkWord(const CommandWords& words);
    int screenToEyeWord(const CommandWords& words);
    int screenSpecsWord(const CommandWords& words);
    int showOverlay(int argc, const char** argv, bool compass);
    int lockToSubCommand(int argc, const char** argv);
    int inParentSubCommand(int argc, const char** argv);
    int plotPointSubCommand(int argc, const char** argv);
    int clippingPlaneSubCommand(int argc, const char** argv);
    int prioritySubCommand(int argc, const char** argv);
};

#endif
