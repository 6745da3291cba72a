#include "engine/model/Pickable.h"

#include "engine/input/PickInteractor.h"

int Pickable::nextPickID = 1;

Pickable::Pickable(unsigned short mask) : pickID(nextPickID++)
{
    PickInteractor::getInstance()->registerPickableObject(this, mask);
}

Pickable::~Pickable()
{
    if (PickInteractor* picker = PickInteractor::existingInstance())
        picker->removePickableObject(this);
}

bool Pickable::pickAsObject()
{
    return true;
}

void Pickable::respondTo(unsigned short mask)
{
    PickInteractor::getInstance()->registerPickableObject(this, mask);
}

void Pickable::ignore(unsigned short mask)
{
    PickInteractor::getInstance()->removePickableObject(this, mask);
}

unsigned short Pickable::getPickMask() const
{
    return PickInteractor::getInstance()->maskOf(static_cast<unsigned>(pickID));
}

Pickable* Pickable::find(unsigned id)
{
    return PickInteractor::getInstance()->find(id);
}
