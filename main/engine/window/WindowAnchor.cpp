/*
 * Draws a view's proxy into a given window and lets the user drag the view by it. DrawIn reads the
 * reference and eye points from the view manager, derives offsets, outline and tether ends for the
 * drawing window, and paints from them. renderPickableObject draws from that same stored state, so
 * a pick meets the geometry of the last DrawIn. A hit reaches pickAction, which pushes this object
 * as an interactor; HandleInput then moves the view pose until the button is released.
 * dragViewManager is set from the pick on, dragging only once the press itself has been handled.
 */
#include "engine/window/WindowAnchor.h"

#include "engine/event/InputInfo.h"
#include "engine/event/InputMediator.h"
#include "engine/pose/PosableStateBase.h"
#include "engine/pose/PosableStateInfo.h"
#include "engine/window/SubWindow.h"
#include "engine/window/ViewManager.h"
#include "engine/window/Window3D.h"
#include "engine/window/WindowInput.h"
#include "utilities/EngineContext.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

// Bound to the engine context, so all anchors compare their pickPhase with one shared value and a
// single nextPick changes the round for all of them.
int& WindowAnchor::pickMatch = engineContext.pickMatch;

namespace {

// The grid indexes of the outline's points: the corners and the centre.
enum { TopLeft = 0,
       TopMiddle,
       TopRight,
       LeftMiddle,
       Centre,
       RightMiddle,
       BottomLeft,
       BottomMiddle,
       BottomRight };

void vertex(const float* p)
{
    glVertex3f(p[0], p[1], p[2]);
}

// Subtracts in double and narrows afterwards. With 5000000.25 and an origin of 5000000 the result
// is 0.25, which a float of the full coordinate could not hold.
void setOffset(float* out, const kyrx::Point<double>& p, const kyrx::Point<double>& origin)
{
    for (int i = 0; i < 3; ++i)
        out[i] = static_cast<float>(p[i] - origin[i]);
}

// Stores an 8-bit flag unless the argument lies below -1; answers the flag.
int storeFlag(unsigned char& flag, int value)
{
    // -1 is stored as 255, which the plain on/off tests count as on and tethersShown treats as a
    // third state. The answer is then 255, not -1.
    if (value >= -1)
        flag = static_cast<unsigned char>(value);
    return flag;
}

float storeLevel(float& field, float value)
{
    // Zero is a valid level and is stored. A negative value or a NaN fails the test and only reads
    // the field; there is no upper limit.
    if (value >= 0)
        field = value;
    return field;
}

} // namespace

// The mask 0x6 joins the two action bits, 0x2 and 0x4, that pickAction tests. Both points start
// invalid, so a pick before the first DrawIn draws nothing, and pickPhase starts at -1, which
// matches neither value that nextPick sets.
WindowAnchor::WindowAnchor(ViewManager* manager, Window3D* w)
    : Interactor("proxy", 1),
      Pickable(0x6),
      window(w),
      viewManager(manager),
      viewPose(manager ? manager->getPosable() : nullptr),
      dragViewManager(nullptr),
      visible(1),
      dragging(0),
      minimized(0),
      proxyMode(1),
      pickProxyFlag(1),
      showTethersFlag(1),
      showFlagpoleFlag(1),
      showEyepointFlag(1),
      showCenterFlag(1),
      proxyAlpha(0.3f),
      tetherAlpha(0.4f),
      flagpoleAlpha(0.5f),
      centerAlpha(0.5f),
      lineWidth(1.0f),
      pickPhase(-1),
      outline{},
      viewedScale(1),
      reference(kyrx::Point<double>::Invalid()),
      eyePoint(kyrx::Point<double>::Invalid()),
      referenceOffset{0, 0, 0},
      eyeOffset{0, 0, 0},
      tetherEndsValid(false)
{
}

WindowAnchor::~WindowAnchor() = default;

