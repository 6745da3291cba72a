// Textures in the running program: a grid texture's lines lie on the
// terrain, fixed to the world.
#include "testsupport/PictureTools.h"
#include "testsupport/ProgramRun.h"

#include "kyrx/image/Pixel.h"
#include "kyrx/image/TypedImage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

typedef kyrx::TypedImage<kyrx::Pixel<kyrx::RGB8>> Shot;

TEST(ProceduralTextureProgram, GridLinesLieOnTheTerrainFixedToTheWorld)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.ownDisplay = true;
    std::string grid = "BEGIN TARN 1.1\nCOLS_ROWS 200 150\nCELLSIZE 5\nSHAPE FULLGRID\nLOCAL_ORIGIN 1000 2000 -50\n";
    for (int r = 0; r < 150; ++r)
        for (int c = 0; c < 200; ++c)
            grid += std::string("20") + (c % 20 ? " " : "\n");
    run.write("work/grid.tarn", grid);
    // Opaque white tiles of 100 units with a green border line.
    run.write("work/lines.grid", "BEGIN GRID 1.0\nIMAGE WIDTH 256 HEIGHT 256 COLOR 1 1 1 1\n"
                                 "MAINGRID HSIZE 100 VSIZE 100 LINEWIDTH 16 COLOR 0 1 0 1\n");
    run.write("kyronax/KyronaX.conf", whenReadyScript(2500) + PictureTools::photographScript() + R"(
whenReady {
    ky loadobject lines.grid
    puts "texture=[catch {ky tellObjects *grid* setTexture lines.grid} m]"
    after 800 {
        photograph shot.png
        ky exit
    }
}
)");
    ASSERT_EQ(run.run({"grid.tarn"}), 0) << run.out << run.err;
    EXPECT_NE(run.out.find("texture=0"), std::string::npos) << run.out << run.err;
    Shot shot;
    ASSERT_NO_THROW(shot.Load(run.path("work/shot.png")));
    const auto& raster = shot.GetRaster();
    const unsigned char* p = static_cast<const unsigned char*>(raster.raw());
    long green = 0, light = 0;
    for (unsigned i = 0; i < raster.GetColumns() * raster.GetRows(); ++i, p += 3) {
        // Lines seen from afar blend with the tiles: green leads.
        if (p[1] > p[0] + 40 && p[1] > p[2] + 40)
            ++green;
        if (p[0] > 80 && p[1] > 80 && p[2] > 80)
            ++light;
    }
    // Ten tiles across and seven and a half up: lines and the tiles' insides.
    EXPECT_GT(green, 500);
    EXPECT_GT(light, 5000);
}

} // namespace
