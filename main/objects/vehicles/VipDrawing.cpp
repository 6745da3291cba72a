// The shapes of vehicles, instruments and platforms, in the object's own
// frame (+y forward, +z up), and their wakes in the scene frame.
#include "objects/vehicles/Vip.h"

#include "engine/draw/DrawContext.h"
#include "engine/draw/DrawStateScope.h"
#include "objects/glyphs/Cone.h"
#include "objects/glyphs/Cylinder.h"
#include "objects/glyphs/Solids.h"

#include <GL/glew.h>

#include <array>
#include <initializer_list>

namespace {

// Made on the first call and kept for the rest of the run, so every Vip draws with the same glyph
// and no destructor runs for it at exit.
Cylinder& cylinder()
{
    static Cylinder* glyph = new Cylinder;
    return *glyph;
}

// Shared and kept in the same way as the cylinder.
Cone& cone()
{
    static Cone* glyph = new Cone;
    return *glyph;
}

// One normal serves the whole face, so the points must lie in one plane and form a convex outline.
// The faces of a body have to be wound the same way, since culling goes by the order of the points
// and not by the normal.
void polygon(float nx, float ny, float nz, std::initializer_list<std::array<float, 3>> points)
{
    glNormal3f(nx, ny, nz);
    glBegin(GL_POLYGON);
    for (const auto& p : points) glVertex3f(p[0], p[1], p[2]);
    glEnd();
}

// The light grey centre of a frame vehicle; back faces culled after it.
void beginFrame(DrawStateScope& state)
{
    state.pointSize(9);
    glColor3f(0.8f, 0.8f, 0.8f);
    glBegin(GL_POINTS);
    glVertex3f(0, 0, 0);
    glEnd();
    // Culling stays on after the return: both callers draw their faces under it and switch it off
    // themselves.
    state.enable(GL_CULL_FACE);
    state.cullFace(GL_BACK);
}

// The box-shaped vehicle of three layers: hull, band and top.
void openSpaceFrame(DrawStateScope& state)
{
    beginFrame(state);
    // Half the width. The frame has a fixed size, 2.25 wide, 3.4 long and from -1.22 to 1.19 high,
    // whatever width, length and height say.
    const float x = 1.125f;
    // The hull has no face at z 0.49, where the band sits on it. Its lower rear edge is cut off
    // between y -1.5 and -1.7.
    glColor3f(0.5f, 0.5f, 0.5f);
    polygon(-1, 0, 0, {{-x, 1.7f, 0.49f}, {-x, -1.7f, 0.49f}, {-x, -1.7f, -1.02f}, {-x, -1.5f, -1.22f}, {-x, 1.7f, -1.22f}});
    polygon(1, 0, 0, {{x, 1.7f, 0.49f}, {x, 1.7f, -1.22f}, {x, -1.5f, -1.22f}, {x, -1.7f, -1.02f}, {x, -1.7f, 0.49f}});
    polygon(0, 0, -1, {{-x, 1.7f, -1.22f}, {-x, -1.5f, -1.22f}, {x, -1.5f, -1.22f}, {x, 1.7f, -1.22f}});
    polygon(0, 1, 0, {{-x, 1.7f, -1.22f}, {x, 1.7f, -1.22f}, {x, 1.7f, 0.49f}, {-x, 1.7f, 0.49f}});
    polygon(0, -1, 0, {{-x, -1.7f, -1.02f}, {-x, -1.7f, 0.49f}, {x, -1.7f, 0.49f}, {x, -1.7f, -1.02f}});
    polygon(0, -1, -1, {{-x, -1.5f, -1.22f}, {-x, -1.7f, -1.02f}, {x, -1.7f, -1.02f}, {x, -1.5f, -1.22f}});
    // The band needs only its four sides, as the hull closes it below and the top layer above.
    glColor3f(0, 0, 1);
    polygon(-1, 0, 0, {{-x, 1.7f, 0.84f}, {-x, -1.7f, 0.84f}, {-x, -1.7f, 0.49f}, {-x, 1.7f, 0.49f}});
    polygon(1, 0, 0, {{x, 1.7f, 0.84f}, {x, 1.7f, 0.49f}, {x, -1.7f, 0.49f}, {x, -1.7f, 0.84f}});
    polygon(0, 1, 0, {{-x, 1.7f, 0.49f}, {x, 1.7f, 0.49f}, {x, 1.7f, 0.84f}, {-x, 1.7f, 0.84f}});
    polygon(0, -1, 0, {{-x, -1.7f, 0.49f}, {-x, -1.7f, 0.84f}, {x, -1.7f, 0.84f}, {x, -1.7f, 0.49f}});
    glColor3f(1, 1, 0);
    polygon(-1, 0, 0, {{-x, 1.7f, 0.84f}, {-x, 1.7f, 1.19f}, {-x, -1.2f, 1.19f}, {-x, -1.7f, 0.84f}});
    polygon(1, 0, 0, {{x, 1.7f, 0.84f}, {x, -1.7f, 0.84f}, {x, -1.2f, 1.19f}, {x, 1.7f, 1.19f}});
    polygon(0, 1, 0, {{-x, 1.7f, 0.84f}, {x, 1.7f, 0.84f}, {x, 1.7f, 1.19f}, {-x, 1.7f, 1.19f}});
    polygon(0, 0, 1, {{-x, -1.2f, 1.19f}, {-x, 1.7f, 1.19f}, {x, 1.7f, 1.19f}, {x, -1.2f, 1.19f}});
    polygon(0, -1, 1, {{-x, -1.7f, 0.84f}, {-x, -1.2f, 1.19f}, {x, -1.2f, 1.19f}, {x, -1.7f, 0.84f}});
    state.disable(GL_CULL_FACE);
}

} // namespace

