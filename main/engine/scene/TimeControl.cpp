/*
 * Runs the scene clock, whose time is offset + scale * system time; changes of time, speed or
 * direction rewrite offset and scale so that this line passes through the wanted time.
 * updateCurrentTime takes a clock reading, computes the time, holds it to the range of bbox and
 * publishes it to the linked Tcl variables. Scripts steer the clock through the kytime command and
 * its word table, while drawing and input go to the TimeStrip. The time, its fraction and its
 * texts are static and so shared by all instances.
 */
#include "engine/scene/TimeControl.h"

#include "engine/pose/RTSource.h"
#include "engine/window/TimeStrip.h"
#include "utilities/BBox.h"
#include "utilities/CLocale.h"
#include "utilities/CommandTable.h"
#include "utilities/Report.h"
#include "utilities/TclGuard.h"
#include "utilities/TimePieces.h"

#include <tcl.h>
#include <togl.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

double TimeControl::currentKYTime = 0.0;
double TimeControl::KYtimeFraction = 0.0;
char* TimeControl::KYtimestr = nullptr;
char* TimeControl::oldKYtimestr = nullptr;
// Stays 0 until RegisterWithTcl has linked the variables; the updates of linked variables are
// skipped until then.
int TimeControl::tcl = 0;

namespace {

const int timeTextSize = 126;
const double smallestScale = 0.000001;

// Keeps the scale away from zero while preserving its sign: 0.0000001 becomes 0.000001. Exactly 0
// is not greater than 0 and so becomes -0.000001.
double limitScale(double s)
{
    if (std::fabs(s) < smallestScale)
        return s > 0 ? smallestScale : -smallestScale;
    return s;
}

double leadingDecimal(const char* word)
{
    return parseLeadingDecimal(word);
}

int kytimeObjCmd(ClientData data, Tcl_Interp* in, int objc, Tcl_Obj* const objv[])
{
    // The extra element leaves a null after the last word, as in a C argument vector. The strings
    // belong to the Tcl objects and are only borrowed for the call.
    std::vector<const char*> argv(objc + 1, nullptr);
    for (int i = 0; i < objc; ++i)
        argv[i] = Tcl_GetString(objv[i]);
    return static_cast<TimeControl*>(data)->kytimeCommand(in, objc, argv.data());
}

} // namespace

TimeControl::TimeControl()
    : ToglWindow("timecontrol"), scrubX(-1), sliderDragX(-1), timePieces(new TimePieces(NAN)), sysTime(0),
      lastSysTime(0), lastKYTime(0), scale(1.0), offset(0.0), frameTime(0), bbox(nullptr), rtSource(nullptr),
      useRealTime(0), loopStart(0), loopEnd(0), looping(0), repeating(1), paused(0), timezone(0), recording(0),
      strip(nullptr)
{
    timePieces->decompose(0, 0);
    // The text buffers are shared by all instances, so they are made once and the destructor
    // leaves them alone; the Tcl link to KYtimestr also depends on its staying valid.
    if (!KYtimestr) {
        KYtimestr = new char[timeTextSize];
        KYtimestr[0] = '\0';
    }
    if (!oldKYtimestr) {
        oldKYtimestr = new char[timeTextSize];
        oldKYtimestr[0] = '\0';
    }
    strip = new TimeStrip(*this);
}

TimeControl::~TimeControl()
{
    // The command carries this object as its client data and must not outlive it.
    if (interp)
        Tcl_DeleteCommand(interp, "kytime");
    delete strip;
    delete timePieces;
}

void TimeControl::openStrip()
{
    strip->open();
}

void TimeControl::Reshape(int x, int y, int w, int h)
{
    TimeStrip::KeepContext keep(*this);
    ToglWindow::Reshape(x, y, w, h);
    strip->reshape();
}

void TimeControl::Display()
{
    strip->display();
}

int TimeControl::HandleInput(unsigned code, InputInfo* info)
{
    // The strip sees the input first; anything it does not answer with 1 goes on to the base
    // window.
    const int consumed = strip->handleInput(code, info);
    return consumed == 1 ? 1 : ToglWindow::HandleInput(code, info);
}

