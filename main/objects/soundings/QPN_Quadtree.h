#ifndef KYRX_SOUNDINGS_QPN_QUADTREE_H
#define KYRX_SOUNDINGS_QPN_QUADTREE_H

#include "objects/soundings/QPN_QuadtreeNode.h"

#include <cstdio>
#include <list>
#include <unordered_map>
#include <vector>

class QPN_Data;

/// Grids soundings that arrive one by one with no extent known beforehand:
/// square leaf cells of a fixed resolution, each with one aggregator, in a
/// tree that grows upward whenever a sample falls outside it, so the first
/// sample fixes the cell lattice. Nodes above the leaves carry the mean of
/// their children; every node carries a shading normal from its same-level
/// neighbours, so any level draws as a shaded surface, row by row.
class QPN_Quadtree {
public:
    /// The level count is 8 bits wide.
    static const int maxLevels = 255;

    explicit QPN_Quadtree(double resolution);
    ~QPN_Quadtree();
    QPN_Quadtree(const QPN_Quadtree&) = delete;
    QPN_Quadtree& operator=(const QPN_Quadtree&) = delete;

    /// Adds the sample to the cell holding (x, y), making nodes as needed;
    /// false (nothing changed) for a position that is not finite or that
    /// the tree cannot grow to.
    bool AddNode(QPN_Data& sample, double x, double y);
    /// Adds the sample to every cell overlapping the rectangle, then
    /// removes the cells of that area left without a value.
    bool AddNodeToArea(QPN_Data& sample, double x0, double y0, double x1, double y1);
    QPN_QuadtreeNode* GetData(double x, double y) const { return FindNode(1, x, y); }
    QPN_QuadtreeNode* FindNode(unsigned char level, double x, double y) const;
    /// The root's level; 0 for an empty tree.
    int GetTopLevelResolution() const;

    // Drawing
    /// Draws one level as smooth-shaded triangles and restarts the
    /// progressive drawing; the normals' z is divided by the exaggeration.
    void Draw(unsigned char level, float exaggeration);
    /// Draws the next row of leaves: 1 when the last row was drawn or the
    /// tree is empty, 0 while rows remain. The rows move on in the pass of
    /// the dominant eye (0 left, 1 right) or in mono (eye 2).
    int DrawLine(int eye, int dominantEye);
    void DrawOneLine(QPN_QuadtreeNode* first, float exaggeration);
    void DrawGrid();
    void DrawValues();
    void writeTo(std::FILE* file);
    void Print();
    /// The point subtracted (in double precision) from every vertex sent,
    /// so that a tree in scene coordinates draws in a frame placed there.
    void setDrawOrigin(double x, double y, double z)
    {
        drawOrigin[0] = x, drawOrigin[1] = y, drawOrigin[2] = z;
    }

    // Inspection
    QPN_QuadtreeNode* getRoot() const { return root; }
    double levelSize(int k) const { return levelSizes[k]; }
    /// The first node of every row of a level, in the order of the rows.
    std::vector<QPN_QuadtreeNode*> rowsOf(unsigned char level) const;
    std::size_t nodeCount() const { return nodes; }
    /// Triangles sent by the drawing calls since the tree was made.
    long trianglesDrawn() const { return triangles; }

    float gridScale;
    float gridStep;

private:
    struct Row {
        QPN_QuadtreeNode* first;
        long long key;
    };
    struct Level {
        std::list<Row> rows;
        std::unordered_map<long long, std::list<Row>::iterator> byKey;
    };

    QPN_QuadtreeNode* NewNode();
    bool inside(const QPN_QuadtreeNode* node, double x, double y) const;
    static int quadrant(const QPN_QuadtreeNode* node, double x, double y);
    QPN_QuadtreeNode* child(QPN_QuadtreeNode* node, int q);
    bool ExpandTree(double x, double y);
    void AddNodeToSubArea(QPN_QuadtreeNode* node, QPN_Data& sample, double x0, double y0, double x1, double y1);
    QPN_QuadtreeNode* CleanArea(QPN_QuadtreeNode* node, double x0, double y0, double x1, double y1);
    void UpdateValues(QPN_QuadtreeNode* node);
    void UpdateNormal(QPN_QuadtreeNode* node);
    void UpdateList(QPN_QuadtreeNode* node);
    QPN_QuadtreeNode* UpdateNodeLink(unsigned char level, double x, double y, QPN_QuadtreeNode* node, char direction);
    void DeleteFromList(QPN_QuadtreeNode* node);
    void newRoot(QPN_QuadtreeNode* node);
    Level& levelOf(unsigned char level);
    long long rowKey(const QPN_QuadtreeNode* node) const;
    void deleteSubtree(QPN_QuadtreeNode* node);
    void sendVertex(const QPN_QuadtreeNode* node, float exaggeration);
    template <class F>
    void eachNode(QPN_QuadtreeNode* node, F&& f);

    QPN_QuadtreeNode* root;
    /// Levels by number: levels[L - 1] holds the rows of level L.
    std::vector<Level> levels;
    double levelSizes[256];
    double originY;
    double drawOrigin[3] = {0, 0, 0};
    /// Progressive drawing: the next row of level 1 (valid while drawing).
    std::list<Row>::iterator rowCursor;
    bool drawing;
    std::size_t nodes;
    long triangles;
};

#endif
