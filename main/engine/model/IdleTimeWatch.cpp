/*
 * Keeps objects asleep until the scene time reaches a time they wait for. Each watched object has
 * up to two entries, one in a map of rising times and one in a map of falling times, both ordered
 * by time. A third map from object to its two entries lets forget erase them without a search by
 * time. The bit idleWatched in the object's idleReasons goes with the watch, and wake clears both
 * before it calls idleOnce.
 */
#include "engine/model/IdleTimeWatch.h"

#include "engine/model/Object.h"
#include "utilities/EngineContext.h"

#include <limits>
#include <map>
#include <unordered_map>
#include <utility>

namespace {

// The watched objects by the times they wake at, and each object's two
// entries.
struct Watch {
    typedef std::multimap<double, Object*> Times;
    Times rising;
    Times falling;
    std::unordered_map<Object*, std::pair<Times::iterator, Times::iterator>> entries;

    // An object watched with two infinities still has a place in entries, so this map alone tells
    // whether there is a watch.
    bool isFresh() const { return entries.empty(); }
};

EngineContextValues<Watch> watched;

} // namespace

void IdleTimeWatch::watch(Object& object, double rising, double falling)
{
    forget(object);
    Watch& w = watched.values;
    // A time that is never reached takes no entry.
    const double never = std::numeric_limits<double>::infinity();
    // end() stands for no entry, and forget tests for it before erasing.
    const auto up = rising < never ? w.rising.emplace(rising, &object) : w.rising.end();
    const auto down = falling > -never ? w.falling.emplace(falling, &object) : w.falling.end();
    w.entries.emplace(&object, std::make_pair(up, down));
    object.idleReasons |= Object::idleWatched;
}

void IdleTimeWatch::forget(Object& object)
{
    if (!(object.idleReasons & Object::idleWatched)) return;
    object.idleReasons &= ~Object::idleWatched;
    Watch& w = watched.values;
    const auto at = w.entries.find(&object);
    if (at == w.entries.end()) return;
    if (at->second.first != w.rising.end()) w.rising.erase(at->second.first);
    if (at->second.second != w.falling.end()) w.falling.erase(at->second.second);
    w.entries.erase(at);
}

void IdleTimeWatch::wake(double time)
{
    Watch& w = watched.values;
    while (!w.rising.empty() && w.rising.begin()->first <= time) {
        Object& object = *w.rising.begin()->second;
        // Forgetting takes the entry out of the map, which moves the loop on. At time 5, rising
        // entries 3 and 5 wake and 8 stays.
        forget(object);
        object.idleOnce();
    }
    while (!w.falling.empty() && std::prev(w.falling.end())->first >= time) {
        Object& object = *std::prev(w.falling.end())->second;
        forget(object);
        object.idleOnce();
    }
}

double IdleTimeWatch::nextRising()
{
    const Watch& w = watched.values;
    return w.rising.empty() ? std::numeric_limits<double>::infinity() : w.rising.begin()->first;
}

double IdleTimeWatch::nextFalling()
{
    const Watch& w = watched.values;
    return w.falling.empty() ? -std::numeric_limits<double>::infinity() : std::prev(w.falling.end())->first;
}
