/*
 * Checks drawing code in two ways: by counting the lines and polygons that OpenGL's feedback mode
 * reports, and by counting bright pixels read back from a small view. The fixture prepares that
 * view and can fill an object from XML text before it is drawn.
 */
#ifndef KYRX_TESTSUPPORT_DRAWINGTESTSUPPORT_H
#define KYRX_TESTSUPPORT_DRAWINGTESTSUPPORT_H

#include "testsupport/ObjectTestSupport.h"

#include "engine/model/Object.h"

#include "kyrx/testsupport/GLTest.h"
#include "kyrx/XmlDoc.h"

#include <GL/gl.h>

#include <string>
#include <vector>

// Counts the primitives that drawing produces, by kind.
struct Tokens {
    int lines = 0, polygons = 0;
};

template <class Draw>
Tokens feedback(Draw draw)
{
    // Feedback mode writes primitives to this buffer instead of the framebuffer. The buffer must
    // be set before the mode is entered. Leaving the mode returns the number of floats written, or
    // a negative number on overflow, and then both counts stay 0.
    std::vector<GLfloat> buffer(1 << 20);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    const GLint n = glRenderMode(GL_RENDER);
    Tokens t;
    for (GLint i = 0; i < n;) {
        const int token = static_cast<int>(buffer[i++]);
        if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
            ++t.lines;
            // A GL_3D_COLOR vertex takes 7 floats (x, y, z and RGBA), so a line takes 14.
            i += 2 * 7;
        } else if (token == GL_POLYGON_TOKEN) {
            ++t.polygons;
            // The vertex count comes first: a triangle gives 3, then 21 floats.
            const int vertices = static_cast<int>(buffer[i++]);
            i += vertices * 7;
        } else if (token == GL_POINT_TOKEN) {
            i += 7;
        } else {
            break;
        }
    }
    return t;
}

class LineDrawing : public kyrx::test::GLTest {
protected:
    void SetUp() override
    {
        kyrx::test::GLTest::SetUp();
        // A skip in the base only leaves the base's SetUp, so this one must stop by itself before
        // making GL calls.
        if (IsSkipped()) return;
        registerTestTypes();
        glViewport(0, 0, 64, 64);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-10, 10, -10, 10, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_CULL_FACE);
    }
    void TearDown() override
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glDisable(GL_LIGHTING);
        kyrx::test::GLTest::TearDown();
    }
    static void load(Object& object, const std::string& xml)
    {
        kyrx::xml::Doc doc;
        doc.Parse(xml);
        object.LoadXML(doc.GetFirstNode(), "", kyrx::netcdf::File());
    }
    int litPixels(float minimum = 0.5f)
    {
        std::vector<unsigned char> rgba(64 * 64 * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        int n = 0;
        // Blue alone does not count. With a minimum of 0.5 the bound is 127.5, so 128 is the
        // lowest value that counts.
        for (std::size_t i = 0; i < rgba.size(); i += 4) n += rgba[i] > minimum * 255 || rgba[i + 1] > minimum * 255;
        return n;
    }
};

#endif