bool TimeControl::takesEvent(unsigned)
{
    return false;
}

double TimeControl::systemClock()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // The nanoseconds are cut to whole milliseconds by integer division: 1999999 ns count as 0.001
    // s.
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec / 1000000) / 1000.0;
}

void TimeControl::updateCurrentTime(int measure)
{
    double reading = clockSource ? clockSource() : systemClock();
    sysTime = reading;
    // Only a call with measure set counts as a frame. The frame time comes from the plain clock
    // reading, before a real-time source may replace sysTime below.
    if (measure) {
        frameTime = sysTime - lastSysTime;
        lastSysTime = sysTime;
    }
    if (isRT() && rtSource)
        sysTime = rtSource->GetTickCount();

    lastKYTime = currentKYTime;
    // While time is held, the offset is refitted to the moving system time so that the result
    // stays at lastKYTime: at time 50, scale 2 and sysTime 1000 it becomes -1950. On release the
    // clock goes on from there without a jump.
    if (paused || scrubX >= 0 || sliderDragX >= 0 || recording)
        offset = lastKYTime - scale * sysTime;
    currentKYTime = offset + scale * sysTime;

    // Comes before applyRange, so that a range changed by this callback already counts in this
    // update.
    if (updateSceneBBox)
        updateSceneBBox();
    // In real time the scene follows its source, which may run ahead of
    // what the scene holds: it is not wrapped into the scene's time range.
    if (bbox && !(isRT() && rtSource))
        applyRange(currentKYTime);

    timePieces->decompose(currentKYTime, timezone);
    timePieces->getString(KYtimestr, timezone, scale);
    publish();
}

// Holds the time to the scene's range by moving the offset. With a range of 0 to 100, a time of
// 101 goes to 0 when repeating; otherwise it stops at 100 and the clock is paused. Running
// backwards below 0 leads to 100 or a stop at 0 in the same way. Needs a non-null bbox.
void TimeControl::applyRange(double t)
{
    const double min = bbox->start;
    const double max = bbox->end;
    const double oldOffset = offset;
    const double oldScale = scale;
    // A range without length offers nothing to wrap into, so scene time simply follows sysTime.
    if (max == min) {
        offset = 0;
        scale = 1;
    } else {
        if (t > max) {
            if (repeating) {
                offset = min - scale * sysTime;
            } else {
                offset = max - scale * sysTime;
                paused = 1;
            }
        }
        if (t < min) {
            if (repeating) {
                offset = max - scale * sysTime;
            } else {
                offset = min - scale * sysTime;
                paused = 1;
            }
        }
        // These tests use the time as passed in and come last, so their offset wins over the one
        // set for the range. With a loop from 20 to 40, 41 goes to 20 and 19 goes to 40.
        if (looping) {
            if (t > loopEnd)
                offset = loopStart - scale * sysTime;
            if (t < loopStart)
                offset = loopEnd - scale * sysTime;
        }
    }
    if (offset != oldOffset || scale != oldScale)
        currentKYTime = offset + scale * sysTime;
    // An empty range gives 1 instead of a division by zero. The fraction keeps its last value
    // whenever applyRange is not called, as without a bbox or with a real-time source in use.
    KYtimeFraction = max > min ? (currentKYTime - min) / (max - min) : 1.0;
    if (tcl)
        Tcl_UpdateLinkedVar("KYtime");
}

void TimeControl::publish()
{
    // The text is compared with the last published one, so a redraw is asked for only when the
    // visible text changes; the numeric time below is published on each call.
    if (std::strcmp(KYtimestr, oldKYtimestr) != 0) {
        std::strncpy(oldKYtimestr, KYtimestr, timeTextSize - 1);
        oldKYtimestr[timeTextSize - 1] = '\0';
        if (tcl)
            Tcl_UpdateLinkedVar("KYtimestr");
        // No redraw is posted while a frame is being captured.
        bool capturing = isCapturingFrame && isCapturingFrame();
        if (!capturing && togl)
            Togl_PostRedisplay(togl);
    }
    if (tcl)
        Tcl_UpdateLinkedVar("currentKYtime");
}

