#ifndef KYRX_ENGINE_WINDOWPOINTERLOCATOR_H
#define KYRX_ENGINE_WINDOWPOINTERLOCATOR_H

#include "engine/draw/PointerLocator.h"

class Window3D;

/// The pointer of a 3-D window as the drawings it hands a context find it:
/// its getCursorPosOnPlane.
class WindowPointerLocator : public PointerLocator {
public:
    explicit WindowPointerLocator(Window3D& window) : window_(window) {}

    bool pointOnPlane(double z, double& x, double& y) const override;

private:
    Window3D& window_;
};

#endif