// The caller must have pushed the object's matrix, and the pushes of the shape must be popped
// again by now, or the wrong matrix is taken off.
void Vip::drawTail(const DrawContext& context)
{
    // The wake is kept in scene coordinates: drawn in the parent's frame.
    glPopMatrix();
    tail.DrawIn(context);
    // This restores the depth of the stack for the caller's own pop, but the new top is a copy of
    // the parent's matrix. Nothing more can be drawn in the object's frame, so the wake comes
    // last.
    glPushMatrix();
}

void Vip::DrawLowRes(float detail, const DrawContext& context)
{
    highResDone = 0;
    DrawStateScope state(context);
    state.keepColour();
    // Held objects replace the built-in shape, and the wake is then drawn whatever the class.
    if (!IsEmpty()) {
        ObjectCollection::DrawLowRes(detail, context);
        drawTail(context);
        return;
    }
    state.shadeModel(GL_SMOOTH);
    // Stays false for the shapes without a wake. An instrument, or a vehicle of a sub-class not
    // listed below, draws nothing at all.
    bool withTail = false;
    if (vehicleClass == VEHICLE) {
        switch (vehicleSubclass) {
        case ABE:
            glColor3f(1, 1, 1);
            // The calls act on the glyph from the last to the first: its z axis is turned onto y,
            // then the factor 3 stretches it lengthwise, then it is lowered by 1.
            glPushMatrix();
            glTranslatef(0, 0, -1);
            glScalef(0.55f, 3, 0.65f);
            glRotatef(90, 1, 0, 0);
            cylinder().draw(detail, 0);
            glPopMatrix();
            glColor3f(0.8f, 0, 0);
            for (float side : {-1.25f, 1.25f}) {
                glPushMatrix();
                glTranslatef(side, 0, 2);
                glScalef(1, 5, 1);
                solids::sphere(0.75, 10, 10);
                glPopMatrix();
            }
            break;
        case TORPEDO:
            glColor3f(0.7f, 1, 1);
            glPushMatrix();
            // Width alone tells whether sizes were given: at 0 the body is 1 by 4 by 1. The sizes
            // scale a shape whose fins end at y -1, so a length of 4 puts the tail at -4, not -2.
            if (width == 0)
                glScalef(1, 4, 1);
            else
                glScalef(width, length, height);
            state.pointSize(3);
            glBegin(GL_POINTS);
            glVertex3f(0, 0, 0);
            glEnd();
            solids::sphere(1, 10, 10);
            // Two crossed fins, one level and one upright, run from the centre to the tail.
            glBegin(GL_TRIANGLES);
            glNormal3f(0, 0.1f, 1);
            glVertex3f(-1, -1, 0), glVertex3f(0, 0, 0), glVertex3f(1, -1, 0);
            glNormal3f(0.1f, 1, 0);
            glVertex3f(0, -1, -1), glVertex3f(0, 0, 0), glVertex3f(0, -1, 1);
            glEnd();
            glPopMatrix();
            state.enable(GL_LIGHTING);
            state.disable(GL_LINE_SMOOTH);
            withTail = true;
            break;
        case OPEN_SPACE_FRAME:
            openSpaceFrame(state);
            withTail = true;
            break;
        case CUSTOM_SPACE_FRAME:
            beginFrame(state);
            solids::box(width, length, height);
            state.disable(GL_CULL_FACE);
            glColor3f(1, 0.5f, 0.5f);
            glBegin(GL_LINES);
            {
                // The arrow lies just above the top face, which would otherwise hide it or flicker
                // through it. With length 4 and height 2 it is at z 1.02, its tip at y 2 and its
                // barbs ending at y 1.
                const float z = 0.51f * height, l = length / 2, w = width / 2;
                glVertex3f(0, l, z), glVertex3f(0, -l, z);
                glVertex3f(0, l, z), glVertex3f(-w, l / 2, z);
                glVertex3f(0, l, z), glVertex3f(w, l / 2, z);
            }
            glEnd();
            withTail = true;
            break;
        default:
            break;
        }
    } else if (vehicleClass == PLATFORM) {
        if (vehicleSubclass == OPEN_SPACE_FRAME) {
            // A solid cube can be hit anywhere on its faces, while the wire one would be picked
            // only on its edges. The wake is left out of picking here.
            if (picking) {
                solids::cube(1);
            } else {
                state.disable(GL_LIGHTING);
                glColor3f(1, 1, 1);
                state.lineWidth(2);
                solids::wireCube(1);
                state.pointSize(5);
                glBegin(GL_POINTS);
                glVertex3f(0, 0.5f, 0.5f);
                glEnd();
                glBegin(GL_LINES);
                glVertex3f(0, -0.5f, 0.5f), glVertex3f(0, 0.5f, 0.5f);
                glVertex3f(0, 0.5f, 0.5f), glVertex3f(-0.5f, 0.2f, 0.5f);
                glVertex3f(0, 0.5f, 0.5f), glVertex3f(0.5f, 0.2f, 0.5f);
                glEnd();
                // The lines above carry no normals and are drawn unlit; the wake gets lighting
                // again.
                state.enable(GL_LIGHTING);
                withTail = true;
            }
        } else {
            // A mooring line: anchor, line, float.
            glColor3f(0.7f, 1, 1);
            // Every platform that is not an open frame comes here, even one whose sub-class is
            // still TORPEDO.
            glPushMatrix();
            glTranslatef(0, 0, -10);
            cylinder().draw(detail, 0);
            glPopMatrix();
            glPushMatrix();
            glScalef(0.1f, 0.1f, 7);
            cylinder().draw(0, 0);
            glPopMatrix();
            glPushMatrix();
            glRotatef(90, 0, 1, 0);
            glScalef(0.5f, 0.5f, 0.5f);
            cone().draw(0, 0);
            glPopMatrix();
            glPushMatrix();
            glTranslatef(0, 0, 10);
            solids::sphere(1, 10, 10);
            glPopMatrix();
        }
    }
    if (withTail) drawTail(context);
}

int Vip::DrawHighRes(int pass, const DrawContext& context)
{
    DrawLowRes(0, context);
    // This must follow DrawLowRes, which sets the flag back to 0.
    if (pass == context.dominantEye() || pass == 2) highResDone = 1;
    return 1;
}
