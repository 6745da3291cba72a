#ifndef KYRX_OBJECTS_CHARTS_S57_LANDMARK_H
#define KYRX_OBJECTS_CHARTS_S57_LANDMARK_H

#include "objects/charts/S57_beacon.h"

#include <string>

/// A landmark of a chart (tower, chimney, mast, church, monument ...): a
/// beacon-like feature that stands on a vertical line 75 above its height,
/// with its function and category written at the top.
class S57_landmark : public S57_beacon {
public:
    S57_landmark();
    ~S57_landmark() override;

    static void registerType();
    ObjectRegistrationEntry* getRegistrationEntry() override;

    void SetAttributes(kyrx::ogr::Feature feature, const S57_LayerInfo& row, int index) override;
    void ShowS57ShapeInfo(Scene3D* scene) override;

    /// The names of the S-57 function codes (FUNCTN), also used by buildings.
    static const char* const functions[43];
    /// The names of the landmark category codes (CATLMK).
    static const char* const landmarkCategories[22];
    /// The name of a function code; empty outside the table.
    static const char* functionName(int code);

    int getFunction() const { return function; }
    int getCategory() const { return category; }
    /// The text at the top of the line; empty when there is none.
    const std::string& getLandmarkText() const { return landmarkText; }
    bool hasLandmarkText() const { return hasText; }
    int getTextOffset() const { return textOffset; }

protected:
    /// The chart feature, then a line from the chart up to 75 above the
    /// height, with the text at its top.
    void addDrawing(ChartBatch& batch) override;

private:
    int function;
    int category;
    int textOffset;
    std::string landmarkText;
    bool hasText;
};

#endif
