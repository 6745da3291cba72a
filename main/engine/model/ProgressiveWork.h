#ifndef KYRX_ENGINE_PROGRESSIVEWORK_H
#define KYRX_ENGINE_PROGRESSIVEWORK_H

#include <functional>
#include <vector>

/// Work that an object does a piece at a time, such as a large file read a
/// run of lines per idle cycle, and that may also go on in the time a cycle
/// has to spare: instead of sleeping out a short frame, the scene's
/// frame-time governor hands that time to the waiting work, a piece per
/// call, the enlisted taking turns. An object enlists while it has such
/// work and leaves when it goes.
class ProgressiveWork {
public:
    ProgressiveWork() = default;
    ProgressiveWork(const ProgressiveWork&) = delete;
    ProgressiveWork& operator=(const ProgressiveWork&) = delete;
    /// Leaves the list of waiting work.
    virtual ~ProgressiveWork();

    /// Does one piece of the work, the size of one idle cycle's; false when
    /// there was nothing to do now (paused, or at the end of its file).
    virtual bool progress() = 0;

    /// Runs pieces of the enlisted work, in turn, while the seconds that
    /// clock answers stay below deadline and a round still finds work to
    /// do; true when any piece was done.
    static bool runUntil(double deadline, const std::function<double()>& clock);

protected:
    void enlist();
    void withdraw();

private:
    static std::vector<ProgressiveWork*>& enlisted();
    bool listed = false;
};

#endif
