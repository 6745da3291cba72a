#ifndef KYRX_OBJECTS_CHARTS_S57_BEACON_H
#define KYRX_OBJECTS_CHARTS_S57_BEACON_H

#include "objects/charts/S57_object.h"

#include <vector>

class S57_supplemental;

/// A beacon of a chart, and the base of buoys and landmarks: a chart
/// feature with a shape, special-purpose categories and the equipment
/// (lights, fog signals, daymarks, topmarks) that its LNAM_REFS name, whose
/// characteristics its information text shows after its own lines.
class S57_beacon : public S57_object {
public:
    S57_beacon();
    ~S57_beacon() override;

    static void registerType();
    ObjectRegistrationEntry* getRegistrationEntry() override;

    void ShowS57Info(Scene3D* scene) override;
    void SetAttributes(kyrx::ogr::Feature feature, const S57_LayerInfo& row, int index) override;
    /// Attaches the equipment that LNAM_REFS name.
    void resolveReferences(LnamMap& lnamMap, const boost::filesystem::path& directory) override;
    /// Writes the purpose and shape lines.
    virtual void ShowS57ShapeInfo(Scene3D* scene);

    int getShape() const { return shape; }
    const std::vector<S57_supplemental*>& getSupplementals() const { return supplementals; }
    /// Forgets a piece of equipment that goes away.
    void detachSupplemental(S57_supplemental* equipment);

protected:
    /// The purpose line, then the shape line when there is a shape name.
    void showPurposeAndShape(Scene3D* scene, const char* shapeName);

    int shape;
    std::vector<S57_supplemental*> supplementals;
};

#endif
