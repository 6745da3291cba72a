/*
 * Draws a buoy either as a plain chart point in its layer's batch or as a 3-D glyph of its own.
 * shownAs makes that choice for drawsItself, addDrawing and DrawLowRes alike, so the three agree
 * as long as they are given the same view. DrawLowRes sizes the glyph, picks solid or marker
 * drawing, then adds the line below and the label. Both drawing paths record what they did in
 * drawnSize, drawnMode and drawnLabel.
 */
#include "objects/charts/S57_buoy.h"

#include "engine/draw/DrawContext.h"
#include "engine/draw/DrawStateScope.h"
#include "engine/draw/PointerLocator.h"
#include "engine/draw/TextPainter.h"
#include "engine/model/ObjectType.h"
#include "engine/model/ObjectViews.h"
#include "engine/pose/PosableStateBase.h"
#include "engine/pose/PosableStateInfo.h"
#include "objects/charts/ChartBatch.h"
#include "objects/charts/S57.h"
#include "objects/glyphs/Cone.h"
#include "objects/glyphs/Cube.h"
#include "objects/glyphs/Cylinder.h"
#include "objects/glyphs/SphereGlyph.h"
#include "objects/terrain/DynamicTides.h"
#include "utilities/CLocale.h"

#include "utilities/EngineContext.h"

#include "kyrx/ogr/FieldName.h"

#include <GL/glew.h>

#include <GL/freeglut.h>

#include <cmath>
#include <limits>

// A reference to an array kept in the engine context, not storage of its own.
Glyph* (&S57_buoy::buoyGlyph)[9] = engineContext.lasting.buoyGlyphs;

namespace {

// The attributes read here, by their S-57 acronyms; each is found in a
// layer's layout once.
const kyrx::ogr::FieldName BOYSHP("BOYSHP");

// The row is the BOYSHP code, and makeGlyphs fills its array in the same order.
const char* const buoyShapeName[] = {"Unknown", "Conical (nun, ogival)", "Can (cylindrical)",
                                     "Spherical", "Pillar", "Spar (spindle)",
                                     "Barrel (tun)", "Super-buoy (very large)", "Ice buoy (shuttle-shaped)"};

void makeGlyphs()
{
    // The first glyph stands for the whole set, so repeated calls cost one test and make nothing
    // new.
    if (S57_buoy::buoyGlyph[0]) return;
    // They live as long as the process.
    Glyph** g = S57_buoy::buoyGlyph;
    g[0] = new Cube(1.0f, 0.0f);
    g[1] = new Cone(1.3f, 1.0f, 0);
    g[2] = new Cylinder(1.0f);
    g[3] = new SphereGlyph(1.0f);
    g[4] = new Cube(1.0f, 2.0f);
    g[5] = new Cylinder(1.0f, 3.0f, 0.0f);
    g[6] = new Cylinder(1.0f, 2.0f, 90.0f);
    g[7] = new Cylinder(3.0f, 1.5f, 0.0f);
    g[8] = new Cone(1.0f, 2.0f, 0);
}

} // namespace

S57_buoy::S57_buoy() : drawnSize(0.0f), drawnMode(-2), drawnLabel(false)
{
    pointSize = 3.0;
}

S57_buoy::~S57_buoy() = default;

void S57_buoy::registerType()
{
    ObjectType<S57_buoy>::registerAs("S57_buoy", "", defaultContextMenu);
    makeGlyphs();
}

ObjectRegistrationEntry* S57_buoy::getRegistrationEntry() { return ObjectType<S57_buoy>::entry(); }

Glyph* S57_buoy::glyphOf(int code)
{
    // Makes the glyphs on demand, so that this also works before registerType has run.
    makeGlyphs();
    return code >= 0 && code <= 8 ? buoyGlyph[code] : buoyGlyph[0];
}

void S57_buoy::SetAttributes(kyrx::ogr::Feature feature, const S57_LayerInfo& row, int index)
{
    // The beacon's reading may set shape from BCNSHP, so it must come first for BOYSHP to replace
    // it.
    S57_beacon::SetAttributes(feature, row, index);
    // CATSPM, read again here, gives what the beacon's reading gave.
    if (auto f = feature[BOYSHP]) shape = f.GetValue<int>();
}

void S57_buoy::ShowS57ShapeInfo(Scene3D* scene)
{
    // Called from the beacon's ShowS57Info, so a buoy's text differs just in the table of shape
    // names.
    showPurposeAndShape(scene, named(buoyShapeName, shape));
}

S57_buoy::Shown S57_buoy::shownAs(bool inView, double viewScale, float& size) const
{
    // Without a view there is nothing to size the glyph by.
    if (!inView) {
        size = 1.0f;
        return Shown::chartPoint;
    }
    const float scale = static_cast<float>(viewScale);
    // A hidden buoy reports size 0.
    size = 0.0f;
    if (minScale >= scale) return Shown::hidden;
    // The size grows as the view scale shrinks: a scale of 0.001 gives 2.5 and a glyph, while
    // 0.00002 gives 125, above the limit of 100, and a chart point.
    size = 0.0025f / scale;
    return size > 100.0f ? Shown::chartPoint : Shown::glyph;
}

bool S57_buoy::drawsItself(const ChartBatch& batch)
{
    float size = 0.0f;
    return shownAs(batch.hasView(), batch.viewScale(), size) == Shown::glyph;
}

