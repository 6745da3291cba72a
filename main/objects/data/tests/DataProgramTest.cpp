// Column data through the real program: glyph points coloured by their
// codes and a line drawn as a shaded tube show in the view; a file whose
// header is wrong is refused with its message while the program goes on;
// path animators ride along a data line on its cubic spline.
#include "testsupport/ClampedSplineReference.h"
#include "testsupport/PictureTools.h"
#include "testsupport/ProgramRun.h"

#include "kyrx/image/Pixel.h"
#include "kyrx/image/TypedImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Runs the real program on data files and a start-up script written for each test, then judges it
// from outside by its exit status, its printed text and a photograph of its view. The first test
// counts strongly coloured pixels in the picture. The second lets animators move posables, prints
// where they stand after each step and compares the numbers with a reference spline computed from
// the same points. The script and the checks have to agree on the words that open the printed
// lines and on the number and order of the steps.
struct Hues {
    long red = 0, green = 0, blue = 0, yellow = 0;
};

// Walks the raster as three bytes per pixel. A pixel counts when its strong channels exceed 90 and
// the rest stay below a third of them, so shading may darken a colour without losing it. For
// example 200, 50, 40 is red, as 200 / 3 is 66, while 200, 180, 30 is yellow and not red. Greys
// and white count as nothing.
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
    // Set in this test, which photographs the view; the spline test reads printed numbers alone
    // and leaves it unset.
    run.ownDisplay = true;
    // The cones stand at y 0 and the tube runs at y 30, each in a hue of its own, so every count
    // below speaks for one object.
    run.write("work/marks.gdp", "BEGIN DATA_POINTS 1.0\nN_RECORDS 3\nGLYPH CON\nXYZ\nCOLOR CODE 4\nSIZE CONSTANT 4\n"
                                "LOCAL_ORIGIN 0 0 0\n0 0 0 R\n40 0 0 G\n80 0 0 B\n");
    run.write("work/route.gdl", "BEGIN DATA_LINES 1.0\nN_RECORDS 1\nTUBE ON\nXYZ\nCOLOR RGB_COLUMNS 4 5 6\n"
                                "SIZE CONSTANT 3\nLOCAL_ORIGIN 0 0 0\nNEW 3\n0 30 0 1 1 0\n40 30 0 1 1 0\n80 30 0 1 1 0\n");
    // COLOR is followed by a number where a mode word is expected, which makes the header wrong.
    run.write("work/bad.gdp", "BEGIN DATA_POINTS 1.0\nN_RECORDS 1\nXYZ\nCOLOR 5\nLOCAL_ORIGIN 0 0 0\n1 2 3\n");
    // The catch turns the refusal into a printed 1; without it the error would end the script
    // before the photograph. The loop then handles events for at least a second, 20 times 50 ms,
    // so that the view can draw what was loaded.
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
    // Both streams are searched as one text, so the check does not depend on which of them carries
    // the message.
    EXPECT_NE((run.out + run.err)
                  .find("Invalid COLOR argument: 5.  Must be ATTRIBUTE, RGB_COLUMNS, CODE, TEXTURE, TEXTURE_COLUMNS or PER_RECORD."),
              std::string::npos)
        << run.out << run.err;
    const Hues h = hues(run.path("work/data.png"));
    // The limits ask for clear presence, not an exact area, which would change with the view and
    // the shading. The long tube has to show far more pixels than a cone.
    EXPECT_GT(h.red, 20) << "the cone of code R";
    EXPECT_GT(h.green, 20) << "the cone of code G";
    EXPECT_GT(h.blue, 20) << "the cone of code B";
    EXPECT_GT(h.yellow, 200) << "the yellow tube";
}

namespace {

// The numbers of the output line that begins with the word.
std::vector<double> numbersAfter(const std::string& out, const std::string& word)
{
    // The newline in front keeps the word from matching inside another line, so the line wanted
    // cannot be the very first of the output.
    const size_t at = out.find("\n" + word + " ");
    std::vector<double> numbers;
    if (at == std::string::npos) return numbers;
    // Skips the newline, the word and the blank, hence the 2. For "turn 10 20" after a newline at
    // 0 the numbers start at 6 and, with the next newline at 11, are 11 - 0 - 4 - 2 = 5 characters
    // long.
    std::istringstream line(out.substr(at + word.size() + 2, out.find('\n', at + 1) - at - word.size() - 2));
    for (double v; line >> v;) numbers.push_back(v);
    return numbers;
}

void expectNear(double got, double expected, const std::string& what)
{
    // The tolerance is relative for values above 1 and absolute below: 120 may be off by 0.012,
    // 0.5 by 0.0001.
    EXPECT_NEAR(got, expected, 1e-4 * std::max(1.0, std::fabs(expected))) << what;
}

} // namespace

