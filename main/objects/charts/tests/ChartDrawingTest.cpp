// Chart features drawn into an off-screen context, read back through
// OpenGL's feedback mode (what primitives, where, in which colour) and
// through the pixels they light (point sizes and line widths).
#include "objects/charts/tests/ChartTestSupport.h"
#include "testsupport/TestDrawContext.h"

#include "engine/event/InputMediator.h"
#include "engine/pose/PosableStateBase.h"
#include "engine/pose/PosableStateInfo.h"
#include "engine/window/ViewManager.h"
#include "engine/window/Window3D.h"
#include "objects/charts/ChartBatch.h"
#include "objects/charts/S57.h"
#include "objects/charts/S57Layer.h"
#include "objects/charts/S57_bridge.h"
#include "objects/charts/S57_building.h"
#include "objects/charts/S57_buoy.h"
#include "objects/charts/S57_landmark.h"
#include "objects/charts/S57_sounding.h"
#include "objects/charts/S57_supplemental.h"
#include "objects/terrain/DynamicTides.h"

#include "kyrx/testsupport/GLTest.h"

#include <GL/freeglut.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <utility>

namespace {

using charttest::made;
using charttest::MemoryCell;

class BareWindow : public Window3D {
public:
    BareWindow() : Window3D("") {}
};

// One primitive as feedback mode reports it, in window coordinates, with
// z turned back into the height it was drawn at.
struct Primitive {
    GLenum kind; // GL_POINT_TOKEN, GL_LINE_TOKEN, GL_POLYGON_TOKEN, GL_BITMAP_TOKEN
    std::vector<std::array<float, 7>> vertices;
};

class ChartDrawing : public kyrx::test::GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        if (IsSkipped()) return;
        if (!charttest::fontsAvailable()) GTEST_SKIP() << "needs GLUT's fonts";
        installObjectTypes();
        S57::dim = 1.0f;
        view()->setScale(1.0, PoseMask::CurrentScale);
        setPitch(90);
    }
    void TearDown() override
    {
        S57::dim = 1.0f;
        DynamicTides::setDefault(nullptr);
        GLTest::TearDown();
    }
    PosableStateBase* view() { return window.getViewInfo()->getPosable(); }
    void setPitch(double pitch) { view()->setOrientation(pitch, 0, 0x830000); }
    // The drawing frame: window x and y are the object's x and y plus 128
    // (a 256-pixel view); heights from -1000 to 1000.
    void frame()
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-128, 128, -128, 128, -1000, 1000);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    std::vector<Primitive> feedback(const std::function<void()>& draw)
    {
        frame();
        std::vector<GLfloat> buffer(1 << 20);
        glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR, buffer.data());
        glRenderMode(GL_FEEDBACK);
        draw();
        const int n = glRenderMode(GL_RENDER);
        std::vector<Primitive> out;
        auto vertex = [&](int& i) {
            std::array<float, 7> v;
            for (int k = 0; k < 7; ++k) v[k] = buffer[i++];
            v[2] = -(2 * v[2] - 1) * 1000; // the height drawn at
            return v;
        };
        for (int i = 0; i < n;) {
            const GLenum token = static_cast<GLenum>(buffer[i++]);
            Primitive p{token, {}};
            if (token == GL_POINT_TOKEN || token == GL_BITMAP_TOKEN || token == GL_DRAW_PIXEL_TOKEN ||
                token == GL_COPY_PIXEL_TOKEN) {
                p.vertices.push_back(vertex(i));
            } else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
                p.kind = GL_LINE_TOKEN;
                p.vertices.push_back(vertex(i));
                p.vertices.push_back(vertex(i));
            } else if (token == GL_POLYGON_TOKEN) {
                const int count = static_cast<int>(buffer[i++]);
                for (int k = 0; k < count; ++k) p.vertices.push_back(vertex(i));
            } else if (token == GL_PASS_THROUGH_TOKEN) {
                ++i;
                continue;
            }
            out.push_back(p);
        }
        return out;
    }
    static int count(const std::vector<Primitive>& ps, GLenum kind)
    {
        int n = 0;
        for (const Primitive& p : ps) n += p.kind == kind;
        return n;
    }
    // The pixels lit by a drawing at the middle of a black view.
    int litPixels(const std::function<void()>& draw)
    {
        frame();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        draw();
        std::vector<unsigned char> rgba(256 * 256 * 4);
        glReadPixels(0, 0, 256, 256, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        int lit = 0;
        for (std::size_t i = 0; i < rgba.size(); i += 4) lit += rgba[i] > 0 || rgba[i + 1] > 0 || rgba[i + 2] > 0;
        return lit;
    }
    template <class T = S57_object>
    std::unique_ptr<T> feature(const std::string& acronym, const std::map<std::string, std::string>& attributes,
                               const std::string& wkt)
    {
        return made<T>(acronym, cell.feature(acronym, attributes, wkt));
    }

    BareWindow window;
    MemoryCell cell;
};

TEST_F(ChartDrawing, LinesAndRingsLieFlatFromAboveAndStandAsWallsObliquely)
{
    auto area = feature("LNDARE", {{"HEIGHT", "5"}},
                        "POLYGON ((0 0,40 0,40 40,0 0),(10 5,20 5,20 10,10 5))");
    for (double pitch : {90.0, 89.0, 91.0}) {
        setPitch(pitch);
        auto flat = feedback([&] { area->DrawLowRes(0, drawnIn(&window)); });
        EXPECT_EQ(count(flat, GL_LINE_TOKEN), 4 + 4) << "two loops through four vertices (the closing one too) at pitch " << pitch;
        EXPECT_EQ(count(flat, GL_POLYGON_TOKEN), 0);
        for (const Primitive& p : flat) EXPECT_NEAR(p.vertices[0][2], 4.5f, 1e-3) << "drawn 4.5 above the chart";
    }
    setPitch(45);
    auto wall = feedback([&] { area->DrawLowRes(0, drawnIn(&window)); });
    EXPECT_EQ(count(wall, GL_LINE_TOKEN), 0);
    EXPECT_GE(count(wall, GL_POLYGON_TOKEN), 3) << "one wall around the outer ring";
    float low = 1e9f, high = -1e9f;
    for (const Primitive& p : wall)
        for (const auto& v : p.vertices) {
            low = std::min(low, v[2]);
            high = std::max(high, v[2]);
            EXPECT_FALSE(v[0] == 128 + 10 && v[1] == 128 + 5) << "the hole is not walled";
        }
    EXPECT_NEAR(low, 4.5f, 1e-3);
    EXPECT_NEAR(high, 9.5f, 1e-3);

    auto line = feature("LNDARE", {{"HEIGHT", "5"}}, "LINESTRING (0 0,10 0,10 10)");
    setPitch(90);
    EXPECT_EQ(count(feedback([&] { line->DrawLowRes(0, drawnIn(&window)); }), GL_LINE_TOKEN), 2) << "an open strip";
    setPitch(45);
    EXPECT_EQ(count(feedback([&] { line->DrawLowRes(0, drawnIn(&window)); }), GL_POLYGON_TOKEN), 4)
        << "an open wall: two quads of two triangles";

    auto pole = feature("LNDARE", {{"HEIGHT", "10"}}, "POINT (0 0)");
    auto drawn = feedback([&] { pole->DrawLowRes(0, drawnIn(&window)); });
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].kind, GL_LINE_TOKEN);
    EXPECT_NEAR(drawn[0].vertices[0][2], 4.5f, 1e-3);
    EXPECT_NEAR(drawn[0].vertices[1][2], 14.5f, 1e-3);
    EXPECT_EQ(drawn[1].kind, GL_POINT_TOKEN);
    EXPECT_NEAR(drawn[1].vertices[0][2], 14.5f, 1e-3);

    // Without a window nothing limits the drawing, and a height is a wall.
    EXPECT_GE(count(feedback([&] { area->DrawLowRes(0, DrawContext()); }), GL_POLYGON_TOKEN), 3);
}