// The pose pointer is cached, so this has to run whenever the view manager gets another pose.
// Without a manager it becomes null, and DrawIn then draws nothing.
void WindowAnchor::UpdatePose()
{
    viewPose = viewManager ? viewManager->getPosable() : nullptr;
}

// Mode 0 hides the outline and the eye point, 2 reduces an orthographic box to its middle slice,
// and 3 draws a line triangle instead of faces. Other values, -1 included, give the full form.
int WindowAnchor::showProxy(int mode)
{
    if (mode >= -1)
        proxyMode = mode;
    return proxyMode;
}
int WindowAnchor::pickProxy(int on) { return storeFlag(pickProxyFlag, on); }
int WindowAnchor::showTethers(int on) { return storeFlag(showTethersFlag, on); }
int WindowAnchor::showFlagpole(int on) { return storeFlag(showFlagpoleFlag, on); }
int WindowAnchor::showEyepoint(int on) { return storeFlag(showEyepointFlag, on); }
int WindowAnchor::showCenter(int on) { return storeFlag(showCenterFlag, on); }
float WindowAnchor::proxyLineWidth(float width) { return storeLevel(lineWidth, width); }
float WindowAnchor::proxyStrength(float alpha) { return storeLevel(proxyAlpha, alpha); }
float WindowAnchor::tetherStrength(float alpha) { return storeLevel(tetherAlpha, alpha); }
float WindowAnchor::flagpoleStrength(float alpha) { return storeLevel(flagpoleAlpha, alpha); }
float WindowAnchor::centerStrength(float alpha) { return storeLevel(centerAlpha, alpha); }

// Grows with the ratio of the scales, linearly below 5 and by a double logarithm from there on, so
// that a much closer view does not push the far layer out of range. The branches meet at 5: 5 *
// 0.0314 + 0.1 = 0.257, and ln(ln 5) * 0.33 + 0.1 is also about 0.257. A ratio near 1 must stay
// out of the second branch, as the inner logarithm tends to 0 there.
double WindowAnchor::lift(double viewed, double drawing)
{
    const double ratio = viewed / drawing;
    if (5 * drawing > viewed)
        return ratio * 0.0314 + 0.1;
    return std::log(std::log(ratio)) * 0.33 + 0.1;
}

// Compares the point with the frame's two diagonals to find the side it faces, and answers that
// side's two corners. For a 200 by 100 frame at (0, 0) and the point (300, 50), dx is 200, dy is 0
// and slope is 100; both tests hold, giving (200, 0) and (200, 100), the right side.
void WindowAnchor::tetherEnds(float x0, float y0, float sw, float sh, float rx, float ry, float ends[4])
{
    const float dx = (rx - x0) - sw / 2, dy = (ry - y0) - sh / 2;
    // A frame without width would divide by zero; with slope 0 only the sign of dy decides.
    const float slope = sw != 0 ? sh * dx / sw : 0;
    if (dy <= slope) {
        ends[0] = x0 + sw;
        ends[1] = y0;
    } else {
        ends[0] = x0;
        ends[1] = y0 + sh;
    }
    if (-slope <= dy) {
        ends[2] = x0 + sw;
        ends[3] = y0 + sh;
    } else {
        ends[2] = x0;
        ends[3] = y0;
    }
}

bool WindowAnchor::tethersShown() const
{
    // 1 shows the tethers at any time and 0 hides them; another value, such as the 255 stored for
    // -1, shows them only while a drag has set dragViewManager.
    return showTethersFlag == 1 || (showTethersFlag != 0 && dragViewManager);
}

