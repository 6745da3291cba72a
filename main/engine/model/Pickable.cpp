/*
 * Gives each pickable the next number from a shared counter and forwards registration to an
 * installed table of functions. Every entry is tested before its call, so a partly filled table
 * works too.
 */
#include "engine/model/Pickable.h"

#include "utilities/EngineContext.h"

namespace {

Pickable::Picker& installedPicker()
{
    static Pickable::Picker picker;
    return picker;
}

} // namespace

int& Pickable::nextPickID = engineContext.lasting.nextPickId;

// Copies the table. Pickables constructed earlier are not enrolled afterwards.
void Pickable::installPicker(const Picker& picker)
{
    installedPicker() = picker;
}

Pickable::Pickable(unsigned short mask) : pickID(nextPickID++)
{
    // Runs before the derived constructor, so enrol must only store the pointer, not call its pure
    // virtual methods.
    if (installedPicker().enrol)
        installedPicker().enrol(this, mask);
}

Pickable::~Pickable()
{
    if (installedPicker().withdraw)
        installedPicker().withdraw(this);
}

bool Pickable::pickAsObject()
{
    return true;
}

void Pickable::respondTo(unsigned short mask)
{
    if (installedPicker().enrol)
        installedPicker().enrol(this, mask);
}

void Pickable::ignore(unsigned short mask)
{
    if (installedPicker().ignore)
        installedPicker().ignore(this, mask);
}

unsigned short Pickable::getPickMask() const
{
    return installedPicker().maskOf ? installedPicker().maskOf(static_cast<unsigned>(pickID)) : 0;
}

Pickable* Pickable::find(unsigned id)
{
    return installedPicker().find ? installedPicker().find(id) : nullptr;
}

void Pickable::forgetClick()
{
    if (installedPicker().forgetClick)
        installedPicker().forgetClick();
}
