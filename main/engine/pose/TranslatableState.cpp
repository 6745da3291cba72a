#include "engine/pose/TranslatableState.h"

#include "engine/pose/ViewQueries.h"
#include "kyrx/glo/Immediate.h"

TranslatableState::TranslatableState(PosableStateUser* user, std::string name) : PosableStateBase(user, name) {}

TranslatableState::TranslatableState(PosableStateBase* existing, unsigned char takeOver)
    : PosableStateBase(existing)
{
    if (takeOver && existing)
        replace(existing);
}

TranslatableState::~TranslatableState() = default;

long TranslatableState::supportMask(long mask)
{
    if (mask & PoseMask::Current)
        return mask & PoseMask::CurrentPosition;
    if (mask & PoseMask::Home)
        return mask & (PoseMask::Home | PoseMask::Position);
    return 0;
}

PosableStateInfo* TranslatableState::pointerForMask(long mask)
{
    askingPointerForSet = false;
    if (mask & (PoseMask::Orientation | PoseMask::Scale))
        return nullptr;
    if (mask & PoseMask::Current)
        return &current;
    if (mask & PoseMask::Home) {
        if (!home) home.reset(new PosableStateInfo);
        return home.get();
    }
    return nullptr;
}

kyrx::Vector<double, 3> TranslatableState::drawTranslation(ViewManager* view)
{
    kyrx::Vector<double, 3> t = current.position;
    if (view)
        t = t - ViewQueries::installed().referencePoint(view);
    return t;
}

void TranslatableState::applyTransforms(ViewManager* view)
{
    kyrx::glo::Translate(drawTranslation(view));
}