void S57_buoy::addDrawing(ChartBatch& batch)
{
    // Cleared before the test, so that a buoy that adds nothing here does not keep the record of
    // an earlier drawing.
    drawnMode = -2;
    drawnLabel = false;
    float size = 0.0f;
    if (shownAs(batch.hasView(), batch.viewScale(), size) != Shown::chartPoint) return;
    drawnMode = -1;
    drawnSize = size;
    S57_object::addDrawing(batch);
}

void S57_buoy::DrawLowRes(float detail, const DrawContext& context)
{
    float s = 0.0f;
    // Hidden buoys and chart points both take this way out, and the record of the last drawing is
    // left alone.
    if (shownAs(context.window() && context.hasView(), context.viewScale(), s) != Shown::glyph) {
        S57_object::DrawLowRes(detail, context);
        return;
    }
    drawnMode = -2;
    drawnLabel = false;
    const float d = S57::dimFactor();
    // Drawn by its layer or on its own, the buoy leaves the colour and the
    // lighting as it found them.
    DrawStateScope state(context);
    state.colour(colour[0] * d, colour[1] * d, colour[2] * d);
    glPushMatrix();
    const kyrx::Point<double> p = GetPosition();
    const kyrx::Point<double> e = context.referencePoint();
    // Horizontal distance from the view's reference point; height plays no part in it.
    const double dx = p[0] - e[0], dy = p[1] - e[1];
    if (DynamicTides* tides = DynamicTides::getDefault()) {
        const float t = tides->getTideOffset(p[0], p[1], std::numeric_limits<double>::quiet_NaN());
        // The extra 1 belongs to the tide lift: without default tides the glyph is not raised at
        // all.
        glTranslatef(0.0f, 0.0f, t + 1.0f);
    }
    // Sizes up to 1 are drawn unscaled. Above 20 the growth is slowed by a square root: 84 becomes
    // 20 + 8 = 28. The slowed value is what drawnSize records and what the label distance uses.
    if (s > 1.0f) {
        if (s > 20.0f) s = static_cast<float>(20.0 + std::sqrt(static_cast<double>(s) - 20.0));
        glScalef(s, s, s);
    }
    drawnSize = s;
    const float pitch = static_cast<float>(context.pitch());
    // The squared distance saves a root: 2500 means more than 50 away. A pitch above 75 gives a
    // marker only if the glyph is also enlarged.
    const bool marker = (pitch > 75.0f && s > 1.0f) || dx * dx + dy * dy > 2500.0;
    Glyph* glyph = glyphOf(shape);
    int mode = 0;
    if (marker) {
        state.disable(GL_LIGHTING);
        // While picking under interface type 2, the marker takes mode 2 even at a pitch below 25.
        const bool hbPick = ObjectViews::installed().interfaceType() == 2 && picking;
        mode = pitch < 25.0f && !hbPick ? 1 : 2;
        glyph->draw(detail, mode);
    } else {
        state.enable(GL_LIGHTING);
        // The solid glyph's material is its colour, set as such: where the
        // material follows the current colour only the colour would be
        // needed, but not every context keeps that up.
        DrawStateScope lit(context);
        const GLfloat material[4] = {colour[0] * d, colour[1] * d, colour[2] * d, 1.0f};
        lit.disable(GL_COLOR_MATERIAL);
        for (GLenum face : {GL_FRONT, GL_BACK})
            for (GLenum part : {GL_AMBIENT, GL_DIFFUSE}) lit.material(face, part, material);
        // The glyph sets its shading.
        lit.keep(DrawState::Item::ShadeModel);
        glyph->draw(detail, 0);
    }
    drawnMode = mode;
    state.disable(GL_LIGHTING);
    glBegin(GL_LINES);
    glVertex3f(0.0f, 0.0f, 0.0f);
    // Drawn inside the scaled matrix, so its length grows with the glyph: a height of -12 gives 22
    // units times the scale.
    glVertex3f(0.0f, 0.0f, static_cast<GLfloat>(-(std::fabs(p[2]) + 10.0)));
    glEnd();

    bool label = isSelected() != 0;
    // The pointer is looked up only for a buoy that is not selected, as a selected one is labelled
    // anyway.
    if (!label) {
        double cx = 0.0, cy = 0.0;
        // There may be no pointer, or none that meets the plane at the buoy's height. Otherwise
        // the label shows within 30 times the size: at size 2, closer than 60.
        const PointerLocator* pointer = context.pointerLocator();
        if (pointer && pointer->pointOnPlane(p[2], cx, cy))
            label = (cx - p[0]) * (cx - p[0]) + (cy - p[1]) * (cy - p[1]) < 900.0 * s * s;
    }
    // Without a text painter no label is drawn, and drawnLabel stays false.
    if (label && context.textPainter()) {
        state.colour(d, d, d, 0.7f);
        const std::string text = GetLabel();
        const TextPainter* painter = context.textPainter();
        if (mode == 2)
            painter->printOver(0.0, 0.0, p[2] + 3.0, text.c_str(), 1, GLUT_BITMAP_HELVETICA_10, 0, 0);
        else
            painter->printAt(0.0, 0.0, p[2] + 3.0, text.c_str(), 1, GLUT_BITMAP_HELVETICA_10, 0, 0, false);
        drawnLabel = true;
    }
    // Undoes the tide lift and the scaling together, so it must follow the line and the label.
    glPopMatrix();
}
