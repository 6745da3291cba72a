/*
 * Places a block in the drawing by scaling, turning and moving it. Reading stores the placement
 * and leaves the box at the insertion point; setBlock then binds a block and boxes its placed
 * corners. The transform exists twice, as arithmetic in place() and as OpenGL calls in Draw, and
 * both must change together or the box no longer fits the drawing.
 */
#include "objects/dxf/DXF_INSERT.h"

#include "objects/dxf/DXF_BLOCK.h"
#include "utilities/EngineContext.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdlib>

namespace {

// Shared by all inserts, so that inserts drawn from within a block count towards the same depth.
int& insertDepth = engineContext.dxfInsertDepth;

} // namespace

int DXF_INSERT::readFrom(std::FILE*)
{
    readPairs([this](int code, const char*) {
        if (!(code >= 10 && code <= 50)) return;
        const double d = realValue();
        switch (code) {
        case 10:
        case 20:
        case 30:
            insertionPoint[code / 10 - 1] = d;
            break;
        case 41:
        case 42:
        case 43:
            scale[code - 41] = d;
            break;
        case 50:
            rotation = d;
            break;
        }
    });
    setBlock(nullptr);
    return 0;
}

kyrx::Point<double> DXF_INSERT::place(const kyrx::Point<double>& p) const
{
    const float* base = block ? block->getBasePoint() : nullptr;
    const double a = rotation * 3.141592653589793 / 180.0;
    // The base point comes off first, then the scale applies, then the rotation. With base (1, 0),
    // scale 2, rotation 90 and insertion point (10, 5), block point (2, 0) gives x = 2, y = 0 and
    // lands at (10, 7).
    const double x = (p[0] - (base ? base[0] : 0)) * scale[0], y = (p[1] - (base ? base[1] : 0)) * scale[1],
                 z = (p[2] - (base ? base[2] : 0)) * scale[2];
    return kyrx::Point<double>(insertionPoint[0] + x * std::cos(a) - y * std::sin(a),
                               insertionPoint[1] + x * std::sin(a) + y * std::cos(a), insertionPoint[2] + z);
}

void DXF_INSERT::setBlock(DXF_BLOCK* b)
{
    block = b;
    bbox.set(toWorld(kyrx::Point<double>(insertionPoint[0], insertionPoint[1], insertionPoint[2])));
    if (!block) return;
    const BBox box = block->GetBoundingBox();
    // An empty block has no box to place. A flat one has no volume either but does hold entities,
    // so it goes on.
    if (!box.hasVolume() && block->IsEmpty()) return;
    std::vector<kyrx::Point<double>> corners;
    for (int i = 0; i < 8; ++i)
        corners.push_back(place(kyrx::Point<double>(i & 1 ? box.east : box.west, i & 2 ? box.north : box.south,
                                                    i & 4 ? box.top : box.bottom)));
    boxOf(corners);
}

void DXF_INSERT::Draw(float detail, const DrawContext& context)
{
    // Leaves before the depth is raised or the matrix pushed, so both stay paired with their
    // undoing below.
    if (!block || insertDepth >= maxDepth) return;
    ++insertDepth;
    glPushMatrix();
    gotoOCS();
    glTranslatef(static_cast<float>(insertionPoint[0]), static_cast<float>(insertionPoint[1]),
                 static_cast<float>(insertionPoint[2]));
    // OpenGL applies the last call to a vertex first, so base point, scale, rotation and move act
    // in the order place() uses.
    glRotatef(static_cast<float>(rotation), 0.0f, 0.0f, 1.0f);
    glScalef(static_cast<float>(scale[0]), static_cast<float>(scale[1]), static_cast<float>(scale[2]));
    const float* base = block->getBasePoint();
    glTranslatef(-base[0], -base[1], -base[2]);
    block->DrawLowRes(detail, context);
    glPopMatrix();
    --insertDepth;
}