TEST_F(ChartDrawing, TheScaleLimitTheBrightnessAndTheSelectionShowInTheDrawing)
{
    auto light = feature("LNDARE", {{"SCAMIN", "50000"}}, "POINT (0 0)");
    view()->setScale(1.0 / 50000, PoseMask::CurrentScale);
    EXPECT_EQ(feedback([&] { light->DrawLowRes(0, drawnIn(&window)); }).size(), 1u) << "drawn at exactly 1:50000";
    view()->setScale(light->getMinScale(), PoseMask::CurrentScale);
    EXPECT_TRUE(feedback([&] { light->DrawLowRes(0, drawnIn(&window)); }).empty()) << "not drawn at its limit";
    view()->setScale(1.0, PoseMask::CurrentScale);

    auto red = feature("LNDARE", {{"COLOUR", "3"}}, "POINT (0 0)");
    S57::dim = 0.5f;
    auto dimmed = feedback([&] { red->DrawLowRes(0, drawnIn(&window)); });
    ASSERT_EQ(dimmed.size(), 1u);
    EXPECT_NEAR(dimmed[0].vertices[0][3], 0.45f, 0.01);
    EXPECT_NEAR(dimmed[0].vertices[0][4], 0.05f, 0.01);
    EXPECT_NEAR(dimmed[0].vertices[0][6], 1.0f, 1e-6) << "alpha is not dimmed";
    S57::dim = 1.0f;

    // Points: 1 pixel, 3 while selected; beacons 4, 6 while selected.
    auto point = feature("LNDARE", {}, "POINT (0 0)");
    auto beacon = feature("BCNSPP", {}, "POINT (0 0)");
    EXPECT_EQ(litPixels([&] { point->DrawLowRes(0, drawnIn(&window)); }), 1);
    EXPECT_EQ(litPixels([&] { beacon->DrawLowRes(0, drawnIn(&window)); }), 16);
    Object::setSelectedObject(beacon.get(), 1);
    EXPECT_EQ(litPixels([&] { beacon->DrawLowRes(0, drawnIn(&window)); }), 36);
    Object::setSelectedObject(nullptr, 1);

    // The equipment of a selected structure is drawn selected too, and its
    // own flag stays clear.
    auto light6 = feature<S57_supplemental>("LIGHTS", {}, "POINT (0 0)");
    EXPECT_EQ(litPixels([&] { light6->DrawLowRes(0, drawnIn(&window)); }), 36);
    light6->setParentS57(beacon.get());
    Object::setSelectedObject(beacon.get(), 1);
    EXPECT_EQ(litPixels([&] { light6->DrawLowRes(0, drawnIn(&window)); }), 64);
    EXPECT_FALSE(light6->isSelected());
    Object::setSelectedObject(nullptr, 1);
    light6->setParentS57(nullptr);

    GLfloat size = 0;
    glGetFloatv(GL_POINT_SIZE, &size);
    EXPECT_EQ(size, 1.0f) << "the point size is restored";
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
}

TEST_F(ChartDrawing, SoundingsWriteTheirFiguresBesideTheirPoints)
{
    auto group = feature<S57_sounding>("SOUNDG", {{"SCAMIN", "1000000"}},
                                       "MULTIPOINT Z ((0 0 12.34),(20 0 5),(40 0 -1.2))");
    view()->setScale(1e-9, PoseMask::CurrentScale);
    auto drawn = feedback([&] { group->DrawLowRes(0, drawnIn(&window)); });
    EXPECT_EQ(count(drawn, GL_POINT_TOKEN), 3) << "soundings ignore their scale limit";
    // Each figure is drawn five times (outline and text) per character:
    // 12 and 3, 5 and 0, -1 and 2 (the raster moves between the copies add
    // empty bitmaps).
    EXPECT_GE(count(drawn, GL_BITMAP_TOKEN), 5 * (2 + 1 + 1 + 1 + 2 + 1));
    // The first figure's copies begin 8 pixels left of the sounding, the
    // tenths follow the whole metres' width (14 pixels for "12"), 8 lower.
    float wholeLeft = 1e9f, tenthsLeft = 1e9f, tenthsLow = 1e9f;
    int seen = 0;
    for (const Primitive& p : drawn) {
        if (p.kind != GL_BITMAP_TOKEN) continue;
        const auto& v = p.vertices[0];
        if (v[0] > 128 + 10) continue; // the first sounding's only
        ++seen;
        if (v[1] >= 128 - 0.5f) wholeLeft = std::min(wholeLeft, v[0]);
        if (v[1] < 128 - 4) {
            tenthsLeft = std::min(tenthsLeft, v[0]);
            tenthsLow = std::min(tenthsLow, v[1]);
        }
    }
    EXPECT_GE(seen, 15);
    // The raster is placed half a pixel into the pixel it names.
    EXPECT_EQ(std::floor(wholeLeft), 128 - 8);
    EXPECT_EQ(std::floor(tenthsLeft), 128 + 14 - 8);
    EXPECT_EQ(std::floor(tenthsLow), 128 - 8);
    EXPECT_EQ(litPixels([&] { glPointSize(1); }), 0);
}

