#ifndef KYRX_OBJECTS_CHARTS_S57_AREA_H
#define KYRX_OBJECTS_CHARTS_S57_AREA_H

#include "objects/charts/S57_object.h"

/// An area feature of a chart (anchorage, cable, caution, dredged,
/// inshore-traffic, pipeline and restricted areas among others). It takes
/// its colour and sizes from its object class and shows the shoalest depth
/// of dredged areas and berths, the category of platforms and pylons and
/// the restriction that applies.
class S57_area : public S57_object {
public:
    S57_area();
    ~S57_area() override;

    static void registerType();
    ObjectRegistrationEntry* getRegistrationEntry() override;

    void ShowS57Info(Scene3D* scene) override;
    void InitializeFor(const std::string& acronym) override;
    void SetAttributes(kyrx::ogr::Feature feature, const S57_LayerInfo& row, int index) override;

    int getAreaKind() const { return areaKind; }
    double getShoalestDepth() const { return shoalestDepth; }
    int getRestriction() const { return restriction; }
    int getCategory() const { return category; }

private:
    int areaKind;
    double shoalestDepth;
    bool hasShoalestDepth;
    int restriction;
    int category;
};

#endif
