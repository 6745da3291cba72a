// Terrain coloured by its depth below the tide, at the planned passage.
#include "testsupport/SceneTestSupport.h"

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

} // namespace
