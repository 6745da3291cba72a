#include "objects/dxf/DXF_BLOCK.h"

#include "objects/dxf/DXF.h"
#include "objects/dxf/DXF_INSERT.h"

#include <cstdlib>

namespace {

ObjectRegistrationEntry* DXF_BLOCKRegistrationEntry = nullptr;

} // namespace

DXF_BLOCK::DXF_BLOCK() : SimpleObjectCollection(1, 513) {}

DXF_BLOCK::~DXF_BLOCK() = default;

Object* DXF_BLOCK::instantiate() { return new DXF_BLOCK; }

void DXF_BLOCK::registerType()
{
    if (!DXF_BLOCKRegistrationEntry)
        DXF_BLOCKRegistrationEntry = Object::registerObject("DXF_BLOCK", "", instantiate, Object::defaultContextMenu);
}

ObjectRegistrationEntry* DXF_BLOCK::getRegistrationEntry()
{
    registerObjectTypes();
    return DXF_BLOCKRegistrationEntry;
}

int DXF_BLOCK::readFrom(std::FILE*)
{
    while (groupCode != 0 && !atEnd()) {
        if (!processEntry() && (groupCode == 10 || groupCode == 20 || groupCode == 30))
            basePoint[groupCode / 10 - 1] = static_cast<float>(std::atof(valueString.c_str()));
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
    if (readNext() == 0)
        while (groupCode != 0 && readNext() == 0) {
        }
    return 0;
}