// A tide that rises a metre an hour from the start of the scene clock.
class RisingTide : public DynamicTides {
public:
    ObjectRegistrationEntry* getRegistrationEntry() override { return nullptr; }
    void DrawLowRes(float, const DrawContext&) override {}
    float getTideOffset(double, double, double time) override
    {
        const double t = std::isnan(time) ? now : time;
        return static_cast<float>(t / 3600.0);
    }
    double now = 0;
};

TEST_F(ChartDrawing, BuoysKeepTheirSizeTurnIntoMarkersAndRideTheTide)
{
    auto buoy = feature<S57_buoy>("BOYLAT", {}, "POINT (0 0)");
    struct {
        double scale;
        float size;
        int mode;
    } sizes[] = {{0.0025, 1.0f, 0}, {0.00025, 10.0f, 2}, {0.0000625, 24.472136f, 2}, {0.00002, 125.0f, -1}};
    setPitch(80);
    for (const auto& c : sizes) {
        view()->setScale(c.scale, PoseMask::CurrentScale);
        auto drawn = feedback([&] { buoy->DrawLowRes(0, drawnIn(&window)); });
        EXPECT_NEAR(buoy->lastSize(), c.size, 1e-4) << c.scale;
        EXPECT_EQ(buoy->lastMode(), c.mode) << "seen steeply from above, a scaled buoy is a marker";
    }
    // Near and oblique: a solid glyph and the line below it, 10 long.
    setPitch(40);
    view()->setScale(0.0025, PoseMask::CurrentScale);
    view()->setPosition(0, 0, 0, PoseMask::CurrentPosition);
    auto solid = feedback([&] { buoy->DrawLowRes(0, drawnIn(&window)); });
    EXPECT_EQ(buoy->lastMode(), 0);
    EXPECT_GE(count(solid, GL_POLYGON_TOKEN), 5) << "the cube's faces";
    ASSERT_EQ(count(solid, GL_LINE_TOKEN), 1);
    const Primitive& hanging = solid.back();
    EXPECT_NEAR(hanging.vertices[0][2], 0.0f, 1e-3) << "no tide object: no lift";
    EXPECT_NEAR(hanging.vertices[1][2], -10.0f, 1e-3);

    // Far away: a marker at its raster position at a low pitch, in the
    // overlay at a higher one.
    view()->setPosition(60, 0, 0, PoseMask::CurrentPosition);
    setPitch(10);
    EXPECT_GE(count(feedback([&] { buoy->DrawLowRes(0, drawnIn(&window)); }), GL_BITMAP_TOKEN), 2);
    EXPECT_EQ(buoy->lastMode(), 1);
    setPitch(40);
    buoy->DrawLowRes(0, drawnIn(&window));
    EXPECT_EQ(buoy->lastMode(), 2);
    EXPECT_FALSE(buoy->lastLabelled()) << "unselected and no cursor near it";
    Object::setSelectedObject(buoy.get(), 1);
    auto labelled = feedback([&] { buoy->DrawLowRes(0, drawnIn(&window)); });
    EXPECT_TRUE(buoy->lastLabelled());
    EXPECT_GE(count(labelled, GL_BITMAP_TOKEN), 2 + 5 * 3) << "the marker and the label Unnamed_buoy_0";
    Object::setSelectedObject(nullptr, 1);

    // The default tide lifts glyph and line by its offset and one more.
    view()->setPosition(0, 0, 0, PoseMask::CurrentPosition);
    RisingTide tide;
    DynamicTides::setDefault(&tide);
    for (double hours : {0.5, 2.0}) {
        tide.now = hours * 3600;
        auto lifted = feedback([&] { buoy->DrawLowRes(0, drawnIn(&window)); });
        ASSERT_FALSE(lifted.empty());
        EXPECT_NEAR(lifted.back().vertices[0][2], hours + 1, 1e-3) << "at " << hours << " h";
        EXPECT_NEAR(lifted.back().vertices[1][2], hours + 1 - 10, 1e-3);
    }
    DynamicTides::setDefault(nullptr);

    // A buoy with a shape code beyond the table is drawn as the cube.
    auto odd = feature<S57_buoy>("BOYLAT", {{"BOYSHP", "42"}}, "POINT (0 0)");
    EXPECT_EQ(count(feedback([&] { odd->DrawLowRes(0, drawnIn(&window)); }), GL_POLYGON_TOKEN),
              count(solid, GL_POLYGON_TOKEN));
}

TEST_F(ChartDrawing, LandmarksBuildingsAndBridgesRaiseTheirParts)
{
    setPitch(45);
    auto landmark = feature<S57_landmark>("LNDMRK", {{"FUNCTN", "20"}, {"CATLMK", "17"}, {"HEIGHT", "30"}}, "POINT (0 0)");
    auto drawn = feedback([&] { landmark->DrawLowRes(0, drawnIn(&window)); });
    ASSERT_GE(drawn.size(), 3u);
    EXPECT_EQ(drawn[2].kind, GL_LINE_TOKEN) << "the pole, its point and the line to the text";
    EXPECT_NEAR(drawn[2].vertices[0][2], 0.0f, 1e-3);
    EXPECT_NEAR(drawn[2].vertices[1][2], 105.0f, 1e-3);
    EXPECT_GE(count(drawn, GL_BITMAP_TOKEN), 5 * 12) << "church tower, outlined";
    const int width = ToglWindow::printingWidth("church tower", GLUT_BITMAP_HELVETICA_10);
    EXPECT_EQ(landmark->getTextOffset(), static_cast<int>(-width / 2.0));

    auto building = feature<S57_building>("BUISGL", {{"FUNCTN", "17"}}, "POLYGON ((0 0,10 0,10 10,0 0))");
    auto walls = feedback([&] { building->DrawLowRes(0, drawnIn(&window)); });
    float high = -1e9f;
    for (const Primitive& p : walls)
        if (p.kind == GL_POLYGON_TOKEN)
            for (const auto& v : p.vertices) high = std::max(high, v[2]);
    EXPECT_NEAR(high, 4.5f + 6.0f, 1e-3) << "walls to 3 and a second band to 6";
    EXPECT_GE(count(walls, GL_BITMAP_TOKEN), 5 * 13) << "power station";

    S57::dim = 0.5f;
    auto bridge = feature<S57_bridge>("BRIDGE", {{"CATBRG", "2"}, {"VERCCL", "5.1"}, {"VERCOP", "30"}},
                                      "LINESTRING (0 0,20 0)");
    auto parts = feedback([&] { bridge->DrawLowRes(0, drawnIn(&window)); });
    ASSERT_GE(parts.size(), 3u);
    EXPECT_EQ(parts[0].kind, GL_LINE_TOKEN) << "the ground outline";
    EXPECT_NEAR(parts[0].vertices[0][2], 4.5f, 1e-3);
    EXPECT_NEAR(parts[0].vertices[0][3], 0.25f, 0.01);
    EXPECT_NEAR(parts[0].vertices[0][4], 0.3f, 0.01);
    EXPECT_NEAR(parts[0].vertices[0][5], 0.35f, 0.01);
    EXPECT_NEAR(parts[1].vertices[0][2], 4.5f + 5.1f, 1e-3) << "the deck";
    float top = -1e9f;
    for (const Primitive& p : parts)
        for (const auto& v : p.vertices) top = std::max(top, v[2]);
    EXPECT_NEAR(top, 4.5f + 30.0f, 1e-3) << "the open span reaches the open clearance";
    EXPECT_EQ(bridge->getHeight(), 0.0) << "the height is put back";
    GLint modes[2] = {0, 0};
    glGetIntegerv(GL_POLYGON_MODE, modes);
    EXPECT_EQ(modes[0], GL_FILL);
}