TEST(DataProgram, PathAnimatorsWithSplineRideTheClampedSplineOfTheLine)
{
    REQUIRE_PROGRAM();
    // One line of six points, a heading column and an unevenly spaced time
    // column. The linear path between the points lies units away from the
    // spline, the linear heading degrees away.
    const std::vector<std::vector<double>> xyz = {{0, 0, 0},   {40, 10, 0},   {60, 50, 5},
                                                  {20, 80, 10}, {70, 120, 0}, {100, 100, -5}};
    const std::vector<double> heading = {10, 80, 20, 150, 40, 90};
    const std::vector<double> times = {0, 1, 3, 3.5, 6, 10};
    std::string file = "BEGIN DATA_LINES 1.0\nN_RECORDS 1\nXYZ\nDATA COLUMN 4 hdg\nDATA COLUMN 5 t\nLOCAL_ORIGIN 0 0 0\nNEW 6\n";
    for (size_t i = 0; i < xyz.size(); ++i) {
        std::ostringstream line;
        line << xyz[i][0] << ' ' << xyz[i][1] << ' ' << xyz[i][2] << ' ' << heading[i] << ' ' << times[i] << '\n';
        file += line.str();
    }
    // One time falls inside each of the five intervals of the time column and none on a knot,
    // where a linear path would agree with the spline.
    const std::vector<double> sceneTimes = {0.5, 2, 3.25, 4.75, 8.5};
    ProgramRun run;
    run.write("work/route.gdl", file);
    // All three animators start inactive, so they move when the script tells them to and each
    // printed value belongs to a known step.
    run.write("work/ride.kyx",
              "<KY><Object filename='route.gdl' label='route'/>"
              "<Animator type='PathAnimator' label='glide' target='.Posable.glider' operand='route' effect='xyz'"
              " activate='false' spline='true'/>"
              "<Animator type='PathAnimator' label='turn' target='.Posable.turner' operand='route' effect='h'"
              " activate='false' spline='true' heading_name='hdg'/>"
              "<Animator type='PathAnimator' label='clock' target='.Posable.timed' operand='route' effect='xyz'"
              " activate='false' spline='true' time_name='t' time_offset='0' time_scale='1'/></KY>");
    // The posables are created before the scene is loaded, since its animators name them as
    // targets. At speed 0.25 each call advances the index by a quarter point, so 20 calls go from
    // 0.25 to 5, the last of the six points. Each list begins with its own name, the word by which
    // its line is found later. For the clock, time is set and stopped before every animate, so
    // that it cannot run on between the two.
    run.write("kyronax/KyronaX.conf", whenReadyScript(200) + R"(
whenReady {
    foreach p {glider turner timed} { ky posable create .Posable $p }
    ky loadobject [file join [pwd] ride.kyx]
    foreach a {glide turn} { ky tellObject .Animator.$a speed 0.25 }
    set glide glide; set turn turn
    for {set i 1} {$i <= 20} {incr i} {
        ky tellObject .Animator.glide animate
        ky tellObject .Animator.turn animate
        append glide " [ky posable get glider xyz]"
        append turn " [ky posable get turner h]"
    }
    puts $glide
    puts $turn
    kytime stop
    ky tellObject .Animator.clock animate
    set clock clock
    foreach t {)" + [&] {
        std::string list;
        for (double t : sceneTimes) list += std::to_string(t) + " ";
        return list;
    }() + R"(} {
        kytime set $t
        kytime stop
        ky tellObject .Animator.clock animate
        append clock " [ky posable get timed xyz]"
    }
    puts $clock
    ky exit
}
)");
    ASSERT_EQ(run.run({}, 90), 0) << run.out << run.err;

    // These repeat the script's steps, 0.25 to 5, and number the points 0 to 5 as evenly spaced
    // knots.
    std::vector<double> steps, knots;
    for (int i = 1; i <= 20; ++i) steps.push_back(0.25 * i);
    for (size_t i = 0; i < xyz.size(); ++i) knots.push_back(static_cast<double>(i));
    // Positions read as x y z triples at the indexes, one spline per coordinate.
    auto expectOnTheSpline = [&](const std::vector<double>& got, const std::vector<double>& at, const std::string& what) {
        // A failed assertion here leaves the lambda and not the test, so the later checks still
        // run and report.
        ASSERT_EQ(got.size(), 3 * at.size()) << what << "\n" << run.out << run.err;
        // The printed numbers run x y z per step, so coordinate k of step i is at 3 * i + k.
        for (int k = 0; k < 3; ++k) {
            std::vector<double> coordinate;
            for (const auto& p : xyz) coordinate.push_back(p[k]);
            const std::vector<double> expected = scipyClamped(knots, coordinate, at);
            ASSERT_EQ(expected.size(), at.size());
            for (size_t i = 0; i < at.size(); ++i)
                expectNear(got[3 * i + k], expected[i], what + ": coordinate " + std::to_string(k) + " of " + std::to_string(i));
        }
    };
    expectOnTheSpline(numbersAfter(run.out, "glide"), steps, "by speed");

    const std::vector<double> turn = numbersAfter(run.out, "turn");
    // The heading is splined over the same point numbers as the positions, as this animator also
    // moves by speed.
    const std::vector<double> expectedHeading = scipyClamped(knots, heading, steps);
    ASSERT_EQ(turn.size(), steps.size()) << run.out << run.err;
    for (size_t i = 0; i < steps.size(); ++i)
        expectNear(turn[i], expectedHeading[i], "heading at index " + std::to_string(steps[i]));

    // Scene time gives the index through the spline of the time column, and
    // the index the position through the spline of the points.
    const std::vector<double> index = scipyClamped(times, knots, sceneTimes);
    // Two splines follow each other here. The first maps time to index, so time 3 would give index
    // 2 exactly; the times in between give fractional indexes, at which the positions are then
    // compared.
    expectOnTheSpline(numbersAfter(run.out, "clock"), index, "by scene time");
}
