#ifndef KYRX_ENGINE_CACHE_H
#define KYRX_ENGINE_CACHE_H

#include <boost/shared_ptr.hpp>

#include <map>
#include <set>

class Cacheable;

/// The load and unload cache: spreads the loading of large items over the
/// idle cycles (one work step per call of processRequest) and keeps the
/// total size of what is loaded near a target, unloading the least wanted
/// items (largest first measure) first. A load that would pass the target
/// evicts items; once one is gone, further ones go only while the total
/// would pass the maximum. The items are never owned.
class Cache {
public:
    struct CacheRequest {
        Cacheable* item;
        float loadShare;
        float unloadShare;
    };
    typedef boost::shared_ptr<CacheRequest> Request;

    Cache();
    virtual ~Cache();

    /// Replaces the item's load request; drops its unload request.
    virtual void requestLoad(Cacheable* item, float loadShare, float unloadShare);
    /// Replaces the item's unload request; drops its load request.
    virtual void requestUnload(Cacheable* item, float loadShare, float unloadShare);
    /// One work step: the pending unloads, then at most one load; false when
    /// there was nothing to load.
    virtual bool processRequest();
    /// The item dropped its data by itself (or goes away): it leaves the
    /// loaded set and loses its requests.
    virtual void itemUnloaded(Cacheable* item);
    virtual void setTargetSize(float bytes) { targetSize = bytes; }
    virtual void setMaxSize(float bytes) { maxSize = bytes; }
    virtual void setPolicy(int p) { policy = p; }
    /// The load request of the most wanted item, or none.
    virtual Request findNextLoadItem();
    /// The least wanted loaded item, with the share of it to free for the
    /// needed bytes; none when all measured items are equally wanted.
    virtual Cacheable* findNextUnloadItem(float needed, float& share);
    /// Evicts to make room for the bytes; answers the room left below the
    /// maximum.
    virtual float unloadToAccommodate(float needed);
    /// Drops every load request whose item's first measure is at least the
    /// given one.
    virtual void purgeLoadRequestsBeyond(double measure);
    virtual void processUnloadRequests();

    void updateLoadedSize();
    void removeLoadRequest(Cacheable* item) { loadRequests.erase(item); }
    void removeUnloadRequest(Cacheable* item) { unloadRequests.erase(item); }
    void unloadItem(Cacheable* item, float share);

    float getMaxSize() const { return maxSize; }
    float getTargetSize() const { return targetSize; }
    float getLoadedSize() const { return loadedSize; }
    int getPolicy() const { return policy; }
    bool isLoaded(Cacheable* item) const { return loaded.count(item) != 0; }
    bool hasLoadRequest(Cacheable* item) const { return loadRequests.count(item) != 0; }
    bool hasUnloadRequest(Cacheable* item) const { return unloadRequests.count(item) != 0; }
    std::size_t loadRequestCount() const { return loadRequests.size(); }

private:
    /// The item's first measure, or null when it has none.
    const double* firstMeasure(Cacheable* item) const;

    float maxSize;
    float targetSize;
    float loadedSize;
    int policy;
    bool loadedSetChanged;
    std::set<Cacheable*> loaded;
    std::map<Cacheable*, Request> loadRequests;
    std::map<Cacheable*, Request> unloadRequests;
};

#endif
