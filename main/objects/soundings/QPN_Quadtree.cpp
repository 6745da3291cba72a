/*
 * Grows a quadtree of averaged samples outwards from its first cell. A sample goes down from the
 * root to a leaf, whose handler aggregates it, and UpdateValues carries the new average and the
 * normals back up to the root. Nodes made on the way down are linked by UpdateList to their
 * neighbours of the same level and into west-to-east rows, which the drawing follows. Row keys
 * count from originY, so it must be set before the first node is registered.
 */
#include "objects/soundings/QPN_Quadtree.h"

#include "objects/terrain/QPN_Data.h"
#include "utilities/Report.h"

#include <cmath>
#include <string>

namespace {

// Positions beyond this are no scene coordinates: the tree would need
// more levels than it can count to reach them from a small cell.
const double farthest = 1.0e12;

bool usable(double v) { return std::isfinite(v) && std::fabs(v) < farthest; }

} // namespace

QPN_Quadtree::QPN_Quadtree(double resolution)
    : gridScale(2.0f), gridStep(0.0f), root(nullptr), originY(0), drawing(false), nodes(0), triangles(0)
{
    // A node of level L has the half side levelSizes[L - 1] and the side levelSizes[L]: a
    // resolution of 0.5 gives 0.25, 0.5, 1 and so on, so a leaf (level 1) is 0.5 wide. The 256
    // entries give level 255 its side too.
    levelSizes[0] = resolution / 2;
    for (int k = 1; k < 256; ++k) levelSizes[k] = 2 * levelSizes[k - 1];
    reportDebug("Node size: " + std::to_string(sizeof(QPN_QuadtreeNode)));
}

QPN_Quadtree::~QPN_Quadtree() { deleteSubtree(root); }

void QPN_Quadtree::deleteSubtree(QPN_QuadtreeNode* node)
{
    if (!node) return;
    for (QPN_QuadtreeNode* c : node->children) deleteSubtree(c);
    delete node;
}

QPN_QuadtreeNode* QPN_Quadtree::NewNode()
{
    ++nodes;
    return new QPN_QuadtreeNode();
}

int QPN_Quadtree::GetTopLevelResolution() const { return root ? root->level : 0; }

bool QPN_Quadtree::inside(const QPN_QuadtreeNode* node, double x, double y) const
{
    const double h = levelSizes[node->level - 1];
    return x >= node->centerX - h && x < node->centerX + h && y >= node->centerY - h && y < node->centerY + h;
}

// Points on a dividing line go east and north, in keeping with the half-open squares tested by
// inside.
int QPN_Quadtree::quadrant(const QPN_QuadtreeNode* n, double x, double y)
{
    if (n->centerX <= x) return n->centerY <= y ? 0 : 1;
    return n->centerY <= y ? 3 : 2;
}

// Tests only the root's bounds, then follows quadrant down. Null means that the point lies outside
// the root, that its branch ends above the level, or that the level is higher than the root's.
QPN_QuadtreeNode* QPN_Quadtree::FindNode(unsigned char level, double x, double y) const
{
    if (!root || !inside(root, x, y)) return nullptr;
    QPN_QuadtreeNode* n = root;
    while (n) {
        if (n->level == level) return n;
        if (n->level < level) return nullptr;
        n = n->children[quadrant(n, x, y)];
    }
    return nullptr;
}

// May resize the vector, so a reference from an earlier call must not be kept across a call for a
// higher level. Levels start at 1.
QPN_Quadtree::Level& QPN_Quadtree::levelOf(unsigned char level)
{
    if (levels.size() < level) levels.resize(level);
    return levels[level - 1];
}

long long QPN_Quadtree::rowKey(const QPN_QuadtreeNode* node) const
{
    // Rows of a level lie a side apart: counted in half sides from the
    // first sample, every row has a whole number of its own, whatever the
    // rounding of the centres reached along different branches.
    return std::llround((node->centerY - originY) / levelSizes[node->level - 1]);
}

void QPN_Quadtree::newRoot(QPN_QuadtreeNode* node)
{
    root = node;
    Level& l = levelOf(node->level);
    l.rows.push_back(Row{node, rowKey(node)});
    l.byKey[l.rows.back().key] = std::prev(l.rows.end());
}

