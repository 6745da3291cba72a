/*
 * Draws pictures over a finished scene, each in a square that is placed by the projection while
 * the vertices stay in 0 to 1. Both draw calls open an Overlay, which saves GL state, gets its
 * projection from placement() for the current viewport and puts everything back at the end of its
 * scope. The compass takes its shape from Window3D's shared ring tables, so fillRings() must have
 * filled them before drawCompass() runs.
 */
#include "engine/window/WindowOverlays.h"

#include "engine/texture/TextureMap.h"
#include "engine/window/Window3D.h"

#include "kyrx/glo/KeepColour.h"
#include "kyrx/glo/PushAttrib.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <cmath>
#include <exception>

namespace {

// For its scope: keeps the colour, the depth, lighting, enable, colour
// buffer and texture attributes and the projection matrix, and shows the
// overlay's unit square in its place on the viewport. The colour is kept
// apart from the lighting attributes: popped together, the material may
// stay at the last colour drawn.
class Overlay {
public:
    // The members are constructed before this body runs, so the attributes and the colour are
    // saved before anything is switched off. With the depth test off, the scene's depths cannot
    // hide the overlay.
    Overlay(float x, float y, float s)
    {
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        glDisable(GL_FOG);
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        const WindowOverlays::Box box = WindowOverlays::placement(x, y, s, viewport[2], viewport[3]);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        gluOrtho2D(box.left, box.right, box.bottom, box.top);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
    }
    // Ends in modelview mode, because the matrix mode is not among the saved attributes. The
    // members are destroyed after this body in reverse order: first the attributes are popped,
    // then the colour is put back.
    ~Overlay()
    {
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
    }
    Overlay(Overlay const&) = delete;
    Overlay& operator=(Overlay const&) = delete;

private:
    kyrx::glo::KeepColour colour;
    kyrx::glo::PushAttrib saved{GL_DEPTH_BUFFER_BIT | GL_LIGHTING_BIT | GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT |
                                GL_TEXTURE_BIT};
};

void ringVertex(const float* xs, const float* ys, int i, float z)
{
    glTexCoord2f(xs[i], ys[i]);
    glVertex3f(xs[i], ys[i], z);
}

void cornerVertex(float x, float y)
{
    glTexCoord2f(x, y);
    glVertex3f(x, y, 0.1f);
}

// One corner of the square outside the outer ring: a fan from the corner
// through the first edge point, the outer ring points first..last (modulo
// 16) and the second edge point.
void corner(float cx, float cy, float ax, float ay, int first, int last, float bx, float by)
{
    glBegin(GL_TRIANGLE_FAN);
    cornerVertex(cx, cy);
    cornerVertex(ax, ay);
    for (int i = first; i <= last; ++i)
        ringVertex(Window3D::outerCompassX, Window3D::outerCompassY, i % 16, 0.1f);
    cornerVertex(bx, by);
    glEnd();
}

// A letter's centre (x, y, z) in the rose's frame, its half width a and half height b, and its
// part of the points picture, s0 to s1 by t0 to t1.
struct Letter {
    float x, y, z, a, b;
    float s0, s1, t0, t1;
};

} // namespace

// The longer side is widened by the aspect ratio so that the square stays square. For x = 1, y =
// 0, s = 7 on 1400 x 700, kx is 14 and ky is 7: left -13, right 1, bottom 0, top 7, which puts a
// 100-pixel square in the lower right corner. A zero height or width never divides.
WindowOverlays::Box WindowOverlays::placement(float x, float y, float s, int width, int height)
{
    double kx = s, ky = s;
    if (width > height && height > 0)
        kx = s * static_cast<double>(width) / height;
    else if (width > 0)
        ky = s * static_cast<double>(height) / width;
    return {x * (1 - kx), x + (1 - x) * kx, y * (1 - ky), y + (1 - y) * ky};
}

boost::shared_ptr<TextureMap> WindowOverlays::loadPicture(const std::string& path)
{
    boost::shared_ptr<TextureMap> picture;
    try {
        picture = CreateTexture(path);
        if (!picture)
            return picture;
        // Load() takes no path, so the name has to be set first.
        picture->SetFilename(path);
        if (picture->Load() != 0)
            picture.reset();
    } catch (const std::exception&) {
        picture.reset();
    }
    return picture;
}