// Turns the corners of V's viewport into world points at two depths: layer 0 at depth 0, layer 1
// at the depth found at the end of the first round. The result is in world coordinates; DrawIn
// makes it relative to the drawing window's position.
void WindowAnchor::computeOutline(double lambda)
{
    const int* viewport = viewManager->getViewport(true);
    const double W = viewport ? viewport[2] : 0, H = viewport ? viewport[3] : 0;
    double d = 0;
    for (auto& layer : outline) {
        const double corners[4][2] = {{0, 0}, {W, 0}, {W, H}, {0, H}};
        const int grid[4] = {TopLeft, TopRight, BottomRight, BottomLeft};
        for (int c = 0; c < 4; ++c) {
            kyrx::Point<double> at(corners[c][0], corners[c][1], d), world;
            // A corner without a world point falls back to the origin, so the layer never keeps a
            // value from an earlier call.
            if (!viewManager->getWorldPoint(at, world))
                world = kyrx::Point<double>(0, 0, 0);
            for (int i = 0; i < 3; ++i)
                layer[grid[c]][i] = static_cast<float>(world[i]);
        }
        auto average = [&layer](int into, int a, int b) {
            for (int i = 0; i < 3; ++i)
                layer[into][i] = (layer[a][i] + layer[b][i]) / 2;
        };
        // The edge midpoints and the centre are derived from the corners, which must be filled in
        // first.
        average(TopMiddle, TopLeft, TopRight);
        average(BottomMiddle, BottomLeft, BottomRight);
        average(LeftMiddle, TopLeft, BottomLeft);
        average(RightMiddle, TopRight, BottomRight);
        average(Centre, TopLeft, BottomRight);
        kyrx::Point<double> r;
        // With the reference at depth 0.5 and a lambda of 0.163 (scale ratio 2), the far layer
        // lies at 0.663. At 0.95 the sum would be 1.113 and is cut to 1, the far end of the depth
        // range. If the reference cannot be plotted, the far end is used directly.
        d = viewManager->plotWorldPoint(reference, r) ? r[2] + lambda : 1;
        if (proxyMode == 3)
            d = 0.98;
        if (d > 1)
            d = 1;
    }
}

