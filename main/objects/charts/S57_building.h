#ifndef KYRX_OBJECTS_CHARTS_S57_BUILDING_H
#define KYRX_OBJECTS_CHARTS_S57_BUILDING_H

#include "objects/charts/S57_object.h"

/// A single building of a chart: brown unless the chart colours it, 3 high
/// when it is an area or line without a height of its own, drawn a second
/// time lifted by its height, with its function written above it.
class S57_building : public S57_object {
public:
    S57_building();
    ~S57_building() override;

    static void registerType();
    ObjectRegistrationEntry* getRegistrationEntry() override;

    void ShowS57Info(Scene3D* scene) override;
    void SetAttributes(kyrx::ogr::Feature feature, const S57_LayerInfo& row, int index) override;

    int getFunction() const { return function; }
    int getTextOffset() const { return textOffset; }

protected:
    /// The chart feature, again lifted by its height when it has one, and
    /// the name of its function 10 above its height.
    void addDrawing(ChartBatch& batch) override;

private:
    int function;
    int textOffset;
};

#endif
