// What vessels draw, read back from an off-screen picture: the hull's
// outline and marker, and the live vessel's sounder beam, rudder,
// predicted track and cross-track line.
#include "objects/vessels/tests/VesselFixture.h"
#include "engine/draw/DrawContext.h"
#include "testsupport/NmeaSentence.h"

#include "objects/data/DataLines.h"
#include "objects/vessels/BasicVessel.h"
#include "objects/vessels/Tail.h"
#include "objects/vessels/Vessel.h"

#include "kyrx/testsupport/GLTest.h"

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace {

// One scene unit a pixel, x from -70 to 70, in a picture of 140 x 250
// whose lowest row lies at `bottom` (y from above, z from the side).
class VesselDrawing : public kyrx::test::GLTest {
protected:
    void SetUp() override
    {
        kyrx::test::GLTest::SetUp();
        installObjectTypes();
        interp = Tcl_CreateInterp();
        setProgramInterp(interp);
        scene = new Scene3D;
        view(-60);
        glLoadIdentity();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_COLOR_MATERIAL);
        glEnable(GL_LIGHT0);
    }
    void TearDown() override
    {
        glDisable(GL_COLOR_MATERIAL);
        glDisable(GL_LIGHT0);
        glDisable(GL_LIGHTING);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        delete scene;
        setProgramInterp(nullptr);
        Tcl_DeleteInterp(interp);
        kyrx::test::GLTest::TearDown();
    }
    void view(int lowest)
    {
        bottom = lowest;
        glViewport(0, 0, 140, 250);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-70, 70, bottom, bottom + 250, -500, 500);
        glMatrixMode(GL_MODELVIEW);
    }
    // The colour at a scene point of the picture.
    std::vector<int> at(double x, double y)
    {
        std::vector<unsigned char> rgba(4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(static_cast<int>(x + 70), static_cast<int>(y - bottom), 1, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                     rgba.data());
        return {rgba[0], rgba[1], rgba[2]};
    }
    bool lit(double x, double y)
    {
        std::vector<int> c = at(x, y);
        return c[0] + c[1] + c[2] > 30;
    }
    // Whether any pixel of the 3 × 3 around the point is of the colour.
    bool near(double x, double y, int r, int g, int b)
    {
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
                std::vector<int> c = at(x + dx, y + dy);
                if (std::abs(c[0] - r) < 30 && std::abs(c[1] - g) < 30 && std::abs(c[2] - b) < 30) return true;
            }
        return false;
    }
    template <class T>
    T* load(const std::string& xml)
    {
        T* object = new T;
        kyrx::xml::Doc doc;
        doc.Parse(xml);
        object->LoadXML(doc.GetFirstNode(), "", kyrx::netcdf::File());
        scene->getRootCollection()->AddObject(object, 0);
        return object;
    }

    Tcl_Interp* interp = nullptr;
    Scene3D* scene = nullptr;
    int bottom = 0;
};

TEST_F(VesselDrawing, TheHullSpansItsSectionsAroundTheReferencePoint)
{
    BasicVessel* v = load<BasicVessel>("<Object type='BasicVessel'/>");
    v->DrawLowRes(1, DrawContext());
    // From above: 25 wide along the hull, from the transom at -20 to the
    // bow tip at 105.
    for (double y : {-19.0, 0.0, 50.0, 94.0, 103.0}) EXPECT_TRUE(lit(0, y)) << y;
    for (double y : {-22.0, 107.0}) EXPECT_FALSE(lit(0, y)) << y;
    EXPECT_TRUE(lit(11.5, 30));
    EXPECT_FALSE(lit(13.5, 30));
    EXPECT_FALSE(lit(6, 102)) << "the bow tapers to its tip";
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // Highlighted: the hull goes, the marker doubles.
    v->perform(2, std::vector<const char*>{"toggle", "1"}.data(), interp);
    v->DrawLowRes(1, DrawContext());
    EXPECT_FALSE(lit(0, 50));
    EXPECT_TRUE(near(0, 0, 0, 255, 0)) << "the inner marker";
    EXPECT_TRUE(near(4, 0, 255, 255, 255)) << "the outer marker, 10 pixels";
    EXPECT_FALSE(lit(7, 0));
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // The flat icon is the outline without the bridge.
    v->DrawAsFlatIcon(DrawContext(), 1.0f, false);
    EXPECT_TRUE(lit(0, 50));
    EXPECT_TRUE(lit(0, -19));
    EXPECT_FALSE(lit(0, 107));
}

TEST_F(VesselDrawing, AHullDrawnAgainAfterItsSizesChangedHasItsNewSizes)
{
    BasicVessel* v = load<BasicVessel>("<Object type='BasicVessel'/>");
    v->DrawLowRes(1, DrawContext());
    EXPECT_TRUE(lit(0, 103));
    EXPECT_FALSE(lit(0, 150));
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // The hull twice as long and narrower: the bow tip at 180.
    kyrx::xml::Doc doc;
    doc.Parse("<Object type='BasicVessel' hull_size='10 150 18'/>");
    v->LoadXML(doc.GetFirstNode(), "", kyrx::netcdf::File());
    v->DrawLowRes(1, DrawContext());
    for (double y : {103.0, 150.0, 178.0}) EXPECT_TRUE(lit(0, y)) << y;
    EXPECT_FALSE(lit(0, 183));
    EXPECT_FALSE(lit(11.5, 30)) << "the hull is 20 wide";
}

