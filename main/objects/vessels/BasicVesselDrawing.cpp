// How a vessel is drawn: the target marker, the shadow on the object
// below, a child model or the schematic hull of four sections, the wake,
// the course-made-good line, the AIS name near the pointer and the depth
// and speed text; and the flat outline the predictor draws.
#include "objects/vessels/BasicVessel.h"

#include "objects/vessels/BasicAisVessel.h"
#include "objects/vessels/VesselBatch.h"

#include "engine/draw/DrawContext.h"
#include "engine/draw/DrawStateScope.h"
#include "engine/draw/PointerLocator.h"
#include "engine/draw/TextPainter.h"
#include "engine/model/ObjectHistory.h"
#include "engine/model/ObjectViews.h"
#include "engine/pose/PosableStateBase.h"

#include <GL/glew.h>
#include <GL/freeglut.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <typeinfo>

namespace {

struct V {
    float x, y, z;
};

void quad(HullArrays& hull, float nx, float ny, float nz, V a, V b, V c, V d)
{
    hull.quad(nx, ny, nz, &a.x, &b.x, &c.x, &d.x);
}

// Port, deck or top, starboard and bottom or ends of a box x ±w, y 0..l,
// z 0..h; the bridge has front, back and roof, the hull no ends.
void box(HullArrays& hull, float w, float l, float h, bool bridge)
{
    quad(hull, -1, 0, 0, {-w, 0, 0}, {-w, l, 0}, {-w, l, h}, {-w, 0, h});
    if (bridge) {
        quad(hull, 0, 1, 0, {-w, l, 0}, {w, l, 0}, {w, l, h}, {-w, l, h});
    } else {
        quad(hull, 0, 0, 1, {-w, 0, h}, {-w, l, h}, {w, l, h}, {w, 0, h});
    }
    quad(hull, 1, 0, 0, {w, 0, 0}, {w, 0, h}, {w, l, h}, {w, l, 0});
    if (bridge) {
        quad(hull, 0, -1, 0, {-w, 0, 0}, {-w, 0, h}, {w, 0, h}, {w, 0, 0});
        quad(hull, 0, 0, 1, {-w, l, h}, {w, l, h}, {w, 0, h}, {-w, 0, h});
    } else {
        quad(hull, 0, 0, -1, {-w, 0, 0}, {w, 0, 0}, {w, l, 0}, {-w, l, 0});
    }
}

} // namespace

const HullArrays& BasicVessel::keptHull()
{
    // These are the inputs makeHull builds from; opaque is among them because it adds quads. An
    // input that changed the shape without being listed here would leave the old hull in use.
    const HullArrays::Sizes sizes{partWidth[0],  partWidth[1],  partWidth[2],  partWidth[3],    partLength[0], partLength[1],
                                  partLength[2], partLength[3], partHeight[0], partHeight[1],   partHeight[2], partHeight[3],
                                  bowStart,      hullStart,     sternStart,    bridgePosition, opaque ? 1.0f : 0.0f};
    if (!hull.holds(sizes)) makeHull(sizes);
    return hull;
}

void BasicVessel::drawHull() { keptHull().draw(); }

