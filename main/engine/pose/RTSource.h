#ifndef KYRX_ENGINE_RTSOURCE_H
#define KYRX_ENGINE_RTSOURCE_H

/// A source of real time: the time of its latest sample can drive the scene
/// clock in real-time mode.
class RTSource {
public:
    RTSource() : state(1), tick(0.0), previousTick(0.0) {}
    virtual ~RTSource();

    /// The time of the latest sample, seconds since 1970.
    double GetTickCount() const { return tick; }

protected:
    int state;
    double tick;
    double previousTick;
};

#endif
