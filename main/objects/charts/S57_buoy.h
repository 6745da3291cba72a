#ifndef KYRX_OBJECTS_CHARTS_S57_BUOY_H
#define KYRX_OBJECTS_CHARTS_S57_BUOY_H

#include "objects/charts/S57_beacon.h"

class Glyph;

/// A buoy of a chart: a beacon drawn as a small 3-D glyph of its shape,
/// kept readable as the view zooms out, lifted by the default tide, turned
/// into a flat marker when far away or seen steeply from above, hanging a
/// line below it, and labelled when selected or near the cursor.
class S57_buoy : public S57_beacon {
public:
    S57_buoy();
    ~S57_buoy() override;

    static Object* instantiate();
    static void registerType();
    ObjectRegistrationEntry* getRegistrationEntry() override;

    void DrawLowRes(float detail, Window3D* window) override;
    void SetAttributes(kyrx::ogr::Feature feature, const S57_LayerInfo& row, int index) override;
    void ShowS57ShapeInfo(Scene3D* scene) override;

    /// The glyph of each BOYSHP code 0 to 8, shared by every buoy.
    static Glyph* buoyGlyph[9];
    /// The glyph of a shape code; the cube for codes without a glyph.
    static Glyph* glyphOf(int shape);

    /// How the last drawing went (for the interface's own checks and tests):
    /// the size factor applied, the glyph mode (-1 drawn as a chart point,
    /// -2 not drawn) and whether the label was shown.
    float lastSize() const { return drawnSize; }
    int lastMode() const { return drawnMode; }
    bool lastLabelled() const { return drawnLabel; }

private:
    float drawnSize;
    int drawnMode;
    bool drawnLabel;
};

extern ObjectRegistrationEntry* S57_buoyRegistrationEntry;

#endif
