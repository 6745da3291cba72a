// What the real program's main view shows after a load into a view that
// has finished drawing: what the load added, at once, as the screen shows
// it.
#include "testsupport/PictureTools.h"
#include "testsupport/ProgramRun.h"

#include "kyrx/image/Pixel.h"
#include "kyrx/image/TypedImage.h"
#include "kyrx/testsupport/CommandOutput.h"

#include <gtest/gtest.h>

#include <exception>
#include <string>

#include <unistd.h>

namespace {

// The pixels in which two screenshots in the working folder differ plainly.
long changedPixels(ProgramRun& run, const std::string& a, const std::string& b)
{
    kyrx::TypedImage<kyrx::Pixel<kyrx::RGB8>> one, two;
    try {
        one.Load(run.path("work/" + a));
        two.Load(run.path("work/" + b));
    } catch (const std::exception& e) {
        ADD_FAILURE() << "screenshots " << a << " and " << b << ": " << e.what();
        return -1;
    }
    if (one.GetRaster().GetRows() != two.GetRaster().GetRows() ||
        one.GetRaster().GetColumns() != two.GetRaster().GetColumns()) {
        ADD_FAILURE() << "screenshots " << a << " and " << b << " differ in size";
        return -1;
    }
    return PictureTools::differingPixels(one.GetRaster(), two.GetRaster(), 20);
}

}

// A model, a drawing, a scene file and a notes file loaded into a view
// whose picture is complete show in the cycles after the load, as a
// terrain grid does, without anything else asking for the view to be drawn
// again. Each is compared with the view drawn afresh.
TEST(WindowRedrawProgram, WhatALoadAddsToAFinishedViewShowsAtOnce)
{
    REQUIRE_PROGRAM();
    ASSERT_TRUE(PictureTools::need("import"));
    ProgramRun run;
    run.ownDisplay = true;
    writeFlatGrid(run);
    // Over the middle of the grid: a note (a marker, which stays), a box, a
    // square and the box again in a scene file.
    run.write("work/box.x3d",
              "<?xml version='1.0' encoding='UTF-8'?>\n<X3D profile='Immersive' version='3.3'><Scene>"
              "<Transform translation='550 0 -650'><Shape><Appearance>"
              "<Material diffuseColor='1 0 0' emissiveColor='1 0 0'/></Appearance><Box size='20 20 20'/></Shape>"
              "</Transform></Scene></X3D>\n");
    const std::string python = access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
    run.write("work/make.py", "import ezdxf, sys\ndoc = ezdxf.new('R2000')\nmsp = doc.modelspace()\n"
                              "doc.layers.add('SQUARE', color=5)\n"
                              "msp.add_3dface([(530, 630, 1), (570, 630, 1), (570, 670, 1), (530, 670, 1)],"
                              " dxfattribs={'layer': 'SQUARE'})\n"
                              "doc.saveas(sys.argv[1])\n");
    int status = -1;
    const std::string said = kyrx::test::commandOutput(
        python + " '" + run.path("work/make.py") + "' '" + run.path("work/square.dxf") + "' 2>&1", &status);
    ASSERT_EQ(status, 0) << "ezdxf (Debian package python3-ezdxf): " << said;
    run.write("work/scene.kyx", "<KY><Object filename='box.x3d' label='inscene'/></KY>\n");
    run.write("work/mark.kynotes", "<?xml version=\"1.0\"?>\n<Notes>\n\t<Note label=\"mark\" x=\"550\" y=\"650\" "
                                   "z=\"0\" heading=\"0\" pitch=\"20\" roll=\"0\" scale=\"1\" time=\"0\" "
                                   "timeScale=\"1\"></Note>\n</Notes>\n");
    run.write("kyronax/KyronaX.conf", drivenProgramScript(300) + R"(
whenReady {
    set w $toglPath(main)
    ky widgets off
    ky loadobject g.tarn
    idles $w 30
    # (The first shot raises the window, which draws it again.)
    shot $w raised.png
    idles $w 30
    foreach {file shown} {mark.kynotes {} box.x3d box_x3d square.dxf square_dxf scene.kyx inscene} {
        shot $w $file-before.png
        # Whatever the load draws, in the cycles after it alone.
        ky loadobject $file
        idles $w 30
        shot $w $file.png
        $w postredisplay
        idles $w 30
        shot $w $file-redrawn.png
        if {$shown ne ""} { ky tellObject .Posable.Object.$shown hide }
        idles $w 30
    }
    ky exit
    $w idleCallBack
}
)");
    ASSERT_EQ(run.run({}, 90), 0) << run.out << run.err;
    struct Case {
        std::string file;
        long least;
    };
    for (const Case& c : {Case{"mark.kynotes", 20}, Case{"box.x3d", 500}, Case{"square.dxf", 500},
                          Case{"scene.kyx", 500}}) {
        const long redrawn = changedPixels(run, c.file + "-before.png", c.file + "-redrawn.png");
        const long atOnce = changedPixels(run, c.file + "-before.png", c.file + ".png");
        EXPECT_GT(redrawn, c.least) << c.file;
        EXPECT_GE(atOnce, redrawn * 9 / 10) << c.file << ": " << atOnce << " pixels changed, " << redrawn
                                            << " once the view is drawn afresh";
    }
}