// ---------------------------------------------------------------------------
// A layer draws its features in batches; drawn one by one (as any collection
// draws its children) they must come out the same.

// What a drawing left: the pixels, the primitives (each as text, sorted: the
// batch draws them in another order) and the GL state after it.
struct Drawn {
    std::vector<unsigned char> pixels;
    std::vector<Primitive> primitives;
    std::vector<std::pair<std::string, std::vector<double>>> state;
    int done = 0;
    std::vector<int> featuresDone;
};

class ChartLayerDrawing : public ChartDrawing {
protected:
    void SetUp() override
    {
        ChartDrawing::SetUp();
        if (IsSkipped()) return;
        // The window is told of the changes of the scene, as in the program.
        globalInputMediator->PushInteractor(&window, 0);
        layer.reset(new S57Layer(kyrx::ogr::Layer(), false, names));
        // Every kind of feature, each at a place of its own, and those that
        // draw themselves among those that do not. A landmark without text
        // or height sets no line width: its line takes the width that was
        // set before it (here at the start, and after the bridge that draws
        // itself).
        add<S57_landmark>("LNDMRK", {{"COLOUR", "5"}}, "POINT (-120 100)");
        area = add<S57_object>("LNDARE", {{"HEIGHT", "5"}, {"COLOUR", "4"}},
                               "POLYGON ((-110 50,-70 50,-70 90,-110 50),(-100 55,-90 55,-90 65,-100 55))");
        add<S57_object>("LNDARE", {{"COLOUR", "3"}}, "LINESTRING (-50 60,-20 60,-20 80)");
        add<S57_object>("LNDARE", {{"HEIGHT", "10"}, {"COLOUR", "6"}}, "POINT (10 70)");
        add<S57_object>("BCNSPP", {{"COLOUR", "6"}, {"SCAMIN", "20000"}}, "POINT (40 70)");
        buoy = add<S57_buoy>("BOYLAT", {{"COLOUR", "4"}}, "POINT (70 60)");
        add<S57_supplemental>("LIGHTS", {{"COLOUR", "3"}}, "POINT (100 60)")->setParentS57(buoy);
        building = add<S57_building>("BUISGL", {{"FUNCTN", "17"}}, "POLYGON ((-65 -10,-50 -10,-50 5,-65 -10))");
        add<S57_landmark>("LNDMRK", {{"FUNCTN", "20"}, {"CATLMK", "17"}, {"HEIGHT", "30"}, {"COLOUR", "1"}},
                          "POINT (30 -25)");
        add<S57_landmark>("LNDMRK", {{"COLOUR", "12"}}, "POINT (95 -5)");
        add<S57_sounding>("SOUNDG", {}, "MULTIPOINT Z ((85 -40 12.3),(105 -40 4.5))");
        add<S57_bridge>("BRIDGE", {{"CATBRG", "1"}}, "LINESTRING (-60 -80,-40 -90)");
        add<S57_object>("LNDARE", {{"COLOUR", "11"}, {"HEIGHT", "8"}}, "LINESTRING (-20 -70,0 -90,10 -70)")
            ->setWireframe(true);
        add<S57_bridge>("BRIDGE", {{"CATBRG", "2"}, {"VERCCL", "5"}, {"VERCOP", "20"}}, "LINESTRING (-110 -80,-80 -80)");
        add<S57_landmark>("LNDMRK", {{"COLOUR", "7"}}, "POINT (-90 -60)");
        add<S57_object>("RESARE", {}, "POLYGON ((30 -100,60 -100,60 -70,30 -100))");
        add<S57_building>("BUISGL", {{"HEIGHT", "6"}}, "POINT (100 -100)");
    }
    void TearDown() override
    {
        Object::setSelectedObject(nullptr, 1);
        layer.reset();
        if (!IsSkipped()) globalInputMediator->RemoveInteractor(&window, -1);
        ChartDrawing::TearDown();
    }
    template <class T>
    T* add(const std::string& acronym, const std::map<std::string, std::string>& attributes, const std::string& wkt)
    {
        T* made = feature<T>(acronym, attributes, wkt).release();
        layer->AddObject(made, 0);
        return made;
    }
    // Straight down for views from above, tilted for oblique ones, so that
    // walls and poles light pixels.
    void camera(bool oblique)
    {
        frame();
        if (oblique) {
            glMatrixMode(GL_PROJECTION);
            glRotated(-30, 1, 0, 0);
            glMatrixMode(GL_MODELVIEW);
        }
    }
    // The state every drawing starts from, with lighting on or off.
    void startingState(bool lit) const
    {
        glColor4f(0.3f, 0.6f, 0.9f, 0.5f);
        glLineWidth(startWidth);
        glPointSize(2);
        glRasterPos3f(0, 0, 0);
        if (lit) {
            glEnable(GL_LIGHTING);
            glEnable(GL_LIGHT0);
        } else {
            glDisable(GL_LIGHTING);
        }
    }
    static std::vector<std::pair<std::string, std::vector<double>>> stateNow()
    {
        auto floats = [](GLenum name, int n) {
            GLfloat v[4] = {0, 0, 0, 0};
            glGetFloatv(name, v);
            return std::vector<double>(v, v + n);
        };
        auto on = [](GLenum cap) { return std::vector<double>{static_cast<double>(glIsEnabled(cap))}; };
        GLint modes[2] = {0, 0};
        glGetIntegerv(GL_POLYGON_MODE, modes);
        GLint depths[2] = {0, 0};
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depths[0]);
        glGetIntegerv(GL_CLIENT_ATTRIB_STACK_DEPTH, &depths[1]);
        return {{"colour", floats(GL_CURRENT_COLOR, 4)},
                {"line width", floats(GL_LINE_WIDTH, 1)},
                {"point size", floats(GL_POINT_SIZE, 1)},
                {"lighting", on(GL_LIGHTING)},
                {"polygon mode", {static_cast<double>(modes[0]), static_cast<double>(modes[1])}},
                {"raster position", floats(GL_CURRENT_RASTER_POSITION, 4)},
                {"raster valid", floats(GL_CURRENT_RASTER_POSITION_VALID, 1)},
                {"vertex and colour arrays", {static_cast<double>(glIsEnabled(GL_VERTEX_ARRAY)),
                                              static_cast<double>(glIsEnabled(GL_COLOR_ARRAY))}},
                {"stacks", {static_cast<double>(depths[0]), static_cast<double>(depths[1])}}};
    }
    // The primitives of one list that the other lacks: those of no
    // primitive of the same kind whose every value is within a hundredth
    // (the batch's coordinates round differently in the last digits), each
    // primitive matched at most once.
    static std::vector<std::string> unmatched(const std::vector<Primitive>& from, const std::vector<Primitive>& in)
    {
        std::vector<bool> used(in.size(), false);
        auto same = [](const Primitive& a, const Primitive& b) {
            if (a.kind != b.kind || a.vertices.size() != b.vertices.size()) return false;
            for (std::size_t v = 0; v < a.vertices.size(); ++v)
                for (int k = 0; k < 7; ++k)
                    if (std::fabs(a.vertices[v][k] - b.vertices[v][k]) > 0.01f) return false;
            return true;
        };
        std::vector<std::string> missing;
        for (const Primitive& p : from) {
            std::size_t i = 0;
            while (i < in.size() && (used[i] || !same(p, in[i]))) ++i;
            if (i < in.size()) {
                used[i] = true;
                continue;
            }
            std::string text = "kind " + std::to_string(p.kind) + ":";
            for (const auto& v : p.vertices) {
                char vertex[160];
                std::snprintf(vertex, sizeof vertex, " (%.3f %.3f %.3f | %.3f %.3f %.3f %.3f)", v[0], v[1], v[2], v[3],
                              v[4], v[5], v[6]);
                text += vertex;
            }
            missing.push_back(text);
        }
        return missing;
    }
    // One drawing of the layer, by the batch or by the features one by one,
    // in the low-resolution pass (pass < 0) or a high-resolution one.
    Drawn drawing(bool batched, int pass, bool oblique, bool lit)
    {
        auto draw = [&] {
            int done = 1;
            const DrawContext context = drawnIn(&window).atTransparencyLevel(level);
            if (pass < 0 && batched) layer->DrawLowRes(0, context);
            if (pass < 0 && !batched) layer->ObjectCollection::DrawLowRes(0, context);
            if (pass >= 0) layer->ResetHighRes();
            if (pass >= 0 && batched) done = layer->DrawHighRes(pass, context);
            if (pass >= 0 && !batched) done = layer->ObjectCollection::DrawHighRes(pass, context);
            return done;
        };
        Drawn out;
        camera(oblique);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        startingState(lit);
        out.done = draw();
        out.state = stateNow();
        if (!layer->Reset())
            for (Object* child = layer->GetObjectPtr(); child; child = layer->Next())
                out.featuresDone.push_back(child->isHighResDone());
        out.pixels.resize(256 * 256 * 4);
        glReadPixels(0, 0, 256, 256, GL_RGBA, GL_UNSIGNED_BYTE, out.pixels.data());
        auto primitives = feedback([&] {
            camera(oblique);
            startingState(lit);
            draw();
        });
        glDisable(GL_LIGHTING);
        out.primitives = primitives;
        return out;
    }

    // The batch's drawing is the one the features make one by one.
    static void expectSame(const Drawn& single, const Drawn& batched)
    {
        EXPECT_EQ(unmatched(single.primitives, batched.primitives), std::vector<std::string>{})
            << "drawn one by one, not by the batch";
        EXPECT_EQ(unmatched(batched.primitives, single.primitives), std::vector<std::string>{})
            << "drawn by the batch, not one by one";
        EXPECT_EQ(batched.state, single.state);
        EXPECT_TRUE(batched.pixels == single.pixels) << "pixels differ";
    }

    // The line width every drawing starts with.
    float startWidth = 3;
    // The transparency level drawn at.
    short level = 0;
    S57_object::LnamMap names;
    std::unique_ptr<S57Layer> layer;
    S57_object* area = nullptr;
    S57_buoy* buoy = nullptr;
    S57_building* building = nullptr;
};

