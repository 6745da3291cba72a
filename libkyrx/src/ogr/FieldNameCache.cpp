#include "kyrx/ogr/FieldNameCache.h"

#include <ogr_feature.h>

namespace kyrx {
namespace ogr {

namespace {

// The innermost cache of the thread; each cache links to the one before.
thread_local FieldNameCache* innermost = nullptr;

} // namespace

FieldNameCache::FieldNameCache(Feature::Definition layout)
    : layout_(std::move(layout)), fieldCount_(layout_.size()), outer_(innermost)
{
    innermost = this;
}

FieldNameCache::~FieldNameCache()
{
    // Caches end in the reverse order of their making (they live in scopes);
    // one that ends out of turn is unlinked where it stands.
    for (FieldNameCache** link = &innermost; *link; link = &(*link)->outer_)
        if (*link == this) {
            *link = outer_;
            break;
        }
}

int FieldNameCache::indexOf(const char* name)
{
    const OGRFeatureDefn* layout = layout_.get();
    if (!name || !layout)
        return -1;
    startAgainIfGrown();
    AtAddress& known = byAddress_[name];
    if (known.name.empty() || known.name != name) {
        auto found = indices_.find(name);
        if (found == indices_.end())
            found = indices_.emplace(name, layout->GetFieldIndex(name)).first;
        known.name = found->first;
        known.index = found->second;
    }
    return known.index;
}

int FieldNameCache::indexOf(const FieldName& name)
{
    if (!layout_.get())
        return -1;
    startAgainIfGrown();
    const std::size_t n = name.number();
    if (n < byNumber_.size() && byNumber_[n] >= -1)
        return byNumber_[n];
    const int index = indexOf(name.text());
    if (n >= byNumber_.size())
        byNumber_.resize(n + 1, unknown);
    byNumber_[n] = index;
    return index;
}

void FieldNameCache::startAgainIfGrown()
{
    const int count = layout_.size();
    if (count == fieldCount_)
        return;
    indices_.clear();
    byAddress_.clear();
    byNumber_.clear();
    fieldCount_ = count;
}

FieldNameCache* FieldNameCache::of(const OGRFeatureDefn* layout)
{
    if (!layout)
        return nullptr;
    for (FieldNameCache* cache = innermost; cache; cache = cache->outer_)
        if (cache->layout_.get() == layout)
            return cache;
    return nullptr;
}

} // namespace ogr
} // namespace kyrx