int WindowAnchor::DrawIn(Window3D* w)
{
    // Leaves before the matrix push, so the stack stays balanced.
    if (!visible || !w || !viewManager || !viewPose || !w->getViewInfo() || !w->getPoseInfo())
        return 1;
    ViewManager* drawing = w->getViewInfo();
    const float sW = static_cast<float>(w->getPoseInfo()->getScale(PoseMask::CurrentScale));
    const kyrx::Point<double> cW = w->getPoseInfo()->getPosition(PoseMask::CurrentPosition);
    glPushMatrix();
    viewedScale = viewPose->getScale(PoseMask::CurrentScale);
    reference = viewManager->getReferencePoint();
    eyePoint = viewManager->getEyePoint();
    // An invalid point leaves its old offset in place, so whoever uses an offset must first test
    // the point with IsValid.
    if (reference.IsValid())
        setOffset(referenceOffset, reference, cW);
    if (eyePoint.IsValid())
        setOffset(eyeOffset, eyePoint, cW);
    // The outline makes sense only where V is zoomed in further than the drawing window; at equal
    // scales it is left out.
    const bool inside = sW < viewedScale && reference.IsValid();
    if (inside && !minimized) {
        computeOutline(lift(viewedScale, sW));
        for (auto& layer : outline)
            for (auto& p : layer)
                for (int i = 0; i < 3; ++i)
                    p[i] -= static_cast<float>(cW[i]);
    }
    // Null when V's window is not a sub-window; there is then no frame to tie to, and
    // tetherEndsValid stays false.
    auto* sub = dynamic_cast<SubWindow*>(window);
    tetherEndsValid = false;
    kyrx::Point<double> r;
    if (sub && reference.IsValid() && drawing->plotWorldPoint(reference, r)) {
        float ends[4];
        tetherEnds(static_cast<float>(sub->getX(0)), static_cast<float>(sub->getY(0)),
                   static_cast<float>(sub->getOuterWidth()), static_cast<float>(sub->getOuterHeight()),
                   static_cast<float>(r[0]), static_cast<float>(r[1]), ends);
        // The small depth of 0.01 puts the frame ends of the tethers close to the viewer. The
        // second conversion is skipped if the first fails, so tetherEnd may be read only when
        // tetherEndsValid is set.
        kyrx::Point<double> a(ends[0], ends[1], 0.01), b(ends[2], ends[3], 0.01);
        tetherEndsValid = drawing->getWindowPoint(a, tetherEnd[0]) && drawing->getWindowPoint(b, tetherEnd[1]);
    }
    if (inside && proxyMode != 0 && !minimized && showEyepointFlag) {
        glLineWidth(lineWidth);
        DrawEyepointLines();
    }
    glDepthMask(w->anchorsLeaveDepth() ? GL_TRUE : GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (inside && !minimized && showCenterFlag)
        DrawCross();
    if (sub && sub->IsVisible() && tethersShown())
        drawTethers(w);
    // Drawn even when V is minimised or not zoomed in further, since the pole is what a user picks
    // to restore a minimised sub-window.
    DrawFlagPole(w, 0);
    glColor4f(1, 1, 1, proxyAlpha);
    if (inside && proxyMode != 0 && !minimized) {
        if (proxyMode == 3) {
            if (eyePoint.IsValid()) {
                // Draws the triangle from the eye point to the far layer's top edge twice, a thin
                // strong line under a wide faint one; a lineWidth of 1 gives widths of 1.5 and 3.
                for (int pass = 0; pass < 2; ++pass) {
                    if (pass == 0) {
                        glLineWidth(lineWidth / 2 + 1);
                        glColor4f(0.5f, 0.5f, 0.3f, 0.8f);
                    } else {
                        glLineWidth(lineWidth + 2);
                        glColor4f(0.9f, 0.8f, 0.4f, 0.3f);
                    }
                    glBegin(GL_LINE_STRIP);
                    vertex(outline[1][TopLeft]);
                    vertex(eyeOffset);
                    vertex(outline[1][TopRight]);
                    vertex(outline[1][TopLeft]);
                    glEnd();
                }
            }
        } else {
            // The result of EnableClippingPlanes selects the form DrawBox uses for a perspective
            // view. The planes must be disabled again before anything else is drawn.
            DrawBox(window->EnableClippingPlanes());
            window->DisableClippingPlanes();
        }
    }
    glDepthMask(GL_TRUE);
    // GL_BLEND stays enabled; the factors one and zero make later drawing replace the pixels as if
    // it were off.
    glBlendFunc(GL_ONE, GL_ZERO);
    glLineWidth(1);
    glPopMatrix();
    return 1;
}

void WindowAnchor::DrawEyepointLines()
{
    if (!eyePoint.IsValid())
        return;
    // Half the cube's edge, in world units. It shrinks as V zooms in: a scale of 0.001 gives 20, a
    // scale of 0.01 gives 2.
    const float e = static_cast<float>(0.02 / viewPose->getScale(PoseMask::CurrentScale));
    const kyrx::Point<double> angles = viewPose->getOrientationAxis(PoseMask::CurrentOrientation);
    glPushMatrix();
    glTranslatef(eyeOffset[0], eyeOffset[1], eyeOffset[2]);
    glRotated(-angles[1], 0, 0, 1);
    glRotated(-angles[0], 1, 0, 0);
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 0) {
            glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
            glColor4f(0, 0, 0, 1);
        } else {
            glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
            glColor4f(1, 1, 0.5f, 1);
        }
        glBegin(GL_QUADS);
        // Each round adds one face per axis at c = -e or c = e, so two rounds make the six faces.
        for (float s = -1; s <= 1; s += 2) {
            const float c = s * e;
            glVertex3f(-e, -e, c);
            glVertex3f(e, -e, c);
            glVertex3f(e, e, c);
            glVertex3f(-e, e, c);
            glVertex3f(-e, c, -e);
            glVertex3f(e, c, -e);
            glVertex3f(e, c, e);
            glVertex3f(-e, c, e);
            glVertex3f(c, -e, -e);
            glVertex3f(c, e, -e);
            glVertex3f(c, e, e);
            glVertex3f(c, -e, e);
        }
        glEnd();
    }
    glPopMatrix();
    // The fill mode is global state and the first pass switched it to lines; later faces rely on
    // it being filled.
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glColor4f(1, 1, 0.5f, 1);
    glBegin(GL_LINES);
    vertex(eyeOffset);
    // Offsets are relative to the drawing window's position, so z = 0 is the height of that
    // position, not world height 0.
    glVertex3f(eyeOffset[0], eyeOffset[1], 0);
    glEnd();
}