TEST_F(ChartLayerDrawing, TheBatchDrawsWhatTheFeaturesDrawOneByOne)
{
    struct View {
        const char* name;
        double pitch, scale;
        bool lit;
    } views[] = {{"near, from above", 90, 0.0025, false},
                 {"near, obliquely", 45, 0.0025, true},
                 {"far, from above", 90, 0.00002, true},
                 {"far, obliquely", 45, 0.00002, false}};
    for (const View& v : views)
        for (Object* chosen : {static_cast<Object*>(nullptr), static_cast<Object*>(area),
                               static_cast<Object*>(buoy), static_cast<Object*>(building)})
            for (int pass : {-1, 2, 1 - ToglWindow::dominantEye}) {
                SCOPED_TRACE(std::string(v.name) + (pass < 0 ? ", low resolution" : ", high resolution pass ") +
                             (pass < 0 ? std::string() : std::to_string(pass)) +
                             (chosen ? ", selected: " + chosen->GetLabel() : std::string()));
                setPitch(v.pitch);
                view()->setScale(v.scale, PoseMask::CurrentScale);
                Object::setSelectedObject(chosen, 1);
                const bool oblique = v.pitch < 89;
                const Drawn single = drawing(false, pass, oblique, v.lit);
                const Drawn batched = drawing(true, pass, oblique, v.lit);
                EXPECT_FALSE(single.primitives.empty());
                EXPECT_EQ(batched.primitives.size(), single.primitives.size());
                EXPECT_EQ(unmatched(single.primitives, batched.primitives), std::vector<std::string>{})
                    << "drawn one by one, not by the batch";
                EXPECT_EQ(unmatched(batched.primitives, single.primitives), std::vector<std::string>{})
                    << "drawn by the batch, not one by one";
                EXPECT_EQ(batched.state, single.state);
                // What the last feature, a building on a pole, leaves: its
                // colour and line width; the point size comes back, the
                // arrays are off.
                const std::vector<double>& colour = single.state[0].second;
                for (int i = 0; i < 4; ++i) EXPECT_NEAR(colour[i], (std::array<double, 4>{0.4, 0.3, 0.2, 1})[i], 1e-6);
                EXPECT_EQ(single.state[1].second, std::vector<double>{2});
                EXPECT_EQ(single.state[2].second, std::vector<double>{2});
                EXPECT_EQ(single.state[7].second, (std::vector<double>{0, 0}));
                EXPECT_EQ(batched.done, single.done);
                EXPECT_EQ(batched.featuresDone, single.featuresDone);
                int differing = 0;
                for (std::size_t i = 0; i < single.pixels.size(); i += 4)
                    differing += !std::equal(&single.pixels[i], &single.pixels[i] + 4, &batched.pixels[i]);
                EXPECT_EQ(differing, 0) << "pixels differ";
            }
}

