#ifndef KYRX_ENGINE_VIEWMANAGER_H
#define KYRX_ENGINE_VIEWMANAGER_H

#include "engine/event/Interactor.h"
#include "engine/pose/PosableStateUser.h"
#include "kyrx/math/Point.h"

class DrawContext;
class EventType;
class PosableStateBase;
class PosableStateLock;
class WindowLock;
class Window3D;
class WindowAnchor;
class WindowPoseState;

/// The visible part of one or two horizontal planes, answered by
/// ViewManager::getIntersectionAtPlaneZ.
struct ViewIntersection {
    bool perspective = false;
    bool twoPlanes = false;
    bool reserved = false;
    /// The whole view volume lies between the two planes.
    bool contained = false;
    double z1 = 0, z2 = 0;
    struct Crossing {
        double x = 0, y = 0;
        bool valid = false;
    };
    /// Up to twelve crossings of the view volume's edges with each plane.
    Crossing points[2][12];
    double minY = 0, maxY = 0, minX = 0, maxX = 0;
};

/// The view of one 3-D window: its view pose, the projection for one eye
/// built from a model of the physical screen and the viewer's eye, the view
/// transforms, conversions between window pixels and world points, and
/// measures derived from them. Distances of the screen model are metres,
/// with the screen's centre as the origin of eye coordinates (x right, y up,
/// z towards the viewer); the world origin lies a little behind the screen.
///
/// All settings are read through pointers at every use, so that a linked
/// Tcl variable changed by the interface takes effect at the next frustum.
class ViewManager : public Interactor, public PosableStateUser {
public:
    ViewManager(int* width, int* height, Window3D* window, int* fishtank, int* headtracking, int* stereo,
                int* sideBySide);
    ~ViewManager() override;
    ViewManager(const ViewManager&) = delete;
    /// Copies the other view's current position, orientation and scale.
    ViewManager& operator=(const ViewManager& other);

    void setMeasurments(int* screenWidthPix, int* screenHeightPix, double* left, double* right, double* top,
                        double* bottom, int* mainRight);
    void setEyeX(double* x) { eyeX = x; }
    void setEyeY(double* y) { eyeY = y; }
    void setEyeZ(double* z) { eyeZ = z; }
    /// Unsets the view pose and returns to the mono back buffer.
    void reset();

    // Projection and transforms.
    void setEye(int eye, bool loadIdentity);
    void applyFrustum(bool loadIdentity) { setEye(eye, loadIdentity); }
    void setViewpoint(double x, double y, double z, bool loadIdentity);
    void applyTransforms(bool save);
    void pushView(bool loadIdentity);
    void popView();
    /// The captured matrices no longer describe the current transforms.
    void invalidateSavedMatrices() { matricesSaved = false; }

    void setPerspective(int p);
    int getPerspective() const { return perspective; }
    void setPerspectiveWidthRatio(float r);
    float getPerspectiveWidthRatio() const { return perspectiveWidthRatio; }
    void setPerspectiveHeightRatio(float r);
    float getPerspectiveHeightRatio() const { return perspectiveHeightRatio; }
    void setDistanceToFarPlane(double d);
    double getDistanceToFarPlane() const { return farDistance; }
    PosableStateBase* getPerspectivePosable() const;
    void setHeightExaggeration(float e);
    void setLocalHeightExaggeration(float e);
    float getHeightExaggeration() const;

    void resetViewportOffsets(int x, int y)
    {
        viewportOffsetX = x;
        viewportOffsetY = y;
    }
    int getEye() const { return eye; }
    int getEyeBuffer() const { return eyeBuffer; }
    double getEyeX() const { return *eyeX; }
    double getEyeY() const { return *eyeY; }
    double getEyeZ() const { return *eyeZ; }
    double getScreenLeft() const { return *screenLeft; }
    double getScreenRight() const { return *screenRight; }
    double getScreenTop() const { return *screenTop; }
    double getScreenBottom() const { return *screenBottom; }
    int getScreenWidth() const { return *screenWidthPix; }
    int getScreenHeight() const { return *screenHeightPix; }
    int get_ssstereo_flag() const { return *sideBySideFlag; }
    Window3D* getParentWin() const { return window; }
    float getMaxOrientationChange() const { return maxHeadingChange; }
    void resetMaxOrientationChange(float v) { maxHeadingChange = v; }

    // Measures and picking; each first brings stale information up to date.
    void updateViewInfo();
    /// The captured matrices and viewport; null when stale and update is false.
    const double* getProjectionMatrix(bool update);
    const double* getModelMatrix(bool update);
    const int* getViewport(bool update);
    /// A window point (pixels, y downwards; z a depth in 0..1, or outside it
    /// to read the depth buffer) to a point relative to the reference point.
    bool getWindowPoint(kyrx::Point<double>& windowPoint, kyrx::Point<double>& worldOut);
    bool getWorldPoint(kyrx::Point<double>& windowPoint, kyrx::Point<double>& worldOut);
    bool getWorldPoint(const kyrx::Point<double>& windowPoint, kyrx::Point<double>& worldOut)
    {
        kyrx::Point<double> p = windowPoint;
        return getWorldPoint(p, worldOut);
    }
    bool plotWorldPoint(const kyrx::Point<double>& world, kyrx::Point<double>& windowOut);
    bool pointIsOnScreen(const kyrx::Point<double>& world, double margin, double* depthOut = nullptr);
    double getPixelSize();
    double getPixelSizeAt(const kyrx::Point<double>& point);
    double getDistanceToScreen();
    double getCenterToScreenDistance();
    double getCenterToEyepoint();
    kyrx::Point<double> getReferencePoint();
    kyrx::Point<double> getScreenCenterPoint();
    kyrx::Point<double> getEyePoint();
    kyrx::Point<double> getCorner(int i);
    double getZComponentOfUnderPlane();
    double getZComponentOfAbovePlane();
    /// The visible part of the plane at height z, or null when the view
    /// volume lies wholly above or below it. Without a record the answer
    /// belongs to the caller.
    ViewIntersection* getIntersectionAtPlaneZ(double z, double tolerance, ViewIntersection* record = nullptr);
    ViewIntersection* getIntersectionAtPlaneZ(double z1, double z2, double tolerance,
                                              ViewIntersection* record = nullptr);
    bool getIntersectionAtLineY(ViewIntersection*, double, double) { return false; }
    /// Marks the view information and the extra information stale.
    void viewUpdated();
    /// Fills the view part of a drawing context with the view as it stands
    /// (bringing the measures up to date first): reference point, eye and
    /// screen-centre points, orientation, scale, exaggeration, projection,
    /// pixel size and the eye drawn. Called once the pass's transforms are
    /// applied, so that the matrices are the pass's.
    void fillView(DrawContext& context);