// Draws a vertical arm and one horizontal arm turned with V's heading. Their half length, 0.13 /
// viewedScale, uses the scale stored by the last DrawIn.
void WindowAnchor::DrawCross()
{
    if (!reference.IsValid())
        return;
    const float k = static_cast<float>(0.13 / viewedScale);
    const double heading = viewPose->getOrientationAxis(PoseMask::CurrentOrientation)[1];
    glPushMatrix();
    glTranslatef(referenceOffset[0], referenceOffset[1], referenceOffset[2]);
    glRotated(-heading, 0, 0, 1);
    glLineWidth(2);
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 0)
            glColor4f(0.5f, 0.5f, 0.5f, 0.8f * centerAlpha);
        else
            glColor4f(1, 1, 1, centerAlpha);
        glBegin(GL_LINES);
        glVertex3f(0, 0, k);
        glVertex3f(0, 0, -k);
        glVertex3f(k, 0, 0);
        glVertex3f(-k, 0, 0);
        glEnd();
    }
    glPopMatrix();
}

// Joins the two outline layers into a box for an orthographic view, or the eye point to the far
// layer for a perspective one. Both forms need a valid eye point.
void WindowAnchor::DrawBox(int clipped)
{
    if (!eyePoint.IsValid())
        return;
    glColor4f(1, 1, 1, proxyAlpha);
    const auto& P0 = outline[0];
    const auto& P1 = outline[1];
    auto quad = [](const float* a, const float* b, const float* c, const float* d) {
        vertex(a);
        vertex(b);
        vertex(c);
        vertex(d);
    };
    auto triangle = [this](const float* a, const float* b) {
        vertex(eyeOffset);
        vertex(a);
        vertex(b);
    };
    if (viewManager->getPerspective() == 0) {
        glBegin(GL_QUADS);
        if (proxyMode != 2) {
            quad(P1[TopLeft], P1[TopRight], P0[TopRight], P0[TopLeft]);
            quad(P1[BottomLeft], P1[BottomRight], P0[BottomRight], P0[BottomLeft]);
            quad(P1[TopLeft], P1[BottomLeft], P0[BottomLeft], P0[TopLeft]);
            quad(P1[TopRight], P1[BottomRight], P0[BottomRight], P0[TopRight]);
        }
        quad(P1[LeftMiddle], P1[RightMiddle], P0[RightMiddle], P0[LeftMiddle]);
        glEnd();
    } else if (!clipped) {
        // Without clipping, only upright and level slices through the axis are drawn. The upper
        // half of the upright one has full strength, the rest 0.625 of it: 0.1875 for a proxyAlpha
        // of 0.3.
        glBegin(GL_TRIANGLES);
        triangle(P1[TopMiddle], P1[Centre]);
        glEnd();
        glColor4f(1, 1, 1, 0.625f * proxyAlpha);
        glBegin(GL_TRIANGLES);
        triangle(P1[LeftMiddle], P1[RightMiddle]);
        triangle(P1[BottomMiddle], P1[Centre]);
        glEnd();
    } else {
        glBegin(GL_TRIANGLES);
        // With clipping, the four sides of the pyramid are drawn along with the level slice.
        triangle(P1[TopLeft], P1[TopRight]);
        triangle(P1[TopLeft], P1[BottomLeft]);
        triangle(P1[LeftMiddle], P1[RightMiddle]);
        triangle(P1[TopRight], P1[BottomRight]);
        triangle(P1[BottomLeft], P1[BottomRight]);
        glEnd();
    }
}

