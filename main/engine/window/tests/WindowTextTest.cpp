/*
 * Draws text through ToglWindow and BitmapText into a 256 by 256 framebuffer and reads the pixels
 * back to judge it. The fixture sets identity matrices, so positions are clip coordinates from -1
 * to 1 and one unit spans 128 pixels. The reference namespace prints the same texts glyph by glyph
 * with GLUT, and the larger tests demand byte-equal colour and depth between the ways of drawing.
 * Texts printed between beginBatch and endBatch may reach the framebuffer as late as endBatch, so
 * the pixels are read after it.
 */
#include "kyrx/testsupport/GLTest.h"
#include "engine/draw/DeviceCoordinates.h"
#include "engine/window/ToglWindow.h"

#include "engine/window/BitmapText.h"

#include <GL/glut.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The tests share one GL setup and differ in what they switch on, so a test that enables depth
// testing, lighting or fog turns it off again when done.
class WindowText : public kyrx::test::GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        // A skip raised in the base SetUp returns from that function alone, so it has to be asked
        // for here before any GL or GLUT call.
        if (IsSkipped())
            return;
        // glutInit may run once per process, while SetUp runs for each test; the static flag
        // bridges the two. The GLUT bitmap fonts need that initialisation.
        static bool glutReady = false;
        if (!glutReady) {
            int argc = 1;
            char name[] = "kyengine_tests";
            char* argv[] = {name, nullptr};
            glutInit(&argc, argv);
            glutReady = true;
        }
        // The viewport has the size that the readbacks below assume, so a change here must reach
        // their 256 by 256 buffers too.
        glViewport(0, 0, 256, 256);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // clear() leaves the depth buffer alone, so with depth testing on, a text drawn again at
        // the same depth could be rejected by what an earlier one left there.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
    }
    // Clears colour but not depth; a test that enables depth testing must clear the depth buffer
    // itself.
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
        // Looking at red alone lets count(0) find black backdrop behind red text on white, because
        // text and background both have a red byte of 255.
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
    // An empty string and a point outside the view both report false and light nothing. At x = 5
    // the raster position is clipped and becomes invalid.
    EXPECT_FALSE(window.printAt(0, 0, 0, "", 0, GLUT_BITMAP_9_BY_15));
    EXPECT_FALSE(window.printAt(5, 0, 0, "clipped", 0, GLUT_BITMAP_9_BY_15));
    EXPECT_EQ(count(255), 0);
    EXPECT_TRUE(window.printAt(-0.5, 0, 0, "Hello", 0, GLUT_BITMAP_9_BY_15));
    int plain = count(255);
    EXPECT_GT(plain, 20);
    // Five glyphs of 9 pixels each make 45.
    EXPECT_EQ(ToglWindow::printingWidth("Hello", GLUT_BITMAP_9_BY_15), 45);
    // In front of everything at the projected point, and back in 3-D after.
    clear(0);
    EXPECT_TRUE(window.printOver(-0.5, 0, 0, "Hello", 0, GLUT_BITMAP_9_BY_15));
    EXPECT_EQ(count(255), plain);
    clear(0);
    // Without a z the text lands at another height, row 192 instead of 128, but the number of lit
    // pixels stays the same because it still fits in the window.
    EXPECT_TRUE(window.printAt(-0.5, 0.5, "Hello", 0, GLUT_BITMAP_9_BY_15));
    EXPECT_EQ(count(255), plain);
}

