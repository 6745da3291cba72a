/*
 * Reads a block's base point and entities, and draws those entities for the inserts that name it.
 * Reading takes three steps that share the current pair: the header pairs, the entities up to
 * ENDBLK, then that record's own pairs. During a draw the colour found on entry is held in a
 * member, which beforePiece sets again so that one entity's colour does not carry over to the
 * next.
 */
#include "objects/dxf/DXF_BLOCK.h"

#include "engine/model/ObjectType.h"
#include "objects/dxf/DXF.h"
#include "objects/dxf/DXF_INSERT.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>

DXF_BLOCK::DXF_BLOCK() : SimpleObjectCollection(1, 513) {}

DXF_BLOCK::~DXF_BLOCK() = default;

void DXF_BLOCK::registerType() { ObjectType<DXF_BLOCK>::registerAs("DXF_BLOCK", "", defaultContextMenu); }

ObjectRegistrationEntry* DXF_BLOCK::getRegistrationEntry() { return ObjectType<DXF_BLOCK>::entry(); }

int DXF_BLOCK::readFrom(std::FILE*)
{
    while (groupCode != 0 && !atEnd()) {
        if (!processEntry() && (groupCode == 10 || groupCode == 20 || groupCode == 30))
            basePoint[groupCode / 10 - 1] = static_cast<float>(realValue());
        readNext();
    }
    while (!atEnd() && valueString != "ENDBLK") {
        if (groupCode != 0) {
            readNext();
            continue;
        }
        DXF_entity* entity = processEntity();
        if (!entity) continue;
        if (drawing) drawing->placeInBlock(entity);
        addObject(entity);
    }
    // The current pair is still (0, ENDBLK); without this step past it the loop would stop at once
    // on its code 0.
    if (readNext() == 0)
        while (groupCode != 0 && readNext() == 0) {
        }
    return 0;
}

void DXF_BLOCK::DrawLowRes(float detail, const DrawContext& context)
{
    // The colour of an enclosing drawing of this block is kept aside, so
    // that it comes back however the inserts nest.
    float outer[4];
    std::copy(insertColour, insertColour + 4, outer);
    glGetFloatv(GL_CURRENT_COLOR, insertColour);
    SimpleObjectCollection::DrawLowRes(detail, context);
    std::copy(outer, outer + 4, insertColour);
}

void DXF_BLOCK::beforePiece() { glColor4fv(insertColour); }
