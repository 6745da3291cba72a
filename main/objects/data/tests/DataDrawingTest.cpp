// What the column data types and the glyphs send to OpenGL, caught in a
// feedback buffer: the points of each pass and its degradation, the
// refining chunks, glyph geometry at both details, marker bitmaps, line
// segments and tubes, and the fill settings of triangle data; and the
// pixels of glyphs drawn in batches beside those of glyphs drawn alone.
#include "objects/glyphs/Cone.h"
#include "objects/glyphs/Cube.h"
#include "objects/glyphs/Cylinder.h"
#include "objects/data/DataLines.h"
#include "objects/data/DataPoints.h"
#include "objects/data/DataTriangles.h"
#include "objects/glyphs/DoublePyramid.h"
#include "objects/glyphs/InvertedCone.h"
#include "objects/glyphs/SphereGlyph.h"


#include "kyrx/testsupport/GLTest.h"
#include "objects/data/tests/DataTestSupport.h"
#include "testsupport/ReportCatcher.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

// What one drawing sent, by kind of primitive, with the window x of each
// point.
struct Sent {
    // A line strip counts once per segment, and bitmaps also takes in pixel rectangles;
    // polygonSizes holds the corner count of each polygon.
    int points = 0, lines = 0, polygons = 0, bitmaps = 0;
    std::vector<float> pointX;
    std::vector<int> polygonSizes;
};

// Runs the drawing in feedback mode, where OpenGL returns the transformed and clipped primitives
// as numbers and changes no pixels. The default buffer holds 4194304 values; 100000 points need
// 400000 of them, a token and three coordinates each.
Sent capture(const std::function<void()>& draw, int size = 1 << 22)
{
    std::vector<GLfloat> buffer(size);
    // The buffer has to be set before feedback mode is entered; OpenGL refuses the call
    // afterwards.
    glFeedbackBuffer(size, GL_3D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    // Leaving feedback mode returns the number of values written, or a negative number when the
    // buffer overflowed. In that case the loop below does not run and the counts stay 0.
    const int n = glRenderMode(GL_RENDER);
    EXPECT_GE(n, 0) << "feedback buffer too small";
    Sent s;
    for (int i = 0; i < n;) {
        const int token = static_cast<int>(buffer[i++]);
        switch (token) {
        case GL_POINT_TOKEN:
            ++s.points;
            // GL_3D gives x, y and z for each vertex, in window coordinates, so the value right
            // after the token is the window x.
            s.pointX.push_back(buffer[i]);
            i += 3;
            break;
        case GL_LINE_TOKEN:
        case GL_LINE_RESET_TOKEN:
            ++s.lines;
            i += 6;
            break;
        case GL_POLYGON_TOKEN: {
            // A polygon is the one primitive of varying length: its corner count comes first, then
            // three values per corner, so a triangle takes 11 values with its token.
            const int count = static_cast<int>(buffer[i++]);
            ++s.polygons;
            s.polygonSizes.push_back(count);
            i += 3 * count;
            break;
        }
        case GL_BITMAP_TOKEN:
        case GL_DRAW_PIXEL_TOKEN:
        case GL_COPY_PIXEL_TOKEN:
            ++s.bitmaps;
            i += 3;
            break;
        case GL_PASS_THROUGH_TOKEN:
            i += 1;
            break;
        // The length of an unknown token is unknown too, so the next token cannot be found and the
        // walk ends here.
        default:
            ADD_FAILURE() << "token " << token;
            return s;
        }
    }
    return s;
}

// Gives each test a view in which window positions can be read back as point numbers, and helpers
// that write a data file, load it and draw it.
class DataDrawing : public kyrx::test::GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        // A skip in the base class ends only its own SetUp, so it has to be checked before OpenGL
        // is used here.
        if (IsSkipped()) return;
        installObjectTypes();
        // Window x equals scene x from 0 to 10000.
        glViewport(0, 0, 10000, 100);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        // One unit is one pixel along x, and y = 0 lies in the middle of the 100 pixel height, so
        // points on the x axis are not clipped.
        glOrtho(0, 10000, -50, 50, -1000, 1000);
        // The modelview matrix stays current, so a glTranslatef in a test moves the scene and not
        // the projection.
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
    }
    void TearDown() override
    {
        // The matrices are popped only when SetUp got as far as pushing them.
        if (!IsSkipped()) {
            glMatrixMode(GL_PROJECTION);
            glPopMatrix();
            glMatrixMode(GL_MODELVIEW);
            glPopMatrix();
        }
        GLTest::TearDown();
    }
    // Writes the text to a file in the test's folder and loads it as a T. A failed load is
    // recorded, but the test goes on with the object.
    template <class T>
    std::unique_ptr<T> load(const std::string& name, const std::string& text)
    {
        const boost::filesystem::path p = folder.write(name, text);
        std::unique_ptr<T> object(new T);
        object->SetFilename(p);
        {
            ReportCatcher quiet;
            EXPECT_EQ(object->Load(), 0);
        }
        return object;
    }
    // n points along x, 0.1 apart (point i at window x i / 10).
    std::unique_ptr<DataPoints> points(int n, const std::string& header)
    {
        std::string text = "BEGIN DATA_POINTS 1.0\nN_RECORDS " + std::to_string(n) + "\nXYZ\n" + header + "LOCAL_ORIGIN 0 0 0\n";
        // The decimals are put together from whole numbers, so point 123 is written as exactly
        // 12.3.
        for (int i = 0; i < n; ++i) text += std::to_string(i / 10) + "." + std::to_string(i % 10) + " 0 0\n";
        return load<DataPoints>("p.gdp", text);
    }
    // Turns window positions back into point numbers: 12.3 becomes 123, and rounding takes up the
    // small error of the floats. It holds only while the modelview matrix does not move the
    // points.
    static std::vector<int> indexes(const Sent& s)
    {
        std::vector<int> found;
        for (float x : s.pointX) found.push_back(static_cast<int>(std::lround(x * 10)));
        return found;
    }
    kyrx::test::TempFolder folder{"kydraw"};
};

