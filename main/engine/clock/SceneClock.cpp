#include "engine/clock/SceneClock.h"

#include "engine/pose/RTSource.h"
#include "utilities/BBox.h"
#include "utilities/EngineContext.h"
#include "utilities/Report.h"
#include "utilities/TimePieces.h"

#include <cmath>
#include <cstring>
#include <ctime>
#include <string>

double& SceneClock::currentKYTime = engineContext.sceneTime;
double& SceneClock::KYtimeFraction = engineContext.sceneTimeFraction;
char*& SceneClock::KYtimestr = engineContext.lasting.sceneTimeText;
char*& SceneClock::oldKYtimestr = engineContext.lasting.sceneTimeShown;
int& SceneClock::tcl = engineContext.sceneTimeLinked;

namespace {

const int timeTextSize = 126;
const double smallestScale = 0.000001;

double limitScale(double s)
{
    if (std::fabs(s) < smallestScale)
        return s > 0 ? smallestScale : -smallestScale;
    return s;
}

} // namespace

SceneClock::SceneClock()
    : scrubX(-1), sliderDragX(-1), timePieces(new TimePieces(NAN)), sysTime(0), lastSysTime(0), lastKYTime(0),
      scale(1.0), offset(0.0), frameTime(0), bbox(nullptr), rtSource(nullptr), useRealTime(0), loopStart(0),
      loopEnd(0), looping(0), repeating(1), paused(0), timezone(0), recording(0), liveSample(NAN)
{
    timePieces->decompose(0, 0);
    if (!KYtimestr) {
        KYtimestr = new char[timeTextSize];
        KYtimestr[0] = '\0';
    }
    if (!oldKYtimestr) {
        oldKYtimestr = new char[timeTextSize];
        oldKYtimestr[0] = '\0';
    }
    engineContext.sceneClock = this;
}

SceneClock::~SceneClock()
{
    if (engineContext.sceneClock == this)
        engineContext.sceneClock = nullptr;
    delete timePieces;
}

SceneClock* SceneClock::current()
{
    return engineContext.sceneClock;
}

double SceneClock::systemClock()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec / 1000000) / 1000.0;
}

void SceneClock::updateCurrentTime(int measure)
{
    double reading = clockSource ? clockSource() : systemClock();
    sysTime = reading;
    if (measure) {
        frameTime = sysTime - lastSysTime;
        lastSysTime = sysTime;
    }
    // A source that has not yet had its first time (a replay before its
    // first fix reads 0) holds scene time where it is.
    if (isRT() && rtSource)
        sysTime = sourceHasTime() ? rtSource->GetTickCount() : currentKYTime;

    lastKYTime = currentKYTime;
    if (paused || scrubX >= 0 || sliderDragX >= 0 || recording)
        offset = lastKYTime - scale * sysTime;
    currentKYTime = offset + scale * sysTime;

    if (updateSceneBBox)
        updateSceneBBox();
    // In real time the scene follows its source, which may run ahead of
    // what the scene holds: it is not wrapped into the scene's time range.
    if (bbox && !(isRT() && rtSource))
        applyRange(currentKYTime);

    writeTimeText(*timePieces, currentKYTime, timezone, scale, KYtimestr);
    publish();
}

void SceneClock::writeTimeText(TimePieces& pieces, double t, float zone, double span, char* buffer)
{
    pieces.decompose(t, zone);
    pieces.getString(buffer, zone, span);
}

std::string SceneClock::timeText(double t, float zone, double span)
{
    TimePieces pieces(NAN);
    char text[timeTextSize];
    writeTimeText(pieces, t, zone, span, text);
    return text;
}