void WindowOverlays::fillRings(float* innerX, float* innerY, float* outerX, float* outerY)
{
    for (int i = 0; i < 16; ++i) {
        // Sixteen points, 22.5 degrees apart, clockwise from the top: index 0 is (0.5, 0.714) on
        // the inner ring and index 4 is (0.714, 0.5).
        const double a = i * M_PI / 8;
        innerX[i] = static_cast<float>(0.5 + 3.0 / 14 * std::sin(a));
        innerY[i] = static_cast<float>(0.5 + 3.0 / 14 * std::cos(a));
        outerX[i] = static_cast<float>(0.5 + 5.0 / 14 * std::sin(a));
        outerY[i] = static_cast<float>(0.5 + 5.0 / 14 * std::cos(a));
    }
}

void WindowOverlays::drawPicture(TextureMap& picture, float x, float y, float s)
{
    Overlay overlay(x, y, s);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    picture.Draw(true);
}

void WindowOverlays::drawCompass(TextureMap& rose, TextureMap* points, float x, float y, float s, double pitch,
                                 double heading)
{
    Overlay overlay(x, y, s);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, Window3D::compassAlpha);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    glTranslatef(0.5f, 0.5f, 0);
    // A pitch of 90 gives no tilt and a pitch of 0 gives -80, so the rose is not edge-on at a
    // level view. The translations around the turns keep its centre fixed.
    glRotated(pitch * 8 / 9 - 80, 1, 0, 0);
    glRotated(heading, 0, 0, 1);
    glTranslatef(-0.5f, -0.5f, 0);

    const float* ix = Window3D::innerCompassX;
    const float* iy = Window3D::innerCompassY;
    const float* ox = Window3D::outerCompassX;
    const float* oy = Window3D::outerCompassY;
    if (rose.Enable()) {
        glColor4f(1, 1, 1, 1);
        glBegin(GL_TRIANGLE_FAN);
        glTexCoord2f(0.5f, 0.5f);
        glVertex3f(0.5f, 0.5f, 0);
        for (int i = 0; i <= 16; ++i)
            ringVertex(ix, iy, i % 16, 0);
        glEnd();
        glBegin(GL_QUAD_STRIP);
        for (int i = 0; i <= 16; ++i) {
            ringVertex(ix, iy, i % 16, 0);
            ringVertex(ox, oy, i % 16, 0.1f);
        }
        glEnd();
        // Each corner takes a quarter of the ring, four steps from one axis to the next; 16 wraps
        // to point 0, the top.
        corner(0, 1, 0, 0.5f, 12, 16, 0.5f, 1);
        corner(1, 1, 0.5f, 1, 0, 4, 1, 0.5f);
        corner(1, 0, 1, 0.5f, 4, 8, 0.5f, 0);
        corner(0, 0, 0.5f, 0, 8, 12, 0, 0.5f);
        rose.Disable();
    }

    static const Letter letters[] = {
        {0.5f, 1.1f, 0.2f, 0.15f, 0.1f, 0, 0.6f, 0.53f, 1},       // north
        {1.07f, 0.5f, 0.19f, 0.07f, 0.07f, 0.6f, 1, 0.52f, 1},    // east
        {-0.07f, 0.5f, 0.2f, 0.105f, 0.068f, 0, 0.6f, 0, 0.51f},  // west
        {0.5f, -0.07f, 0.2f, 0.07f, 0.07f, 0.6f, 1, 0.02f, 0.5f}, // south
    };
    if (points)
        for (const Letter& l : letters) {
            glPushMatrix();
            glTranslatef(l.x, l.y, l.z);
            // Undoes the heading and then the tilt except for 10 degrees: (pitch * 8 / 9 - 80) +
            // (90 - pitch * 8 / 9) = 10. The letters thus travel with the rose but keep facing the
            // viewer.
            glRotated(-heading, 0, 0, 1);
            glRotated(90 - pitch * 8 / 9, 1, 0, 0);
            if (points->Enable()) {
                glColor4f(1, 1, 1, 1);
                glBegin(GL_QUADS);
                glTexCoord2f(l.s0, l.t1);
                glVertex3f(-l.a, l.b, 0);
                glTexCoord2f(l.s1, l.t1);
                glVertex3f(l.a, l.b, 0);
                glTexCoord2f(l.s1, l.t0);
                glVertex3f(l.a, -l.b, 0);
                glTexCoord2f(l.s0, l.t0);
                glVertex3f(-l.a, -l.b, 0);
                glEnd();
                points->Disable();
            }
            glPopMatrix();
        }

    glDisable(GL_ALPHA_TEST);
    glAlphaFunc(GL_ALWAYS, 0);
    glBlendFunc(GL_ONE, GL_ZERO);
}