// Builds the sections with x running to plus and minus the full width, which DrawLowRes halves
// again: hull width 10 gives corners at -10 and 10, drawn at -5 and 5. begin() is given the sizes
// that keptHull later asks about.
void BasicVessel::makeHull(const HullArrays::Sizes& sizes)
{
    const float Bw = partWidth[Bow], Bl = partLength[Bow], Bh = partHeight[Bow];
    const float Hw = partWidth[Hull], Hl = partLength[Hull], Hh = partHeight[Hull];
    const float Sw = partWidth[Stern], Sl = partLength[Stern], Sh = partHeight[Stern];
    const float Rw = partWidth[Bridge], Rl = partLength[Bridge], Rh = partHeight[Bridge];
    // Bow and stern keep their deck level with the hull's at Hh, so a lesser height raises their
    // bottom instead: Hh 4 and Bh 3 give dB 1, and the bow's end reaches from z 1 to 4.
    const float dB = Hh - Bh, dS = Hh - Sh;
    // Each ratio falls back to 0 when its divisor is 0. With Hw 10 and Bw 4, kW is 0.6 and the
    // port side of the bow gets the normal -0.4, 0.6, 0.
    const float kW = Hw != 0 ? (Hw - Bw) / Hw : 0, kB = Hh != 0 ? Bh / Hh : 0, kS = Hh != 0 ? Sh / Hh : 0;

    hull.begin(sizes);
    hull.section(0, bowStart, 0);
    quad(hull, kW - 1, kW, 0, {-Hw, 0, Hh}, {-Bw, Bl, Hh}, {-Bw, Bl, dB}, {-Hw, 0, 0});
    quad(hull, 0, kB, kB - 1, {-Hw, 0, 0}, {-Bw, Bl, dB}, {Bw, Bl, dB}, {Hw, 0, 0});
    quad(hull, 1 - kW, kW, 0, {Hw, 0, 0}, {Bw, Bl, dB}, {Bw, Bl, Hh}, {Hw, 0, Hh});
    quad(hull, 0, 0, 1, {Hw, 0, Hh}, {Bw, Bl, Hh}, {-Bw, Bl, Hh}, {-Hw, 0, Hh});
    quad(hull, 0, 1, 0, {-Bw, Bl, dB}, {Bw, Bl, dB}, {Bw, Bl, Hh}, {-Bw, Bl, Hh});
    if (opaque) quad(hull, 1, 0, 0, {0, 0, 0}, {0, Bl, dB}, {0, Bl, Hh}, {0, 0, Hh});

    hull.section(0, hullStart, 0);
    box(hull, Hw, Hl, Hh, false);
    if (opaque) quad(hull, 1, 0, 0, {0, 0, 0}, {0, Hl, 0}, {0, Hl, Hh}, {0, 0, Hh});

    hull.section(0, sternStart, 0);
    quad(hull, kW - 1, -kW, 0, {-Hw, Sl, Hh}, {-Sw, 0, Hh}, {-Sw, 0, dS}, {-Hw, Sl, 0});
    quad(hull, 0, -kS, kS - 1, {-Hw, Sl, 0}, {-Sw, 0, dS}, {Sw, 0, dS}, {Hw, Sl, 0});
    quad(hull, 1 - kW, -kW, 0, {Hw, Sl, 0}, {Sw, 0, dS}, {Sw, 0, Hh}, {Hw, Sl, Hh});
    quad(hull, 0, 0, 1, {Hw, Sl, Hh}, {Sw, 0, Hh}, {-Sw, 0, Hh}, {-Hw, Sl, Hh});
    quad(hull, 0, -1, 0, {-Sw, 0, Hh}, {Sw, 0, Hh}, {Sw, 0, dS}, {-Sw, 0, dS});
    if (opaque) quad(hull, 1, 0, 0, {0, Sl, Hh}, {0, 0, Hh}, {0, 0, dS}, {0, Sl, 0});

    hull.section(0, bridgePosition, Hh);
    box(hull, Rw, Rl, Rh, true);
    if (opaque) quad(hull, 1, 0, 0, {0, 0, 0}, {0, Rl, 0}, {0, Rl, Rh}, {0, 0, Rh});
}

void BasicVessel::drawOutline(float z, bool withTransom)
{
    const float pairs[5][2] = {{partWidth[Bow], bowStart + partLength[Bow]},
                               {partWidth[Hull], bowStart},
                               {partWidth[Hull], hullStart},
                               {partWidth[Stern], 0},
                               {partWidth[Stern], partLength[Stern]}};
    glPushMatrix();
    // Halving x turns the full widths into half widths to each side; the shift puts the start of
    // the hull section at the reference point. DrawLowRes places the hull by the same two steps,
    // so both must change together.
    glScalef(0.5f, 1, 1);
    glTranslatef(0, -hullStart, 0);
    glNormal3f(0, 0, 1);
    glBegin(GL_QUAD_STRIP);
    for (int i = 0; i < (withTransom ? 5 : 4); ++i) {
        glVertex3f(-pairs[i][0], pairs[i][1], z);
        glVertex3f(pairs[i][0], pairs[i][1], z);
    }
    glEnd();
    glPopMatrix();
}

