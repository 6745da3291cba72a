#ifndef KYRX_OBJECTS_CHARTS_S57_LAYERMAP_H
#define KYRX_OBJECTS_CHARTS_S57_LAYERMAP_H

#include "objects/charts/S57_LayerInfo.h"

#include <cstddef>
#include <map>
#include <string>

/// The S-57 object-class catalogue: 181 object classes in the order of the
/// S-57 object catalogue (geographic, meta, collection and cartographic
/// classes) and one row under the empty key, which answers every acronym
/// the table lacks. 27 rows name the scene class that presents their
/// features; the others name none, so their layers make no objects.
class S57_LayerMap {
public:
    S57_LayerMap();

    /// The row of the acronym, else the empty-key row; never adds a row.
    const S57_LayerInfo& operator[](const std::string& acronym) const;
    std::size_t size() const { return rows.size(); }
    const std::map<std::string, S57_LayerInfo>& all() const { return rows; }

private:
    std::map<std::string, S57_LayerInfo> rows;
};

#endif
