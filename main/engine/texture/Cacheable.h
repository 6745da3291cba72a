#ifndef KYRX_ENGINE_CACHEABLE_H
#define KYRX_ENGINE_CACHEABLE_H

/// An item whose loading and unloading the load cache (Cache) manages:
/// something large that can be loaded in shares of its full size and that
/// answers, per policy, measures of how much it is wanted (a smaller first
/// measure: wanted sooner and kept longer).
class Cacheable {
public:
    Cacheable() {}

    /// Loads (more of) the item: share is the part of its full size asked
    /// for, room the part that fits in the cache now. Answers the part now
    /// loaded: 1 or more when complete, 0 to 1 when more steps are needed,
    /// below 0 when it cannot be loaded.
    virtual float load(float share, float room, int policy) = 0;
    /// Frees the part of its full size; answers the part still loaded (0 or
    /// less when nothing is left).
    virtual float unload(float share, int policy) = 0;
    /// load(1, 1, policy), its answer dropped.
    virtual void refresh(int policy);
    /// Bytes loaded now, and when fully loaded.
    virtual float getCurrentSize() = 0;
    virtual float getFullSize() = 0;
    /// The part not yet loaded: 1 - current / full.
    virtual float getSmallestQuantum(int policy);
    /// The item's measures under the policy (the cache reads the first), or
    /// null when the cache is not to manage it.
    virtual double* getMeasures(int policy) = 0;

protected:
    ~Cacheable() {}
};

#endif
