#include "objects/vessels/BasicAisVessel.h"

#include "feeds/Ais.h"
#include "engine/model/ObjectHistory.h"
#include "engine/pose/PosableStateBase.h"
#include "utilities/SmallMaths.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

AisTarget* makeTarget()
{
    return new BasicAisVessel;
}

} // namespace

BasicAisVessel::BasicAisVessel() = default;

BasicAisVessel::~BasicAisVessel() = default;

namespace {

void touchLines(const void* at, std::size_t bytes)
{
    const char* first = static_cast<const char*>(at);
    for (std::size_t offset = 0; offset < bytes; offset += 64) __builtin_prefetch(first + offset, 1);
}

} // namespace

void BasicAisVessel::touchAhead() const
{
    // The vessel, its pose, the end of its history and the wake's frames
    // that the next position writes and reads; the addresses are read all
    // at once, so that their misses overlap.
    touchLines(this, sizeof *this);
    PosableStateBase* const pose = getPosable();
    const ObjectHistory* const history = getHistory();
    const Tail& wake = tail;
    if (pose) touchLines(pose, sizeof *pose);
    if (history) {
        touchLines(history, sizeof *history);
        if (const auto* last = history->getTail()) touchLines(last, 64);
    }
    for (const int back : {0, 3})
        if (const void* frame = wake.frameAhead(back)) touchLines(frame, 64);
}

void BasicAisVessel::setCourseMadeGood(double time, float course, float speed)
{
    // Reports come in the order of scene time; one stamped earlier (a
    // clock set back) goes among the others.
    auto after = motions.end();
    if (!motions.empty() && !(time > motions.back().time))
        after = std::upper_bound(motions.begin(), motions.end(), time,
                                 [](double t, const Motion& m) { return t < m.time; });
    if (after != motions.begin() && std::prev(after)->time == time)
        *std::prev(after) = Motion{time, course, speed};
    else
        motions.insert(after, Motion{time, course, speed});
    BasicVessel::setCourseMadeGood(course, speed);
}

void BasicAisVessel::poseFromHistory(double historyTime)
{
    const auto after = std::upper_bound(motions.begin(), motions.end(), historyTime,
                                        [](double t, const Motion& m) { return t < m.time; });
    if (after == motions.begin()) return;
    const Motion& earlier = *std::prev(after);
    float course = earlier.course, speed = earlier.speed;
    if (after != motions.end() && after->time > earlier.time) {
        const double f = (historyTime - earlier.time) / (after->time - earlier.time);
        // A value not available on either side is the earlier report's.
        if (std::isfinite(course) && std::isfinite(after->course))
            course = static_cast<float>(interpolateDegrees(course, after->course, f));
        if (std::isfinite(speed) && std::isfinite(after->speed))
            speed = static_cast<float>(interpolateValues(speed, after->speed, f));
    }
    BasicVessel::setCourseMadeGood(course, speed);
}

void BasicAisVessel::install()
{
    Ais::setTargetMaker(makeTarget);
}