TEST_F(ChartLayerDrawing, WhatTheLayerKeepsFollowsEachChangeBetweenDrawings)
{
    // The layer draws again what it gathered while nothing changed: after
    // each change, its next drawing (and the one after) is the one the
    // features drawn one by one make. The window is told of the changes of
    // the scene, as in the program; a selection is told to no one.
    std::unique_ptr<Object> removed;
    double pitch = 90;
    struct Case {
        const char* name;
        std::function<void()> change;
    } cases[] = {
        {"nothing", [] {}},
        {"a feature moved",
         [&] {
             const kyrx::Point<double> at = area->getPosable()->getPosition(PoseMask::CurrentPosition);
             area->getPosable()->setPosition(at[0] + 7, at[1] - 3, at[2], PoseMask::CurrentPosition);
         }},
        {"a feature hidden", [&] { building->SetInvisible(-1); }},
        {"it shown again", [&] { building->SetVisible(-1); }},
        {"a feature removed",
         [&] {
             layer->RemoveObject(area);
             removed.reset(area);
         }},
        {"a feature added",
         [&] { add<S57_object>("LNDARE", {{"COLOUR", "5"}}, "LINESTRING (-120 -120,-100 -110)"); }},
        {"a feature selected", [&] { Object::setSelectedObject(buoy, 1); }},
        {"none selected", [&] { Object::setSelectedObject(nullptr, 1); }},
        {"the brightness", [] { S57::dim = 0.5f; }},
        {"the view's scale", [&] { view()->setScale(0.00002, PoseMask::CurrentScale); }},
        {"the view's pitch",
         [&] {
             pitch = 45;
             setPitch(pitch);
         }},
        {"the line width a landmark takes from the state", [&] { startWidth = 5; }},
    };
    view()->setScale(0.0025, PoseMask::CurrentScale);
    for (int pass : {-1, 2}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (pass < 0 ? ", low resolution" : ", high resolution"));
            if (pass < 0 || std::string(c.name) != "a feature removed") c.change();
            const bool oblique = pitch < 89;
            const Drawn single = drawing(false, pass, oblique, false);
            for (int time = 0; time < 2; ++time) {
                expectSame(single, drawing(true, pass, oblique, false));
            }
        }
        // As it was, for the other pass.
        pitch = 90;
        setPitch(pitch);
        view()->setScale(0.0025, PoseMask::CurrentScale);
        S57::dim = 1.0f;
        startWidth = 3;
    }
}

TEST_F(ChartLayerDrawing, AFeatureSeenFromNearAloneFollowsTheEye)
{
    // Nothing tells of the eye's place: a feature shown within a distance
    // of it comes and goes as the eye moves, while the scene is unchanged.
    view()->setScale(0.0025, PoseMask::CurrentScale);
    building->presentation().setDistanceRange(0, 80);
    struct Step {
        const char* name;
        double x;
        bool shown;
    } steps[] = {{"near", 0, true}, {"still near", 0, true}, {"gone away", 30, false}, {"back", 0, true}};
    std::size_t nearPrimitives = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        view()->setPosition(step.x, 0, 0, PoseMask::CurrentPosition);
        const Drawn single = drawing(false, -1, false, false);
        if (nearPrimitives == 0) nearPrimitives = single.primitives.size();
        EXPECT_EQ(single.primitives.size() == nearPrimitives, step.shown) << "the building shown only from near";
        for (int time = 0; time < 2; ++time) expectSame(single, drawing(true, -1, false, false));
    }
}

TEST_F(ChartLayerDrawing, AChildThatIsNoFeatureDrawsOverTheViewOnceAdded)
{
    // Chart features draw nothing over the view; another child added to a
    // layer drawn before is asked to.
    struct Overlay : Object {
        Overlay() : Object(1, 0) {}
        ObjectRegistrationEntry* getRegistrationEntry() override { return nullptr; }
        void DrawLowRes(float, const DrawContext&) override {}
        void DrawOrtho(const DrawContext&) override { ++drawn; }
        int drawn = 0;
    };
    const DrawContext context = drawnIn(&window);
    layer->DrawOrtho(context);
    Overlay* overlay = new Overlay;
    layer->AddObject(overlay, 0);
    layer->DrawOrtho(context);
    layer->DrawOrtho(context);
    EXPECT_EQ(overlay->drawn, 2);
}

TEST_F(ChartLayerDrawing, EachTransparencyLevelDrawsItsOwnFeatures)
{
    // A frame draws the layer once at each level: the features of the
    // other levels are left out of each drawing, however often the levels
    // take turns.
    view()->setScale(0.0025, PoseMask::CurrentScale);
    area->setTransparencyLevel(1);
    building->setTransparencyLevel(2);
    for (int pass : {-1, 2})
        for (int round = 0; round < 2; ++round)
            for (short at : {0, 1, 2}) {
                SCOPED_TRACE("level " + std::to_string(at) + ", round " + std::to_string(round) +
                             (pass < 0 ? ", low resolution" : ", high resolution"));
                level = at;
                const Drawn single = drawing(false, pass, false, false);
                EXPECT_FALSE(single.primitives.empty());
                expectSame(single, drawing(true, pass, false, false));
            }
}

