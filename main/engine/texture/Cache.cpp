/*
 * Chooses which item loads or gives up data next and keeps a running total of the loaded sizes.
 * Requests wait in two maps keyed by item until processRequest carries out the unloads, picks the
 * load with the smallest first measure, evicts for it and loads it. The total is adjusted by the
 * change in each item's own reported size, and it is recounted at the next step after an item has
 * left by itself.
 */
#include "engine/texture/Cache.h"

#include "engine/texture/Cacheable.h"

#include <limits>

// Both limits start at -1, so they need to be set before loading: until then any load counts as
// over the limit.
Cache::Cache()
    : maxSize(-1), targetSize(-1), loadedSize(0), policy(0), loadedSetChanged(false)
{
}

Cache::~Cache() {}

void Cache::requestLoad(Cacheable* item, float loadShare, float unloadShare)
{
    if (!item)
        return;
    loadRequests[item] = Request(new CacheRequest{item, loadShare, unloadShare});
    unloadRequests.erase(item);
}

void Cache::requestUnload(Cacheable* item, float loadShare, float unloadShare)
{
    if (!item)
        return;
    unloadRequests[item] = Request(new CacheRequest{item, loadShare, unloadShare});
    loadRequests.erase(item);
}

const double* Cache::firstMeasure(Cacheable* item) const
{
    return item->getMeasures(policy);
}

bool Cache::processRequest()
{
    // Unloads go first, so the space they free counts for the load that follows.
    processUnloadRequests();
    // This shared pointer keeps the request alive even if the eviction below purges its map entry.
    Request r = findNextLoadItem();
    if (!r)
        return false;
    Cacheable* item = r->item;
    const float before = item->getCurrentSize();
    const float full = item->getFullSize();
    const float needed = r->loadShare * full;
    const float room = unloadToAccommodate(needed);
    // The room is passed as a share of the full size: 50 left for an item of 200 gives 0.25.
    const float result = item->load(r->loadShare, full > 0 ? room / full : 1.0f, policy);
    // A result from 0 up to but not including 1 keeps the request, so a later call continues the
    // load.
    if (result < 0 || result >= 1)
        loadRequests.erase(item);
    loadedSize += item->getCurrentSize() - before;
    if (result >= 0)
        loaded.insert(item);
    return true;
}

void Cache::itemUnloaded(Cacheable* item)
{
    // The item is used only as a key here, never called; its size leaves the total at the next
    // recount.
    if (loaded.erase(item))
        loadedSetChanged = true;
    loadRequests.erase(item);
    unloadRequests.erase(item);
}

Cache::Request Cache::findNextLoadItem()
{
    Request chosen;
    double best = 0;
    for (const auto& entry : loadRequests) {
        const double* m = firstMeasure(entry.first);
        // An item without measures is passed over, and its request stays.
        if (!m)
            continue;
        if (!chosen || *m < best) {
            chosen = entry.second;
            best = *m;
        }
    }
    return chosen;
}

Cacheable* Cache::findNextUnloadItem(float needed, float& share)
{
    // With 90 loaded, 30 needed and a target of 100 the excess is 20; a chosen item of full size
    // 80 then gets a share of 0.25.
    const float excess = loadedSize + needed - targetSize;
    Cacheable* chosen = nullptr;
    double largest = 0, smallest = 0;
    for (Cacheable* item : loaded) {
        const double* m = firstMeasure(item);
        if (!m)
            continue;
        if (!chosen) {
            chosen = item;
            largest = smallest = *m;
            continue;
        }
        if (*m > largest) {
            chosen = item;
            largest = *m;
        }
        if (*m < smallest)
            smallest = *m;
    }
    if (!chosen)
        return nullptr;
    const float full = chosen->getFullSize();
    share = full > 0 ? excess / full : 1.0f;
    // A single measured item is its own smallest and largest, so it is never offered for eviction.
    return smallest == largest ? nullptr : chosen;
}

float Cache::unloadToAccommodate(float needed)
{
    float limit = targetSize;
    double smallestEvicted = std::numeric_limits<double>::max();
    bool evicted = false;
    while (loadedSize + needed > limit) {
        float share = 0;
        Cacheable* victim = findNextUnloadItem(needed, share);
        if (!victim)
            break;
        if (const double* m = firstMeasure(victim)) {
            if (*m < smallestEvicted)
                smallestEvicted = *m;
        }
        evicted = true;
        const float before = loadedSize;
        unloadItem(victim, share);
        // With target 100, maximum 150, 140 loaded and 30 needed, evicting 40 leaves 130, which is
        // over the target but ends the loop.
        limit = maxSize;
        // A victim that keeps all it had would be chosen again and again.
        if (loadedSize >= before && loaded.count(victim))
            break;
    }
    // Requests no more wanted than an evicted item are dropped, or they would load into the space
    // just freed.
    if (evicted)
        purgeLoadRequestsBeyond(smallestEvicted);
    // Negative when the loaded total is already above the maximum.
    return maxSize - loadedSize;
}

void Cache::purgeLoadRequestsBeyond(double measure)
{
    for (auto it = loadRequests.begin(); it != loadRequests.end();) {
        const double* m = firstMeasure(it->first);
        if (m && *m >= measure)
            it = loadRequests.erase(it);
        else
            ++it;
    }
}

void Cache::processUnloadRequests()
{
    updateLoadedSize();
    // An unload may make an item drop its other requests: work on a copy.
    std::map<Cacheable*, Request> pending;
    pending.swap(unloadRequests);
    for (const auto& entry : pending)
        unloadItem(entry.first, entry.second->unloadShare);
}

void Cache::updateLoadedSize()
{
    if (!loadedSetChanged)
        return;
    loadedSize = 0;
    for (Cacheable* item : loaded)
        loadedSize += item->getCurrentSize();
    loadedSetChanged = false;
}

void Cache::unloadItem(Cacheable* item, float share)
{
    const float before = item->getCurrentSize();
    const float result = item->unload(share, policy);
    // Nothing is left of the item, so it can no longer be picked as a victim.
    if (result <= 0)
        loaded.erase(item);
    loadedSize -= before - item->getCurrentSize();
}