TEST_F(DataDrawing, TheFastPassThinsPlainPointsByTheDetail)
{
    // The last of the 100000 points lies at x = 9999.9, just inside the view, so clipping takes
    // none away.
    auto p = points(100000, "SIZE CONSTANT 1\nDEGRADATION ON\n");
    // Checked before drawing as well, so that an error found afterwards belongs to the fast pass.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    Sent s = capture([&] { p->DrawLowRes(0.5f, DrawContext()); });
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // 100000 points at a step of 200 leave 500, the last being 499 * 200 = 99800. ASSERT stops the
    // test here because the lines below index into the list.
    ASSERT_EQ(s.points, 500);
    EXPECT_EQ(p->getLowResStep(), 200);
    const std::vector<int> drawn = indexes(s);
    EXPECT_EQ(drawn[0], 0);
    EXPECT_EQ(drawn[1], 200);
    EXPECT_EQ(drawn.back(), 99800);
    // The point size doubles while the step is 2 or more.
    GLfloat size = 0;
    // Drawn outside capture, since only the point size left behind matters here.
    p->DrawLowRes(0.5f, DrawContext());
    glGetFloatv(GL_POINT_SIZE, &size);
    EXPECT_EQ(size, 1.0f) << "the pass gives the point size back";
    EXPECT_EQ(capture([&] { p->DrawLowRes(0.0f, DrawContext()); }).points, 100000);
    // The special case sends everything in one call of the refining pass.
    p->ResetHighRes();
    EXPECT_EQ(capture([&] { EXPECT_EQ(p->DrawHighRes(2, DrawContext()), 0); }).points, 100000);
    // Answer 0 above meant that something was drawn; 1 means that nothing was left to draw.
    EXPECT_EQ(p->DrawHighRes(2, DrawContext()), 1);
}

TEST_F(DataDrawing, TruncationDrawsTheFirstPartOfTheGeneralPath)
{
    auto p = points(1000, "GLYPH POINT\nDEGRADATION TRUNCATE\n");
    struct {
        float detail;
        int last;
    } cases[] = {{0.5f, 599}, {0.1f, 999}, {1.0f, 99}, {0.0f, 999}};
    // The expected counts match a share of 1.1 minus the detail, held to all points: 600 of 1000
    // at 0.5, 100 at 1.0, and all 1000 at 0.1 and 0.0.
    for (const auto& c : cases) {
        Sent s = capture([&] { p->DrawLowRes(c.detail, DrawContext()); });
        ASSERT_EQ(s.points, c.last + 1) << c.detail;
        // A count of 600 with 599 as the last index means a leading run; thinning would have
        // spread the points to the end.
        EXPECT_EQ(indexes(s).back(), c.last) << c.detail;
    }
}