// Returns the existing child or makes and links a new one. A new node's value stays 0 until
// UpdateValues reaches it from a leaf below.
QPN_QuadtreeNode* QPN_Quadtree::child(QPN_QuadtreeNode* node, int q)
{
    if (node->children[q]) return node->children[q];
    QPN_QuadtreeNode* c = NewNode();
    c->level = static_cast<unsigned char>(node->level - 1);
    c->parent = node;
    const double h = levelSizes[c->level - 1];
    c->centerX = node->centerX + (q == 0 || q == 1 ? h : -h);
    c->centerY = node->centerY + (q == 0 || q == 3 ? h : -h);
    node->children[q] = c;
    UpdateList(c);
    return c;
}

// Each pass puts a root twice as wide above the old one, its centre moved half an old side towards
// the point on both axes. With 0.5 cells and a first leaf at (10, 20), the point (10.6, 20.1)
// gives a root at (10.25, 20.25) covering x from 9.75 to 10.75, with the old leaf as its child 2.
// Existing centres never move.
bool QPN_Quadtree::ExpandTree(double x, double y)
{
    while (!inside(root, x, y)) {
        if (root->level >= maxLevels) return false;
        QPN_QuadtreeNode* old = root;
        const double h = levelSizes[old->level - 1];
        QPN_QuadtreeNode* top = NewNode();
        top->level = static_cast<unsigned char>(old->level + 1);
        top->value = old->value;
        int q;
        if (old->centerX <= x && old->centerY <= y) {
            top->centerX = old->centerX + h, top->centerY = old->centerY + h, q = 2;
        } else if (old->centerX <= x) {
            top->centerX = old->centerX + h, top->centerY = old->centerY - h, q = 3;
        } else if (old->centerY <= y) {
            top->centerX = old->centerX - h, top->centerY = old->centerY + h, q = 1;
        } else {
            top->centerX = old->centerX - h, top->centerY = old->centerY - h, q = 0;
        }
        top->children[q] = old;
        old->parent = top;
        newRoot(top);
    }
    return true;
}

bool QPN_Quadtree::AddNode(QPN_Data& sample, double x, double y)
{
    if (!usable(x) || !usable(y)) return false;
    if (!root) {
        levels.clear();
        originY = y;
        QPN_QuadtreeNode* leaf = NewNode();
        leaf->centerX = x;
        leaf->centerY = y;
        leaf->handler.reset(sample.NewHandler(x, y));
        if (leaf->handler) {
            leaf->handler->Add(sample);
            leaf->value = leaf->handler->GetAverage();
        }
        newRoot(leaf);
        // Clearing the levels destroyed any row that rowCursor pointed to, so a progressive
        // drawing has to start again.
        drawing = false;
        return true;
    }
    if (QPN_QuadtreeNode* leaf = GetData(x, y)) {
        if (!leaf->handler) leaf->handler.reset(sample.NewHandler(leaf->centerX, leaf->centerY));
        if (leaf->handler) leaf->handler->Add(sample);
        UpdateValues(leaf);
        return true;
    }
    if (!ExpandTree(x, y)) return false;
    QPN_QuadtreeNode* n = root;
    while (n->level > 1) n = child(n, quadrant(n, x, y));
    if (!n->handler) n->handler.reset(sample.NewHandler(n->centerX, n->centerY));
    if (n->handler) n->handler->Add(sample);
    UpdateValues(n);
    return true;
}

bool QPN_Quadtree::AddNodeToArea(QPN_Data& sample, double x0, double y0, double x1, double y1)
{
    if (!usable(x0) || !usable(y0) || !usable(x1) || !usable(y1)) return false;
    if (x1 < x0) std::swap(x0, x1);
    if (y1 < y0) std::swap(y0, y1);
    if (!root) {
        levels.clear();
        QPN_QuadtreeNode* leaf = NewNode();
        leaf->centerX = (x0 + x1) / 2;
        leaf->centerY = (y0 + y1) / 2;
        originY = leaf->centerY;
        newRoot(leaf);
        drawing = false;
    }
    double h = levelSizes[root->level - 1];
    if (x0 < root->centerX - h || y0 < root->centerY - h)
        if (!ExpandTree(x0, y0)) return false;
    // Growing for the low corner may have replaced the root, so its half side is read again.
    // Growth only adds area, so that corner stays covered.
    h = levelSizes[root->level - 1];
    if (x1 > root->centerX + h || y1 > root->centerY + h)
        if (!ExpandTree(x1, y1)) return false;
    AddNodeToSubArea(root, sample, x0, y0, x1, y1);
    root = CleanArea(root, x0, y0, x1, y1);
    return true;
}

