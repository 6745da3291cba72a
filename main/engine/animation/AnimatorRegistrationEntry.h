#ifndef KYRX_ENGINE_ANIMATORREGISTRATIONENTRY_H
#define KYRX_ENGINE_ANIMATORREGISTRATIONENTRY_H

class Animator;

/// One animator class of the registry: the name it is created under and
/// the function that makes an unnamed one with no poses.
struct AnimatorRegistrationEntry {
    const char* className;
    Animator* (*instantiate)();
};

#endif