TEST_F(DataDrawing, RefinementDrawsTenPointsPerCallOnTheDominantEye)
{
    auto p = points(25, "GLYPH CON\n");
    p->ResetHighRes();
    // Clear of the view's edge, where clipping would split the faces.
    glTranslatef(100, 0, 0);
    DrawContext stereo;
    // With these settings eye 1 is the one that moves the refinement on, and eye 0 only repeats
    // the current chunk.
    stereo.setStereo(true, false, 1);
    int calls = 0;
    std::vector<int> polygons;
    for (;; ++calls) {
        // The other eye draws the same chunk and does not advance.
        int done = 0;
        // Eye 0 has to draw first: once eye 1 has drawn, the next chunk is current and the two
        // counts could not be compared.
        Sent other = capture([&] { done = p->DrawHighRes(0, stereo); });
        if (done) break;
        Sent s = capture([&] { EXPECT_EQ(p->DrawHighRes(1, stereo), 0); });
        EXPECT_EQ(other.polygons, s.polygons);
        polygons.push_back(s.polygons);
        // Ends the test if the refinement never reports that it is done.
        ASSERT_LT(calls, 10);
    }
    // The round that finds nothing left breaks out before it is counted: 25 points make chunks of
    // 10, 10 and 5.
    EXPECT_EQ(calls, 3);
    // Each full-detail cone is a fan of 30 triangles.
    EXPECT_EQ(polygons, (std::vector<int>{300, 300, 150}));
}

TEST_F(DataDrawing, DropLinesShowInThePassTheirModeNames)
{
    for (const char* mode : {"TRANSIENT", "FRAGILE", "ON", "OFF"}) {
        auto p = points(10, std::string("SIZE CONSTANT 1\nDROP_LINE ") + mode + "\n");
        const int fast = capture([&] { p->DrawLowRes(0.0f, DrawContext()); }).lines;
        // Starts the refining pass again from the first record, so that one call covers all ten
        // points.
        p->ResetHighRes();
        const int still = capture([&] { p->DrawHighRes(2, DrawContext()); }).lines;
        const std::string m = mode;
        // The conditional binds more loosely than ||, so either mode gives 10 lines, one per
        // point; the points themselves are not counted as lines.
        EXPECT_EQ(fast, m == "TRANSIENT" || m == "ON" ? 10 : 0) << mode;
        EXPECT_EQ(still, m == "FRAGILE" || m == "ON" ? 10 : 0) << mode;
    }
}

