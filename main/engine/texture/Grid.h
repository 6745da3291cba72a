#ifndef KYRX_ENGINE_GRID_H
#define KYRX_ENGINE_GRID_H

#include "engine/texture/ProceduralTexture.h"

/// One set of lines of a grid texture: divisions across and up the tile,
/// line width in pixels and colour.
struct GridElement {
    int hdivs = 10;
    int vdivs = 10;
    int linewidth = 5;
    unsigned char color[4] = {51, 51, 178, 178};
    void Print() const;
};

/// A procedural texture (kind 1) of grid lines that repeats without seams
/// and stays fixed to world coordinates: a tile border (the main grid) and
/// up to ten finer subgrids over a background, described by a ".grid"
/// keyword file (BEGIN GRID 1.0) and drawn into a mipmapped texture.
class Grid : public ProceduralTexture {
public:
    static const int maxSubgrids = 10;

    Grid();
    ~Grid() override;

    int Load() override;
    void Init() override;
    int Save(const boost::filesystem::path& path) override;
    void CreateDefault() override;
    void Print() const override;
    void Draw(bool textured) override;
    void Display(Tcl_Interp*, float, float, char*) override {}
    void InitDims() override {}

    /// Draws the grid's image at w x h pixels.
    void BuildImage(int w, int h) override;
    void clear(const unsigned char (&color)[4]);
    void drawrow(float y, int lineWidth, const unsigned char (&color)[4]);
    void drawcol(float x, int lineWidth, const unsigned char (&color)[4]);

    const GridElement& getMainGrid() const { return mainGrid; }
    int getSubgridCount() const { return subgridCount; }
    const GridElement& getSubgrid(int i) const { return *subgrids[i]; }
    float getExtentX() const { return extentX; }
    float getExtentY() const { return extentY; }

    static const char* const GridNames[];

private:
    void clearElements() override;

    GridElement mainGrid;
    int subgridCount;
    GridElement* subgrids[maxSubgrids];
};

#endif
