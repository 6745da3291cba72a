#ifndef KYRX_GLO_LIGHTMANAGER_H
#define KYRX_GLO_LIGHTMANAGER_H

#include "kyrx/math/Color.h"

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <vector>

namespace kyrx {
namespace glo {

class Light;

/// Hands out the OpenGL lights of one context. A slot is free while no
/// Light holds its light number.
class LightManager {
public:
    /// Sizes the slot table to GL_MAX_LIGHTS; new slots are free.
    void Update();

    /// A light on the first free OpenGL light (w 0), or a light without a
    /// number (false) when every light is taken.
    Light NewLight();

    static void GlobalAmbient(kyrx::Color const& color);
    static void TwoSide(bool value);
    static void LocalViewer(bool value);
    static void SeparateSpecularColor(bool value);

private:
    std::vector<boost::weak_ptr<unsigned int>> slots;
};

} // namespace glo
} // namespace kyrx

#endif