// A text as Tcl keeps it (UTF-8) shows the letters the user typed, as the
// fonts' Latin-1 glyphs draw them; a character beyond Latin-1 shows as "?".
TEST_F(WindowText, TextsTypedInTclShowTheirOwnLetters)
{
    // Returns the whole framebuffer, so that comparing two of them checks the place of the text as
    // well as its shape.
    auto picture = [] {
        glFinish();
        std::vector<unsigned char> pixels(256 * 256 * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, 256, 256, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    };
    // Pairs of the bytes handed to the window and the Latin-1 bytes whose glyphs must appear: c3
    // a9 becomes e9, and the three bytes of the euro sign become one "?". The last case is a lone
    // e9, which is not valid UTF-8 and is expected to show as that Latin-1 letter.
    const struct {
        const char* typed;
        const char* glyphs;
    } cases[] = {
        {"Caf\xc3\xa9 45\xc2\xb0 \xc3\x98y", "Caf\xe9 45\xb0 \xd8y"},
        {"5 \xe2\x82\xac", "5 ?"},
        {"Caf\xe9", "Caf\xe9"},
    };
    for (void* font : {GLUT_BITMAP_HELVETICA_12, GLUT_BITMAP_9_BY_15})
        for (const auto& c : cases) {
            SCOPED_TRACE(c.typed);
            glColor3f(1, 1, 1);
            clear(0);
            ASSERT_TRUE(window.printAt(-0.5, 0, 0, c.typed, 0, font));
            const std::vector<unsigned char> printed = picture();
            clear(0);
            glRasterPos3d(-0.5, 0, 0);
            int width = 0;
            for (const char* g = c.glyphs; *g; ++g) {
                // Plain char may be signed, and then e9 would arrive as -23; the cast keeps it at
                // 233.
                glutBitmapCharacter(font, static_cast<unsigned char>(*g));
                width += glutBitmapWidth(font, static_cast<unsigned char>(*g));
            }
            EXPECT_TRUE(printed == picture());
            // The width counts glyphs and not bytes: the euro case has five bytes but three
            // glyphs, 27 pixels in the 9 by 15 font.
            EXPECT_EQ(ToglWindow::printingWidth(c.typed, font), width);
        }
}

// Red text on white lets count(0) see the backdrop alone. Blending is off, so even a translucent
// black is written as full black.
TEST_F(WindowText, BoxAndOutlineStylesDarkenAroundTheText)
{
    clear(1);
    glColor3f(1, 0, 0);
    EXPECT_TRUE(window.printAt(-0.5, 0, 0, "Hello", 2, GLUT_BITMAP_9_BY_15));
    // The box spans the text's width plus one and the font's height.
    int dark = count(0);
    // The box is 45 + 1 by 19, or 874 pixels. The letters drawn over it take some of them away,
    // for which 400 are allowed, so at least 474 must stay dark.
    EXPECT_GE(dark, 46 * 19 - 400);
    EXPECT_LE(dark, 46 * 19);
    clear(1);
    EXPECT_TRUE(window.printAt(-0.5, 0, 0, "Hello", 1, GLUT_BITMAP_9_BY_15));
    int outline = count(0);
    EXPECT_GT(outline, 0);
    EXPECT_LT(outline, dark);
    // The text itself stays on top, in the current colour.
    GLfloat colour[4];
    // Drawing a backdrop needs black as the current colour; this checks that the caller's red is
    // back afterwards.
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_FLOAT_EQ(colour[0], 1);
    EXPECT_FLOAT_EQ(colour[1], 0);
}

// The printing of a text a character at a time, as the window did before
// strings were drawn from bitmaps made once: the reference for the pixels.
namespace reference {

// Each glyph moves the raster position on by its own width, so the caller has to set the start
// before each call.
void drawText(const char* text, void* font)
{
    for (const char* c = text; *c; ++c)
        glutBitmapCharacter(font, static_cast<unsigned char>(*c));
}

// Gives the height of the style 2 box for each font, with 17 for fonts not listed. The box test
// above expects the same 19 for the 9 by 15 font.
int fontHeight(void* font)
{
    if (font == GLUT_BITMAP_9_BY_15)
        return 19;
    if (font == GLUT_BITMAP_TIMES_ROMAN_10 || font == GLUT_BITMAP_HELVETICA_10)
        return 14;
    if (font == GLUT_BITMAP_TIMES_ROMAN_24)
        return 28;
    if (font == GLUT_BITMAP_HELVETICA_12)
        return 16;
    if (font == GLUT_BITMAP_HELVETICA_18)
        return 22;
    return 17;
}

struct RasterPoint {
    double x, y, z;
};

// The values are window coordinates: x and y in pixels, z as a depth from 0 to 1.
RasterPoint rasterPoint()
{
    GLdouble pos[4];
    glGetDoublev(GL_CURRENT_RASTER_POSITION, pos);
    return {pos[0], pos[1], pos[2]};
}

// Once glRasterPos puts the point outside the view volume the position is invalid, and bitmaps
// drawn from it leave no trace.
bool rasterValid()
{
    GLboolean valid = GL_FALSE;
    glGetBooleanv(GL_CURRENT_RASTER_POSITION_VALID, &valid);
    return valid == GL_TRUE;
}

// Turns window coordinates back into the -1 to 1 range for glRasterPos. With a 256 pixel viewport
// at 0, x = 64 gives 2 * 64.5 / 256 - 1 = -0.496, which maps back to 64.5. As glBitmap takes the
// floor, the added half rounds to the nearest pixel: 87.85 lands on 88, where the position used
// directly would give 87.
void moveRasterTo(RasterPoint target, double dx = 0, double dy = 0)
{
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    DeviceCoordinates::push();
    glRasterPos3d(2.0 * (target.x + dx + 0.5 - viewport[0]) / viewport[2] - 1.0,
                  2.0 * (target.y + dy + 0.5 - viewport[1]) / viewport[3] - 1.0, 2.0 * target.z - 1.0);
    DeviceCoordinates::pop();
}

// Draws what lies behind a text: a box for style 2, otherwise the text in black around its place.
// It leaves the raster position at the unshifted point, so the caller must move it before drawing
// more text.
void drawBackdrop(RasterPoint point, const char* text, int style, void* font, int xoff, int yoff)
{
    static unsigned char box[16384];
    // Bits that are all set make glBitmap fill the whole box. With the default row alignment of 4
    // bytes, a 46 by 19 box reads 8 bytes a row, 152 in all.
    std::memset(box, 0xff, sizeof box);
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    if (style == 2) {
        int w = ToglWindow::printingWidth(text, font) + 1;
        int h = fontHeight(font);
        // glRasterPos captures the current colour for the bitmaps that follow, so the colour has
        // to be set before the raster position is moved.
        glColor4f(0, 0, 0, 0.5f);
        moveRasterTo(point, xoff, yoff);
        glBitmap(w, h, 0, 0, 0, 0, box);
    } else {
        glColor4f(0, 0, 0, colour[3]);
        // Four copies at offsets 0 and 2 surround the text, which printAt shifts by 1 and 1; each
        // copy is thus one pixel off diagonally.
        for (int i = 0; i <= 2; i += 2)
            for (int j = 0; j <= 2; j += 2) {
                moveRasterTo(point, xoff + i, yoff + j);
                drawText(text, font);
            }
    }
    // The colour comes back before the move, so that the raster position captures the text's
    // colour again and not the black.
    glColor4fv(colour);
    moveRasterTo(point);
}

// A bitmap of no size draws nothing but still moves the raster position. Unlike glRasterPos, this
// keeps the position valid when it leaves the window.
void nudge(double dx, double dy) { glBitmap(0, 0, 0, 0, static_cast<GLfloat>(dx), static_cast<GLfloat>(dy), nullptr); }

// Places the raster position, shifts it by the offsets, and draws text and backdrop in an order
// that depends on the depth test. An invisible point returns before any matrix is pushed, which
// keeps the matrix stacks balanced.
void printAt(double x, double y, double z, const char* text, int style, void* font, int xoff, int yoff, bool use2D)
{
    if (use2D) {
        glRasterPos3d(x, y, z);
        if (!rasterValid())
            return;
        GLdouble pos[4];
        GLint viewport[4];
        glGetDoublev(GL_CURRENT_RASTER_POSITION, pos);
        glGetIntegerv(GL_VIEWPORT, viewport);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        // The point is projected by the caller's matrices first, then set again under identity
        // matrices with z = -1. The text so keeps its place on the screen but gets the nearest
        // depth.
        glRasterPos3d(2.0 * pos[0] / viewport[2] - 1.0, 2.0 * pos[1] / viewport[3] - 1.0, -1.0);
    } else {
        glRasterPos3d(x, y, z);
        if (!rasterValid())
            return;
    }
    RasterPoint point = rasterPoint();
    if (style != 0)
        nudge(xoff + 1, yoff + 1);
    else if (xoff != 0 || yoff != 0)
        nudge(xoff, yoff);
    RasterPoint textStart = rasterPoint();
    // Text and backdrop share one depth. Under GL_LESS the first fragment drawn there wins, so
    // with a depth test the text goes first; without one the last wins, so the text goes after the
    // backdrop.
    bool depth = glIsEnabled(GL_DEPTH_TEST) == GL_TRUE;
    if (depth)
        drawText(text, font);
    if (style != 0) {
        drawBackdrop(point, text, style, font, xoff, yoff);
        moveRasterTo(textStart);
    }
    if (!depth)
        drawText(text, font);
    if (use2D) {
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
    }
}

} // namespace reference

// The state a text is printed in: what lies behind it and how fragments
// meet it.
struct Scene {
    const char* name;
    bool depth;
    GLenum depthFunc;
    bool blend;
    float alpha;
    bool fog;
    bool lighting;
    // A plane through the first text's point, behind everything else.
    bool plane = false;
};

// The bytes argument must match format and type, as glReadPixels writes 256 * 256 pixels of that
// size into the buffer; RGBA bytes and unsigned int depths both take 4.
std::vector<unsigned char> framebuffer(GLenum format, GLenum type, int bytes)
{
    glFinish();
    std::vector<unsigned char> pixels(256 * 256 * bytes);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 256, 256, format, type, pixels.data());
    return pixels;
}

