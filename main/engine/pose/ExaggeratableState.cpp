/*
 * Keeps two vertical exaggeration factors, a current and a home one, as the scale of a movable
 * pose. Scale calls go through exaggerationFor, which picks the factor from the mask; the setters
 * call NotifyPose after the change, and drawing uses the current factor alone.
 */
#include "engine/pose/ExaggeratableState.h"

#include <GL/glew.h>

ExaggeratableState::ExaggeratableState(PosableStateUser* user, const char* name)
    : PosableStateBase(user, name ? name : ""),
      TranslatableState(user, name ? name : ""),
      currentExaggeration(1),
      homeExaggeration(1)
{
}

ExaggeratableState::ExaggeratableState(PosableStateBase* existing, unsigned char takeOver)
    : PosableStateBase(takeOver ? existing : nullptr),
      TranslatableState(existing, 0),
      currentExaggeration(1),
      homeExaggeration(1)
{
    if (takeOver && existing)
        replace(existing);
}

ExaggeratableState::~ExaggeratableState() = default;

// Null means that the mask lacks Scale or names neither class; the setters then do nothing and
// getScale falls back on the base. Current wins when both classes are given.
float* ExaggeratableState::exaggerationFor(long mask)
{
    if (!(mask & PoseMask::Scale))
        return nullptr;
    if (mask & PoseMask::Current)
        return &currentExaggeration;
    if (mask & PoseMask::Home)
        return &homeExaggeration;
    return nullptr;
}

void ExaggeratableState::getPoseInfo(kyrx::Point<double>& position, OrientationInfo& orientation, double& scale,
                                     long mask)
{
    if (float* e = exaggerationFor(mask))
        scale = *e;
    PosableStateBase::getPoseInfo(position, orientation, scale, mask);
}

long ExaggeratableState::supportMask(long mask)
{
    if (mask & PoseMask::Current)
        return mask & (PoseMask::Current | PoseMask::Position | PoseMask::Scale);
    if (mask & PoseMask::Home)
        return mask & (PoseMask::Home | PoseMask::Position | PoseMask::Scale);
    return 0;
}

double ExaggeratableState::getScale(long mask)
{
    if (float* e = exaggerationFor(mask))
        return *e;
    return PosableStateBase::getScale(mask);
}

void ExaggeratableState::setScale(double s, long mask)
{
    float* e = exaggerationFor(mask);
    if (!e)
        return;
    long changed = mask & PoseMask::Classes;
    // Setting 1.5 over 1.5 leaves only the class bits in changed, but NotifyPose is still called.
    if (static_cast<double>(*e) != s) {
        *e = static_cast<float>(s);
        changed |= PoseMask::Scale;
    }
    NotifyPose(changed);
}

void ExaggeratableState::scaleBy(double factor, long mask)
{
    float* e = exaggerationFor(mask);
    if (!e)
        return;
    *e = static_cast<float>(*e * factor);
    NotifyPose(mask & 0xc0c0ff);
}

void ExaggeratableState::applyTransforms(const DrawContext& context)
{
    // OpenGL applies the transform issued last to the vertices first, so what TranslatableState
    // adds is stretched in z too.
    glScaled(1, 1, currentExaggeration);
    TranslatableState::applyTransforms(context);
}