TEST_F(VesselDrawing, AWakeFirstDrawnLateDrawsTheRingsOfEveryPositionItHolds)
{
    // The same curving track: one wake drawn as it grows, one only at the
    // end, after its ring buffer has wrapped, and one first drawn while it
    // held a few positions, then at the end.
    Tail drawnAlong(30, 4.0f), drawnLate(30, 4.0f), drawnYoung(30, 4.0f);
    for (int i = 0; i < 45; ++i) {
        const kyrx::Point<double> p(40 * std::sin(i * 0.1), 2.5 * i - 60, 0);
        drawnAlong.newPosition(p);
        drawnLate.newPosition(p);
        drawnYoung.newPosition(p);
        drawnAlong.DrawIn(DrawContext());
        if (i == 4) drawnYoung.DrawIn(DrawContext());
    }
    auto picture = [] {
        std::vector<unsigned char> pixels(140 * 250 * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, 140, 250, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    };
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawnAlong.DrawIn(DrawContext());
    const std::vector<unsigned char> along = picture();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawnLate.DrawIn(DrawContext());
    const std::vector<unsigned char> late = picture();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawnYoung.DrawIn(DrawContext());
    const std::vector<unsigned char> young = picture();
    EXPECT_GT(std::count_if(late.begin(), late.end(), [](unsigned char c) { return c > 30; }), 1000);
    EXPECT_TRUE(along == late);
    EXPECT_TRUE(along == young);
    // And later positions extend both alike.
    drawnAlong.newPosition(kyrx::Point<double>(0, 60, 0));
    drawnLate.newPosition(kyrx::Point<double>(0, 60, 0));
    for (int k = 0; k < 28; ++k)
        for (int j = 0; j < Tail::pointsPerRing; ++j)
            EXPECT_EQ(drawnAlong.ringVertex(k, j), drawnLate.ringVertex(k, j)) << k << " " << j;
}

TEST_F(VesselDrawing, TheLiveVesselDrawsItsBeamRudderPredictionAndCrosstrackLine)
{
    const std::vector<int> ports = freeLoopbackUdpPorts(3);
    // A scene whose origin is where the fixes are: 0 N, 9 E.
    kyrx::ogr::SpatialReference local;
    local.init();
    local.SetFromUserInput("+proj=tmerc +lon_0=9 +lat_0=0 +k=1 +x_0=0 +y_0=0 +datum=WGS84");
    scene->setSpatialReference(local, true);
    Vessel* v = load<Vessel>("<Object type='Vessel' label='boat' hull_size='30 75 18'>"
                             "<Source type='gps' udp='1' port='" +
                             std::to_string(ports[0]) + "'/><Source type='sounder' udp='1' offset='0 0 -1' port='" +
                             std::to_string(ports[1]) + "'/><Source type='rudder' udp='1' port='" +
                             std::to_string(ports[2]) + "'/></Object>");
    DataLines* route = new DataLines;
    route->addLine({{-40, -500, 0}, {-40, 500, 0}});
    scene->getRootCollection()->AddObject(route, 0);
    v->setCrosstrackPath(route);
    const char* show[] = {"crosstrack", "show", "1"};
    v->perform(3, show, interp);
    // Northwards at 4 m/s, a sounding of 20 m and the rudder at 30 degrees.
    auto feed = [](int port, const std::string& text) {
        send(port, text);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    };
    feed(ports[0], nmeaSentence("$GPZDA,120000,04,07,2010,00,00"));
    v->Idle(0);
    for (int i = 1; i <= 4; ++i) {
        feed(ports[1], nmeaSentence("$SDDBS,65.6,f,20.0,M,10.9,F"));
        feed(ports[2], nmeaSentence("$RARSA,30.0,A,,V"));
        const std::string time = "12000" + std::to_string(i);
        feed(ports[0], nmeaSentence("$GPVTG,0.0,T,,M,7.7754,N,,K") + nmeaSentence("$GPGGA," + time + ",0000.000,N,00900.000,E,1,8,1,0,M,,M,,"));
        v->Idle(0);
        const double t = v->GetTickCount();
        v->Idle(t);
        v->Idle(t + 0.3);
    }
    ASSERT_FLOAT_EQ(20, v->getShownDepth());
    ASSERT_FLOAT_EQ(30, v->getShownRudderAngle());
    ASSERT_NEAR(0, position(v)[0], 1e-3);
    ASSERT_NEAR(40, v->getCrosstrackX(), 1e-3) << "the error from the path to the vessel";

    // From above, on grey: the line to the path 40 to the west, the rudder
    // at the stern turned 30 degrees (37.5 long, black over yellow), and the
    // predicted track ahead, yellow.
    glClearColor(0.5f, 0.5f, 0.5f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    v->DrawLowRes(1, DrawContext());
    EXPECT_TRUE(near(-30, 0, 153, 204, 230));
    EXPECT_FALSE(near(-45, 0, 153, 204, 230));
    EXPECT_TRUE(near(9.4, -20 - 16.2, 0, 0, 0)) << "the rudder's blade";
    EXPECT_FALSE(near(-9.4, -20 - 16.2, 0, 0, 0)) << "turned to starboard";
    EXPECT_TRUE(near(0, 8, 230, 230, 128) || near(1, 8, 230, 230, 128)) << "the predicted track";

    // From the side (x across, z up): the sounder's diagonals, a third of
    // the hull wide, cross 21 below it; the plumb line reaches 201 down.
    view(-230);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glPushMatrix();
    glRotatef(-90, 1, 0, 0);
    v->DrawLowRes(1, DrawContext());
    glPopMatrix();
    EXPECT_TRUE(near(0, -150, 230, 204, 77));
    EXPECT_TRUE(near(0, -21, 230, 204, 77));
    EXPECT_TRUE(near(5, -11, 230, 204, 77));
    EXPECT_TRUE(near(5, -31, 230, 204, 77));
    EXPECT_FALSE(near(12, -11, 230, 204, 77));
    EXPECT_FALSE(near(0, -215, 230, 204, 77));
}

} // namespace