void TimeControl::setKYTime(double t, int normalised)
{
    double target = t;
    if (normalised) {
        if (!bbox)
            return;
        // A normalised time is a share of the range: 0.25 in a range from 100 to 300 gives 150.
        target = bbox->start + (bbox->end - bbox->start) * t;
    }
    currentKYTime = target;
    // Refreshes sysTime, which the offset below is computed from. Passing 0 leaves the frame time
    // measurement undisturbed.
    updateCurrentTime(0);
    offset = target - scale * sysTime;
    // A running clock computed its time from the old offset above: update
    // once more so that the new time, held to the range, shows at once.
    updateCurrentTime(0);
}

void TimeControl::setTimeAndScale(double t, double s)
{
    // The scale has to be set first, because setKYTime computes the offset with it.
    scale = limitScale(s);
    setKYTime(t, 0);
}

void TimeControl::multiplyScale(double factor)
{
    scale = limitScale(scale * factor);
    // Refits the offset so that only the speed changes and not the time: at time 50 and sysTime
    // 1000, going from scale 1 to 3 moves it from -950 to -2950.
    offset = currentKYTime - scale * sysTime;
}

void TimeControl::play()
{
    scale = 1;
    offset = currentKYTime - sysTime;
    // The callback is told only when real time was on, matching useRT, which tells it only when
    // real time was off. Repeated calls therefore send no repeated notices.
    if (useRealTime && setContinuousChange)
        setContinuousChange(false);
    useRealTime = 0;
}

void TimeControl::rev()
{
    // Turns the direction around at the current time; without the new offset the time would jump.
    scale = -scale;
    offset = currentKYTime - scale * sysTime;
}

void TimeControl::loop()
{
    // A loop whose ends are equal is ignored, as it would pin the time to a single point.
    if (loopStart != loopEnd)
        looping = 1;
}

void TimeControl::useRT()
{
    if (!useRealTime && setContinuousChange)
        setContinuousChange(true);
    useRealTime = 1;
    // With scale 1 and offset 0 scene time equals sysTime, and these exact values are what isRT
    // tests for.
    scale = 1;
    offset = 0;
}

int TimeControl::isRT() const
{
    // The exact comparison works because useRT assigns precisely these values. A changed speed or
    // offset, such as after a hold, makes this 0 although useRealTime is still set.
    return useRealTime && scale == 1.0 && offset == 0.0 ? 1 : 0;
}

void TimeControl::setTimezone(float hours)
{
    timezone = hours;
    // The calendar fields follow the new offset at the next update even when
    // scene time stands still.
    *timePieces = TimePieces(NAN);
}

// The buffer must hold at least 26 characters, 25 of text and the end mark. It receives an empty
// string for a time that is not finite or cannot be converted. The text is in the system's local
// time and does not use the timezone member.
void TimeControl::getTimeStr(char* buffer, double t)
{
    if (!buffer)
        return;
    buffer[0] = '\0';
    if (!std::isfinite(t))
        return;
    // floor rounds times before 1970 downwards too: -0.5 becomes -1, where a plain cast would give
    // 0.
    std::time_t whole = static_cast<std::time_t>(std::floor(t));
    char text[64];
    if (!ctime_r(&whole, text))
        return;
    size_t n = std::strcspn(text, "\n");
    if (n > 25)
        n = 25;
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
}

void TimeControl::print(double t)
{
    char text[64];
    getTimeStr(text, t);
    reportDebug(std::string(text) + "\n");
}

int TimeControl::isLeap(long year)
{
    return TimePieces::isLeap(year) ? 1 : 0;
}

int TimeControl::RegisterWithTcl()
{
    // The linked variables are static, so one link serves all instances. The command below is
    // created on each call, so kytime reaches the clock that registered last in that interpreter.
    if (!tcl) {
        Tcl_LinkVar("currentKYtime", &currentKYTime, TCL_LINK_DOUBLE | TCL_LINK_READ_ONLY);
        Tcl_LinkVar("KYtime", &KYtimeFraction, TCL_LINK_DOUBLE);
        // Must stay read-only: on a write Tcl would replace the string with memory of its own
        // allocator, while this buffer comes from new[].
        Tcl_LinkVar("KYtimestr", &KYtimestr, TCL_LINK_STRING | TCL_LINK_READ_ONLY);
        tcl = 1;
    }
    if (Tcl_Interp* in = widgetInterp())
        Tcl_CreateObjCommand(in, "kytime", kytimeObjCmd, this, nullptr);
    return 0;
}

