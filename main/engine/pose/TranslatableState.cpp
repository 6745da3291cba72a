#include "engine/pose/TranslatableState.h"

#include "engine/draw/DrawContext.h"
#include "kyrx/glo/Immediate.h"

#include <mutex>
#include <unordered_map>

namespace {

// The home records of the poses that were asked for one, locked so that
// poses may come and go on any thread.
std::mutex homesLock;
std::unordered_map<const TranslatableState*, PosableStateInfo>& homes()
{
    // Never destroyed: poses of static objects may go after it.
    static auto* all = new std::unordered_map<const TranslatableState*, PosableStateInfo>;
    return *all;
}

} // namespace

TranslatableState::TranslatableState(PosableStateUser* user, std::string name) : PosableStateBase(user, name) {}

TranslatableState::TranslatableState(PosableStateBase* existing, unsigned char takeOver)
    : PosableStateBase(existing)
{
    if (takeOver && existing)
        replace(existing);
}

TranslatableState::~TranslatableState()
{
    std::lock_guard<std::mutex> lock(homesLock);
    homes().erase(this);
}

PosableStateInfo& TranslatableState::home()
{
    // A record of the map stays where it is while others come and go.
    std::lock_guard<std::mutex> lock(homesLock);
    return homes()[this];
}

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
    if (mask & PoseMask::Home)
        return &home();
    return nullptr;
}

kyrx::Vector<double, 3> TranslatableState::drawTranslation(const DrawContext& context)
{
    kyrx::Vector<double, 3> t = current.position;
    if (context.hasView())
        t = t - context.referencePoint();
    return t;
}

void TranslatableState::applyTransforms(const DrawContext& context)
{
    kyrx::glo::Translate(drawTranslation(context));
}
