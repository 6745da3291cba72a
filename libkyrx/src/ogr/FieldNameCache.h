#ifndef KYRX_OGR_FIELDNAMECACHE_H
#define KYRX_OGR_FIELDNAMECACHE_H

#include "kyrx/ogr/Feature.h"
#include "kyrx/ogr/FieldName.h"

#include <string>
#include <unordered_map>
#include <vector>

class OGRFeatureDefn;

namespace kyrx {
namespace ogr {

/// The field index of each attribute name in one field layout, asked of
/// OGR once per name. OGR otherwise compares a name against every field of
/// the layout, ignoring case, on each lookup: reading a few attributes by
/// name from each of thousands of features of a layer repeats that work.
///
/// While a cache lives, Feature's lookups by name of features of its
/// layout go through it on the thread that made it; caches of other
/// layouts may live at the same time (nested in scopes). A field added to
/// the layout while the cache lives is found: the cache starts again when
/// the layout's field count changes.
///
///     FieldNameCache names(layer.GetDefinition());
///     for (Feature f = layer.GetNextFeature(); f; f = layer.GetNextFeature())
///         read(f["OBJNAM"]);
class FieldNameCache {
public:
    explicit FieldNameCache(Feature::Definition layout);
    ~FieldNameCache();
    FieldNameCache(const FieldNameCache&) = delete;
    FieldNameCache& operator=(const FieldNameCache&) = delete;

    /// The index OGR gives the name in the layout (-1 for none, and for a
    /// null name or an empty layout).
    int indexOf(const char* name);
    /// The same for a name made ahead, found by its number once known.
    int indexOf(const FieldName& name);

    /// The cache in force on this thread for the layout, or null.
    static FieldNameCache* of(const OGRFeatureDefn* layout);

private:
    /// Forgets every answer when the layout's field count has changed.
    void startAgainIfGrown();
    static constexpr int unknown = -2;

    Feature::Definition layout_;
    int fieldCount_;
    std::unordered_map<std::string, int> indices_;
    /// The names last asked for at each address, with their indices:
    /// callers mostly ask with the same literals, and an address is
    /// quicker to hash than a name (the name is still compared).
    struct AtAddress {
        std::string name;
        int index;
    };
    std::unordered_map<const char*, AtAddress> byAddress_;
    /// The indices of names made ahead, by their numbers (unknown: below -1).
    std::vector<int> byNumber_;
    /// The cache that was innermost on this thread before this one.
    FieldNameCache* outer_;
};

} // namespace ogr
} // namespace kyrx

#endif
