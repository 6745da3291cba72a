/*
 * Checks the scene clock through its kytime command and its C++ methods. Scene time is offset +
 * scale * clock reading, and the fixture replaces the reading with the member now, so a test sends
 * a command with run(), moves time with advance() and reads sceneTime(). The clock keeps to the
 * range of the box it is given, wrapping or stopping at the ends, unless it follows a real-time
 * source. The interpreter and the current time are static, so each test sets them anew, and the
 * interpreter must be in place before the clock registers its command and linked variables.
 */
#include "engine/window/TimeControl.h"
#include "engine/pose/RTSource.h"
#include "utilities/BBox.h"
#include "utilities/CLocale.h"
#include "utilities/TimePieces.h"
#include "testsupport/ReportCatcher.h"

#include <gtest/gtest.h>
#include <tcl.h>

#include <cmath>
#include <string>

namespace {

// A source whose reading stays at whatever the test last put into tick.
class FixedSource : public RTSource {
public:
    void setTick(double t) { tick = t; }
};

// A clock on a Tcl interpreter with a hand-moved clock reading and a time
// range of 1300000000 to 1300000100.
class Clock : public ::testing::Test {
protected:
    void SetUp() override
    {
        in = Tcl_CreateInterp();
        ToglWindow::interp = in;
        TimeControl::tcl = 0;
        TimeControl::currentKYTime = 0;
        box.expandTime(1300000000.0, 1300000100.0);
        clock = new TimeControl();
        // The function reads the member now through this on each call, so changing now is all it
        // takes to move the clock.
        clock->clockSource = [this] { return now; };
        clock->setBBox(&box);
        clock->RegisterWithTcl();
    }
    void TearDown() override
    {
        delete clock;
        // The links tie Tcl variables to C++ storage, so they are removed before the interpreter
        // is deleted.
        Tcl_UnlinkVar(in, "currentKYtime");
        Tcl_UnlinkVar(in, "KYtime");
        Tcl_UnlinkVar(in, "KYtimestr");
        ToglWindow::interp = nullptr;
        Tcl_DeleteInterp(in);
    }
    // The result is copied at once, since the next script run in the interpreter replaces it.
    int run(const std::string& script)
    {
        int code = Tcl_Eval(in, script.c_str());
        result = Tcl_GetStringResult(in);
        return code;
    }
    // The new reading only reaches scene time through updateCurrentTime(), so advance(0)
    // recomputes the time without moving the clock.
    void advance(double seconds)
    {
        now += seconds;
        clock->updateCurrentTime(0);
    }
    double sceneTime() const { return TimeControl::getKYTime(); }

