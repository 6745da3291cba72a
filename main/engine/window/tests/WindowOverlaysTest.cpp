// The watermark and compass overlays: where their square sits on windows
// of either shape, and what they draw over an off-screen view.
#include "engine/window/WindowOverlays.h"
#include "engine/texture/TextureMap.h"
#include "engine/window/Window3D.h"
#include "testsupport/PictureTools.h"

#include "kyrx/testsupport/GLTest.h"
#include "kyrx/testsupport/TempFolder.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The square's side is the shorter window side divided by S, and X and Y slide it through the
// space left over. For 800 by 600 with S 4 the side is 150, so X 1 puts it from 650 to 800; with S
// 1 and X 0.5 it starts at (800 - 600) * 0.5 = 100.
TEST(WindowOverlayPlacement, SquareIsTheShorterSideOverSAndSlidesWithXY)
{
    struct Case {
        float x, y, s;
        int w, h;
        double left, right, bottom, top; // pixels of the unit square
    } cases[] = {
        {1, 0, 4, 800, 600, 650, 800, 0, 150},
        {1, 0, 4, 600, 800, 450, 600, 0, 150},
        {0.5f, 0.5f, 1, 800, 600, 100, 700, 0, 600},
        {0.5f, 0.5f, 1, 600, 800, 0, 600, 100, 700},
        {0, 1, 2, 800, 600, 0, 300, 300, 600},
        {1, 1, 5, 500, 500, 400, 500, 400, 500},
    };
    for (const Case& c : cases) {
        const WindowOverlays::Box b = WindowOverlays::placement(c.x, c.y, c.s, c.w, c.h);
        // The box is the visible range measured in squares, so window size over range gives the
        // pixels per square. The square's own corners are 0 and 1, which are turned back into
        // pixels here.
        const double sx = c.w / (b.right - b.left), sy = c.h / (b.top - b.bottom);
        EXPECT_NEAR(-b.left * sx, c.left, 1e-6) << c.x << " " << c.y << " " << c.s << " " << c.w << "x" << c.h;
        EXPECT_NEAR((1 - b.left) * sx, c.right, 1e-6) << c.w << "x" << c.h;
        EXPECT_NEAR(-b.bottom * sy, c.bottom, 1e-6) << c.w << "x" << c.h;
        EXPECT_NEAR((1 - b.bottom) * sy, c.top, 1e-6) << c.w << "x" << c.h;
    }
}

// Sixteen points make a full turn, so index 0 is north and index 4, a quarter turn clockwise, is
// east: its x is 0.5 + 5/14 and its y is back at 0.5.
TEST(WindowOverlayPlacement, RingsAreCirclesAboutTheCentreFromNorthClockwise)
{
    float ix[16], iy[16], ox[16], oy[16];
    WindowOverlays::fillRings(ix, iy, ox, oy);
    EXPECT_FLOAT_EQ(ix[0], 0.5f);
    EXPECT_FLOAT_EQ(iy[0], 0.5f + 3.0f / 14);
    EXPECT_FLOAT_EQ(ox[4], 0.5f + 5.0f / 14);
    EXPECT_NEAR(oy[4], 0.5f, 1e-6);
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(std::hypot(ix[i] - 0.5, iy[i] - 0.5), 3.0 / 14, 1e-6);
        EXPECT_NEAR(std::hypot(ox[i] - 0.5, oy[i] - 0.5), 5.0 / 14, 1e-6);
    }
}