// Enters, and creates if needed, each quadrant the rectangle reaches into. The tests are strict,
// so an edge on the dividing line does not bring in the quadrant beyond: with a centre at x =
// 10.25, x1 = 10.25 stays in the west half.
void QPN_Quadtree::AddNodeToSubArea(QPN_QuadtreeNode* node, QPN_Data& sample, double x0, double y0, double x1,
                                    double y1)
{
    if (node->level == 1) {
        if (!node->handler) node->handler.reset(sample.NewHandler(node->centerX, node->centerY));
        if (node->handler) node->handler->Add(sample);
        UpdateValues(node);
        return;
    }
    const double cx = node->centerX, cy = node->centerY;
    if (x0 < cx) {
        if (cy < y1) AddNodeToSubArea(child(node, 3), sample, x0, y0, x1, y1);
        if (y0 < cy) AddNodeToSubArea(child(node, 2), sample, x0, y0, x1, y1);
    }
    if (cx < x1) {
        if (cy < y1) AddNodeToSubArea(child(node, 0), sample, x0, y0, x1, y1);
        if (y0 < cy) AddNodeToSubArea(child(node, 1), sample, x0, y0, x1, y1);
    }
}

// Works from the leaves up, so a node's children are settled before the node itself is judged. A
// handler with a NaN average is dropped, and a node with neither handler nor children is removed.
// The result is what the parent's slot, or root, must hold afterwards.
QPN_QuadtreeNode* QPN_Quadtree::CleanArea(QPN_QuadtreeNode* node, double x0, double y0, double x1, double y1)
{
    if (!node) return nullptr;
    const double cx = node->centerX, cy = node->centerY;
    auto clean = [&](int q) {
        if (node->children[q]) node->children[q] = CleanArea(node->children[q], x0, y0, x1, y1);
    };
    if (x0 < cx) {
        if (cy < y1) clean(3);
        if (y0 < cy) clean(2);
    }
    if (cx < x1) {
        if (cy < y1) clean(0);
        if (y0 < cy) clean(1);
    }
    if (node->handler && std::isnan(node->handler->GetAverage())) node->handler.reset();
    if (node->handler || node->hasChildren()) return node;
    // The neighbours forget the node, but it keeps its own west link, which DeleteFromList uses to
    // find its predecessor in the row.
    if (node->east) node->east->west = nullptr;
    if (node->west) node->west->east = nullptr;
    if (node->south) node->south->north = nullptr;
    if (node->north) node->north->south = nullptr;
    DeleteFromList(node);
    if (node->parent) {
        // The slot must be empty before UpdateValues runs, because that reads every child the
        // parent still has.
        for (QPN_QuadtreeNode*& c : node->parent->children)
            if (c == node) c = nullptr;
        // The parent's value follows the children it keeps.
        QPN_QuadtreeNode* p = node->parent;
        delete node;
        --nodes;
        UpdateValues(p);
        return nullptr;
    }
    delete node;
    --nodes;
    return nullptr;
}

// Walks from the node to the root. A parent takes the plain mean of the children it has, so a
// child with one leaf weighs as much as a full one: 4 and 6 give 5. With no children left the old
// value stays.
void QPN_Quadtree::UpdateValues(QPN_QuadtreeNode* node)
{
    for (QPN_QuadtreeNode* n = node; n; n = n->parent) {
        if (n->handler) {
            n->value = n->handler->GetAverage();
        } else {
            double sum = 0;
            int count = 0;
            for (QPN_QuadtreeNode* c : n->children)
                if (c) sum += c->value, ++count;
            if (count) n->value = sum / count;
        }
        UpdateNormal(n);
        // The north and west neighbours build their normals from this node's value, so they change
        // with it.
        UpdateNormal(n->north);
        UpdateNormal(n->west);
    }
}

