#ifndef KYRX_OBJECTS_CHARTS_S57_BRIDGE_H
#define KYRX_OBJECTS_CHARTS_S57_BRIDGE_H

#include "objects/charts/S57_object.h"

/// A bridge of a chart in three dimensions: its outline on the chart, its
/// deck raised by the closed vertical clearance and, for a bridge that
/// opens, a wireframe wall up to its clearance when open.
class S57_bridge : public S57_object {
public:
    S57_bridge();
    ~S57_bridge() override;

    static void registerType();
    ObjectRegistrationEntry* getRegistrationEntry() override;

    void DrawLowRes(float detail, const DrawContext& context) override;
    void ShowS57Info(Scene3D* scene) override;
    void SetAttributes(kyrx::ogr::Feature feature, const S57_LayerInfo& row, int index) override;

    /// The names of the bridge categories (CATBRG), row 0 for none.
    static const char* const bridgeCategoryString[13];

    int getCategory() const { return category; }
    float getClearanceClosed() const { return clearanceClosed; }
    float getClearanceOpen() const { return clearanceOpen; }

protected:
    /// A bridge with a clearance draws its deck and span itself.
    bool drawsItself(const ChartBatch& batch) override;

private:
    bool opens() const { return category > 1 && category <= 5; }

    int category;
    float clearanceClosed;
    float clearanceOpen;
    /// Which clearances the chart gives: one it does not give is never
    /// shown as 0.
    bool chartsClosed;
    bool chartsOpen;
};

#endif
