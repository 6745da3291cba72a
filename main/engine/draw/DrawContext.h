#ifndef KYRX_ENGINE_DRAWCONTEXT_H
#define KYRX_ENGINE_DRAWCONTEXT_H

#include "kyrx/math/Point.h"

class DrawState;
class PointerLocator;
class TextPainter;

/// What a drawing is told about the pass it is drawn in: the view (where
/// the eye is, how the view is turned and scaled, the projection), the
/// stereo eye, the pass and transparency level, whether a frame is being
/// recorded, the text painter, the OpenGL context and the window. The
/// window that draws makes one for each pass and hands it down; drawings
/// read it and never ask the window back. A context made without a window
/// has no view: the reference point is the origin, the view scale and the
/// height exaggeration are 1, there is no projection, no text painter and
/// no window.
///
/// A value, cheap to copy: a collection hands a child a copy at another
/// transparency level.
class DrawContext {
public:
    /// The pass a drawing is made in: the fast picture of a frame, a step
    /// of the refinement that follows it, the 2-D overlays, the picking
    /// round, or a feedback pass that measures what would be drawn.
    enum class Pass : unsigned char { LowResolution, Refinement, Overlay, Picking, Feedback };

    /// What the window's view fills in.
    struct View {
        /// Scene coordinates are drawn relative to this point (the view's
        /// position): a pose translates by its position minus this.
        kyrx::Point<double> referencePoint{0, 0, 0};
        /// The viewer's eye and the centre of the screen, in scene
        /// coordinates; invalid when they cannot be found.
        kyrx::Point<double> eyePoint = kyrx::Point<double>::Invalid();
        kyrx::Point<double> screenCentre = kyrx::Point<double>::Invalid();
        /// The view's orientation: pitch, heading and roll, in degrees.
        kyrx::Point<double> orientation{0, 0, 0};
        double scale = 1;
        float heightExaggeration = 1;
        bool perspective = true;
        /// The scene size of a pixel on the screen plane, and the scene
        /// distance from the eye to the screen plane.
        double pixelSize = 0;
        double distanceToScreen = 0;
        /// The scene distance from the centre of the view to the screen
        /// plane.
        double centreToScreen = 0;
        /// The projection and model-view matrices (column-major) and the
        /// viewport the view drew with, when hasMatrices.
        bool hasMatrices = false;
        double projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        double modelview[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        int viewport[4] = {0, 0, 0, 0};
        /// The corners of the view volume in scene coordinates (bit 2 of the
        /// index the right side, bit 1 the top, bit 0 the far plane), and the
        /// z components of the normals of its lower and upper side planes,
        /// when hasVolume.
        bool hasVolume = false;
        kyrx::Point<double> volumeCorners[8];
        double underPlaneZ = 0;
        double abovePlaneZ = 0;
        /// The window's size in pixels.
        int width = 0;
        int height = 0;
        /// The OpenGL colour buffer of the eye drawn (GL_BACK, GL_BACK_LEFT,
        /// GL_FRONT_RIGHT, GL_COLOR_ATTACHMENT0, ...).
        int eye = 0x0405;
    };

    /// Opaque: the identity of the window drawn in, compared and never
    /// looked into.
    typedef const void* WindowId;

    DrawContext() = default;

    // ---- the view
    /// Whether a view filled the context.
    bool hasView() const { return hasView_; }
    const View& view() const { return view_; }
    const kyrx::Point<double>& referencePoint() const { return view_.referencePoint; }
    const kyrx::Point<double>& eyePoint() const { return view_.eyePoint; }
    const kyrx::Point<double>& screenCentre() const { return view_.screenCentre; }
    const kyrx::Point<double>& orientation() const { return view_.orientation; }
    double pitch() const { return view_.orientation[0]; }
    double heading() const { return view_.orientation[1]; }
    double roll() const { return view_.orientation[2]; }
    double viewScale() const { return view_.scale; }
    float heightExaggeration() const { return view_.heightExaggeration; }
    bool isPerspective() const { return view_.perspective; }
    double pixelSize() const { return view_.pixelSize; }
    /// The scene size of a pixel at the point (scene coordinates): in
    /// perspective it grows with the point's distance from the eye along
    /// the line of sight.
    double pixelSizeAt(const kyrx::Point<double>& point) const;
    double distanceToScreen() const { return view_.distanceToScreen; }
    double centreToScreen() const { return view_.centreToScreen; }
    bool hasProjection() const { return hasView_ && view_.hasMatrices; }
    const double* projectionMatrix() const { return view_.projection; }
    const double* modelviewMatrix() const { return view_.modelview; }
    const int* viewport() const { return view_.viewport; }
    bool hasVolume() const { return hasView_ && view_.hasVolume; }
    const kyrx::Point<double>& volumeCorner(int i) const { return view_.volumeCorners[i]; }
    double underPlaneZ() const { return view_.underPlaneZ; }
    double abovePlaneZ() const { return view_.abovePlaneZ; }
    int windowWidth() const { return view_.width; }
    int windowHeight() const { return view_.height; }
    /// Where a scene point shows in the window: x and y in pixels from the
    /// top left, z its depth (0..1); false without a projection.
    bool worldToWindow(const kyrx::Point<double>& world, kyrx::Point<double>& window) const;
    /// Whether the scene point shows within margin pixels of the window,
    /// and its depth there.
    bool pointIsOnScreen(const kyrx::Point<double>& world, double margin, double* depth = nullptr) const;

