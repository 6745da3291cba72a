#ifndef KYRX_OBJECTS_CURTAINS_CURTAIN_H
#define KYRX_OBJECTS_CURTAINS_CURTAIN_H

#include "engine/model/Object.h"
#include "objects/curtains/ColorTable.h"
#include "objects/curtains/ColumnData.h"
#include "objects/curtains/Panel.h"

#include "kyrx/math/Point.h"

#include <cstdio>
#include <vector>

/// A vertical section of data hanging below a path through the scene: a
/// series of columns, each at a horizontal position with the height of its
/// first sample and a run of coloured samples one depth interval apart going
/// down. The samples are colour-table indices (CLUT) or RGB or RGBA colours.
/// It is drawn as a band of textured vertical quadrilaterals that follows
/// the path, grouped into panels of at most 512 columns. Read from a
/// "CURTAIN" keyword file (extension "ctn"); it cannot be saved.
class Curtain : public Object {
public:
    enum CurtainKeyword { CLUT = 7,
                          RGB,
                          RGBA,
                          USE_LIGHTING,
                          XY_ONLY,
                          NCOLS,
                          Z_STEP,
                          NTH };
    static const char* const CurtainNames[];
    /// Columns of one panel at most.
    static const int panelWidth = 512;

    Curtain();
    ~Curtain() override;
    /// Registers "Curtain" (extension "ctn"), once.
    static void registerType();
    ObjectRegistrationEntry* getRegistrationEntry() override;

    int readFrom(std::FILE* file) override;
    int processField(int keyword, char** fields) override;
    /// Read only: a curtain is not written back; its saves are refused,
    /// saying why, before any file is opened.
    bool writesOwnFormat() const override { return false; }
    int writeTo(std::FILE* file) override;

    void DrawLowRes(float detail, const DrawContext& context) override;
    int DrawHighRes(int pass, const DrawContext& context) override;
    void ResetHighRes() override;
    void useNewHeightExaggeration(float exaggeration) override;
    float GetHeightAt(double x, double y, double* height, unsigned char flag) override;
    void UpdateTexture(boost::shared_ptr<TextureMap>& texture) override;
    using Object::UpdateTexture;

    /// The summary of the load on the standard output.
    void Print();

    void CalculateNormals();
    /// Groups the columns into panels; false when memory ran out.
    bool BuildPanelSurfaces();
    /// The vertices of a panel whose first column is start; false when the
    /// panel has no room for them.
    bool BuildSegments(Panel& panel, int start);
    void BuildPanelTexture(Panel& panel);
    void DrawPanel(Panel& panel, int stride, const DrawContext& context);
    /// The number of columns a quadrilateral spans at a detail.
    int strideFor(float detail) const;

    /// Two hexadecimal digits as a byte, -1 when either is not one.
    static int fromhex(const char* text);

    int getDataType() const { return dataType; }
    bool getUseLighting() const { return useLighting; }
    bool isXYOnly() const { return xyOnly; }
    double getZStep() const { return zStep; }
    int getNumColumns() const { return nCols; }
    const std::vector<ColumnData>& getColumns() const { return columns; }
    const std::vector<kyrx::Point<double>>& getColumnPositions() const { return columnPositions; }
    const std::vector<Panel>& getPanels() const { return panels; }
    double getPathLength() const { return pathLength; }
    double getMeanInterval() const { return meanInterval; }
    const ColorTable& getColorTable() const { return colorTable; }
    void setFirstPanel(int first) { firstPanel = first; }

private:
    /// Reads the column lines; false (with the message) on the first fault.
    bool readColumns();
    /// The vertex between columns c - 1 and c (extrapolated at both ends).
    void boundary(int c, float* vertex) const;
    void releasePanels();

    int dataType;
    bool useLighting;
    int firstPanel;
    bool xyOnly;
    double zStep;
    int nCols;
    std::vector<ColumnData> columns;
    std::vector<kyrx::Point<double>> columnPositions;
    int nPanels;
    std::vector<Panel> panels;
    double pathLength;
    double meanInterval;
    ColorTable colorTable;
    /// The extent of the columns as read: x, y, the highest top and the
    /// lowest bottom of the samples.
    double extent[6];
};

#endif