// Tells DrawLowRes that nothing of this vessel can reach the view, which holds when its extreme
// points all lie beyond one and the same side. In doubtful cases it returns false, which costs
// only the drawing.
bool BasicVessel::beyondView(const DrawContext& context)
{
    const bool models = !IsEmpty() && (!getModelWindow() || getModelWindow() == context.window());
    const bool hullDrawn = toggle == 0 && !models;
    // Child models, wake, course line and shadow are not covered by the points tested below, so
    // with one of them to draw the answer is false.
    if ((toggle == 0 && models) || (hullDrawn && (drawTail || drawCMG)) || getShadowObject()) return false;
    GLint list = 0, program = 0;
    glGetIntegerv(GL_LIST_INDEX, &list);
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    // A list being compiled may be replayed under other matrices, a shader may move the vertices,
    // and depth clamping stops near and far from clipping; the test below would hold in none of
    // these cases.
    if (list != 0 || program != 0 || (GLEW_ARB_depth_clamp && glIsEnabled(GL_DEPTH_CLAMP))) return false;

    double model[16], projection[16];
    GLint viewport[4];
    GLfloat lineWidth = 1;
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetFloatv(GL_LINE_WIDTH, &lineWidth);
    if (viewport[2] <= 0 || viewport[3] <= 0) return false;
    double m[16];
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            double sum = 0;
            for (int k = 0; k < 4; ++k) sum += projection[k * 4 + r] * model[c * 4 + k];
            m[c * 4 + r] = sum;
        }

    // A point (the markers, a hull drawn as points) shows the part of its
    // square that lies in the view, a wide line (a hull drawn as lines)
    // half its width: the sides move out by the larger half size and two
    // pixels for rounding and smoothing. Near and far clip as they are.
    const float grow = toggle ? 2.0f : 1.0f;
    const TargetMarks& marks = targetMarks();
    const double reach = std::max({marks.outerSize * grow, marks.innerSize * grow, lineWidth}) / 2.0 + 2.0;
    // Clip space spans 2 across the viewport, so reach pixels widen a side by 2 * reach / size: a
    // largest size of 6 gives reach 5, and on 800 pixels wideX is 1.0125.
    const double wideX = 1 + 2 * reach / viewport[2], wideY = 1 + 2 * reach / viewport[3], deep = 1 + 1e-5;
    unsigned beyond = 0x3f;
    auto add = [&](double x, double y, double z) {
        double c[4];
        for (int i = 0; i < 4; ++i) c[i] = m[i] * x + m[4 + i] * y + m[8 + i] * z + m[12 + i];
        const double w = c[3];
        // Each bit stands for one side and survives only if every point is beyond it. One point
        // off to the left and one off to the right give 2 & 1, which is 0, since the hull between
        // them may cross the view. Comparing with w instead of dividing by it also works for
        // points behind the eye.
        beyond &= (c[0] > w * wideX ? 1u : 0u) | (c[0] < -w * wideX ? 2u : 0u) | (c[1] > w * wideY ? 4u : 0u) |
                  (c[1] < -w * wideY ? 8u : 0u) | (c[2] > w * deep ? 16u : 0u) | (c[2] < -w * deep ? 32u : 0u);
    };
    // The markers and the depth and speed text at the reference point, the
    // AIS name above it (text only where its raster point is in the view).
    add(0, 0, 0);
    add(0, 0, posable->getPosition(PoseMask::CurrentPosition)[2] + 3);
    const HullArrays* drawn = hullDrawn ? &keptHull() : nullptr;
    if (const BBox* box = drawn ? drawn->bounds() : nullptr) {
        const double s = 0.002 / context.viewScale();
        // Repeats the least-size scale of DrawLowRes, and the corners below its halved x and shift
        // by hullStart; if the two differed, visible hulls could be dropped. Corner 5 is east,
        // south, top.
        const double least = s > 1 && ObjectViews::installed().interfaceType() == 1 ? s : 1;
        for (int corner = 0; corner < 8; ++corner)
            add(least * 0.5 * (corner & 1 ? box->east : box->west),
                least * ((corner & 2 ? box->north : box->south) - hullStart), corner & 4 ? box->top : box->bottom);
    }
    if (beyond == 0) return false;
    if (drawn) {
        highResDone = 0;
        // Skipping leaves behind what drawing the hull would have: highResDone cleared and the
        // hull's last normal current, for later drawing that sets no normal of its own.
        if (const float* normal = drawn->lastNormal()) glNormal3fv(normal);
    }
    return true;
}

