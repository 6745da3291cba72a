#include "objects/vessels/BasicAisVessel.h"

#include "feeds/Ais.h"
#include "engine/model/ObjectHistory.h"
#include "engine/pose/PosableStateBase.h"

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

void BasicAisVessel::install()
{
    Ais::setTargetMaker(makeTarget);
}
