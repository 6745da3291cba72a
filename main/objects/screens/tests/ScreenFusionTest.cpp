// A georeferenced screen fused with the terrain grid under it: the texels
// over the grid's cells take the screen's fusion transparency.
#include "objects/screens/TextureScreen.h"
#include "objects/terrain/Tarn.h"

#include "objects/ObjectTypes.h"

#include "engine/texture/ImageMap.h"

#include "testsupport/PictureTools.h"
#include "testsupport/ReportCatcher.h"

#include "kyrx/testsupport/GLTest.h"
#include "kyrx/testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <tcl.h>

namespace {

class ScreenFusion : public kyrx::test::GLTest {};

TEST_F(ScreenFusion, TexelsOverTheGridTakeTheFusionTransparency)
{
    if (!PictureTools::need("convert"))
        return;
    installObjectTypes();
    kyrx::test::TempFolder folder("kyfuse");
    // A 20 x 10 picture of 1-unit pixels from (0, 10) down to (20, 0); the
    // grid covers x 0..10, y 0..10.
    PictureTools::writePPM(folder.file("p.ppm"), 20, 10, PictureTools::pattern(20, 10));
    ASSERT_TRUE(PictureTools::run("convert " + folder.file("p.ppm") + " " + folder.file("p.png")));
    folder.write("p.pgw", "1\n0\n0\n-1\n0.5\n9.5\n");
    std::string text = "BEGIN TARN 1.1\nCOLS_ROWS 11 11\nCELLSIZE 1\nSHAPE FULLGRID\nLOCAL_ORIGIN 0 0 0\n";
    for (int i = 0; i < 121; ++i)
        text += "5\n";
    Tarn grid;
    grid.SetFilename(folder.write("g.tarn", text));
    {
        ReportCatcher caught;
        ASSERT_EQ(grid.Load(), 0);
    }

    TextureScreen screen;
    screen.loadTexture(folder / "p.pgw");
    ASSERT_TRUE(screen.isGeoreferenced());
    ASSERT_TRUE(screen.getTexture());
    ASSERT_EQ(screen.getTexture()->Load(), 0);
    Tcl_Interp* interp = Tcl_CreateInterp();
    const char* words[] = {"fusionTransparency", "0.5"};
    screen.perform(2, words, interp);
    Tcl_DeleteInterp(interp);
    screen.Fuse(&grid);
    const ImageMap& image = dynamic_cast<const ImageMap&>(*screen.getTexture());
    ASSERT_TRUE(image.getPixels());
    auto alpha = [&](int x, int y) { return image.getPixels()[(y * 20 + x) * 4 + 3]; };
    EXPECT_EQ(alpha(2, 5), 128);  // over the grid
    EXPECT_EQ(alpha(15, 5), 255); // beyond it
    EXPECT_EQ(screen.getTransparencyLevel(), 1);

    // A screen no world file placed, or another kind of object, changes nothing.
    TextureScreen upright;
    upright.Fuse(&grid);
    screen.Fuse(&upright);
}

} // namespace
