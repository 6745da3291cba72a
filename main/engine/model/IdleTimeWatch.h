#ifndef KYRX_ENGINE_IDLETIMEWATCH_H
#define KYRX_ENGINE_IDLETIMEWATCH_H

class Object;

/// The objects whose history shows nothing at the scene time, and shows
/// nothing else until the time reaches one of its ends (or the edge of the
/// time it is shown around them): the idle cycle leaves them alone until
/// the scene time rises to the first such time above it or falls to the
/// first below it, and then visits them once.
class IdleTimeWatch {
public:
    /// Watches the object (instead of what it was watched for before)
    /// until the scene time rises to rising or falls to falling (an
    /// infinity: never).
    static void watch(Object& object, double rising, double falling);
    /// Watches it no more.
    static void forget(Object& object);
    /// The objects whose time the scene time has reached are watched no
    /// more and visited in the next idle visit of their collections
    /// (Object::idleOnce).
    static void wake(double time);
    /// The nearest time above the scene time at which an object wakes, and
    /// the nearest below (infinities: none).
    static double nextRising();
    static double nextFalling();
};

#endif