TEST_F(ChartLayerDrawing, FeaturesWithExtrasDrawThemselves)
{
    // What a layer's drawing of a child adds around it stays with the
    // child's own drawing: such a feature adds nothing to the batch.
    struct Case {
        const char* name;
        std::function<void(S57_object&)> mark;
        bool gathered;
    } cases[] = {{"plain", [](S57_object&) {}, true},
                 {"heads-up display", [](S57_object& f) { f.setHud(1); }, false},
                 {"history", [](S57_object& f) { f.ensureHistory(); }, false},
                 {"wire frame", [](S57_object& f) { f.setWireframe(true); }, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<S57_object> f = feature<S57_object>("LNDARE", {{"COLOUR", "3"}}, "LINESTRING (0 0,10 10)");
        c.mark(*f);
        ChartBatch batch;
        batch.start(drawnIn(&window));
        EXPECT_EQ(f->gather(batch), c.gathered);
        EXPECT_EQ(batch.touched(), c.gathered);
    }
}

TEST_F(ChartLayerDrawing, EveryPartOfTheBatchStandsAtItsPlaceAndHeight)
{
    // Far out (the buoy a chart point, the beacon hidden by its scale
    // limit), straight down: window x and y are the features' plus 128.
    // Lifted 4.5: lines, rings, walls and poles; a building's band by its
    // height (3 for an area) again; the bridge's deck by its closed
    // clearance, its span up to the open one. Not lifted: soundings at
    // their depths, a landmark's line from the chart to 75 above its
    // height and its text there, a building's name 10 above its height.
    view()->setScale(0.00002, PoseMask::CurrentScale);
    struct Case {
        double pitch;
        std::set<float> lines, walls;
    } cases[] = {{90, {0, 4.5f, 7.5f, 9.5f, 10.5f, 14.5f, 16.5f, 34.5f, 75, 105}, {}},
                 {45, {0, 4.5f, 9.5f, 10.5f, 12.5f, 14.5f, 16.5f, 24.5f, 34.5f, 75, 105}, {4.5f, 7.5f, 9.5f, 10.5f}}};
    const std::set<std::array<float, 3>> points{{138, 198, 14.5f}, {198, 188, 4.5f},  {228, 188, 4.5f},
                                                {158, 103, 34.5f}, {223, 123, 4.5f},  {213, 88, -12.3f},
                                                {233, 88, -4.5f},  {228, 28, 10.5f}, {228, 28, 16.5f},
                                                {8, 228, 4.5f},    {38, 68, 4.5f}};
    auto rounded = [](float v) { return std::round(v * 100) / 100; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pitch);
        setPitch(c.pitch);
        std::set<float> lines, walls;
        std::set<std::array<float, 3>> seen;
        std::set<float> texts;
        for (const Primitive& p : feedback([&] { layer->DrawLowRes(0, drawnIn(&window)); }))
            for (const auto& v : p.vertices) {
                const float height = rounded(v[2]);
                if (p.kind == GL_LINE_TOKEN) lines.insert(height);
                if (p.kind == GL_POLYGON_TOKEN) walls.insert(height);
                if (p.kind == GL_POINT_TOKEN) seen.insert({rounded(v[0]), rounded(v[1]), height});
                if (p.kind == GL_BITMAP_TOKEN && v[0] < 200) texts.insert(height);
            }
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(walls, c.walls);
        EXPECT_EQ(seen, points);
        EXPECT_EQ(texts, (std::set<float>{13, 105})) << "the names of the building and the landmark";
    }
}

TEST_F(ChartDrawing, ABatchOfManyPiecesDrawsEachPrimitiveOnceInItsOrder)
{
    // A batch holds its primitives in pieces of a fixed size: around a
    // piece's end, over several pieces, and again with fewer after more
    // (a new start frees the pieces), every point comes out once, where
    // and in the colour it was added, in the order it was added; what was
    // gathered draws the same again until the batch is cleared.
    ChartBatch batch;
    for (int n : {1, 8191, 8192, 8193, 16383, 16384, 16385, 32767, 32768, 32769, 70000, 40000, 3}) {
        SCOPED_TRACE(n);
        batch.start(drawnIn(&window));
        batch.place(nullptr);
        batch.pointSize(1);
        for (int i = 0; i < n; ++i) {
            batch.colour(static_cast<float>(i % 250) / 250, static_cast<float>(i / 250 % 250) / 250, 0.5f);
            batch.point(kyrx::Point<float>(static_cast<float>(i % 256) - 127.5f,
                                           static_cast<float>(i / 256) * 0.5f - 127.5f, 0.0f));
        }
        const std::vector<Primitive> drawn = feedback([&] { batch.draw(); });
        ASSERT_EQ(drawn.size(), static_cast<std::size_t>(n));
        int misplaced = 0;
        for (int i = 0; i < n; ++i) {
            const std::array<float, 7>& v = drawn[static_cast<std::size_t>(i)].vertices[0];
            misplaced += drawn[static_cast<std::size_t>(i)].kind != GL_POINT_TOKEN ||
                         std::fabs(v[0] - (static_cast<float>(i % 256) + 0.5f)) > 0.01f ||
                         std::fabs(v[1] - (static_cast<float>(i / 256) * 0.5f + 0.5f)) > 0.01f ||
                         std::fabs(v[3] - static_cast<float>(i % 250) / 250) > 1e-6f ||
                         std::fabs(v[4] - static_cast<float>(i / 250 % 250) / 250) > 1e-6f;
        }
        EXPECT_EQ(misplaced, 0);
        const std::vector<Primitive> again = feedback([&] { batch.draw(); });
        EXPECT_TRUE(std::equal(again.begin(), again.end(), drawn.begin(), drawn.end(),
                               [](const Primitive& a, const Primitive& b) {
                                   return a.kind == b.kind && a.vertices == b.vertices;
                               }))
            << "drawn again from what it keeps";
        batch.clear();
        EXPECT_FALSE(batch.touched());
        EXPECT_TRUE(feedback([&] { batch.draw(); }).empty()) << "cleared, it draws nothing";
    }
}

