#ifndef KYRX_ENGINE_TESTS_S57CELLWRITER_H
#define KYRX_ENGINE_TESTS_S57CELLWRITER_H

#include <array>
#include <string>
#include <utility>
#include <vector>

class GDALDataset;
class OGRFeature;

/// Writes S-57 chart cells through GDAL's own S-57 writer, for tests and
/// benchmarks: point, line and area features with their vector primitives,
/// sounding groups, attributes given as text and references to other
/// features by their long names. Depths are stored in hundredths of a
/// metre unless told otherwise.
class S57CellWriter {
public:
    using Attributes = std::vector<std::pair<std::string, std::string>>;
    using LonLat = std::pair<double, double>;

    explicit S57CellWriter(const std::string& path, int soundingFactor = 100);
    ~S57CellWriter();
    S57CellWriter(const S57CellWriter&) = delete;
    S57CellWriter& operator=(const S57CellWriter&) = delete;

    bool valid() const { return dataset != nullptr; }

    /// Each answers the new feature's long name (LNAM), empty on failure.
    std::string point(const std::string& acronym, double lon, double lat, const Attributes& attributes = {},
                      const std::vector<std::string>& references = {});
    /// One sounding group: longitude, latitude, depth (a drying height is negative).
    std::string soundings(const std::vector<std::array<double, 3>>& points, const Attributes& attributes = {});
    std::string line(const std::string& acronym, const std::vector<LonLat>& points, const Attributes& attributes = {});
    /// An area bounded by one ring (closed by the writer).
    std::string area(const std::string& acronym, const std::vector<LonLat>& ring, const Attributes& attributes = {});

    /// Writes the file out; the destructor closes too.
    void close();

private:
    int node(const char* layer, int rcnm, const void* geometry);
    int edge(const std::vector<LonLat>& points, bool closed);
    std::string feature(const std::string& acronym, int primitive, const std::vector<std::pair<int, int>>& spatial,
                        const Attributes& attributes, const std::vector<std::string>& references);

    GDALDataset* dataset;
    int nextRecord;
    int nextFeature;
};

#endif