class WindowOverlayDrawing : public kyrx::test::GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        // The viewport matches the 256 by 256 pixels that pixels() reads and share() indexes.
        glViewport(0, 0, 256, 256);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    std::vector<unsigned char> pixels()
    {
        std::vector<unsigned char> p(256 * 256 * 4);
        glReadPixels(0, 0, 256, 256, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
        return p;
    }
    // The share of the pixels in the rectangle (x0..x1, y0..y1 from the
    // bottom left) that are mostly red or mostly blue.
    static double share(const std::vector<unsigned char>& p, int x0, int x1, int y0, int y1, int channel)
    {
        int n = 0, all = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x, ++all) {
                const unsigned char* q = &p[(y * 256 + x) * 4];
                if (q[channel] > 200 && q[1] < 50 && q[2 - channel] < 50)
                    ++n;
            }
        return all ? static_cast<double>(n) / all : 0;
    }
    kyrx::test::TempFolder folder{"kyoverlay"};
};

TEST_F(WindowOverlayDrawing, PictureFillsItsSquareOnly)
{
    if (!PictureTools::need("convert"))
        return;
    ASSERT_TRUE(PictureTools::run("convert -size 64x64 xc:red " + folder.file("mark.png")));
    boost::shared_ptr<TextureMap> mark = WindowOverlays::loadPicture(folder.file("mark.png"));
    ASSERT_TRUE(mark);
    // A file that cannot be loaded gives an empty pointer.
    EXPECT_FALSE(WindowOverlays::loadPicture(folder.file("missing.png")));
    WindowOverlays::drawPicture(*mark, 1, 0, 4);
    const std::vector<unsigned char> p = pixels();
    // A 64-pixel square in the bottom right corner.
    EXPECT_GT(share(p, 194, 254, 2, 62, 0), 0.98);
    EXPECT_LT(share(p, 0, 190, 0, 256, 0), 0.01);
    EXPECT_LT(share(p, 0, 256, 66, 256, 0), 0.01);
    EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
}

TEST_F(WindowOverlayDrawing, RoseLiesFlatLookingDownAndTurnsWithTheHeading)
{
    if (!PictureTools::need("convert"))
        return;
    // North half red, south half blue.
    ASSERT_TRUE(PictureTools::run("convert -size 64x32 xc:red -size 64x32 xc:blue -append " + folder.file("rose.png")));
    boost::shared_ptr<TextureMap> rose = WindowOverlays::loadPicture(folder.file("rose.png"));
    ASSERT_TRUE(rose);
    // The rings live in static arrays of the window class; no window is built in this test, so
    // they are filled here before the compass is drawn.
    WindowOverlays::fillRings(Window3D::innerCompassX, Window3D::innerCompassY, Window3D::outerCompassX,
                              Window3D::outerCompassY);
    struct Case {
        double heading;
        int redX0, redX1, redY0, redY1;
    } cases[] = {
        {0, 80, 176, 140, 250},   // north up
        {180, 80, 176, 6, 116},   // north down
        {90, 6, 116, 80, 176},    // turned counter-clockwise: north to the left
        {-90, 140, 250, 80, 176}, // north to the right
    };
    for (const Case& c : cases) {
        // The four headings draw over the same place, so the previous rose has to be wiped first.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // Centred, as large as the view: pitch 90 looks straight down.
        WindowOverlays::drawCompass(*rose, nullptr, 0.5f, 0.5f, 1, 90, c.heading);
        const std::vector<unsigned char> p = pixels();
        EXPECT_GT(share(p, c.redX0, c.redX1, c.redY0, c.redY1, 0), 0.95) << c.heading;
        EXPECT_LT(share(p, c.redX0, c.redX1, c.redY0, c.redY1, 2), 0.01) << c.heading;
        // Blue is looked for in the red rectangle mirrored through the centre: for heading 0, y
        // 140 to 250 becomes 6 to 116.
        EXPECT_GT(share(p, 256 - c.redX1, 256 - c.redX0, 256 - c.redY1, 256 - c.redY0, 2), 0.95) << c.heading;
    }
    EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
    GLint func = 0;
    glGetIntegerv(GL_ALPHA_TEST_FUNC, &func);
    // Besides being switched off, the alpha test must have its comparison back at OpenGL's initial
    // value.
    EXPECT_EQ(func, GL_ALWAYS);
}

} // namespace
