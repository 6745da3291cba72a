// The main view's refined picture in the real program: what the first,
// coarse frame drew where the refined one draws nothing is gone from it,
// and what is drawn over everything stays in it.
#include "testsupport/PictureTools.h"
#include "testsupport/ProgramRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The main view, without widgets, on a black background, driven by the
// program's own idle steps: begin loads a file into it, refine takes
// first.png after the first frame and refined.png once the refinement is
// done, points answers the window positions of the scene points given.
const std::string refiningScript = R"(
proc begin {file} {
    set w $::toglPath(main)
    ky widgets off
    idles $w 0
    ky loadobject $file
    $w bgcolor #000000
    return $w
}
proc points {w xyz} {
    set out {}
    foreach {x y z} $xyz {
        lassign [$w plotPoint world $x $y $z] px py
        lappend out [expr {int(round($px))}] [expr {int(round($py))}]
    }
    return $out
}
proc refine {w} {
    idles $w 1
    shot $w first.png
    idles $w 200
    shot $w refined.png
}
)";

// The brightness (red + green + blue) of the pixels of a shot at the
// positions given as x y pairs.
std::vector<int> brightness(ProgramRun& run, const std::string& shot, const std::string& positions)
{
    int w = 0, h = 0;
    const std::vector<unsigned char> rgba = PictureTools::magickRGBA(run.path("work/" + shot), w, h);
    std::vector<int> out;
    std::istringstream in(positions);
    for (int x, y; in >> x >> y;) {
        // The pictures' rows run from the bottom up.
        const int row = h - 1 - y;
        if (x < 0 || x >= w || row < 0 || row >= h) {
            out.push_back(-1);
            continue;
        }
        const std::size_t i = 4 * (std::size_t(row) * w + x);
        out.push_back(rgba[i] + rgba[i + 1] + rgba[i + 2]);
    }
    return out;
}

// A grid of 64 x 48 cells of 5 m whose blocks of 6 x 6 cells with data lie
// between gaps two cells wide, seen from straight above. Its first frame
// bridges gaps with coarse strips; the refined picture shows the blocks
// and, between them, the background, as a picture drawn at full detail
// would.
TEST(RefinedPictureProgram, NothingOfTheCoarseFirstFrameStaysBetweenTheRefinedTerrain)
{
    REQUIRE_PROGRAM();
    ASSERT_TRUE(PictureTools::need("convert"));
    ProgramRun run;
    run.ownDisplay = true;
    std::string grid = "BEGIN TARN 1.1\nCOLS_ROWS 64 48\nCELLSIZE 5\nSHAPE FULLGRID\nLOCAL_ORIGIN 1000 2000 -50\n";
    for (int r = 0; r < 48; ++r)
        for (int c = 0; c < 64; ++c) grid += (c % 8 == 3 || c % 8 == 4 || r % 8 == 3 || r % 8 == 4) ? "0\n" : "20\n";
    run.write("work/holes.tarn", grid);
    // The middles of the blocks, and the middles of the gaps between
    // blocks side by side (cells 3 and 4 of every eight are empty, so the
    // surface stops at cells 2 and 5).
    std::string blocks, gaps;
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 7; ++i) {
            const double y = 2000 + 5 * (7.5 + 8 * j);
            blocks += " " + std::to_string(1000 + 5 * (7.5 + 8 * i)) + " " + std::to_string(y) + " -30";
            gaps += " " + std::to_string(1000 + 5 * (11.5 + 8 * i)) + " " + std::to_string(y) + " -30";
        }
    run.write("kyronax/KyronaX.conf", drivenProgramScript(300) + refiningScript + R"(
whenReady {
    set w [begin holes.tarn]
    ky posable set Window.main p 90
    refine $w
    puts "blocks=[points $w {)" + blocks + R"(}]"
    puts "gaps=[points $w {)" + gaps + R"(}]"
    ky exit
    $w idleCallBack
}
)");
    ASSERT_EQ(run.run({}, 60), 0) << run.out << run.err;
    auto said = namedLines(run.out, '=');
    const std::vector<int> blocksRefined = brightness(run, "refined.png", said["blocks"]);
    const std::vector<int> gapsFirst = brightness(run, "first.png", said["gaps"]);
    const std::vector<int> gapsRefined = brightness(run, "refined.png", said["gaps"]);
    ASSERT_EQ(blocksRefined.size(), 35u) << run.out;
    ASSERT_EQ(gapsRefined.size(), 35u) << run.out;
    int litBlocks = 0, bridged = 0, residue = 0;
    for (int b : blocksRefined) litBlocks += b > 60;
    for (int g : gapsFirst) bridged += g > 60;
    for (int g : gapsRefined) residue += g > 30;
    EXPECT_EQ(litBlocks, 35) << "the refined picture shows every block";
    EXPECT_GT(bridged, 3) << "the first frame bridges gaps (else this view shows no residue)";
    EXPECT_EQ(residue, 0) << residue << " of the gaps between the refined blocks show the first frame";
}

