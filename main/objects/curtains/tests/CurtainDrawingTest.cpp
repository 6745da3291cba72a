// What a curtain sends to OpenGL, caught in a feedback buffer: one
// quadrilateral per span of columns, the span growing with the stride the
// detail asks for, and the depths of the samples.
#include "objects/curtains/Curtain.h"

#include "kyrx/testsupport/GLTest.h"
#include "objects/data/tests/DataTestSupport.h"
#include "testsupport/ReportCatcher.h"

#include <GL/glew.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The corners of the quadrilaterals drawn, in window coordinates (the
// feedback may give a quadrilateral as two triangles: they are joined).
std::vector<std::vector<float>> polygons(Curtain& curtain, float detail)
{
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(-2, 8, -10, 10, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // Looking north: x to the right, z up.
    glRotatef(-90, 1, 0, 0);
    std::vector<GLfloat> buffer(1 << 16);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    curtain.DrawLowRes(detail, DrawContext());
    const int n = glRenderMode(GL_RENDER);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    std::vector<std::vector<float>> out;
    bool half = false;
    for (int i = 0; i < n;) {
        const int token = static_cast<int>(buffer[i++]);
        if (token == GL_POLYGON_TOKEN) {
            const int count = static_cast<int>(buffer[i++]);
            std::vector<float> corners(buffer.begin() + i, buffer.begin() + i + 3 * count);
            i += 3 * count;
            if (count == 3 && half) {
                out.back().insert(out.back().end(), corners.begin(), corners.end());
                half = false;
            } else {
                out.push_back(corners);
                half = count == 3;
            }
        } else if (token == GL_PASS_THROUGH_TOKEN) {
            ++i;
        } else {
            ADD_FAILURE() << "token " << token;
            break;
        }
    }
    return out;
}

class CurtainDrawing : public kyrx::test::GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        installObjectTypes();
        glViewport(0, 0, 100, 100);
    }
    kyrx::test::TempFolder folder{"kycurtain"};
};

} // namespace

TEST_F(CurtainDrawing, SpansOfColumnsFollowTheStride)
{
    std::string text = "BEGIN CURTAIN 1.0\nRGB\nDEGRADATION OFF\nNCOLS 5\nZ_STEP 1\nLOCAL_ORIGIN 0 0 0\n";
    for (int i = 0; i < 5; ++i) text += std::to_string(i) + " 0 0 2 FF0000FF0000\n";
    std::unique_ptr<Object> object(Object::createFromExtension(".ctn"));
    Curtain& curtain = dynamic_cast<Curtain&>(*object);
    curtain.SetFilename(folder.write("five.ctn", text));
    {
        ReportCatcher quiet;
        ASSERT_EQ(curtain.Load(), 0);
    }

    // Degradation OFF: one quadrilateral per column at any detail.
    EXPECT_EQ(curtain.strideFor(0.9f), 1);
    const auto each = polygons(curtain, 0.5f);
    ASSERT_EQ(each.size(), 5u);
    // The strip of a column reaches half a step above its first sample and
    // half a step below its last: window y 50 is z 0, 5 units to 10 pixels.
    std::vector<float> ys;
    for (std::size_t k = 0; k < each[0].size() / 3; ++k) ys.push_back(each[0][3 * k + 1]);
    EXPECT_NEAR(*std::max_element(ys.begin(), ys.end()), 52.5f, 0.01f);
    EXPECT_NEAR(*std::min_element(ys.begin(), ys.end()), 42.5f, 0.01f);

    // The default degradation draws spans of two columns even at detail 0;
    // five segments make spans 0-2, 2-4 and 4-5.
    object.reset(Object::createFromExtension(".ctn"));
    Curtain& nth = dynamic_cast<Curtain&>(*object);
    text.replace(text.find("DEGRADATION OFF\n"), 16, "");
    nth.SetFilename(folder.write("nth.ctn", text));
    {
        ReportCatcher quiet;
        ASSERT_EQ(nth.Load(), 0);
    }
    const struct {
        float detail;
        int stride;
    } strides[] = {{0.0f, 2}, {0.125f, 2}, {0.126f, 4}, {0.25f, 4}, {0.3f, 8}, {10.0f, 1 << 30}};
    for (const auto& s : strides) EXPECT_EQ(nth.strideFor(s.detail), s.stride) << s.detail;
    const auto spans = polygons(nth, 0.0f);
    ASSERT_EQ(spans.size(), 3u);
    const float left[3] = {-0.5f, 1.5f, 3.5f}, right[3] = {1.5f, 3.5f, 4.5f};
    for (int q = 0; q < 3; ++q) {
        float lo = 1e9f, hi = -1e9f;
        for (std::size_t k = 0; k < spans[q].size() / 3; ++k) {
            lo = std::min(lo, spans[q][3 * k]);
            hi = std::max(hi, spans[q][3 * k]);
        }
        // Window x = (x + 2) * 10.
        EXPECT_NEAR(lo, (left[q] + 2) * 10, 0.01f) << q;
        EXPECT_NEAR(hi, (right[q] + 2) * 10, 0.01f) << q;
    }
    EXPECT_EQ(polygons(nth, 10.0f).size(), 1u) << "one quadrilateral for the whole panel";
}