TEST_F(DataDrawing, GlyphsDrawCoarseAboveTheThreshold)
{
    Cone cone;
    Cylinder cylinder;
    SphereGlyph sphere;
    InvertedCone inverted;
    Cube cube(0, 5);
    DoublePyramid diamond;
    struct {
        Glyph* glyph;
        int fine, coarse;
    } cases[] = {{&cone, 30, 5}, {&inverted, 30, 5}, {&cylinder, 30 * 2 + 30, 5 * 2 + 5}, {&cube, 10, 10}, {&diamond, 8, 8}};
    // The two details lie on either side of the threshold: 0.1 itself still draws fine, and a
    // value barely above it draws coarse. The cube and the double pyramid have the same count at
    // both.
    for (const auto& c : cases) {
        glPushMatrix();
        glTranslatef(100, 0, 0);
        EXPECT_EQ(capture([&] { c.glyph->draw(0.1f, 0); }).polygons, c.fine);
        EXPECT_EQ(capture([&] { c.glyph->draw(0.1000001f, 0); }).polygons, c.coarse);
        // The markers are two bitmaps, the outline over the filling.
        EXPECT_EQ(capture([&] { c.glyph->draw(0.0f, 1); }).bitmaps, 2);
        EXPECT_EQ(capture([&] { c.glyph->draw(0.0f, 3); }).bitmaps, 2);
        glPopMatrix();
    }
    // For the sphere only the order of the two counts is checked, not the counts themselves.
    EXPECT_GT(capture([&] { sphere.draw(0.0f, 0); }).polygons, capture([&] { sphere.draw(0.5f, 0); }).polygons);
    // Point 0 lies on the rim, at radius 2 and z = -1; point 30, after the 30 rim points, is the
    // tip at z = 1.
    EXPECT_EQ(cone.getPoints()[0], kyrx::Point<double>(0, 2, -1));
    EXPECT_EQ(cone.getPoints()[30], kyrx::Point<double>(0, 0, 1));
    Cone thin(1, 2, 0);
    EXPECT_NEAR(thin.getPoints()[0][2], -2, 1e-6);
    EXPECT_FALSE(thin.isFlatShaded());
    EXPECT_EQ(cube.getCorner(0)[0], -1.3f);
    EXPECT_EQ(Cube(1, 2).getCorner(0)[2], 1.0f);
    EXPECT_EQ(Cube(1, 0).getCorner(0)[2], 1.0f);
    // A tilted cylinder leaves its turn on the caller's matrix.
    Cylinder lying(1, 2, 90);
    glPushMatrix();
    lying.draw(0, 0);
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    glPopMatrix();
    // OpenGL stores matrices by column, so m[6] is the z part of the turned y axis; a quarter turn
    // about x makes it 1.
    EXPECT_NEAR(m[6], 1.0f, 1e-6);
    // The cone's normals point outwards and up.
    const short* n = cone.getNormal(0);
    EXPECT_GT(n[2], 0);
    // The sum of two neighbouring rim points points from the axis to the middle of their edge, so
    // a positive product means that the normal leans outwards.
    EXPECT_GT(n[0] * (cone.getPoints()[0][0] + cone.getPoints()[1][0]) + n[1] * (cone.getPoints()[0][1] + cone.getPoints()[1][1]), 0);
}