// A vessel's depth text stands over everything; where it lies over the
// background, the refined picture keeps it as the first frame showed it,
// in a window of its own and in one with a sub-window, whose anchor is
// drawn over the refined picture once, as over the first frame.
TEST(RefinedPictureProgram, AVesselsDepthTextOverTheBackgroundStaysInTheRefinedPicture)
{
    REQUIRE_PROGRAM();
    ASSERT_TRUE(PictureTools::need("convert"));
    for (const bool withSubwindow : {false, true}) {
        SCOPED_TRACE(withSubwindow ? "with a sub-window" : "alone");
        ProgramRun run;
        run.ownDisplay = true;
        run.write("work/ship.kyx", "<KY><Object type=\"BasicVessel\" label=\"ship\" show_depth=\"1\" "
                                   "local_origin=\"0 0 -5\"/></KY>");
        // A small sub-window in a corner, looking where nothing is.
        const std::string subwindow = !withSubwindow ? "" : R"(
    $w createSubwindow aside
    $::toglPath(aside) configure -width 24 -height 18
    place $::toglPath(aside) -x 0 -y 0
    ky posable set Window.aside xy 100000 100000
    update
)";
        run.write("kyronax/KyronaX.conf", drivenProgramScript(300) + refiningScript + R"(
whenReady {
    set w [begin ship.kyx]
    # The ship from above its stern, its text beside the hull.
    ky posable set Window.main xyzhprS 0 0 -5 0 60 0 500
)" + subwindow + R"(
    refine $w
    ky exit
    $w idleCallBack
}
)");
        ASSERT_EQ(run.run({}, 60), 0) << run.out << run.err;
        int w = 0, h = 0;
        const std::vector<unsigned char> first = PictureTools::magickRGBA(run.path("work/first.png"), w, h);
        const std::vector<unsigned char> refined = PictureTools::magickRGBA(run.path("work/refined.png"), w, h);
        ASSERT_GT(w * h, 0);
        ASSERT_EQ(first.size(), refined.size());
        // Beside the sub-window's inset, in the top left corner (the
        // pictures' rows run from the bottom up).
        long white = 0, differing = 0;
        for (int row = 0; row < h; ++row)
            for (int x = 0; x < w; ++x) {
                if (x < 30 && h - 1 - row < 24)
                    continue;
                const std::size_t i = 4 * (std::size_t(row) * w + x);
                white += first[i] > 200 && first[i + 1] > 200 && first[i + 2] > 200;
                int most = 0;
                for (int k = 0; k < 3; ++k) most = std::max(most, std::abs(int(first[i + k]) - int(refined[i + k])));
                differing += most > 8;
            }
        EXPECT_GT(white, 20) << "the first frame shows the text";
        EXPECT_EQ(differing, 0) << "pixels of the refined picture differ from the first";
    }
}

} // namespace