    // Couplings of the view.
    /// Couples the view to an object's pose: with mask -1, relative
    /// translation and scale, localized to the object's frame and dynamic
    /// when the object's pose has an orientation.
    void lockTo(PosableStateUser* object, long mask);
    /// This view's coupling to its parent window manages the other view's pose.
    void lockTo(ViewManager* otherView);
    void unlockFromObject();
    /// The pose the view is locked to, or null.
    PosableStateBase* getObjectLockedTo() const;
    PosableStateLock* getLockToObject() const { return lockToObject; }
    WindowLock* getLockToParent() const { return lockToParent; }
    /// Adds or removes components of the coupling to the parent window.
    void lock(long mask);
    void unlock(long mask);
    /// The parent coupling's type as seen from the view (0 without one).
    long getLockType() const;
    /// Applies the parent coupling at once: the parent follows this view
    /// (mask with 0x2000000) or this view its parent; then takes the
    /// offsets anew.
    void setView(long mask);

    // The view's proxy: how the view shows in the windows it is drawn in.
    /// Whether the proxy is drawn at all.
    void setVisible(bool visible);
    bool isAnchorVisible() const;
    /// A minimised view shows only its flag pole.
    void setMinimized(bool minimized);
    bool isAnchorMinimized() const;
    WindowAnchor* getAnchor() const { return anchor; }
    /// Lets the proxy take part in the picking round under way.
    void enablePick();
    /// Draws the proxy of this view into another window. Answers 1.
    int DrawIn(Window3D* window);

    // Input and pose changes.
    int HandleInput(unsigned code, InputInfo* info) override;
    /// Of the custom events only spaceWarped.
    bool takesEvent(unsigned code) override;
    void PoseChanged(PosableStateBase* pose, long mask) override;
    void PoseContinuouslyChanging(PosableStateBase* pose, unsigned char starting) override;
    void PoseReplaced(PosableStateBase* old, PosableStateBase* replacement) override;

    int perform(int argc, const char** argv, Tcl_Interp* interp) override;
    int list(Tcl_Interp* interp) override;
    DottedAddress* getAddress() override;

    static unsigned viewChangedEvent();
    static unsigned viewStabilizedEvent();
    static unsigned spaceWarpedEvent();
    static EventType*& viewChangedInputType;
    static EventType*& viewStabilizedInputType;
    static EventType*& spaceWarpedInputType;

    /// The global vertical exaggeration.
    static float& heightExaggeration;
    /// Sub-windows follow their position on the screen (Tcl "viewMovesWithWindow").
    static int& viewMovesWithWindow;
    static const double radiusOfWorkspaceCenter;

private:
    void updateExtraViewInfo();
    void updateCornerInfo();
    void markAllStale();
    /// A setting of the projection changed: the window redraws.
    void projectionChanged();
    /// Brings the view information up to date when asked; whether it is.
    bool viewInfoReady(bool update);
    void triggerOnWindow(unsigned code, void* first, void* second);
    double viewScale();

    bool matricesSaved;
    Window3D* window;
    WindowPoseState* perspectivePose;
    WindowLock* lockToParent;
    PosableStateLock* lockToObject;
    float localHeightExaggeration;
    bool localExaggerationInUse;
    float perspectiveWidthRatio;
    float perspectiveHeightRatio;
    float maxHeadingChange;
    float lastHeading;
    double workspaceCenterDepth;
    double centerToEyepoint;
    double centerToScreen;
    double screenDistance;
    double farDistance;
    double referenceLength;
    double halfEyeSeparation;
    int* width;
    int* height;
    int viewportOffsetX;
    int viewportOffsetY;
    bool cornersValid;
    kyrx::Point<double> corners[8];
    kyrx::Point<double> cornerMin;
    kyrx::Point<double> cornerMax;
    double underPlaneValue;
    double abovePlaneValue;
    int perspective;
    bool referencePointValid;
    kyrx::Point<double> referencePoint;
    bool viewInfoValid;
    double savedProjection[16];
    double savedModelview[16];
    int savedViewport[4];
    int eye;
    int eyeBuffer;
    int* fishtankFlag;
    int* headtrackingFlag;
    double distanceToScreen;
    double pixelSize;
    ViewIntersection* spareIntersection;
    bool extraInfoValid;
    kyrx::Point<double> screenCenterPoint;
    kyrx::Point<double> eyePoint;
    int* stereoFlag;
    int* sideBySideFlag;
    int* screenWidthPix;
    int* screenHeightPix;
    double* screenLeft;
    double* screenRight;
    double* screenTop;
    double* screenBottom;
    double* eyeX;
    double* eyeY;
    double* eyeZ;
    int* mainRight;
    WindowAnchor* anchor = nullptr;
};

#endif