// Crosses each scene with three styles and five texts and draws the combination three times. The
// first pass, printed by the reference, is what the other two must match byte for byte.
TEST_F(WindowText, StringsFromTheirBitmapsLightThePixelsOfCharacterAtATimePrinting)
{
    const Scene scenes[] = {
        {"plain", false, GL_LESS, false, 1, false, false},
        {"depth tested", true, GL_LESS, false, 1, false, false},
        {"depth tested, equal passes", true, GL_LEQUAL, false, 1, false, false},
        {"blended, opaque", false, GL_LESS, true, 1, false, false},
        {"blended, translucent", false, GL_LESS, true, 0.6f, false, false},
        {"blended and depth tested, translucent", true, GL_LESS, true, 0.6f, false, false},
        {"fog", true, GL_LESS, false, 1, true, false},
        {"lit", true, GL_LESS, false, 1, false, true},
        {"on a plane at the text's depth", true, GL_LESS, false, 1, false, false, true},
        {"on a plane at the text's depth, equal passes", true, GL_LEQUAL, false, 1, false, false, true},
    };
    struct Text {
        const char* text;
        void* font;
    };
    // The strings cover descenders, leading and trailing blanks, and bytes above 127. The pair c4
    // e9 is not valid UTF-8, so the window is expected to draw the same two glyphs as the
    // reference, which prints raw bytes.
    const Text texts[] = {{"Harbour 12.5 m", GLUT_BITMAP_HELVETICA_10},
                          {"Gy", GLUT_BITMAP_HELVETICA_18},
                          {"Wharf (ruin) \xc4\xe9", GLUT_BITMAP_TIMES_ROMAN_24},
                          {"  x  ", GLUT_BITMAP_9_BY_15},
                          {"j", GLUT_BITMAP_TIMES_ROMAN_10}};
    // Points between pixels, near the edges and a centred label whose left
    // part lies inside the window.
    struct Place {
        double x, y, z;
        int xoff, yoff;
        bool use2D;
    };
    const Place places[] = {{-0.3137, 0.2049, 0.1234567, 0, 0, false},  {0.4121, -0.6173, -0.2, -25, 0, false},
                            {-0.8, 0.9, 0.0, 3, -4, false},       {0.0, 0.0, 0.5, 0, 0, true},
                            {0.5078, 0.3008, 0.3, -10, 2, true}};
    for (const Scene& scene : scenes)
        for (int style : {0, 1, 2})
            for (const Text& t : texts) {
                // Character at a time, from the bitmaps, and from the
                // bitmaps with the texts kept in a batch until its end.
                std::vector<unsigned char> colour[3], depth[3];
                for (int pass = 0; pass < 3; ++pass) {
                    glClearColor(0.2f, 0.3f, 0.4f, 1);
                    glClearDepth(1);
                    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                    glDisable(GL_BLEND);
                    glDisable(GL_FOG);
                    glDisable(GL_LIGHTING);
                    glDepthFunc(GL_LESS);
                    // Depth is written only while the depth test is enabled, so it is on for the
                    // backdrop even in scenes that turn it off for the texts.
                    glEnable(GL_DEPTH_TEST);
                    // A slanted quad in front of some of the texts.
                    glColor3f(0.1f, 0.6f, 0.2f);
                    // The quad runs from z = -0.5 at y = -0.2 to 0.9 at y = 1. At the first place,
                    // y = 0.2049, it lies near -0.03 and hides a text starting at 0.123; at y =
                    // 0.9 it lies near 0.78, behind the text at 0.
                    glBegin(GL_QUADS);
                    glVertex3d(-1, -0.2, -0.5);
                    glVertex3d(0.2, -0.2, -0.5);
                    glVertex3d(0.2, 1, 0.9);
                    glVertex3d(-1, 1, 0.9);
                    glEnd();
                    if (scene.plane) {
                        glColor3f(0.5f, 0.5f, 0.5f);
                        glBegin(GL_QUADS);
                        glVertex3d(-1, -1, 0.1234567);
                        glVertex3d(1, -1, 0.1234567);
                        glVertex3d(1, 1, 0.1234567);
                        glVertex3d(-1, 1, 0.1234567);
                        glEnd();
                    }
                    if (!scene.depth)
                        glDisable(GL_DEPTH_TEST);
                    glDepthFunc(scene.depthFunc);
                    if (scene.blend) {
                        glEnable(GL_BLEND);
                        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                    }
                    if (scene.fog) {
                        glEnable(GL_FOG);
                        glFogi(GL_FOG_MODE, GL_LINEAR);
                        glFogf(GL_FOG_START, 0.0f);
                        glFogf(GL_FOG_END, 2.0f);
                    }
                    if (scene.lighting) {
                        glEnable(GL_LIGHTING);
                        glEnable(GL_LIGHT0);
                    }
                    if (pass == 2)
                        BitmapText::beginBatch();
                    int n = 0;
                    for (const Place& p : places) {
                        // Green runs from 0.3 to 0.7 over the five places, so a label drawn in
                        // another label's colour would show in the comparison.
                        glColor4f(1.0f, 0.3f + 0.1f * n++, 0.7f, scene.alpha);
                        if (pass == 0)
                            reference::printAt(p.x, p.y, p.z, t.text, style, t.font, p.xoff, p.yoff, p.use2D);
                        else
                            window.printAt(p.x, p.y, p.z, t.text, style, t.font, p.xoff, p.yoff, p.use2D);
                    }
                    glColor4f(0.9f, 0.9f, 0.1f, scene.alpha);
                    if (pass == 0) {
                        // The window's printAt without a z is expected to draw at the near plane,
                        // which z = -1 gives here.
                        glRasterPos3d(0.1, -0.4, -1);
                        reference::drawText(t.text, t.font);
                    } else {
                        window.printAt(0.1, -0.4, t.text, 0, t.font);
                    }
                    if (pass == 2) {
                        // The batch must end before the framebuffer is read, or texts still held
                        // in it would be missing from the pictures.
                        BitmapText::endBatch();
                        // The batch's drawing leaves the state as it found it.
                        GLint shading = 0;
                        glGetIntegerv(GL_SHADE_MODEL, &shading);
                        EXPECT_EQ(shading, GL_SMOOTH) << scene.name;
                        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << scene.name;
                        EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST)) << scene.name;
                        EXPECT_EQ(glIsEnabled(GL_LIGHTING) == GL_TRUE, scene.lighting) << scene.name;
                    }
                    colour[pass] = framebuffer(GL_RGBA, GL_UNSIGNED_BYTE, 4);
                    depth[pass] = framebuffer(GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, 4);
                    glDisable(GL_LIGHTING);
                    glDisable(GL_LIGHT0);
                    glDisable(GL_FOG);
                    glDisable(GL_BLEND);
                    glDisable(GL_DEPTH_TEST);
                    glDepthFunc(GL_LESS);
                }
                for (int pass = 1; pass < 3; ++pass) {
                    const char* how = pass == 1 ? "" : ", in a batch";
                    EXPECT_TRUE(colour[0] == colour[pass])
                        << scene.name << ", style " << style << ", \"" << t.text << "\"" << how;
                    EXPECT_TRUE(depth[0] == depth[pass])
                        << scene.name << ", style " << style << ", \"" << t.text << "\"" << how;
                }
            }
}

