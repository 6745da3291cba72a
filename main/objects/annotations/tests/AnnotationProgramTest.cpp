// Captions, labels and coordinate grids through the real program: a
// caption shows the entry of the scene time in its font, colours and box,
// a label shows the entry of the view scale on its box at its point of
// interest, a grid frames its box with its plane, lines and labels, and
// bad files are refused with their message while the program goes on.
#include "testsupport/PictureTools.h"
#include "testsupport/ProgramRun.h"

#include "kyrx/image/Pixel.h"
#include "kyrx/image/TypedImage.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// The pixels that match: their count, bounds and centre (y counted down).
struct Region {
    long count = 0;
    double sumX = 0, sumY = 0;
    int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
    int width = 0, height = 0;
    double cx() const { return count ? sumX / count : -1; }
    double cy() const { return count ? sumY / count : -1; }
};

using Match = std::function<bool(const unsigned char*)>;

// Only the pixels inside the bounds of `within`, when given, count.
Region find(const std::string& png, const Match& match, const Region* within = nullptr)
{
    kyrx::TypedImage<kyrx::Pixel<kyrx::RGB8>> shot;
    shot.Load(png);
    const auto& raster = shot.GetRaster();
    const unsigned char* p = static_cast<const unsigned char*>(raster.raw());
    Region r;
    r.width = static_cast<int>(raster.GetColumns());
    r.height = static_cast<int>(raster.GetRows());
    for (int i = 0; i < r.width * r.height; ++i, p += 3) {
        if (!match(p)) continue;
        const int x = i % r.width, y = r.height - 1 - i / r.width;
        if (within && (x < within->left || x > within->right || y < within->top || y > within->bottom)) continue;
        ++r.count;
        r.sumX += x;
        r.sumY += y;
        r.left = std::min(r.left, x);
        r.right = std::max(r.right, x);
        r.top = std::min(r.top, y);
        r.bottom = std::max(r.bottom, y);
    }
    return r;
}

const Match blue = [](const unsigned char* p) { return p[2] > 200 && p[0] < 60 && p[1] < 60; };
const Match green = [](const unsigned char* p) { return p[1] > 200 && p[0] < 60 && p[2] < 60; };
const Match red = [](const unsigned char* p) { return p[0] > 200 && p[1] < 60 && p[2] < 60; };
const Match yellow = [](const unsigned char* p) { return p[0] > 200 && p[1] > 200 && p[2] < 80; };
const Match plane = [](const unsigned char* p) { return p[2] > 120 && p[2] < 180 && p[0] < 40 && p[1] < 40; };

} // namespace

