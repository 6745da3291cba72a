// Column data through the real program: glyph points coloured by their
// codes and a line drawn as a shaded tube show in the view; a file whose
// header is wrong is refused with its message while the program goes on.
#include "testsupport/PictureTools.h"
#include "testsupport/ProgramRun.h"

#include "image/Pixel.h"
#include "image/TypedImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

struct Hues {
    long red = 0, green = 0, blue = 0, yellow = 0;
};

Hues hues(const std::string& png)
{
    kyrx::TypedImage<kyrx::Pixel<kyrx::RGB8>> shot;
    shot.Load(png);
    const auto& raster = shot.GetRaster();
    const unsigned char* p = static_cast<const unsigned char*>(raster.raw());
    Hues h;
    for (unsigned i = 0; i < raster.GetColumns() * raster.GetRows(); ++i, p += 3) {
        const int r = p[0], g = p[1], b = p[2];
        if (r > 90 && g < r / 3 && b < r / 3) ++h.red;
        if (g > 90 && r < g / 3 && b < g / 3) ++h.green;
        if (b > 90 && r < b / 3 && g < b / 3) ++h.blue;
        if (r > 90 && g > 90 && b < std::min(r, g) / 3) ++h.yellow;
    }
    return h;
}

} // namespace

TEST(DataProgram, GlyphPointsAndTubesShowInTheirColours)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.ownDisplay = true;
    run.write("work/marks.gdp", "BEGIN DATA_POINTS 1.0\nN_RECORDS 3\nGLYPH CON\nXYZ\nCOLOR CODE 4\nSIZE CONSTANT 4\n"
                                "LOCAL_ORIGIN 0 0 0\n0 0 0 R\n40 0 0 G\n80 0 0 B\n");
    run.write("work/route.gdl", "BEGIN DATA_LINES 1.0\nN_RECORDS 1\nTUBE ON\nXYZ\nCOLOR RGB_COLUMNS 4 5 6\n"
                                "SIZE CONSTANT 3\nLOCAL_ORIGIN 0 0 0\nNEW 3\n0 30 0 1 1 0\n40 30 0 1 1 0\n80 30 0 1 1 0\n");
    run.write("work/bad.gdp", "BEGIN DATA_POINTS 1.0\nN_RECORDS 1\nXYZ\nCOLOR 5\nLOCAL_ORIGIN 0 0 0\n1 2 3\n");
    run.write("kyronax/KyronaX.conf", whenReadyScript(1500) + PictureTools::photographScript() + R"(
whenReady {
    ky loadobject marks.gdp
    ky loadobject route.gdl
    puts "refused [catch {ky loadobject bad.gdp} message]"
    for {set i 0} {$i < 20} {incr i} { update; after 50 }
    photograph data.png
    ky exit
}
)");
    ASSERT_EQ(run.run({}, 90), 0) << run.out << run.err;
    EXPECT_NE(run.out.find("refused 1"), std::string::npos) << run.out;
    EXPECT_NE((run.out + run.err)
                  .find("Invalid COLOR argument: 5.  Must be ATTRIBUTE, RGB_COLUMNS, CODE, TEXTURE, TEXTURE_COLUMNS or PER_RECORD."),
              std::string::npos)
        << run.out << run.err;
    const Hues h = hues(run.path("work/data.png"));
    EXPECT_GT(h.red, 20) << "the cone of code R";
    EXPECT_GT(h.green, 20) << "the cone of code G";
    EXPECT_GT(h.blue, 20) << "the cone of code B";
    EXPECT_GT(h.yellow, 200) << "the yellow tube";
}