void BasicVessel::DrawLowRes(float detail, const DrawContext& context)
{
    if (beyondView(context)) return;
    DrawStateScope state(context);
    state.keepColour();
    const float grow = toggle ? 2.0f : 1.0f;
    const TargetMarks& marks = targetMarks();
    {
        // The marker shows through whatever lies in front of it.
        DrawStateScope marker(context);
        marker.depthFunc(GL_ALWAYS);
        marker.disable(GL_LIGHTING);
        // With the depth test always passing, a later point covers an earlier one, so the outer
        // point has to come first and the inner one on top of it.
        marker.pointSize(marks.outerSize * grow);
        glColor3fv(marks.outerColor);
        glBegin(GL_POINTS);
        glVertex3f(0, 0, 0);
        glEnd();
        marker.pointSize(marks.innerSize * grow);
        glColor3fv(marks.innerColor);
        glBegin(GL_POINTS);
        glVertex3f(0, 0, 0);
        glEnd();
    }
    // What follows is drawn lit, at the marker's point size.
    state.enable(GL_LIGHTING);
    state.pointSize(marks.innerSize * grow);

    const kyrx::Point<double> P = posable->getPosition(PoseMask::CurrentPosition);
    if (Object* shadowObject = getShadowObject()) {
        const float ground = shadowObject->GetHeightNear(P[0], P[1], bowReach, 0);
        // A height of -1e7 or less draws no shadow. The outline's z is relative to the vessel:
        // ground at -30 under a vessel at -5 puts it at -25.
        if (ground > -1e7f) {
            state.shadeModel(GL_FLAT);
            state.disable(GL_LIGHTING);
            state.enable(GL_BLEND);
            state.blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glColor4f(0.1f, 0.1f, 0.1f, 0.5f);
            drawOutline(static_cast<float>(ground - P[2]), true);
            state.disable(GL_BLEND);
            state.enable(GL_LIGHTING);
        }
    }

    // Seen from far in the navigation interface, the hull keeps a least
    // size on screen.
    const double s = 0.002 / context.viewScale();
    glPushMatrix();
    // With viewScale 0.001, s is 2: length and width double while the height stays. The matrix
    // pushed above is popped once on each of the three paths below.
    if (s > 1 && ObjectViews::installed().interfaceType() == 1) glScaled(s, s, 1);
    if (toggle == 0) {
        if (!IsEmpty() && (!getModelWindow() || getModelWindow() == context.window())) {
            ObjectCollection::DrawLowRes(detail, context);
            glPopMatrix();
        } else {
            highResDone = 0;
            if (opaque) state.polygonMode(GL_FRONT_AND_BACK, GL_FILL);
            state.shadeModel(GL_FLAT);
            state.enable(GL_LIGHTING);
            glColor3fv(color);
            glPushMatrix();
            glScalef(0.5f, 1, 1);
            glTranslatef(0, -hullStart, 0);
            drawHull();
            glPopMatrix();
            glPopMatrix();

            glPushMatrix();
            // The wake and the course line are placed from the identity rather than from the
            // vessel's matrix; the push and pop around them bring the latter back for the texts.
            glLoadIdentity();
            if (drawTail) tail.DrawIn(context);
            if (drawCMG) {
                state.disable(GL_LIGHTING);
                state.lineWidth(2);
                glPushMatrix();
                courseMadeGood()->applyTransforms(context);
                glColor3f(0.2f, 0.2f, 0.2f);
                glBegin(GL_LINES);
                glVertex3f(0, 0, 0);
                glVertex3f(0, 360, 0);
                glEnd();
                state.lineWidth(4);
                glColor3f(0.8f, 0.8f, 0.8f);
                glBegin(GL_LINES);
                glVertex3f(0, 0, 0);
                glVertex3f(0, 360, 0);
                glEnd();
                glPopMatrix();
            }
            glPopMatrix();
        }
    } else {
        glPopMatrix();
    }

    const TextPainter* painter = context.textPainter();
    // nameShown returns false without a painter, so painter needs no test here. The height used, 3
    // above the vessel, must agree with the second point that beyondView adds.
    if (nameShown(context)) {
        state.disable(GL_LIGHTING);
        glColor4f(1, 1, 1, 0.7f);
        painter->printAt(0, 0, P[2] + 3, getAisName().c_str(), 1, GLUT_BITMAP_HELVETICA_10, 0, 0, false);
    }

    std::ostringstream text;
    text.precision(4);
    if (showDepth) {
        // The vessel's own height serves unless the history has a position for lastHistoryTime.
        // Four significant digits are written, so 12.3456 appears as 12.35.
        double depth = P[2];
        kyrx::Point<double> at;
        OrientationInfo o;
        double above;
        if (history && history->getPositionOrientation(lastHistoryTime, at, o, above)) depth = at[2];
        text << depth << " m";
    }
    if (particulars && !particulars->speedSeries.empty()) {
        const double offset = history ? history->getTimeOffset() : 0.0;
        // The series is asked for the time shifted by the history's offset, or by 0 without a
        // history; end() means no entry and adds no speed.
        auto latest = particulars->speedSeries.GetLatest(kyrx::Time(lastHistoryTime + offset));
        if (latest != particulars->speedSeries.end()) {
            if (showDepth) text << ", ";
            text << latest->second << " " << particulars->speedUnits;
        }
    }
    if (painter && !text.str().empty()) {
        DrawStateScope textState(context);
        textState.disable(GL_DEPTH_TEST);
        textState.disable(GL_LIGHTING);
        textState.colour(1, 1, 1);
        painter->printAt(0, 0, 0, text.str().c_str(), 1, GLUT_BITMAP_HELVETICA_18, 10, 5, false);
    }
}

