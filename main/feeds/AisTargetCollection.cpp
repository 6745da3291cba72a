#include "feeds/AisTargetCollection.h"

#include "feeds/Ais.h"

#include <GL/gl.h>

AisTargetCollection::AisTargetCollection() : ObjectCollection(1, 513)
{
    SetLabel("AIS_Targets");
}

AisTargetCollection::~AisTargetCollection()
{
    Ais::targetsGone(this);
}

bool AisTargetCollection::SaveXMLelement(XmlElement&, const boost::filesystem::path&)
{
    return true;
}

void AisTargetCollection::childLeft(Object* child)
{
    Ais::targetLeft(this, child);
}

void AisTargetCollection::DrawObjectLowRes(Object* child, float detail, const DrawContext& context)
{
    // While the collection is drawn for picking, the name on top of the
    // stack is its own part's: each target takes that place in turn.
    if (picking) glLoadName(static_cast<GLuint>(child->getPickID()));
    ObjectCollection::DrawObjectLowRes(child, detail, context);
}

int AisTargetCollection::pickAction(unsigned short action, InputInfo* info, unsigned* names, int count)
{
    if (names && names[0] > 0) {
        Object* target = dynamic_cast<Object*>(Pickable::find(names[1]));
        if (target && target->getParent() == this && (target->getPickMask() & action)) {
            // The name of the target's own part, as its own picking gives it.
            unsigned own[2] = {1, 0};
            return target->pickAction(action, info, own, count);
        }
    }
    return ObjectCollection::pickAction(action, info, names, count);
}
