#ifndef KYRX_TERRAIN_TARNFOOTPRINT_H
#define KYRX_TERRAIN_TARNFOOTPRINT_H

#include <functional>

/// What the footprint of a terrain grid needs to know of the view drawing
/// it, in scene coordinates.
struct TarnViewInfo {
    /// Frustum corner i = 4 * (right window edge) + 2 * (window row 0 edge)
    /// + (far plane).
    double corner[8][3];
    double eye[3];
    bool eyeValid;
    /// z components of the normals of the side planes through corners
    /// 0, 1, 5 and 3, 2, 7.
    double underPlaneZ;
    double abovePlaneZ;
    /// Distance from the view centre to the eye, divided by the view scale.
    double centerToEye;
    /// The view pose's orientation axis: pitch (alpha) and heading (beta).
    double alpha;
    double beta;
    /// The view pose's position and scale.
    double position[3];
    double scale;
    double pixelSize;
    double reference[3];
};

/// The view footprint of a terrain grid: the view frustum cut by the plane
/// at the grid's lowest height, split into a near part and a far part, and
/// scanned row by row into strips that span each part's left and right
/// edges, with a full-resolution patch under the viewer. Vertices are in
/// grid units (columns, rows).
class TarnFootprint {
public:
    /// A strip between row and row + step over columns [colFrom, colTo).
    typedef std::function<void(int row, int colFrom, int colTo, int step)> Strip;

    /// The grid that is drawn.
    struct Grid {
        int rows;
        int cols;
        float cellSize;
        double originX, originY, originZ;
        float scale;      // vertical scale (0 counts as 1)
        double boxBottom; // the grid's lowest and highest data
        double boxTop;
        float zoneExtension;
    };

    TarnFootprint();

    /// Computes the three footprints; false when the view sees nothing of
    /// the grid (the footprints keep their previous vertices).
    bool renderingBounds(const TarnViewInfo& view, const Grid& grid, float detail, double interactivityHint);
    /// Makes a footprint active and prepares its scan; false when it lies
    /// entirely off the grid.
    bool generateBoundingLines(int footprint, const Grid& grid);
    void calcBoundingLine(int from, int to, float& slope, float& intercept) const;
    /// Scans the active footprint from rowFrom to rowTo (-1: the last row)
    /// with the step, drawing through strip.
    void renderWithinBounds(int footprint, int step, int rowFrom, int rowTo, const TarnViewInfo& view,
                            const Grid& grid, const Strip& strip);

    float vertex(int footprint, int i, int axis) const { return footprints[footprint][i & 3][axis]; }
    void setVertex(int footprint, int i, float col, float row)
    {
        footprints[footprint][i & 3][0] = col;
        footprints[footprint][i & 3][1] = row;
    }
    int getMinRow() const { return minRow; }
    int getMaxRow() const { return maxRow; }
    bool isFull() const { return fullFootprint; }

    bool nearPatchDrawn;

private:
    float col(int i) const { return footprints[activeFootprint][i & 3][0]; }
    float row(int i) const { return footprints[activeFootprint][i & 3][1]; }
    /// The edge's column at a row (steep edges: their upper vertex's column).
    float edgeColumn(float slope, float intercept, int upper, float r) const;

    float footprints[3][4][2];
    int activeFootprint;
    bool fullFootprint;
    int minRow;
    int maxRow;
    int leftFrom, leftTo, leftDir;
    float leftSlope, leftIntercept;
    int rightFrom, rightTo, rightDir;
    float rightSlope, rightIntercept;
};

#endif
