// The drawing of a sounding quadtree: one level at once, or the leaves one
// row per call, as smooth-shaded triangles through the node centres.
#include "objects/soundings/QPN_Quadtree.h"


#include <GL/glew.h>

// The draw origin is taken off before the cast to float: near 5,000,000 a float moves in steps of
// 0.5, too coarse for small cells. An exaggeration of 0 counts as 1.
void QPN_Quadtree::sendVertex(const QPN_QuadtreeNode* n, float exaggeration)
{
    const float e = exaggeration != 0 ? exaggeration : 1.0f;
    glNormal3s(n->normal[0], n->normal[1], static_cast<GLshort>(static_cast<int>(n->normal[2] / e)));
    glVertex3f(static_cast<float>(n->centerX - drawOrigin[0]), static_cast<float>(n->centerY - drawOrigin[1]),
               static_cast<float>(n->value - drawOrigin[2]));
}

// Each square of four neighbouring centres belongs to its north-west node, which draws two
// triangles when all four exist and one when a single other corner is missing. If the north-west
// node itself is missing, the north-east one draws the remaining three through the last test.
// Fewer than three corners draw nothing.
void QPN_Quadtree::DrawOneLine(QPN_QuadtreeNode* first, float exaggeration)
{
    glBegin(GL_TRIANGLES);
    auto triangle = [&](const QPN_QuadtreeNode* a, const QPN_QuadtreeNode* b, const QPN_QuadtreeNode* c) {
        sendVertex(a, exaggeration);
        sendVertex(b, exaggeration);
        sendVertex(c, exaggeration);
        ++triangles;
    };
    for (QPN_QuadtreeNode* n = first; n; n = n->nextInRow) {
        QPN_QuadtreeNode* e = n->east;
        QPN_QuadtreeNode* s = n->south;
        if (e && !e->south && s) triangle(n, s, e);
        if (e && e->south) triangle(n, e, e->south);
        if (s && s->east) triangle(n, s, s->east);
        if (s && !n->west && s->west) triangle(n, s, s->west);
    }
    glEnd();
}

void QPN_Quadtree::Draw(unsigned char level, float exaggeration)
{
    drawing = false;
    glShadeModel(GL_SMOOTH);
    if (level == 0) level = 1;
    if (!root) return;
    const int top = root->level;
    // The top level is a single node without neighbours and would give no triangle, so the level
    // below it is the coarsest drawn: a root of level 4 turns a request for 9 into 3. A lone leaf
    // draws nothing.
    if (top <= level) level = static_cast<unsigned char>(top - 1);
    if (level == 0 || levels.size() < level) return;
    for (const Row& r : levels[level - 1].rows) DrawOneLine(r.first, exaggeration);
}

int QPN_Quadtree::DrawLine(int eye, int dominantEye)
{
    if (!root || levels.empty()) return 1;
    std::list<Row>& rows = levels[0].rows;
    if (!drawing) {
        rowCursor = rows.begin();
        drawing = true;
    }
    // DeleteFromList may have moved the cursor past the last row since the previous call.
    if (rowCursor == rows.end()) {
        drawing = false;
        return 1;
    }
    DrawOneLine(rowCursor->first, 1.0f);
    // In the other eye's pass the cursor stays, so the same row is drawn for both eyes.
    if (eye == dominantEye || eye == 2) ++rowCursor;
    if (rowCursor != rows.end()) return 0;
    drawing = false;
    return 1;
}

// Visits a node before its children, the northern ones first.
template <class F>
void QPN_Quadtree::eachNode(QPN_QuadtreeNode* node, F&& f)
{
    if (!node) return;
    f(node);
    for (int q : {0, 3, 1, 2}) eachNode(node->children[q], f);
}

void QPN_Quadtree::DrawGrid()
{
    if (!root) return;
    // The scale moves by one step per call and turns back outside the range from 0 to 5; with the
    // initial step of 0 it stays at 2.
    gridScale += gridStep;
    if (gridScale > 5.0f || !(gridScale > 0.0f)) gridStep = -gridStep;
    glColor3f(1, 1, 1);
    eachNode(root, [this](QPN_QuadtreeNode* n) {
        const double h = levelSizes[n->level - 1];
        // Squares float at their side times the scale, so each level lies twice as high as the one
        // below: at scale 2, sides of 0.5 and 1 give 1 and 2.
        const float z = static_cast<float>(levelSizes[n->level] * gridScale - drawOrigin[2]);
        const float x = static_cast<float>(n->centerX - drawOrigin[0]), y = static_cast<float>(n->centerY - drawOrigin[1]);
        const float d = static_cast<float>(h);
        glBegin(GL_LINE_LOOP);
        glVertex3f(x - d, y - d, z);
        glVertex3f(x + d, y - d, z);
        glVertex3f(x + d, y + d, z);
        glVertex3f(x - d, y + d, z);
        glEnd();
    });
}

void QPN_Quadtree::DrawValues()
{
    eachNode(root, [](QPN_QuadtreeNode* n) {
        if (n->handler) n->handler->Draw();
    });
}

void QPN_Quadtree::writeTo(std::FILE* file)
{
    eachNode(root, [file](QPN_QuadtreeNode* n) {
        if (n->handler) n->handler->writeTo(file);
    });
}

void QPN_Quadtree::Print()
{
    eachNode(root, [](QPN_QuadtreeNode*) {});
}
