// Vehicles in the real program that turn along the track they replay, and
// stop turning once the object they are tied to is in the scene.
#include "testsupport/ProgramRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

// Remus records one minute apart at depth 5 m: ten steps east along
// 41.5 N, then ten steps south.
std::string eastThenSouth()
{
    std::string track;
    char line[96];
    for (int i = 0; i < 10; ++i) {
        std::snprintf(line, sizeof line, "5, 0, 10:%02d:00, 3, 41.5, %.4f,\n", i, -70.7 + 0.001 * i);
        track += line;
    }
    for (int i = 0; i < 10; ++i) {
        std::snprintf(line, sizeof line, "5, 0, 10:%02d:00, 3, %.4f, -70.6910,\n", 10 + i, 41.5 - 0.001 * (i + 1));
        track += line;
    }
    return track;
}

TEST(VipProgram, AVehicleHeadsAlongItsTrackUntilItsTowingObjectIsThere)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.write("work/track.txt", eastThenSouth());
    // Both replay the same track; the second is tied to the object "ship".
    run.write("work/auv.kyx", "<KY><Object type=\"Vip\" label=\"free\" datafile=\"track.txt\" datatype=\"Remus\"/>"
                              "<Object type=\"Vip\" label=\"towed\" DSL=\"ship\" datafile=\"track.txt\" "
                              "datatype=\"Remus\"/></KY>");
    run.write("work/ship.kyx", "<KY><Object type=\"Vip\" label=\"ship\"/></KY>");
    run.write("kyronax/KyronaX.conf", "set ioPort 0\n" + whenReadyScript(300) + viewDrivingScript() + R"(
proc heading {name} { return [lindex [ky posable get Object.$name h] 0] }
whenReady {
    set w $toglPath(main)
    # The idle cycles run one by one: a record each.
    idles $w 1
    ky loadobject auv.kyx
    idles $w 10
    puts "east [heading free] [heading towed]"
    ky loadobject ship.kyx
    idles $w 12
    puts "south [heading free] [heading towed]"
    ky exit
    $w idleCallBack
}
)");
    ASSERT_EQ(run.run({}), 0) << run.out << run.err;
    auto lines = namedLines(run.out, ' ');
    double free = NAN, towed = NAN;
    ASSERT_EQ(2, std::sscanf(lines["east"].c_str(), "%lf %lf", &free, &towed)) << run.out;
    // East is heading 90 (the grid north of UTM zone 19 turns it by about
    // a degree there).
    EXPECT_NEAR(90, free, 2);
    EXPECT_NEAR(90, towed, 2);
    const double eastward = towed;
    ASSERT_EQ(2, std::sscanf(lines["south"].c_str(), "%lf %lf", &free, &towed)) << run.out;
    EXPECT_NEAR(180, std::fabs(free), 2) << "the free vehicle turns south with its track";
    EXPECT_DOUBLE_EQ(eastward, towed) << "the tied vehicle keeps its heading";
}

} // namespace
