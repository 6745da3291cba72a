#ifndef KYRX_ENGINE_POINTERLOCATOR_H
#define KYRX_ENGINE_POINTERLOCATOR_H

/// Where the pointer of the window drawn in points: the window that draws
/// provides it, and a drawing without a window has none.
/// - pointOnPlane: the scene point where the line of sight through the
///   pointer meets the horizontal plane at height z; false while the
///   pointer is outside the window or the line runs along the plane.
class PointerLocator {
public:
    virtual ~PointerLocator() = default;

    virtual bool pointOnPlane(double z, double& x, double& y) const = 0;
};

#endif
