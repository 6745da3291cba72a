#ifndef KYRX_ENGINE_SCENECLOCK_H
#define KYRX_ENGINE_SCENECLOCK_H

#include <functional>
#include <string>

class BBox;
class RTSource;
class TimePieces;

/// The scene clock: scene time = offset + scale × clock reading, where the
/// clock is the system clock (millisecond resolution) or, in real-time mode,
/// the time of a real-time source. Pausing, a drag on the time strip and
/// movie recording hold scene time still by re-basing the offset at every
/// update. Scene time stays inside the time range of the attached box,
/// wrapping round (repeat) or stopping at its ends, and optionally inside a
/// loop interval.
///
/// There is one clock in the process: the time control, which is also the
/// time strip window, is built on this. The scene drives it from the idle
/// cycle (updateCurrentTime(0) at its beginning, (1) at its end), and
/// everything that animates reads getKYTime(); the layers below the windows
/// reach the clock through current().
class SceneClock {
public:
    SceneClock();
    virtual ~SceneClock();
    SceneClock(const SceneClock&) = delete;
    SceneClock& operator=(const SceneClock&) = delete;

    /// The clock of the process: the one made last and still alive; null
    /// before any is made.
    static SceneClock* current();

    /// Reads the clock and computes scene time; a non-zero measure also
    /// measures the frame time since the previous measuring update.
    void updateCurrentTime(int measure);
    static double getKYTime() { return currentKYTime; }
    /// Sets scene time; normalised reads t as a fraction of the time range
    /// (nothing happens when no box is attached).
    void setKYTime(double t, int normalised);
    void setTimeAndScale(double t, double s);
    /// Stores both as given: no limit, no update.
    void setOffsetAndScale(double newOffset, double s)
    {
        offset = newOffset;
        scale = s;
    }
    /// Scales the speed keeping scene time where it is.
    void multiplyScale(double factor);
    void play();
    void stop() { paused = 1; }
    void rev();
    void repeat() { repeating = 1; }
    void dontRepeat() { repeating = 0; }
    /// Only when the loop interval is not empty.
    void loop();
    void dontLoop() { looping = 0; }
    void setLoopStart() { loopStart = currentKYTime; }
    void setLoopEnd() { loopEnd = currentKYTime; }
    void useRT();
    /// Real time is requested and neither scale nor offset was changed since.
    int isRT() const;
    /// The clock runs in real time on a source that has had no time yet
    /// (a replay before its first fix): scene time holds where it is.
    /// Other replays wait with it, so that what they stamp with scene time
    /// gets the source's time.
    bool waitsForSource() const;
    void setRTsource(RTSource* source) { rtSource = source; }
    RTSource* getRTsource() const { return rtSource; }
    /// Hours added to scene time for its calendar fields and text.
    void setTimezone(float hours);
    float getTimezone() const { return timezone; }
    /// A live feed stamped a sample with scene time t (the time now).
    /// While the time range ends with the latest such sample, scene time
    /// that runs past the range end runs on instead of wrapping round or
    /// stopping there: the feed's next samples are on their way, and going
    /// back would stamp them before the ones it holds.
    void liveSampleAt(double t);
    void setBBox(BBox* box) { bbox = box; }
    BBox* getBBox() const { return bbox; }
    void setRecording(int on) { recording = on; }
    int isPaused() const { return paused; }
    int isRepeating() const { return repeating; }
    int isLooping() const { return looping; }
    double getLoopStart() const { return loopStart; }
    double getLoopEnd() const { return loopEnd; }
    double getScale() const { return scale; }
    double getOffset() const { return offset; }
    double getSysTime() const { return sysTime; }
    double getFrameTime() const { return frameTime; }
    double getLastKYTime() const { return lastKYTime; }
    const TimePieces& getTimePieces() const { return *timePieces; }

    /// Scene time t as the clock writes its own text: the calendar in the
    /// time zone (hours), as precise as span, the seconds on display, calls
    /// for.
    static std::string timeText(double t, float zone, double span);

    /// The 24-character local calendar text of t in whole seconds, as
    /// ctime writes it without its newline (empty when t has none); the
    /// buffer holds at least 26 bytes.
    static void getTimeStr(char* buffer, double t);
    void getSysTimeStr(char* buffer) const { getTimeStr(buffer, sysTime); }
    /// The calendar text of t and an empty line on the error stream.
    static void print(double t);
    static int isLeap(long year);

    /// The clock reading in seconds since 1970, millisecond resolution.
    static double systemClock();

    /// What the clock needs of the scene around it; the scene fills these in
    /// when it makes the clock. Unset hooks do nothing.
    std::function<void()> updateSceneBBox;
    std::function<void(bool)> setContinuousChange;
    std::function<bool()> isCapturingFrame;
    /// Where clock readings come from (the system clock by default).
    std::function<double()> clockSource;

    static double& currentKYTime;
    static double& KYtimeFraction;
    static char*& KYtimestr;
    static char*& oldKYtimestr;
    /// Set once the clock's Tcl variables are linked.
    static int& tcl;

protected:
    /// The text of scene time changed: the strip shows it anew. Nothing here.
    virtual void timeTextChanged() {}
    /// A linked Tcl variable of the clock changed (only once they are
    /// linked): Tcl reads it anew. Nothing here.
    virtual void linkedVarChanged(const char* name) {}

    // Drag markers of the time strip: -1 while no drag runs; either one at 0
    // or above holds the clock.
    int scrubX;
    int sliderDragX;

    TimePieces* timePieces;
    double sysTime;
    double lastSysTime;
    double lastKYTime;
    double scale;
    double offset;
    double frameTime;
    BBox* bbox;
    RTSource* rtSource;
    int useRealTime;
    double loopStart;
    double loopEnd;
    int looping;
    int repeating;
    int paused;
    float timezone;
    int recording;

private:
    /// The real-time source has given a time (its tick is above 0).
    bool sourceHasTime() const;
    void applyRange(double t);
    void publish();
    /// Writes the text of timeText into buffer (at least 126 bytes), the
    /// fields computed in pieces.
    static void writeTimeText(TimePieces& pieces, double t, float zone, double span, char* buffer);

    /// The latest sample a live feed stamped (NaN: none).
    double liveSample;
};

#endif
