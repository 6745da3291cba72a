#ifndef KYRX_SOUNDINGS_QPN_QUADTREENODE_H
#define KYRX_SOUNDINGS_QPN_QUADTREENODE_H

#include "objects/terrain/QPN_DataHandler.h"

#include <memory>

/// One square of a sounding quadtree. Children: 0 north-east (x and y at
/// or above the centre), 1 south-east, 2 south-west, 3 north-west. The
/// neighbour links join nodes of the same level one side apart; nextInRow
/// runs east along a row. The square is half-open: [x - h, x + h) by
/// [y - h, y + h) for the half side h of its level.
struct QPN_QuadtreeNode {
    QPN_QuadtreeNode* children[4] = {nullptr, nullptr, nullptr, nullptr};
    QPN_QuadtreeNode* north = nullptr;
    QPN_QuadtreeNode* south = nullptr;
    QPN_QuadtreeNode* east = nullptr;
    QPN_QuadtreeNode* west = nullptr;
    QPN_QuadtreeNode* parent = nullptr;
    QPN_QuadtreeNode* nextInRow = nullptr;
    double centerX = 0;
    double centerY = 0;
    unsigned char level = 1;
    double value = 0;
    short normal[3] = {0, 0, 32767};
    /// The cell aggregator of a leaf.
    std::unique_ptr<QPN_DataHandler> handler;

    bool hasChildren() const { return children[0] || children[1] || children[2] || children[3]; }
};

#endif