TEST_F(DataDrawing, BatchedGlyphsOfTheFastPassDrawThePixelsOfGlyphsDrawnOneByOne)
{
    // Glyphs in a lit, turned perspective view (a light near them), in
    // colours and sizes of their own: the fast pass sends them in batches,
    // the refining pass one by one in their own frames. Flat-shaded glyphs
    // give the same pixels; smoothly shaded ones may differ in a few pixels
    // by one colour step, the rounding of a vertex moved on the processor
    // instead of by the matrix.
    const int side = context().width();
    glViewport(0, 0, side, side);
    glMatrixMode(GL_PROJECTION);
    // Replaces the fixture's flat view; TearDown still restores the caller's matrices, because
    // SetUp pushed them.
    glLoadIdentity();
    // The view is 1 wide to each side at distance 2, hence 20 at distance 40, which leaves room
    // for a grid from -14 to 14.
    glFrustum(-1, 1, -1, 1, 2, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(-1.5f, 0.5f, -40);
    glRotatef(-55, 1, 0, 0);
    glRotatef(25, 0, 0, 1);
    glPushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT | GL_DEPTH_BUFFER_BIT | GL_COLOR_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    const GLfloat light[4] = {-20, -30, 40, 1};
    // OpenGL transforms a light position by the modelview matrix current at this call, so it must
    // follow the turns above to stay fixed relative to the glyphs.
    glLightfv(GL_LIGHT0, GL_POSITION, light);
    glEnable(GL_COLOR_MATERIAL);
    // The program's material and blending.
    const GLfloat specular[4] = {1, 1, 1, 1};
    glMaterialfv(GL_FRONT, GL_SPECULAR, specular);
    glMaterialf(GL_FRONT, GL_SHININESS, 40);
    glLightfv(GL_LIGHT0, GL_SPECULAR, specular);
    glEnable(GL_BLEND);
    // Scaling a glyph by the matrix scales its normals too, which would change its lighting; this
    // brings them back to unit length.
    glEnable(GL_NORMALIZE);
    // Only the second case consists entirely of flat-shaded glyphs and is therefore held to
    // identical pixels.
    struct {
        const char* glyphs[5];
        const char* colourAndSize;
        bool flat;
    } cases[] = {{{"INV", "SPH", "CON", "UCY", "USP"}, "COLOR RGB_COLUMNS 5 6 7\nSIZE COLUMN 8\n", false},
                 {{"CON", "CUB", "DIA", "INV", "UCU"}, "COLOR RGB_COLUMNS 5 6 7\nSIZE COLUMN 8\n", true},
                 {{"CYL", "SPH", "CON", "UCY", "USP"}, "COLOR RGB_COLUMNS 5 6 7\nSIZE COLUMN 8\n", false},
                 {{"DIA", "CYL", "CUB", "INV", "SPH"}, "COLOR CODE 5\nSIZE COLUMNS XYZ 6 7 8\n", false}};
    // Both pictures start from the same black background, so any pixel that is not black was drawn
    // by a glyph.
    auto picture = [&](const std::function<void()>& draw) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        draw();
        std::vector<unsigned char> pixels(4 * side * side);
        glReadPixels(0, 0, side, side, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    };
    for (const auto& c : cases) {
        const bool codes = std::string(c.colourAndSize).find("CODE") != std::string::npos;
        std::string text = "BEGIN DATA_POINTS 1.0\nN_RECORDS 40\nGLYPH COLUMN 4\nXYZ\nDROP_LINE OFF\n" +
                           std::string(c.colourAndSize) + "LOCAL_ORIGIN 0 0 0\n";
        for (int i = 0; i < 40; ++i) {
            // Lays the glyphs out in 8 columns and 5 rows, 4 and 5 units apart: number 9 stands at
            // x = -10, y = -5, z = 0 with the fifth glyph name.
            text += std::to_string(i % 8 * 4 - 14) + " " + std::to_string(i / 8 * 5 - 10) + " " + std::to_string(i % 3) +
                    " " + c.glyphs[i % 5] + " ";
            // The columns after the glyph name must match the header: a colour letter and three
            // sizes, or red, green, blue and one size. Number 4 gets "G 1 1.5 0.75" or "1 0.5 0.7
            // 0.5", apart from trailing zeros.
            if (codes)
                text += std::string(1, "RGB"[i % 3]) + " " + std::to_string(0.5 + i % 3 * 0.5) + " " +
                        std::to_string(1.5 - i % 2) + " 0.75\n";
            else
                text += std::to_string(i % 5 / 4.0) + " " + std::to_string(i % 3 / 2.0) + " 0.7 " +
                        std::to_string(0.5 + i % 4 * 0.25) + "\n";
        }
        auto p = load<DataPoints>("g.gdp", text);
        // Detail 0 neither thins the points nor makes the glyphs coarse, so both passes have the
        // same shapes to draw.
        const std::vector<unsigned char> batched = picture([&] { p->DrawLowRes(0.0f, DrawContext()); });
        const std::vector<unsigned char> single = picture([&] {
            p->ResetHighRes();
            // Each call adds its chunk to the same picture, so the pixels are read only after the
            // last one.
            for (int calls = 0; calls < 10 && !p->DrawHighRes(2, DrawContext()); ++calls) {
            }
        });
        long lit = 0, differing = 0;
        int most = 0;
        for (size_t i = 0; i < single.size(); i += 4) {
            if (single[i] || single[i + 1] || single[i + 2]) ++lit;
            if (!std::equal(&single[i], &single[i + 4], &batched[i])) ++differing;
            for (int k = 0; k < 4; ++k) most = std::max(most, std::abs(single[i + k] - batched[i + k]));
        }
        // Two empty pictures would also be equal, so at least a twentieth of the view has to be
        // lit.
        EXPECT_GT(lit, side * side / 20) << c.glyphs[0] << ": the glyphs are in view";
        if (c.flat) {
            EXPECT_EQ(differing, 0) << c.glyphs[0] << ": of " << lit << " lit pixels";
        } else {
            // At most one pixel in a thousand lit ones may differ, and the line below allows no
            // channel to be off by more than 1.
            EXPECT_LE(differing, lit / 1000) << c.glyphs[0] << ": of " << lit << " lit pixels";
            EXPECT_LE(most, 1) << c.glyphs[0];
        }
    }
    glPopAttrib();
}

TEST_F(DataDrawing, LinesAndTubesDrawTheirSegmentsAndRefineTenAtATime)
{
    std::string text = "BEGIN DATA_LINES 1.0\nN_RECORDS 2\nTUBE FRAGILE\nLINE TRANSIENT\nXYZ\nSIZE CONSTANT 1\nLOCAL_ORIGIN 0 0 0\n";
    for (int r = 0; r < 2; ++r) {
        text += "NEW 14\n";
        for (int k = 0; k < 14; ++k) text += std::to_string(100 * k) + " " + std::to_string(10 * r) + " 0\n";
    }
    std::unique_ptr<DataLines> d = load<DataLines>("l.gdl", text);
    Sent fast = capture([&] { d->DrawLowRes(0.0f, DrawContext()); });
    // Each record of 14 points has 13 segments, and the fast pass draws the transient lines
    // without the fragile tubes.
    EXPECT_EQ(fast.lines, 26);
    EXPECT_EQ(fast.polygons, 0);
    int calls = 0, polygons = 0, lines = 0;
    // Unlike the cone test, this loop also counts the call that reports the end.
    for (int done = 0; !done; ++calls) {
        Sent s = capture([&] { done = d->DrawHighRes(2, DrawContext()); });
        polygons += s.polygons;
        lines += s.lines;
        ASSERT_LT(calls, 10);
    }
    // 26 segments: three calls of at most ten, and the call that finds
    // nothing left.
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(lines, 0);
    EXPECT_GE(polygons, 26 * 20);
    // After the last segment the position stands at 2, the number of records.
    EXPECT_EQ(d->getHighResNext(), 2);
}

TEST_F(DataDrawing, TriangleFillSettingsChooseOutlinesOrFaces)
{
    // Two records: four points make two triangles, and three points make one.
    const std::string body = "XYZ\nLOCAL_ORIGIN 0 0 0\nNEW 4\n0 0 0\n10 0 0\n0 10 0\n10 10 0\nNEW 3\n0 0 0\n10 0 0\n0 10 0\n";
    struct {
        const char* fill;
        bool fastFilled, stillFilled;
    } cases[] = {{"ON", true, true}, {"OFF", false, false}, {"FRAGILE", false, true}, {"TRANSIENT", true, false}};
    for (const auto& c : cases) {
        auto t = load<DataTriangles>("t.gdt", std::string("BEGIN DATA_TRIANGLES 1.0\nN_RECORDS 2\nFILL ") + c.fill + "\n" + body);
        Sent fast = capture([&] { t->DrawLowRes(0, DrawContext()); });
        t->ResetHighRes();
        Sent still = capture([&] { t->DrawHighRes(2, DrawContext()); });
        EXPECT_EQ(fast.polygons > 0, c.fastFilled) << c.fill;
        // A pass draws either faces or outlines, so lines are expected exactly when the pass is
        // not filled.
        EXPECT_EQ(fast.lines > 0, !c.fastFilled) << c.fill;
        EXPECT_EQ(still.polygons > 0, c.stillFilled) << c.fill;
        EXPECT_EQ(t->DrawHighRes(2, DrawContext()), 1);
    }
    auto perRecord = load<DataTriangles>("r.gdt", "BEGIN DATA_TRIANGLES 1.0\nN_RECORDS 3\nFILL PER_RECORD\nXYZ\nLOCAL_ORIGIN 0 0 0\n"
                                                  "NEW 3 ON\n0 0 0\n1 0 0\n0 1 0\nNEW 3 OFF\n0 0 0\n1 0 0\n0 1 0\n"
                                                  "NEW 3 ON\n0 0 0\n1 0 0\n0 1 0\n");
    Sent s = capture([&] { perRecord->DrawLowRes(0, DrawContext()); });
    // The two records with ON give a face each, and the one with OFF gives the three edges of its
    // triangle.
    EXPECT_EQ(s.polygons, 2);
    EXPECT_EQ(s.lines, 3);
    // The body is cut before its second record to match N_RECORDS 1; a fan of four points has two
    // triangles.
    auto fan = load<DataTriangles>("f.gdt", "BEGIN DATA_TRIANGLES 1.0\nN_RECORDS 1\nFAN ON\n" + body.substr(0, body.find("NEW 3")));
    EXPECT_EQ(capture([&] { fan->DrawLowRes(0, DrawContext()); }).polygons, 2);
}

} // namespace
