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

    static void registerType();
    ObjectRegistrationEntry* getRegistrationEntry() override;

    void DrawLowRes(float detail, const DrawContext& context) override;
    void SetAttributes(kyrx::ogr::Feature feature, const S57_LayerInfo& row, int index) override;
    void ShowS57ShapeInfo(Scene3D* scene) override;

    /// The glyph of each BOYSHP code 0 to 8, shared by every buoy.
    static Glyph* (&buoyGlyph)[9];
    /// The glyph of a shape code; the cube for codes without a glyph.
    static Glyph* glyphOf(int shape);

    /// How the last drawing went (for the interface's own checks and tests):
    /// the size factor applied, the glyph mode (-1 drawn as a chart point,
    /// -2 not drawn) and whether the label was shown.
    float lastSize() const { return drawnSize; }
    int lastMode() const { return drawnMode; }
    bool lastLabelled() const { return drawnLabel; }

    /// How the buoy shows in a window's view.
    enum class Shown { hidden, chartPoint, glyph };
    /// How the buoy shows and its size factor: a chart point without a
    /// view (size 1) or when the view is so far out that the glyph would be
    /// scaled more than 100 times, hidden by its scale limit, else its glyph.
    Shown shownAs(bool inView, double viewScale, float& size) const;

protected:
    /// A buoy shown as its glyph draws itself.
    bool drawsItself(const ChartBatch& batch) override;
    /// The chart point of a buoy shown as one; nothing for a hidden one.
    void addDrawing(ChartBatch& batch) override;

private:
    float drawnSize;
    int drawnMode;
    bool drawnLabel;
};

#endif