namespace {

// A plain word: the clock's action, further words ignored.
template <void (TimeControl::*action)()>
int plain(TimeControl& clock, const CommandWords&)
{
    (clock.*action)();
    return TCL_OK;
}

} // namespace

const CommandTable<TimeControl>& TimeControl::kytimeWords()
{
    // Argument counts are of the words after the subcommand. A wrong count
    // answers TCL_ERROR with an empty result unless a usage text is given.
    static const CommandTable<TimeControl> table{
        {"timescale", 0, 1, "Usage: kytime timescale [newscale]",
         [](TimeControl& c, const CommandWords& w) {
             if (w.count() == 1) {
                 c.setKYTime(leadingDecimal(w[1]), 1);
                 return TCL_OK;
             }
             return w.answer(formatC("%f", c.scale));
         }},
        {"play", 0, -1, nullptr, plain<&TimeControl::play>},
        {"stop", 0, -1, nullptr, plain<&TimeControl::stop>},
        {"rev", 0, -1, nullptr, plain<&TimeControl::rev>},
        {"repeat", 0, -1, nullptr, plain<&TimeControl::repeat>},
        {"dontrepeat", 0, -1, nullptr, plain<&TimeControl::dontRepeat>},
        {"rt", 0, -1, nullptr, plain<&TimeControl::useRT>},
        {"endloop", 0, -1, nullptr, plain<&TimeControl::setLoopEnd>},
        {"loop", 0, -1, nullptr, plain<&TimeControl::loop>},
        {"dontloop", 0, -1, nullptr, plain<&TimeControl::dontLoop>},
        {"startloop", 0, -1, nullptr, plain<&TimeControl::setLoopStart>},
        {"multscale", 0, -1, nullptr,
         [](TimeControl& c, const CommandWords& w) {
             if (w.count() != 1) return TCL_ERROR;
             c.multiplyScale(leadingDecimal(w[1]));
             return TCL_OK;
         }},
        {"timezone", 0, -1, nullptr,
         [](TimeControl& c, const CommandWords& w) {
             if (w.count() != 1) return TCL_ERROR;
             c.setTimezone(static_cast<float>(leadingDecimal(w[1])));
             return TCL_OK;
         }},
        {"get", 0, -1, nullptr, [](TimeControl&, const CommandWords& w) { return w.answer(formatC("%f", currentKYTime)); }},
        {"set", 0, -1, nullptr,
         [](TimeControl& c, const CommandWords& w) {
             if (w.count() < 1) return TCL_ERROR;
             // Exactly two words give time and speed, so "set 100 2" goes to 100 at double speed.
             // With any other count the present scale is kept.
             const double s = w.count() == 2 ? leadingDecimal(w[2]) : c.scale;
             c.setTimeAndScale(leadingDecimal(w[1]), s);
             return TCL_OK;
         }},
    };
    return table;
}

int TimeControl::kytimeCommand(Tcl_Interp* in, int argc, const char** argv)
{
    Tcl_ResetResult(in);
    if (argc < 2)
        return TCL_ERROR;
    return guardTcl(in, [&] {
        int code = TCL_OK;
        // Words the table does not know fall through to the report below and still answer TCL_OK,
        // so a script calling them is not aborted.
        if (kytimeWords().run(*this, argc, argv, 1, in, code)) return code;
        std::string line;
        for (int i = 0; i < argc; ++i) {
            line += argv[i];
            line += ' ';
        }
        reportError(line + "\nnot yet supported\n"
                           "Choose from timescale, play, stop, rev, repeat, dontrepeat, rt, endloop,\n"
                           "loop, dontloop, startloop, multscale, timezone, get, and set.\n");
        return TCL_OK;
    });
}
