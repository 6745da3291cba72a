#ifndef KYRX_OBJECTS_ANNOTATIONS_TESTS_MARKERTESTSUPPORT_H
#define KYRX_OBJECTS_ANNOTATIONS_TESTS_MARKERTESTSUPPORT_H

#include "kyrx/testsupport/GLTest.h"
#include "kyrx/testsupport/TempFolder.h"
#include "objects/ObjectTypes.h"
#include "testsupport/ReportCatcher.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// What one drawing sent to OpenGL, caught in a feedback buffer: polygons
// with their window vertices, and lines.
struct SentShapes {
    std::vector<std::vector<std::array<float, 3>>> polygons;
    std::vector<std::array<float, 6>> lines;
};

inline SentShapes captureShapes(const std::function<void()>& draw)
{
    const int size = 1 << 20;
    std::vector<GLfloat> buffer(size);
    glFeedbackBuffer(size, GL_3D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    const int n = glRenderMode(GL_RENDER);
    EXPECT_GE(n, 0) << "feedback buffer too small";
    SentShapes s;
    for (int i = 0; i < n;) {
        const int token = static_cast<int>(buffer[i++]);
        if (token == GL_POLYGON_TOKEN) {
            const int count = static_cast<int>(buffer[i++]);
            std::vector<std::array<float, 3>> polygon;
            for (int k = 0; k < count; ++k, i += 3) polygon.push_back({buffer[i], buffer[i + 1], buffer[i + 2]});
            s.polygons.push_back(polygon);
        } else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
            s.lines.push_back({buffer[i], buffer[i + 1], buffer[i + 2], buffer[i + 3], buffer[i + 4], buffer[i + 5]});
            i += 6;
        } else if (token == GL_POINT_TOKEN || token == GL_BITMAP_TOKEN || token == GL_DRAW_PIXEL_TOKEN ||
                   token == GL_COPY_PIXEL_TOKEN) {
            i += 3;
        } else if (token == GL_PASS_THROUGH_TOKEN) {
            i += 1;
        } else {
            ADD_FAILURE() << "token " << token;
            break;
        }
    }
    return s;
}

// Triangles sent, a polygon of n vertices counting n - 2 (quads may come
// back whole or split).
inline std::size_t triangleCount(const SentShapes& s)
{
    std::size_t n = 0;
    for (const auto& p : s.polygons) n += p.size() - 2;
    return n;
}

// Files of the marker types written to a folder of their own and loaded
// as the program loads them, with both output streams kept; and a view in
// which window x and y equal scene x and y (from -500 to 500).
class MarkerFiles : public kyrx::test::GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        installObjectTypes();
        if (IsSkipped()) return;
        glViewport(0, 0, 1000, 1000);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glOrtho(0, 1000, 0, 1000, -1000, 1000);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        glTranslatef(500, 500, 0);
    }
    void TearDown() override
    {
        if (!IsSkipped()) {
            glMatrixMode(GL_PROJECTION);
            glPopMatrix();
            glMatrixMode(GL_MODELVIEW);
            glPopMatrix();
        }
        GLTest::TearDown();
    }

    template <class T>
    std::unique_ptr<T> load(const std::string& name, const std::string& text, int* result = nullptr)
    {
        const boost::filesystem::path p = folder.write(name, text);
        std::unique_ptr<Object> object(Object::createFromExtension(p.extension().string()));
        std::unique_ptr<T> typed(dynamic_cast<T*>(object.release()));
        EXPECT_TRUE(typed) << name;
        if (!typed) return typed;
        typed->SetFilename(p);
        ReportCatcher caught;
        const int r = typed->Load();
        out = caught.output;
        err = caught.errors;
        if (result) *result = r;
        return typed;
    }

    kyrx::test::TempFolder folder{"kymarkers"};
    std::string out, err;
};

#endif
