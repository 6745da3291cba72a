#ifndef KYRX_GLO_CONTEXT_H
#define KYRX_GLO_CONTEXT_H

#include "kyrx/glo/LightManager.h"

namespace kyrx {
namespace glo {

/// The identity of an OpenGL context, held by shared pointer; caches per
/// context (display lists of models) are keyed by weak references to it.
/// The windowing layer derives from it to make its context current.
class Context {
public:
    Context() = default;
    virtual ~Context() = default;

    /// Makes the context current; the base does nothing.
    virtual void MakeCurrent() {}

    LightManager& GetLightManager() { return lightManager; }

private:
    LightManager lightManager;
};

} // namespace glo
} // namespace kyrx

#endif
