// The mouse wheel in the real program: every click of the wheel zooms the
// main view by one step, however quickly the clicks follow each other.
#include "testsupport/ProgramRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// The script lets wheel put the scale s back to 1 before each case, so the four cases do not build
// on each other. Five clicks then multiply it five times, and the printed value is compared with
// the step to the fifth power: "up" must give 1.25^5, about 3.0518, and "down" 0.8^5 = 0.32768.
TEST(ZoomProgram, EveryWheelClickZoomsOneStepHoweverCloseTheClicksCome)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.ownDisplay = true;
    run.write("kyronax/KyronaX.conf", std::string("set ioPort 0\n") + whenReadyScript(200) + viewDrivingScript() + R"(
proc wheel {w button state gap n} {
    ky posable set Window.main s 1
    for {set i 0} {$i < $n} {incr i} {
        event generate $w <ButtonPress> -button $button -state $state -x 100 -y 100
        event generate $w <ButtonRelease> -button $button -state $state -x 100 -y 100
        update
        after $gap
    }
    idles $w 1
    return [format %.6f [ky posable get Window.main s]]
}
whenReady {
    set w $toglPath(main)
    idles $w 2
    # Tk counts presses of one button closer than its double-click time
    # as double and triple clicks.
    foreach {name button state gap} {up 4 0 50 down 5 0 10 control 4 4 300 shift 5 1 100} {
        puts "$name=[wheel $w $button $state $gap 5]"
    }
    ky exit
    $w idleCallBack
}
)");
    ASSERT_EQ(run.run({}, 60), 0) << run.out << run.err;
    auto a = namedLines(run.out, '=');
    const struct {
        const char* name;
        double step;
    } cases[] = {{"up", 1.25}, {"down", 0.8}, {"control", 5.0 / 3.0}, {"shift", 0.95}};
    for (const auto& c : cases) {
        // std::stod throws on an empty string, so a name the script never printed has to stop the
        // test here, with the program's output shown.
        ASSERT_FALSE(a[c.name].empty()) << c.name << "\n" << run.out << run.err;
        EXPECT_NEAR(std::stod(a[c.name]), std::pow(c.step, 5), 1e-4) << c.name << ": five clicks, five steps";
    }
}

} // namespace