void WindowAnchor::DrawFlagPole(Window3D* w, unsigned char pickForm)
{
    ViewManager* drawing = w ? w->getViewInfo() : nullptr;
    kyrx::Point<double> r;
    if (!drawing || !reference.IsValid() || !drawing->plotWorldPoint(reference, r))
        return;
    glColor4f(1, 1, 1, flagpoleAlpha);
    glLineWidth(2);
    if (pickForm) {
        // The pickable form is one rectangle, 7 wide and 47 high, that covers the square, the pole
        // and the flag. Window y grows downwards here, so the top is at r[1] - 43.5.
        kyrx::Point<double> a(r[0] - 3.5, r[1] + 3.5, r[2]), b(r[0] + 3.5, r[1] - 43.5, r[2]), A, B;
        if (!drawing->getWindowPoint(a, A) || !drawing->getWindowPoint(b, B))
            return;
        glBegin(GL_QUADS);
        glVertex3d(A[0], A[1], A[2]);
        glVertex3d(A[0], B[1], B[2]);
        glVertex3d(B[0], B[1], B[2]);
        glVertex3d(B[0], A[1], A[2]);
        glEnd();
        return;
    }
    const int* viewport = drawing->getViewport(true);
    const int width = viewport ? viewport[2] : w->getWidth(), height = viewport ? viewport[3] : w->getHeight();
    // The pole keeps its size on the screen at any scale, so both matrices are replaced by a
    // projection in window units and restored below.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluOrtho2D(0, width, 0, height);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // y is flipped because the projection counts from the bottom. gluOrtho2D maps z to depth (1 -
    // z) / 2, so 1 - 2 * r[2] gives back the depth of the reference: 0.25 becomes z = 0.5 and then
    // depth 0.25 again. Terrain in front can therefore hide the pole.
    const double x = r[0], y = height - r[1], z = 1 - 2 * r[2];
    if (showFlagpoleFlag) {
        glBegin(GL_LINES);
        glVertex3d(x, y, z);
        glVertex3d(x, y + 36.5, z);
        glEnd();
        glBegin(GL_LINE_STRIP);
        glVertex3d(x - 3.5, y + 43.5, z);
        glVertex3d(x + 3.5, y + 43.5, z);
        glVertex3d(x - 3.5, y + 36.5, z);
        glVertex3d(x + 3.5, y + 36.5, z);
        glEnd();
    }
    if (showCenterFlag) {
        glBegin(GL_QUADS);
        glVertex3d(x - 3.5, y - 3.5, z);
        glVertex3d(x + 3.5, y - 3.5, z);
        glVertex3d(x + 3.5, y + 3.5, z);
        glVertex3d(x - 3.5, y + 3.5, z);
        glEnd();
    }
    glFlush();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    // Modelview must be the mode on return, because DrawIn pops its own matrix next.
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

void WindowAnchor::drawTethers(Window3D*)
{
    if (!tetherEndsValid || !reference.IsValid())
        return;
    // A wide grey line goes under a narrower white one, which gives the tethers a visible edge.
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 0) {
            glLineWidth(4);
            glColor4f(0.5f, 0.5f, 0.5f, tetherAlpha);
        } else {
            glLineWidth(2);
            glColor4f(1, 1, 1, 1.25f * tetherAlpha);
        }
        glBegin(GL_LINE_STRIP);
        glVertex3d(tetherEnd[0][0], tetherEnd[0][1], tetherEnd[0][2]);
        vertex(referenceOffset);
        glVertex3d(tetherEnd[1][0], tetherEnd[1][1], tetherEnd[1][2]);
        glEnd();
    }
}