// A batch of more labels than one drawing of it takes: overlapping labels
// of different colours and strings, where which one shows depends on the
// order they are drawn in (equal depths under a depth test that keeps the
// first or the last), come out as drawn one at a time; so do strings first
// drawn after the batch's sheet was handed on, and those drawn after the
// strings' bitmaps were forgotten and made again.
TEST_F(WindowText, ABatchOfManyOverlappingLabelsKeepsTheirOrder)
{
    const char* const strings[] = {"Wharf", "12.5", "Beacon 7", "Gy", "Pier (ruin)", "Late mark", "Tower 12"};
    // Lit, the outline's black comes out of the lighting a little above 0.
    for (bool lit : {false, true})
        for (GLenum test : {GL_LESS, GL_LEQUAL}) {
            std::vector<unsigned char> colour[2], depth[2];
            for (int batched = 0; batched < 2; ++batched) {
                glClearColor(0.2f, 0.3f, 0.4f, 1);
                glClearDepth(1);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                glEnable(GL_DEPTH_TEST);
                glDepthFunc(test);
                if (lit) {
                    glEnable(GL_LIGHTING);
                    glEnable(GL_LIGHT0);
                    glEnable(GL_COLOR_MATERIAL);
                }
                if (batched)
                    BitmapText::beginBatch();
                // The strings at index 5 and 6 first appear at i = 705 and 706, long after the
                // batch began. At 1000 the bitmaps are dropped in both runs, so the batch has to
                // keep what it still needs from them.
                for (int i = 0; i < 1500; ++i) {
                    if (i == 1000)
                        BitmapText::forget();
                    // The remainders by 7, 11 and 13 repeat together after 1001 labels, so labels
                    // that overlap nearly always differ in colour and a wrong order becomes
                    // visible.
                    glColor4f(static_cast<float>(i % 7) / 7, static_cast<float>(i % 11) / 11,
                              static_cast<float>(i % 13) / 13, 1.0f);
                    // The steps scatter the labels without using a point twice, since the pair of
                    // remainders would repeat after 101 * 97 = 9797 labels. All lie at z = 0.25,
                    // so depth alone cannot order them.
                    const double x = -0.9 + 1.2 * ((i * 37) % 101) / 101.0, y = -0.9 + 1.7 * ((i * 53) % 97) / 97.0;
                    window.printAt(x, y, 0.25, strings[i < 700 ? i % 5 : i % 7], i % 3 == 0 ? 0 : 1,
                                   GLUT_BITMAP_HELVETICA_10, 0, 0, false);
                }
                if (batched)
                    BitmapText::endBatch();
                colour[batched] = framebuffer(GL_RGBA, GL_UNSIGNED_BYTE, 4);
                depth[batched] = framebuffer(GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, 4);
                glDisable(GL_DEPTH_TEST);
                glDepthFunc(GL_LESS);
                glDisable(GL_LIGHTING);
                glDisable(GL_LIGHT0);
                glDisable(GL_COLOR_MATERIAL);
            }
            const std::string kept =
                std::string(test == GL_LESS ? "the first kept" : "the last kept") + (lit ? ", lit" : "");
            EXPECT_TRUE(colour[0] == colour[1]) << kept;
            EXPECT_TRUE(depth[0] == depth[1]) << kept;
        }
}