TEST(AnnotationProgram, CaptionsShowTheSpecOfTheSceneTime)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.ownDisplay = true;
    run.write("work/times.cap", "BEGIN CAPTION 1.0\n"
                                "N_RECORDS 2\nCOLOR 1 1 0\nFONT HELVETICA_18\nLOCAL_ORIGIN 0 0 0\n"
                                "NEW 100\nTEXT \"NEW 100\"\nBACKGROUND COLOR 0 0 1 1 BOX\n"
                                "NEW 200 210 \"corner\nsecond line\"\nLOCATION -0.8 0.6\nFONT TIMES_ROMAN_24\n"
                                "BACKGROUND COLOR 0 1 0 1 OUTLINED_BOX\n");
    run.write("work/font.cap", "BEGIN CAPTION 1.0\nFONT COURIER\nLOCAL_ORIGIN 0 0 0\n");
    run.write("work/project.cap", "BEGIN CAPTION 1.0\nPROJECT UTM 32\nLOCAL_ORIGIN 0 0 0\n");
    // A count far beyond the entries there: only what the file holds is read.
    run.write("work/many.cap", "BEGIN CAPTION 1.0\nN_RECORDS 2000000000\nLOCAL_ORIGIN 0 0 0\nNEW 1 2 one\n");
    run.write("kyronax/KyronaX.conf", whenReadyScript(1500) + PictureTools::photographScript() + R"(
whenReady {
    ky loadobject times.cap
    kytime stop
    foreach t {100 110 110.5 205} {
        kytime set $t
        puts "time [kytime get]"
        photograph at$t.png
    }
    foreach f {font.cap project.cap} { puts "refused $f [catch {ky loadobject $f} message]" }
    puts "many [catch {ky loadobject many.cap} message]"
    ky exit
}
)");
    ASSERT_EQ(run.run({}, 90), 0) << run.out << run.err;
    EXPECT_NE(run.out.find("time 110.500000"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("refused font.cap 1"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("refused project.cap 1"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("many 0"), std::string::npos) << run.out << run.err;
    // A refused file is one line: the keyword reader's, which names it.
    EXPECT_NE(run.err.find("\nInvalid keyword COURIER in font.cap!\n"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("Invalid FONT: COURIER."), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("PROJECT is not yet supported by Caption."), std::string::npos) << run.err;

    // "NEW 100" lasts from 100 to 110: yellow text on a blue box from the
    // middle of the window rightwards and up.
    for (const char* shot : {"at100.png", "at110.png"}) {
        const Region box = find(run.path(std::string("work/") + shot), blue);
        const Region text = find(run.path(std::string("work/") + shot), yellow);
        ASSERT_GT(box.count, 500) << shot << run.out << run.err;
        EXPECT_GT(text.count, 40) << shot;
        EXPECT_NEAR(box.left, box.width / 2 - 5, 3) << "the box reaches 5 pixels left of the caption's place";
        EXPECT_LT(box.bottom, box.height / 2 + 8) << "and 5 below it";
        EXPECT_GT(box.right - box.left, 60) << "as wide as the text";
        EXPECT_GE(text.left, box.left);
        EXPECT_LE(text.right, box.right);
        EXPECT_GE(text.top, box.top);
    }
    // Between the entries the header shows: it has no text and no box.
    for (const char* shot : {"at110.5.png"}) {
        EXPECT_EQ(find(run.path(std::string("work/") + shot), blue).count, 0) << shot;
        EXPECT_EQ(find(run.path(std::string("work/") + shot), yellow).count, 0) << shot;
    }
    // The second entry stands at its own place in the upper left: two lines
    // in its own font on a green box, outlined in the text's colour.
    const Region fill = find(run.path("work/at205.png"), green);
    const Region text = find(run.path("work/at205.png"), yellow);
    ASSERT_GT(fill.count, 100);
    ASSERT_GT(text.count, 80);
    EXPECT_EQ(find(run.path("work/at205.png"), blue).count, 0);
    EXPECT_LT(fill.cx(), fill.width / 2);
    EXPECT_LT(fill.cy(), fill.height / 2);
    EXPECT_NEAR(fill.left, 0.1 * fill.width - 5, 3) << "5 pixels left of x = -0.8";
    EXPECT_GT(fill.bottom - fill.top, 45) << "two lines of 24-point text";
    EXPECT_LT(text.left, fill.left) << "the outline around the box";
    EXPECT_GT(text.bottom, fill.bottom);
}

TEST(AnnotationProgram, GridsFrameTheirBoxAndLabelsFollowTheViewScale)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.ownDisplay = true;
    run.write("work/box.cga", "BEGIN COORD 1.0\nDIMENSIONS XYZ 1000 500 50\nREFERENCE LOCAL\n"
                              "BGCOLOR 0 0 0.6\nLINECOLOR 1 1 0\nBACKGROUND_OFFSET 1\nBACKGROUND 1 XYMIN\n"
                              "LOCAL_ORIGIN 0 0 0\n"
                              "LINES X MIN_MAX MIN_MAX\nLINES Y MIN_MAX MIN_MAX\n"
                              "TICKS_LABELS X MIN MIN 20 SPACING_EVEN 250\n");
    run.write("work/bad.cga", "BEGIN COORD 1.0\nDIMENSIONS XYZ 10 10 10\nLOCAL_ORIGIN 0 0 0\nLINES X? MIN MIN\n");
    run.write("kyronax/KyronaX.conf", whenReadyScript(1500) + PictureTools::photographScript() + R"(
proc label {name text scale colour} {
    set f [open $name w]
    puts $f "BEGIN LABEL 1.0\nSCALE $scale\nTEXT \"$text\"\nFONT HELVETICA_18\nCOLOR 1 1 1"
    puts $f "BACKGROUND COLOR $colour 1 BOX\nINTEREST POINT 0 0 10\nLOCAL_ORIGIN 500 250 0"
    close $f
}
whenReady {
    ky loadobject box.cga
    ky posable set Window.main xy 500 250
    set s [lindex [ky posable get Window.main s] 0]
    puts "scale $s"
    label near.label Quay "0 [expr {$s * 4}]" "1 0 0"
    label far.label Offing [expr {$s * 4}] "0 1 0"
    ky loadobject near.label
    ky loadobject far.label
    photograph near.png
    ky posable set Window.main s [expr {$s * 8}]
    photograph far.png
    puts "refused [catch {ky loadobject bad.cga} message]"
    ky exit
}
)");
    ASSERT_EQ(run.run({}, 90), 0) << run.out << run.err;
    EXPECT_NE(run.out.find("refused 1"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("Invalid character '?' in direction specification X?"), std::string::npos) << run.err;

    const Region floor = find(run.path("work/near.png"), plane);
    const Region lines = find(run.path("work/near.png"), yellow);
    ASSERT_GT(floor.count, 5000) << "the background plane";
    EXPECT_GT(lines.count, 300) << "the edges, ticks and labels";
    EXPECT_LE(lines.left, floor.left + 2);
    EXPECT_GE(lines.right, floor.right - 2);
    EXPECT_GT(floor.right - floor.left, floor.bottom - floor.top) << "the plane is longer along x";

    // Below four times the first scale the near label shows, centred on its
    // point in the middle of the box; the far one does not.
    const Region near = find(run.path("work/near.png"), red);
    ASSERT_GT(near.count, 100);
    EXPECT_EQ(find(run.path("work/near.png"), green).count, 0);
    EXPECT_NEAR(near.cx(), (floor.left + floor.right) / 2.0, 0.08 * (floor.right - floor.left));
    EXPECT_NEAR(near.cy(), (floor.top + floor.bottom) / 2.0, 0.25 * (floor.bottom - floor.top));
    EXPECT_GT(find(run.path("work/near.png"), [](const unsigned char* p) { return p[0] > 230 && p[1] > 230 && p[2] > 230; })
                  .count,
              20)
        << "the white text on it";
    // Zoomed out past it, the far label shows instead of the near one.
    EXPECT_EQ(find(run.path("work/far.png"), red).count, 0);
    EXPECT_GT(find(run.path("work/far.png"), green).count, 100);
}

// A label centred on the middle of the view and far wider than it starts
// outside the window: the part inside is drawn with its outline as a label
// wholly inside is, where the outline used to be left out.
TEST(AnnotationProgram, ALabelWiderThanTheViewKeepsItsOutline)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.ownDisplay = true;
    run.write("work/box.cga", "BEGIN COORD 1.0\nDIMENSIONS XYZ 1000 500 50\nREFERENCE LOCAL\n"
                              "BGCOLOR 0 0 0.6\nLINECOLOR 1 1 0\nBACKGROUND_OFFSET 1\nBACKGROUND 1 XYMIN\n"
                              "LOCAL_ORIGIN 0 0 0\nLINES X MIN_MAX MIN_MAX\n");
    auto label = [&](const std::string& name, const std::string& text) {
        run.write("work/" + name + ".label", "BEGIN LABEL 1.0\nTEXT \"" + text +
                                                 "\"\nFONT HELVETICA_18\nCOLOR 1 0 1\n"
                                                 "BACKGROUND COLOR 0 0 0 1 SHADOW\nINTEREST POINT 0 0 10\n"
                                                 "LOCAL_ORIGIN 500 250 0\n");
    };
    label("narrow", "HHHH");
    label("wide", std::string(160, 'H'));
    run.write("kyronax/KyronaX.conf", whenReadyScript(1500) + PictureTools::photographScript() + R"(
whenReady {
    ky loadobject box.cga
    ky posable set Window.main xy 500 250
    photograph bare.png
    ky loadobject narrow.label
    photograph narrow.png
    ky tellObjects *narrow* hide
    ky loadobject wide.label
    photograph wide.png
    ky exit
}
)");
    ASSERT_EQ(run.run({}, 90), 0) << run.out << run.err;
    // Over the blue plane, the black that the labels add is their outline.
    const Region floor = find(run.path("work/bare.png"), plane);
    ASSERT_GT(floor.count, 5000) << "the background plane";
    auto black = [&](const std::string& png) {
        return find(run.path(png), [](const unsigned char* p) { return p[0] < 10 && p[1] < 10 && p[2] < 10; }, &floor);
    };
    const long bare = black("work/bare.png").count;
    const long narrow = black("work/narrow.png").count - bare, wide = black("work/wide.png").count - bare;
    ASSERT_GT(narrow, 50) << "the outline of a label wholly inside";
    // The wide label shows some ten times as many letters over the plane.
    EXPECT_GT(wide, 3 * narrow) << "the wide label's outline across the plane";
}