void WindowAnchor::renderPickableObject(const DrawContext& context)
{
    Window3D* w = Window3D::drawnIn(context);
    // Draws only if this anchor was enabled since the last nextPick. The assignment at the end
    // enables it for later renders of the same round.
    if (pickPhase == pickMatch && visible && pickProxyFlag) {
        if (minimized) {
            DrawFlagPole(w, 1);
        } else {
            DrawCross();
            if (proxyMode != 0)
                DrawBox(0);
        }
    }
    pickPhase = pickMatch;
}

int WindowAnchor::pickAction(unsigned short action, InputInfo* info, unsigned int*, int)
{
    // The test of dragViewManager keeps a second hit from pushing this interactor twice during one
    // drag.
    if (!minimized && (action & 0x2) && info && info->window && !dragViewManager) {
        Window3D* w = Window3D::cast(info->window);
        if (!w || !w->getViewInfo() || !info->window->getMediator())
            return 0;
        dragViewManager = w->getViewInfo();
        info->window->getMediator()->PushInteractor(this, -1);
        if (viewPose)
            viewPose->setContinuousChange(1);
        // The press has not reached HandleInput yet; it is the one that turns dragging on.
        dragging = 0;
        return 0;
    }
    if (minimized && (action & 0x4)) {
        if (auto* sub = dynamic_cast<SubWindow*>(window)) {
            sub->SetVisible(true);
            return 1;
        }
    }
    return 0;
}

int WindowAnchor::HandleInput(unsigned code, InputInfo* info)
{
    if (code == EventCode::Break) {
        if (viewPose)
            viewPose->setContinuousChange(0);
        if (viewManager)
            viewManager->lock((viewManager->getLockType() & 0xc3f3f3f) | 0x3000000);
        dragViewManager = nullptr;
        return -1;
    }
    // Custom events, events without info and codes without the lowest bit are left to others.
    if ((code & EventCode::Custom) || !info || !(code & 1))
        return 0;
    const bool press = isMouseButton1Pressed(static_cast<int>(code));
    if (!dragging && press) {
        dragging = 1;
        WindowInput::enablePicking(false);
        // These bits are locked again when the drag ends; a new way out of the drag has to do the
        // same.
        viewManager->unlock(0x3000000);
        kyrx::Point<double> r;
        // Moves the pointer onto the reference point. Motion sets the view to the point under the
        // pointer, so without this the view would jump at the first move.
        if (dragViewManager && info->window && reference.IsValid() && dragViewManager->plotWorldPoint(reference, r))
            info->window->MoveMouse(static_cast<int>(r[0]), static_cast<int>(r[1]) + 1);
        return 1;
    }
    // An event other than the press, arriving before dragging is set, ends the interaction just as
    // the release does.
    if (!dragging || isMouseButton1Released(static_cast<int>(code))) {
        if (viewPose)
            viewPose->setContinuousChange(0);
        viewManager->lock((viewManager->getLockType() & 0x93f3f3f) | 0x6000000);
        viewManager->lock((viewManager->getLockType() & 0xc3f3f3f) | 0x3000000);
        WindowInput::enablePicking(true);
        dragViewManager = nullptr;
        dragging = 0;
        return -1;
    }
    if (!(code & EventCode::Motion))
        return (code & 0x7fc0) ? 1 : 0;
    if (Window3D* w = Window3D::cast(info->window)) {
        const double z = reference.IsValid() ? reference[2] : 0;
        w->notePointer(info->x.intValue, info->y.intValue);
        const kyrx::Point<double> p = w->getCursorPosOnSurfaceOrPlane(z, false);
        // Where the pointer meets no valid point, the view stays where it was.
        if (p.IsValid() && viewPose) {
            viewPose->setPosition(p, PoseMask::CurrentPosition);
            // Updated at once, so the next motion takes its height from the new point without
            // waiting for a DrawIn.
            reference = p;
            w->requestUpdate();
        }
    }
    return 1;
}
