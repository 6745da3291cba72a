#ifndef KYRX_OBJECTS_CHARTS_S57_SOUNDING_H
#define KYRX_OBJECTS_CHARTS_S57_SOUNDING_H

#include "objects/charts/S57_object.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

/// A group of depth soundings of a chart: every sounding a small point with
/// its depth beside it in chart figures, the whole metres in the larger
/// figure and the tenths as a smaller digit after them and lower down.
/// Drying heights carry their minus sign on the whole metres.
class S57_sounding : public S57_object {
public:
    S57_sounding();
    ~S57_sounding() override;

    static void registerType();
    ObjectRegistrationEntry* getRegistrationEntry() override;

    void DrawLowRes(float detail, const DrawContext& context) override;
    void SetAttributes(kyrx::ogr::Feature feature, const S57_LayerInfo& row, int index) override;

    /// The chart figures of a depth in metres (a drying height is negative):
    /// the whole metres and the tenths, truncated.
    static void splitDepth(double depth, std::string& whole, std::string& tenths);

    /// The figures of each sounding, and the printing widths of the whole
    /// metres in the larger figure.
    std::vector<std::string> getWholeParts() const;
    std::vector<std::string> getFractionParts() const;
    std::vector<int> getWholeWidths() const;

protected:
    /// Soundings write their figures: they always draw themselves.
    bool drawsItself(const ChartBatch& batch) override;
    /// A group's depths are taken from its points as read.
    void placedFrom(const ChartProjector::Points& read, std::size_t first, std::size_t count) override;

private:
    /// The charted figure of the sounding: the figures it writes.
    static void figures(int decimetres, char* whole, char* tenths);
    /// The whole metres of each sounding, or the tenths.
    std::vector<std::string> parts(bool whole) const;

    /// How many depths decimetres holds (the vertices of the group when
    /// its attributes were read).
    std::uint32_t depthCount = 0;
    /// The depths were taken as the group was placed.
    bool depthsPlaced = false;
    /// Each sounding's depth in whole decimetres, truncated; a drying
    /// height below zero: one for each vertex. The figures are written
    /// from these as drawn.
    std::unique_ptr<int[]> decimetres;
};

#endif
