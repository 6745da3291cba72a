#include "GLTest.h"
#include "engine/window/ToglWindow.h"

#include <GL/glut.h>

#include <vector>

namespace {

class WindowText : public kyrx::test::GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        if (IsSkipped())
            return;
        static bool glutReady = false;
        if (!glutReady) {
            int argc = 1;
            char name[] = "kyengine_tests";
            char* argv[] = {name, nullptr};
            glutInit(&argc, argv);
            glutReady = true;
        }
        glViewport(0, 0, 256, 256);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
    }
    void clear(float grey)
    {
        glClearColor(grey, grey, grey, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // Pixels whose red byte equals the value.
    int count(unsigned char red)
    {
        glFinish();
        std::vector<unsigned char> pixels(256 * 256 * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, 256, 256, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        int n = 0;
        for (size_t i = 0; i < pixels.size(); i += 4)
            n += pixels[i] == red;
        return n;
    }
    ToglWindow window{"textW"};
};

TEST_F(WindowText, TextIsDrawnWhereThePointIsVisibleOnly)
{
    clear(0);
    glColor3f(1, 1, 1);
    EXPECT_FALSE(window.printAt(0, 0, 0, "", 0, GLUT_BITMAP_9_BY_15));
    EXPECT_FALSE(window.printAt(5, 0, 0, "clipped", 0, GLUT_BITMAP_9_BY_15));
    EXPECT_EQ(count(255), 0);
    EXPECT_TRUE(window.printAt(-0.5, 0, 0, "Hello", 0, GLUT_BITMAP_9_BY_15));
    int plain = count(255);
    EXPECT_GT(plain, 20);
    EXPECT_EQ(ToglWindow::printingWidth("Hello", GLUT_BITMAP_9_BY_15), 45);
    // In front of everything at the projected point, and back in 3-D after.
    clear(0);
    EXPECT_TRUE(window.printOver(-0.5, 0, 0, "Hello", 0, GLUT_BITMAP_9_BY_15));
    EXPECT_EQ(count(255), plain);
    clear(0);
    EXPECT_TRUE(window.printAt(-0.5, 0.5, "Hello", 0, GLUT_BITMAP_9_BY_15));
    EXPECT_EQ(count(255), plain);
}

TEST_F(WindowText, BoxAndOutlineStylesDarkenAroundTheText)
{
    clear(1);
    glColor3f(1, 0, 0);
    EXPECT_TRUE(window.printAt(-0.5, 0, 0, "Hello", 2, GLUT_BITMAP_9_BY_15));
    // The box spans the text's width plus one and the font's height.
    int dark = count(0);
    EXPECT_GE(dark, 46 * 19 - 400);
    EXPECT_LE(dark, 46 * 19);
    clear(1);
    EXPECT_TRUE(window.printAt(-0.5, 0, 0, "Hello", 1, GLUT_BITMAP_9_BY_15));
    int outline = count(0);
    EXPECT_GT(outline, 0);
    EXPECT_LT(outline, dark);
    // The text itself stays on top, in the current colour.
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_FLOAT_EQ(colour[0], 1);
    EXPECT_FLOAT_EQ(colour[1], 0);
}

} // namespace