// The normal is (a, b, s) scaled to length 32767: a is the drop to the east neighbour, b the rise
// to the south one, s the distance between centres. With s = 3, a = 4 and b = 0 the length is 5
// and the normal (26213, 0, 19660). Without either neighbour it points straight up.
void QPN_Quadtree::UpdateNormal(QPN_QuadtreeNode* node)
{
    if (!node) return;
    if (!node->south || !node->east) {
        node->normal[0] = 0, node->normal[1] = 0, node->normal[2] = 32767;
        return;
    }
    const double s = levelSizes[node->level];
    const double a = node->value - node->east->value, b = node->south->value - node->value;
    const double n = std::sqrt(a * a + b * b + s * s);
    // A NaN height gives no slope: the normal points up.
    if (!std::isfinite(n) || n == 0) {
        node->normal[0] = 0, node->normal[1] = 0, node->normal[2] = 32767;
        return;
    }
    node->normal[0] = static_cast<short>(a / n * 32767);
    node->normal[1] = static_cast<short>(b / n * 32767);
    node->normal[2] = static_cast<short>(s / n * 32767);
}

// Sets one half of a two-way link and returns the found node for the caller to store as the other
// half. The direction is the side on which the found node lies, so 'n' sets its south link.
QPN_QuadtreeNode* QPN_Quadtree::UpdateNodeLink(unsigned char level, double x, double y, QPN_QuadtreeNode* node,
                                               char direction)
{
    QPN_QuadtreeNode* found = FindNode(level, x, y);
    if (!found || found->level != level) return nullptr;
    switch (direction) {
    case 'n':
        found->south = node;
        break;
    case 'e':
        found->west = node;
        break;
    case 's':
        found->north = node;
        break;
    case 'w':
        found->east = node;
        break;
    }
    return found;
}

// Probes one side away in each direction, the middle of the neighbouring square, so slight
// rounding of the centres does no harm. The node then enters its row, which stays sorted by x.
void QPN_Quadtree::UpdateList(QPN_QuadtreeNode* node)
{
    const double side = levelSizes[node->level];
    const double x = node->centerX, y = node->centerY;
    node->north = UpdateNodeLink(node->level, x, y + side, node, 'n');
    node->east = UpdateNodeLink(node->level, x + side, y, node, 'e');
    node->south = UpdateNodeLink(node->level, x, y - side, node, 's');
    node->west = UpdateNodeLink(node->level, x - side, y, node, 'w');
    Level& l = levelOf(node->level);
    const long long key = rowKey(node);
    auto found = l.byKey.find(key);
    if (found == l.byKey.end()) {
        // New rows go to the end of the list, so rows stand in order of creation, not of y.
        l.rows.push_back(Row{node, key});
        l.byKey[key] = std::prev(l.rows.end());
        return;
    }
    Row& row = *found->second;
    // Nothing lies between a node and its west neighbour.
    if (node->west) {
        node->nextInRow = node->west->nextInRow;
        node->west->nextInRow = node;
        return;
    }
    if (x < row.first->centerX) {
        node->nextInRow = row.first;
        row.first = node;
        return;
    }
    // A gap lies to the west, so the last node before x has to be searched for.
    QPN_QuadtreeNode* p = row.first;
    while (p->nextInRow && p->nextInRow->centerX < x) p = p->nextInRow;
    node->nextInRow = p->nextInRow;
    p->nextInRow = node;
}

// Needs the node's centre, west link and nextInRow intact, so it runs before the node is deleted.
// A row that loses its last node is erased with its key, which keeps every row's first node
// non-null.
void QPN_Quadtree::DeleteFromList(QPN_QuadtreeNode* node)
{
    if (levels.size() < node->level) return;
    Level& l = levels[node->level - 1];
    auto found = l.byKey.find(rowKey(node));
    if (found == l.byKey.end()) return;
    auto rowIt = found->second;
    Row& row = *rowIt;
    if (row.first == node) {
        row.first = node->nextInRow;
        if (!row.first) {
            // The progressive drawing moves past a row that goes.
            if (drawing && node->level == 1 && rowCursor == rowIt) ++rowCursor;
            l.byKey.erase(found);
            l.rows.erase(rowIt);
        }
        return;
    }
    if (node->west && node->west->nextInRow == node) {
        node->west->nextInRow = node->nextInRow;
        return;
    }
    for (QPN_QuadtreeNode* p = row.first; p; p = p->nextInRow)
        if (p->nextInRow == node) {
            p->nextInRow = node->nextInRow;
            return;
        }
}

std::vector<QPN_QuadtreeNode*> QPN_Quadtree::rowsOf(unsigned char level) const
{
    std::vector<QPN_QuadtreeNode*> firsts;
    if (level == 0 || levels.size() < level) return firsts;
    for (const Row& r : levels[level - 1].rows) firsts.push_back(r.first);
    return firsts;
}