    Tcl_Interp* in = nullptr;
    TimeControl* clock = nullptr;
    BBox box;
    double now = 1000.0;
    std::string result;
};

TEST_F(Clock, SceneTimeIsOffsetPlusScaleTimesClockAndHoldsWhilePaused)
{
    // With the clock at 1000 and a scale of 2 the offset becomes 1300000010 - 2 * 1000 =
    // 1299998010. Three seconds later that gives 1299998010 + 2 * 1003 = 1300000016.
    ASSERT_EQ(run("kytime set 1300000010 2"), TCL_OK);
    EXPECT_DOUBLE_EQ(sceneTime(), 1300000010.0);
    advance(3);
    EXPECT_DOUBLE_EQ(sceneTime(), 1300000016.0);
    EXPECT_DOUBLE_EQ(sceneTime(), clock->getOffset() + clock->getScale() * now);

    ASSERT_EQ(run("kytime stop"), TCL_OK);
    advance(5);
    advance(5);
    EXPECT_DOUBLE_EQ(sceneTime(), 1300000016.0);

    // play sets the speed to 1 but leaves the clock paused.
    ASSERT_EQ(run("kytime play"), TCL_OK);
    advance(5);
    EXPECT_DOUBLE_EQ(sceneTime(), 1300000016.0);
    EXPECT_EQ(clock->isPaused(), 1);
    EXPECT_DOUBLE_EQ(clock->getScale(), 1.0);

    // Recording a movie holds it as well.
    run("kytime set 1300000020 1");
    advance(0);
    TimeControl* c = clock;
    c->setRecording(1);
    EXPECT_DOUBLE_EQ(sceneTime(), 1300000020.0);
}

TEST_F(Clock, RangeEndsWrapWithRepeatAndStopWithout)
{
    struct Case {
        const char* setup;
        double step;
        double expected;
        bool paused;
    } cases[] = {
        {"kytime set 1300000090 1; kytime repeat", 20, 1300000000.0, false},
        {"kytime set 1300000090 1; kytime dontrepeat", 20, 1300000100.0, true},
        {"kytime set 1300000010 -1; kytime repeat", 20, 1300000100.0, false},
        {"kytime set 1300000010 -1; kytime dontrepeat", 20, 1300000000.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setup);
        // Each row gets a new clock, because the pause and repeat settings of the row before would
        // otherwise carry over.
        delete clock;
        clock = new TimeControl();
        clock->clockSource = [this] { return now; };
        clock->setBBox(&box);
        clock->RegisterWithTcl();
        ASSERT_EQ(run(c.setup), TCL_OK);
        ASSERT_EQ(clock->isPaused(), 0);
        advance(c.step);
        EXPECT_DOUBLE_EQ(sceneTime(), c.expected);
        EXPECT_EQ(clock->isPaused() != 0, c.paused);
        if (!c.paused) {
            // Running on from the other end.
            double from = sceneTime();
            advance(1);
            // Uses the signed scale, so the forward case goes from 0 to 1 and the backward case
            // from 100 to 99.
            EXPECT_DOUBLE_EQ(sceneTime(), from + clock->getScale());
        }
    }
}

TEST_F(Clock, SetAndTimescaleAgainstTheRange)
{
    // With an argument, timescale places the time at that fraction of the range: 1300000000 + 0.5
    // * 100 = 1300000050. Without one, as below, it answers the speed instead, here 1.
    ASSERT_EQ(run("kytime stop; kytime timescale 0.5; kytime get"), TCL_OK);
    EXPECT_EQ(result, "1300000050.000000");
    advance(10);
    ASSERT_EQ(run("kytime get"), TCL_OK);
    EXPECT_EQ(result, "1300000050.000000");
    ASSERT_EQ(run("kytime timescale"), TCL_OK);
    EXPECT_EQ(result, "1.000000");
    EXPECT_DOUBLE_EQ(TimeControl::KYtimeFraction, 0.5);

    // A time before the range ends at its end with repeat, at its start,
    // paused, without.
    run("kytime play");
    clock->setOffsetAndScale(clock->getOffset(), 1);
    TimeControl& c = *clock;
    c.setKYTime(1300000050, 0);
    // Time 0 lies far before the range. With repeat it is treated like running backwards past the
    // start, and so ends up at the range's end.
    ASSERT_EQ(run("kytime set 0"), TCL_OK);
    EXPECT_DOUBLE_EQ(sceneTime(), 1300000100.0);
    ASSERT_EQ(run("kytime dontrepeat; kytime set 0"), TCL_OK);
    EXPECT_DOUBLE_EQ(sceneTime(), 1300000000.0);
    EXPECT_EQ(clock->isPaused(), 1);

    // Writing KYtime from a script does not move the clock.
    ASSERT_EQ(run("set KYtime 0.9"), TCL_OK);
    advance(0);
    EXPECT_DOUBLE_EQ(sceneTime(), 1300000000.0);
    ASSERT_EQ(run("set KYtime"), TCL_OK);
    // The update writes the clock's own fraction over the script's 0.9: the time stands at the
    // start of the range, which is 0.
    EXPECT_EQ(result, "0.0");
}

TEST_F(Clock, EmptyRangeShowsTheClockItself)
{
    BBox empty;
    clock->setBBox(&empty);
    // The offset and scale set here do not last: with no range the update goes back to offset 0
    // and scale 1, so scene time equals the reading, 1001.
    run("kytime set 5 3");
    advance(1);
    EXPECT_DOUBLE_EQ(sceneTime(), now);
    EXPECT_DOUBLE_EQ(clock->getScale(), 1.0);
    EXPECT_DOUBLE_EQ(clock->getOffset(), 0.0);
    EXPECT_DOUBLE_EQ(TimeControl::KYtimeFraction, 1.0);
}

TEST_F(Clock, ScaleChangesKeepSceneTimeInPlace)
{
    run("kytime set 1300000050 1");
    // The offset is worked out again along with the scale, so the time stays at 50 and only then
    // runs at the new speed: one second at -2 gives 48.
    ASSERT_EQ(run("kytime multscale -2"), TCL_OK);
    EXPECT_DOUBLE_EQ(clock->getScale(), -2.0);
    advance(0);
    EXPECT_DOUBLE_EQ(sceneTime(), 1300000050.0);
    advance(1);
    EXPECT_DOUBLE_EQ(sceneTime(), 1300000048.0);

    // Reversing turns -2 into 2, so the next second leads from 48 back to 50.
    ASSERT_EQ(run("kytime rev"), TCL_OK);
    advance(1);
    EXPECT_DOUBLE_EQ(sceneTime(), 1300000050.0);

    // A speed never gets closer to zero than 0.000001. A product of exactly 0 goes to the negative
    // side, while the small positive value below is raised to the positive limit.
    ASSERT_EQ(run("kytime multscale 0; kytime timescale"), TCL_OK);
    EXPECT_EQ(result, "-0.000001");
    clock->setTimeAndScale(1300000050, 0.0000001);
    EXPECT_DOUBLE_EQ(clock->getScale(), 0.000001);
    // Numbers are read as their leading decimal number only.
    ASSERT_EQ(run("kytime set 1300000060.5abc 2xyz"), TCL_OK);
    EXPECT_DOUBLE_EQ(sceneTime(), 1300000060.5);
    EXPECT_DOUBLE_EQ(clock->getScale(), 2.0);
    // The word nan ends at the same speed as the factor 0 above.
    ASSERT_EQ(run("kytime multscale nan"), TCL_OK);
    EXPECT_DOUBLE_EQ(clock->getScale(), -0.000001);
}

TEST_F(Clock, LoopIntervalBoundsSceneTime)
{
    // An empty interval (both ends 0 at start) does nothing.
    ASSERT_EQ(run("kytime loop"), TCL_OK);
    EXPECT_EQ(clock->isLooping(), 0);

    // The loop words take the current time as the interval's ends, here 20 and 30. Five seconds on
    // from 30 is outside, so the time returns to 20, and three more give 23.
    run("kytime set 1300000020 1; kytime startloop; kytime set 1300000030 1; kytime endloop; kytime loop");
    EXPECT_EQ(clock->isLooping(), 1);
    advance(5);
    EXPECT_DOUBLE_EQ(sceneTime(), 1300000020.0);
    advance(3);
    EXPECT_DOUBLE_EQ(sceneTime(), 1300000023.0);
    run("kytime dontloop");
    advance(10);
    EXPECT_DOUBLE_EQ(sceneTime(), 1300000033.0);
}

TEST_F(Clock, RealTimeFollowsTheSourceUntilScaleOrOffsetChange)
{
    FixedSource source;
    source.setTick(1300000070.0);
    clock->setRTsource(&source);
    int requests = 0;
    // Counts requests for continuous redrawing less their withdrawals, so a value other than 0 or
    // 1 would show an unbalanced pair.
    clock->setContinuousChange = [&requests](bool on) { requests += on ? 1 : -1; };

    ASSERT_EQ(run("kytime rt; kytime rt"), TCL_OK);
    EXPECT_EQ(requests, 1);
    advance(1);
    EXPECT_DOUBLE_EQ(sceneTime(), 1300000070.0);
    EXPECT_DOUBLE_EQ(clock->getSysTime(), 1300000070.0);
    // A source ahead of the scene's time range is followed, not wrapped.
    source.setTick(1300000150.0);
    advance(1);
    EXPECT_DOUBLE_EQ(sceneTime(), 1300000150.0);
    EXPECT_EQ(clock->isRT(), 1);
    // A factor of 1 leaves the scale as it is and so keeps following the source; 2 changes it and
    // ends that.
    run("kytime multscale 1");
    EXPECT_EQ(clock->isRT(), 1);
    run("kytime multscale 2");
    EXPECT_EQ(clock->isRT(), 0);
    // Leaving real time does not withdraw the request. The next play does, and a second play must
    // not withdraw it again.
    EXPECT_EQ(requests, 1);
    run("kytime play");
    EXPECT_EQ(requests, 0);
    run("kytime play");
    EXPECT_EQ(requests, 0);
}

TEST_F(Clock, FrameTimeIsMeasuredOnTheSystemClock)
{
    // Argument 1 marks a frame and 0 does not, so the frame time spans both steps: 0.04 + 0.01 =
    // 0.05.
    clock->updateCurrentTime(1);
    now += 0.04;
    clock->updateCurrentTime(0);
    now += 0.01;
    clock->updateCurrentTime(1);
    EXPECT_NEAR(clock->getFrameTime(), 0.05, 1e-9);
}

TEST_F(Clock, LinkedVariablesAndTimezone)
{
    run("kytime stop; kytime set 1300000050");
    advance(0);
    ASSERT_EQ(run("set currentKYtime"), TCL_OK);
    EXPECT_EQ(parseDouble(result.c_str()), 1300000050.0);
    // The linked variable is read-only for scripts, so writing it is an error.
    EXPECT_NE(run("set currentKYtime 5"), TCL_OK);
    ASSERT_EQ(run("set KYtimestr"), TCL_OK);
    EXPECT_EQ(result, "Sun Mar 13 07:07:30 2011");
    EXPECT_NE(run("set KYtimestr x"), TCL_OK);
    ASSERT_EQ(run("lsearch -inline $globalVariables KYtimestr"), TCL_OK);
    EXPECT_EQ(result, "KYtimestr");

    // The zone shifts only the displayed calendar time, 07:07:30 less three and a half hours, and
    // leaves scene time alone.
    ASSERT_EQ(run("kytime timezone -3.5"), TCL_OK);
    advance(0);
    run("set KYtimestr");
    EXPECT_EQ(result, "Sun Mar 13 03:37:30 2011");
    EXPECT_DOUBLE_EQ(sceneTime(), 1300000050.0);
    EXPECT_EQ(clock->getTimePieces().getHour(), 3);
}

TEST_F(Clock, CommandErrorsAndUnknownWordsAnswerTheirUsage)
{
    const std::string choice = "Choose from timescale, play, stop, rev, repeat, dontrepeat, rt, endloop,\n"
                               "loop, dontloop, startloop, multscale, timezone, get, and set.";
    // Every refusal says what the command takes: no error is silent, and a
    // word the clock does not know is an error, not a success.
    const std::pair<const char*, std::string> errors[] = {
        {"kytime", "Usage: kytime <subcommand> [<argument>...]\n" + choice},
        {"kytime timescale 1 2", "Usage: kytime timescale [newscale]"},
        {"kytime multscale", "Usage: kytime multscale <factor>"},
        {"kytime multscale 1 2", "Usage: kytime multscale <factor>"},
        {"kytime timezone", "Usage: kytime timezone <hours>"},
        {"kytime set", "Usage: kytime set <time> [<scale>]"},
        {"kytime foo 1", "kytime foo 1 \nnot yet supported\n" + choice},
        {"kytime Play", "kytime Play \nnot yet supported\n" + choice},
    };
    // Gives the clock a known running state, so that the checks after the loop can show that no
    // refused command changed it.
    clock->play();
    const double scale = clock->getScale();
    ReportCatcher caught;
    for (const auto& e : errors) {
        EXPECT_EQ(run(e.first), TCL_ERROR) << e.first;
        EXPECT_EQ(result, e.second) << e.first;
    }
    EXPECT_EQ(clock->getScale(), scale);
    EXPECT_EQ(clock->isPaused(), 0);
    EXPECT_EQ(caught.errors, "");
    // Further words of the plain subcommands are ignored.
    EXPECT_EQ(run("kytime stop now please"), TCL_OK);
    EXPECT_EQ(clock->isPaused(), 1);
}

TEST(TimeControlText, CalendarTextOfATime)
{
    // The text is in local time, so the zone is fixed first; tzset() makes the C library take up
    // the new value.
    setenv("TZ", "UTC", 1);
    tzset();
    char text[32];
    TimeControl::getTimeStr(text, 1300000050.7);
    // The fraction .7 is dropped, not rounded up to 31 seconds.
    EXPECT_STREQ(text, "Sun Mar 13 07:07:30 2011");
    TimeControl::getTimeStr(text, NAN);
    EXPECT_STREQ(text, "");
    // Century years are leap years only when divisible by 400.
    EXPECT_EQ(TimeControl::isLeap(2000), 1);
    EXPECT_EQ(TimeControl::isLeap(1900), 0);
}

} // namespace
