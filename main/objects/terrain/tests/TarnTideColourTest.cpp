// Terrain coloured by its depth below the tide, at the planned passage.
#include "testsupport/SceneTestSupport.h"

#include "engine/clock/SceneClock.h"
#include "objects/terrain/DynamicTides.h"
#include "objects/terrain/Tarn.h"
#include "objects/terrain/TimeVaryingObject.h"
#include "objects/vessels/NavigationPath.h"
#include "testsupport/ReportCatcher.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

class TideColour : public SceneFixture {};

// A grid of value v everywhere at origin z, cell size 10.
Tarn* grid(double z, float v, int n = 4)
{
    Tarn* t = new Tarn;
    t->SetPosition(0, 0, z);
    t->Initialize(n, n, 10, false);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) t->cell(c, r) = v;
    return t;
}

TEST_F(TideColour, CellsUnderTheWaterAreColouredByTheirDepthBelowIt)
{
    std::unique_ptr<Tarn> land(grid(-50, 47));
    EXPECT_FALSE(land->prepareTides().on);
    // The scene's tide: one water-level grid at +1 m.
    {
        std::ofstream water((dir.path / "water.tarn").string());
        water << "BEGIN TARN 1.1\nCOLS_ROWS 8 8\nCELLSIZE 10\nSHAPE FULLGRID\nLOCAL_ORIGIN 0 0 -50\n";
        for (int i = 0; i < 64; ++i) water << "51\n";
        std::ofstream((dir.path / "tide.kyx").string())
            << "<KY><Object type=\"Tide\" label=\"tide\"/><Timestep time=\"5\" filename=\"water.tarn\"/></KY>";
    }
    {
        ReportCatcher caught;
        scene->getRootCollection()->LoadXML(dir.path / "tide.kyx");
    }
    TimeVaryingObject* tide = scene->GetTide();
    ASSERT_TRUE(tide);
    tide->Idle(5);
    ASSERT_TRUE(dynamic_cast<Tarn*>(tide->GetCurrent()));
    Tarn::TideFrame frame = land->prepareTides();
    ASSERT_TRUE(frame.on);
    EXPECT_FALSE(frame.pathMode);
    EXPECT_DOUBLE_EQ(land->tideColourHeight(frame, 1, 1, 47), -3 - 1);
    EXPECT_DOUBLE_EQ(land->tideColourHeight(frame, 1, 1, 52), 2) << "above the water";
}

// With a route planned through the scene, a vertex the route passes later
// takes the water level of the time of passage; one outside the route's
// corridor takes the level of now.
TEST_F(TideColour, AheadOnTheScenesRouteTheTideOfThePassageColoursTheCell)
{
    std::unique_ptr<Tarn> land(grid(-50, 47, 20));
    {
        // Water at +1 m at time 5 and at +5 m at time 5000; a route along
        // y = 0 from time 4900 on, passing x = 10 some four seconds later.
        for (int level : {51, 55}) {
            std::ofstream water((dir.path / ("water" + std::to_string(level) + ".tarn")).string());
            water << "BEGIN TARN 1.1\nCOLS_ROWS 20 20\nCELLSIZE 10\nSHAPE FULLGRID\nLOCAL_ORIGIN 0 0 -50\n";
            for (int i = 0; i < 400; ++i) water << level << "\n";
        }
        std::ofstream((dir.path / "tide.kyx").string())
            << "<KY><Object type=\"Tide\" label=\"tide\"/><Timestep time=\"5\" filename=\"water51.tarn\"/>"
               "<Timestep time=\"5000\" filename=\"water55.tarn\"/>"
               "<Object type=\"NavigationPath\" label=\"route\" startTime=\"4900\">"
               "<Waypoint position=\"0 0 0\"/><Waypoint position=\"1000 0 0\"/></Object></KY>";
    }
    {
        ReportCatcher caught;
        scene->getRootCollection()->LoadXML(dir.path / "tide.kyx");
    }
    ASSERT_TRUE(scene->GetTide());
    ASSERT_TRUE(scene->GetNavPath());
    SceneClock::currentKYTime = 5;
    scene->GetTide()->Idle(5);
    const Tarn::TideFrame frame = land->prepareTides();
    SceneClock::currentKYTime = 0;
    ASSERT_TRUE(frame.pathMode);
    struct Case {
        int column, row;
        double height;
        const char* what;
    };
    for (const Case& c : {Case{1, 1, -3 - 5, "on the route, passed later"},
                          Case{1, 15, -3 - 1, "outside the corridor"}})
        EXPECT_DOUBLE_EQ(land->tideColourHeight(frame, c.column, c.row, 47), c.height) << c.what;
}

} // namespace