bool BasicVessel::nameShown(const DrawContext& context) const
{
    const PointerLocator* pointer = context.pointerLocator();
    if (!context.textPainter() || !pointer || getAisName().empty()) return false;
    // Within 30 pixels of the pointer, at the vessel's height.
    const kyrx::Point<double> P = posable->getPosition(PoseMask::CurrentPosition);
    const double s = 0.002 / context.viewScale();
    double x = 0, y = 0;
    if (!pointer->pointOnPlane(P[2], x, y)) return false;
    const double dx = x - P[0], dy = y - P[1];
    // Squares are compared, so no root is needed, 900 being 30 squared: with s 2 the name shows at
    // distances below 60 units.
    return dx * dx + dy * dy < 900.0 * s * s;
}

ChildBatch* BasicVessel::childBatch()
{
    // A kind of vessel of its own (the own ship) draws more.
    return typeid(*this) == typeid(BasicVessel) || typeid(*this) == typeid(BasicAisVessel) ? &VesselBatch::shared()
                                                                                             : nullptr;
}

int BasicVessel::DrawHighRes(int pass, const DrawContext& context)
{
    DrawLowRes(0, context);
    // Has to follow DrawLowRes, which clears highResDone when it draws the hull.
    if (pass == context.dominantEye() || pass == 2) highResDone = 1;
    return 1;
}

void BasicVessel::DrawAsFlatIcon(const DrawContext& context, float alpha, bool keepScreenSize)
{
    DrawStateScope state(context);
    state.keepColour();
    if (keepScreenSize) {
        const double s = 0.002 / context.viewScale();
        glPushMatrix();
        // Only ever enlarges: at s of 1 or less the icon keeps its true size. Unlike DrawLowRes,
        // this does not depend on the interface type.
        if (s > 1) glScaled(s, s, 1);
    }
    state.shadeModel(GL_FLAT);
    state.disable(GL_LIGHTING);
    state.enable(GL_BLEND);
    state.blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(color[0], color[1], color[2], alpha);
    drawOutline(0, false);
    if (keepScreenSize) glPopMatrix();
}