void SceneClock::applyRange(double t)
{
    const double min = bbox->start;
    const double max = bbox->end;
    const double oldOffset = offset;
    const double oldScale = scale;
    if (max == min) {
        offset = 0;
        scale = 1;
    } else {
        // Past the newest live sample scene time runs on: the feed stamps
        // its next samples later.
        const bool waitingForLive = max == liveSample;
        if (t > max && !waitingForLive) {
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
        if (looping) {
            if (t > loopEnd)
                offset = loopStart - scale * sysTime;
            if (t < loopStart)
                offset = loopEnd - scale * sysTime;
        }
    }
    if (offset != oldOffset || scale != oldScale)
        currentKYTime = offset + scale * sysTime;
    KYtimeFraction = max > min ? (currentKYTime - min) / (max - min) : 1.0;
    if (tcl)
        linkedVarChanged("KYtime");
}

void SceneClock::publish()
{
    if (std::strcmp(KYtimestr, oldKYtimestr) != 0) {
        std::strncpy(oldKYtimestr, KYtimestr, timeTextSize - 1);
        oldKYtimestr[timeTextSize - 1] = '\0';
        if (tcl)
            linkedVarChanged("KYtimestr");
        bool capturing = isCapturingFrame && isCapturingFrame();
        if (!capturing)
            timeTextChanged();
    }
    if (tcl)
        linkedVarChanged("currentKYtime");
}

void SceneClock::liveSampleAt(double t)
{
    if (!(t <= liveSample)) liveSample = t;
}

void SceneClock::setKYTime(double t, int normalised)
{
    double target = t;
    if (normalised) {
        if (!bbox)
            return;
        target = bbox->start + (bbox->end - bbox->start) * t;
    }
    currentKYTime = target;
    updateCurrentTime(0);
    // The new offset leaves real time: from here on the clock reads the
    // system clock, so the offset is taken against its reading, not the
    // source's.
    if (isRT() && rtSource)
        sysTime = clockSource ? clockSource() : systemClock();
    offset = target - scale * sysTime;
    // A running clock computed its time from the old offset above: update
    // once more so that the new time, held to the range, shows at once.
    updateCurrentTime(0);
}

void SceneClock::setTimeAndScale(double t, double s)
{
    scale = limitScale(s);
    setKYTime(t, 0);
}

void SceneClock::multiplyScale(double factor)
{
    scale = limitScale(scale * factor);
    offset = currentKYTime - scale * sysTime;
}

void SceneClock::play()
{
    scale = 1;
    offset = currentKYTime - sysTime;
    if (useRealTime && setContinuousChange)
        setContinuousChange(false);
    useRealTime = 0;
}

void SceneClock::rev()
{
    scale = -scale;
    offset = currentKYTime - scale * sysTime;
}

void SceneClock::loop()
{
    if (loopStart != loopEnd)
        looping = 1;
}

void SceneClock::useRT()
{
    if (!useRealTime && setContinuousChange)
        setContinuousChange(true);
    useRealTime = 1;
    scale = 1;
    offset = 0;
    // Scene time is the source's time from now on, not first at the next
    // update: what is stamped before it already carries that time.
    if (rtSource && sourceHasTime())
        currentKYTime = rtSource->GetTickCount();
}

bool SceneClock::sourceHasTime() const
{
    return rtSource && rtSource->GetTickCount() > 0;
}

bool SceneClock::waitsForSource() const
{
    return isRT() && rtSource && !sourceHasTime();
}

int SceneClock::isRT() const
{
    return useRealTime && scale == 1.0 && offset == 0.0 ? 1 : 0;
}

void SceneClock::setTimezone(float hours)
{
    timezone = hours;
    // The calendar fields follow the new offset at the next update even when
    // scene time stands still.
    *timePieces = TimePieces(NAN);
}

void SceneClock::getTimeStr(char* buffer, double t)
{
    if (!buffer)
        return;
    buffer[0] = '\0';
    if (!std::isfinite(t))
        return;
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

void SceneClock::print(double t)
{
    char text[64];
    getTimeStr(text, t);
    reportDebug(std::string(text) + "\n");
}

int SceneClock::isLeap(long year)
{
    return TimePieces::isLeap(year) ? 1 : 0;
}
