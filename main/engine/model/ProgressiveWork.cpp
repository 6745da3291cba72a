#include "engine/model/ProgressiveWork.h"

#include <algorithm>

namespace {

// Whether a round of runUntil is going through the list.
bool running = false;

} // namespace

std::vector<ProgressiveWork*>& ProgressiveWork::enlisted()
{
    static std::vector<ProgressiveWork*> list;
    return list;
}

ProgressiveWork::~ProgressiveWork() { withdraw(); }

void ProgressiveWork::enlist()
{
    if (listed) return;
    enlisted().push_back(this);
    listed = true;
}

void ProgressiveWork::withdraw()
{
    if (!listed) return;
    // During a round the slot is only cleared: the round goes on by index,
    // and the list is closed up after it.
    std::vector<ProgressiveWork*>& list = enlisted();
    if (running)
        std::replace(list.begin(), list.end(), this, static_cast<ProgressiveWork*>(nullptr));
    else
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    listed = false;
}

bool ProgressiveWork::runUntil(double deadline, const std::function<double()>& clock)
{
    // A piece that runs the event loop (a message shown at once) reaches
    // the governor again: the round already running goes on alone.
    if (running) return false;
    std::vector<ProgressiveWork*>& list = enlisted();
    bool any = false;
    running = true;
    for (bool round = true; round && clock() < deadline;) {
        round = false;
        // Work enlisted during the round waits for the next one.
        const std::size_t count = list.size();
        for (std::size_t i = 0; i < count && clock() < deadline; ++i)
            if (ProgressiveWork* work = list[i]; work && work->progress()) round = any = true;
    }
    running = false;
    list.erase(std::remove(list.begin(), list.end(), static_cast<ProgressiveWork*>(nullptr)), list.end());
    return any;
}