// A batch of more lines or points than the renderer is given at a time:
// primitives of different colours at one depth piled on the same pixels,
// where the depth test keeps the first drawn or the last, light the same
// pixels in the same colours as drawn one at a time.
TEST_F(ChartDrawing, ABatchHandedOnInPartsKeepsTheOrderOfItsPrimitives)
{
    struct Case {
        bool lines;
        int n;
    } cases[] = {{true, 1000}, {true, 70000}, {false, 1000}, {false, 300000}};
    auto colourOf = [](int i) {
        return std::array<float, 3>{static_cast<float>(i * 37 % 256) / 255, static_cast<float>(i * 101 % 256) / 255,
                                    static_cast<float>(i * 13 % 256) / 255};
    };
    auto at = [](int i, int k) {
        return kyrx::Point<float>(static_cast<float>((i * 53 + k * 29) % 61) - 30.0f,
                                  static_cast<float>((i * 31 + k * 17) % 59) - 29.0f, 0.0f);
    };
    auto pixels = [&](GLenum test, const std::function<void()>& draw) {
        frame();
        glClearColor(0, 0, 0, 1);
        glClearDepth(1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(test);
        draw();
        glDisable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        std::vector<unsigned char> rgba(256 * 256 * 4);
        glReadPixels(0, 0, 256, 256, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return rgba;
    };
    ChartBatch batch;
    for (const Case& c : cases)
        for (GLenum test : {GL_LESS, GL_LEQUAL}) {
            SCOPED_TRACE(std::to_string(c.n) + (c.lines ? " segments" : " points") +
                         (test == GL_LESS ? ", the first kept" : ", the last kept"));
            const std::vector<unsigned char> batched = pixels(test, [&] {
                batch.start(drawnIn(&window));
                batch.place(nullptr);
                batch.lineWidth(1);
                batch.pointSize(1);
                for (int i = 0; i < c.n; ++i) {
                    const std::array<float, 3> rgb = colourOf(i);
                    batch.colour(rgb[0], rgb[1], rgb[2]);
                    if (c.lines)
                        batch.segment(at(i, 0), at(i, 1));
                    else
                        batch.point(at(i, 0));
                }
                batch.draw();
            });
            const std::vector<unsigned char> single = pixels(test, [&] {
                glLineWidth(1);
                glPointSize(1);
                glBegin(c.lines ? GL_LINES : GL_POINTS);
                for (int i = 0; i < c.n; ++i) {
                    glColor3fv(colourOf(i).data());
                    for (int k = 0; k < (c.lines ? 2 : 1); ++k) {
                        const kyrx::Point<float> v = at(i, k);
                        glVertex3f(v[0], v[1], v[2]);
                    }
                }
                glEnd();
            });
            EXPECT_TRUE(batched == single);
        }
}

TEST_F(ChartDrawing, LinesAndWallsAcrossPiecesDrawEachSegmentOnceInItsOrder)
{
    // A line or wall keeps each of its points once in a piece and goes on
    // in the next piece where it does not fit: over a piece's end and over
    // several pieces, open and closed, and after other primitives that
    // leave a piece part full, every segment and quad comes out once, in
    // order, as drawing them one at a time gives.
    struct Case {
        bool wall, closed;
        int before, n;
    } cases[] = {{false, false, 0, 2},    {false, true, 0, 2},     {false, false, 0, 8192},
                 {false, true, 0, 8192},  {false, false, 8189, 5}, {false, true, 3, 20000},
                 {true, false, 0, 1},     {true, true, 0, 1},      {true, false, 0, 4097},
                 {true, true, 0, 4096},   {true, false, 4094, 6},  {true, true, 1, 9000},
                 {false, false, 0, 4096}, {false, true, 0, 4097},  {true, false, 0, 2048},
                 {true, true, 0, 2049},   {false, false, 0, 16384}, {false, true, 0, 16385},
                 {false, false, 16381, 5}, {true, false, 0, 8193}, {true, true, 0, 8192},
                 {true, false, 8190, 6},  {true, false, 0, 4096},  {true, true, 0, 4097}};
    ChartBatch batch;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.wall ? "wall" : "line") + (c.closed ? ", closed" : "") + " of " +
                     std::to_string(c.n) + " after " + std::to_string(c.before));
        std::vector<kyrx::Point<float>> first(static_cast<std::size_t>(c.before) + 1), points;
        for (std::size_t i = 0; i < first.size(); ++i)
            first[i] = kyrx::Point<float>(static_cast<float>(i % 200) - 100.0f, -120.0f, 0.0f);
        for (int i = 0; i < c.n; ++i)
            points.emplace_back(static_cast<float>(i % 256) - 127.5f, static_cast<float>(i / 256) * 0.5f - 100.0f,
                                static_cast<float>(i % 7));
        const float top = 3.0f;
        const std::vector<Primitive> batched = feedback([&] {
            batch.start(drawnIn(&window));
            batch.place(nullptr);
            batch.colour(0.2f, 0.4f, 0.6f);
            batch.lineWidth(1);
            if (c.before > 0) {
                if (c.wall)
                    batch.wall(first, false, top);
                else
                    batch.lines(first, false);
            }
            batch.colour(0.8f, 0.6f, 0.4f);
            if (c.wall)
                batch.wall(points, c.closed, top);
            else
                batch.lines(points, c.closed);
            batch.draw();
        });
        const std::vector<Primitive> single = feedback([&] {
            glLineWidth(1);
            auto draw = [&](const std::vector<kyrx::Point<float>>& v, bool closed) {
                const std::size_t n = v.size();
                glBegin(c.wall ? GL_QUADS : GL_LINES);
                for (std::size_t i = 0; i + 1 < n + (closed ? 1 : 0); ++i) {
                    const kyrx::Point<float>& a = v[i];
                    const kyrx::Point<float>& b = v[(i + 1) % n];
                    if (c.wall) {
                        glVertex3f(b[0], b[1], 0.0f);
                        glVertex3f(a[0], a[1], 0.0f);
                        glVertex3f(a[0], a[1], top);
                        glVertex3f(b[0], b[1], top);
                    } else {
                        glVertex3f(a[0], a[1], a[2]);
                        glVertex3f(b[0], b[1], b[2]);
                    }
                }
                glEnd();
            };
            glColor3f(0.2f, 0.4f, 0.6f);
            if (c.before > 0) draw(first, false);
            glColor3f(0.8f, 0.6f, 0.4f);
            draw(points, c.closed);
        });
        ASSERT_EQ(batched.size(), single.size());
        int differing = 0;
        for (std::size_t i = 0; i < single.size(); ++i) {
            bool same = batched[i].kind == single[i].kind && batched[i].vertices.size() == single[i].vertices.size();
            for (std::size_t k = 0; same && k < single[i].vertices.size(); ++k)
                for (int j = 0; j < 7; ++j)
                    same = same && std::fabs(batched[i].vertices[k][j] - single[i].vertices[k][j]) < 1e-3f;
            differing += !same;
        }
        EXPECT_EQ(differing, 0);
    }
}

} // namespace