    // ---- stereo
    bool isStereo() const { return stereo_; }
    /// Each eye in one half of the window.
    bool isSideBySide() const { return sideBySide_; }
    /// 0 the left eye, 1 the right.
    int dominantEye() const { return dominantEye_; }
    /// The colour buffer of the eye drawn.
    int eye() const { return view_.eye; }

    // ---- the pass
    Pass pass() const { return pass_; }
    bool isPicking() const { return pass_ == Pass::Picking; }
    /// In a refinement, the eye index the objects are handed: 2 in mono,
    /// in stereo 0 or 1 for the eye drawn.
    int refinementPass() const { return refinementPass_; }
    /// The transparency level drawn: 0 opaque geometry, then 1 up to the
    /// scene's highest level.
    short transparencyLevel() const { return transparencyLevel_; }
    /// True while a movie frame or a screenshot is drawn (offscreen, at full
    /// detail).
    bool isRecording() const { return recording_; }

    // ---- what the drawing draws with
    /// The window's text; null when there is none.
    const TextPainter* textPainter() const { return painter_; }
    /// Where the window's pointer points; null when there is no window.
    const PointerLocator* pointerLocator() const { return pointer_; }
    /// The OpenGL context drawn into (what per-context display lists and
    /// textures are kept for); null outside a window's pass.
    const void* glContext() const { return glContext_; }
    /// The window drawn in (null when none): an object drawn in one window
    /// alone compares it.
    WindowId window() const { return window_; }
    /// The frame's modes and attributes, changed through a DrawStateScope.
    DrawState& state() const;
    /// How many changes of the scene the windows were told of before this
    /// pass (from 1; 0 where none are counted: outside a window, in a
    /// recorded frame, while the scene changes with time): what a drawing
    /// kept from a pass at the same count, in the same view, stands as it
    /// was, as far as the objects tell their changes (as the idle cycle
    /// takes them: a scene not told of a change is not drawn again).
    unsigned long sceneChanges() const { return sceneChanges_; }

    // ---- filled by the window
    void setView(const View& view)
    {
        view_ = view;
        hasView_ = true;
    }
    void setStereo(bool stereo, bool sideBySide, int dominantEye)
    {
        stereo_ = stereo;
        sideBySide_ = sideBySide;
        dominantEye_ = dominantEye;
    }
    void setPass(Pass pass, int refinementPass = 0)
    {
        pass_ = pass;
        refinementPass_ = refinementPass;
    }
    void setTransparencyLevel(short level) { transparencyLevel_ = level; }
    void setRecording(bool recording) { recording_ = recording; }
    void setTextPainter(const TextPainter* painter) { painter_ = painter; }
    void setPointerLocator(const PointerLocator* pointer) { pointer_ = pointer; }
    void setGLContext(const void* context) { glContext_ = context; }
    void setWindow(WindowId window) { window_ = window; }
    void setState(DrawState* state) { state_ = state; }
    void setSceneChanges(unsigned long changes) { sceneChanges_ = changes; }

    /// A copy of this context at another transparency level.
    DrawContext atTransparencyLevel(short level) const
    {
        DrawContext copy(*this);
        copy.transparencyLevel_ = level;
        return copy;
    }

private:
    View view_;
    bool hasView_ = false;
    bool stereo_ = false;
    bool sideBySide_ = false;
    bool recording_ = false;
    Pass pass_ = Pass::LowResolution;
    short transparencyLevel_ = 0;
    int dominantEye_ = 0;
    int refinementPass_ = 0;
    const TextPainter* painter_ = nullptr;
    const PointerLocator* pointer_ = nullptr;
    const void* glContext_ = nullptr;
    WindowId window_ = nullptr;
    DrawState* state_ = nullptr;
    unsigned long sceneChanges_ = 0;
};

#endif