// Outlined labels of different strings whose bitmaps have the same size
// (the same letters in another order, in a font of fixed width) each show
// their own letters in a batch.
TEST_F(WindowText, OutlinedLabelsOfOneSizeShowTheirOwnStringsInABatch)
{
    const char* const strings[] = {"ab", "ba", "NW", "WN"};
    std::vector<unsigned char> colour[2];
    for (int batched = 0; batched < 2; ++batched) {
        glClearColor(0.2f, 0.3f, 0.4f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (batched)
            BitmapText::beginBatch();
        // The labels start about 51 pixels apart and are 18 wide, so they do not overlap and each
        // one shows its own letters.
        for (int i = 0; i < 4; ++i) {
            glColor4f(1.0f, 0.9f, 0.2f, 1.0f);
            window.printAt(-0.8 + 0.4 * i, 0.1, 0.25, strings[i], 1, GLUT_BITMAP_9_BY_15, 0, 0, false);
        }
        if (batched)
            BitmapText::endBatch();
        colour[batched] = framebuffer(GL_RGBA, GL_UNSIGNED_BYTE, 4);
    }
    EXPECT_TRUE(colour[0] == colour[1]);
}

// A label centred on a point near the window's left edge, so that its
// start lies outside the window: the part inside is still drawn.
TEST_F(WindowText, ALabelStartingLeftOfTheWindowShowsItsVisiblePart)
{
    // One pixel right of the left edge.
    const double x = -1 + 3.0 / 128;
    for (bool depth : {false, true})
        for (int style : {0, 1}) {
            if (depth)
                glEnable(GL_DEPTH_TEST);
            clear(0);
            glClear(GL_DEPTH_BUFFER_BIT);
            glColor3f(1, 1, 1);
            // The point is inside the window, but the offset of -40 moves the start past the left
            // edge. The second printing, at +60, starts inside and gives the full count to compare
            // with. In style 1 the outline is black on black and adds nothing to either count.
            EXPECT_TRUE(window.printAt(x, 0, 0, "Wide label here", style, GLUT_BITMAP_HELVETICA_18, -40, 0, false));
            const int text = count(255);
            clear(0);
            glClear(GL_DEPTH_BUFFER_BIT);
            EXPECT_TRUE(window.printAt(x, 0, 0, "Wide label here", style, GLUT_BITMAP_HELVETICA_18, 60, 0, false));
            const int whole = count(255);
            glDisable(GL_DEPTH_TEST);
            EXPECT_GT(text, 0) << "depth " << depth << ", style " << style;
            EXPECT_LT(text, whole) << "depth " << depth << ", style " << style;
        }
}

TEST_F(WindowText, AStringsBitmapIsMadeOnceAndSpansItsGlyphs)
{
    // Dropping the bitmaps first means that find has to make this one, whatever earlier tests have
    // drawn.
    BitmapText::forget();
    const BitmapText::Run* run = BitmapText::find(GLUT_BITMAP_9_BY_15, "Hello");
    ASSERT_NE(run, nullptr);
    // The same address shows that the second call found the stored run instead of making another.
    EXPECT_EQ(BitmapText::find(GLUT_BITMAP_9_BY_15, "Hello"), run);
    EXPECT_EQ(run->advance, ToglWindow::printingWidth("Hello", GLUT_BITMAP_9_BY_15));
    EXPECT_GT(run->width, 30);
    EXPECT_LE(run->width, 45);
    EXPECT_GT(BitmapText::bytes(), 0u);
    // Blanks move the raster position and light nothing.
    const BitmapText::Run* blank = BitmapText::find(GLUT_BITMAP_9_BY_15, "   ");
    ASSERT_NE(blank, nullptr);
    // A text of blanks still yields a run, of width 0 and an advance of 3 * 9 = 27, so null does
    // not mean "nothing to light".
    EXPECT_EQ(blank->width, 0);
    EXPECT_EQ(blank->advance, 27);
    // Inside a display list being compiled there is no bitmap to give.
    GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    // Callers must be ready for null here, even for a font and string that would get a bitmap
    // outside the list.
    EXPECT_EQ(BitmapText::find(GLUT_BITMAP_HELVETICA_12, "Listed"), nullptr);
    glEndList();
    glDeleteLists(list, 1);
}

} // namespace
