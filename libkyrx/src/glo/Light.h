#ifndef KYRX_GLO_LIGHT_H
#define KYRX_GLO_LIGHT_H

#include "kyrx/math/Color.h"
#include "kyrx/math/Vector.h"

#include <boost/shared_ptr.hpp>

namespace kyrx {
namespace glo {

/// One OpenGL light, shared by every Light that holds its light number
/// (GL_LIGHT0 + i). The last holder to go frees the number for
/// LightManager::NewLight; every holder disables the light when destroyed.
/// A light without a number (operator bool false) ignores every call.
class Light {
public:
    Light() : w(0.0f) {}
    explicit Light(float w) : w(w) {}
    explicit Light(boost::shared_ptr<unsigned int> number) : w(0.0f), light(number) {}
    Light(Light const& other) : w(other.w), light(other.light) {}
    /// Shares the other's light with a new w, and writes the light's
    /// position back with that w when its w differs.
    Light(Light const& other, float w);
    /// Takes over the other's w and light number; the light held before
    /// is dropped as by destruction (disabled).
    Light& operator=(Light const& other);
    virtual ~Light();

    explicit operator bool() const { return static_cast<bool>(light); }
    /// GL_LIGHT0 + i, or 0 for a light without a number.
    unsigned GetNumber() const { return light ? *light : 0u; }

    void Enable(bool enable = true);
    void Disable();
    void Ambient(kyrx::Color const& color);
    void Diffuse(kyrx::Color const& color);
    void Specular(kyrx::Color const& color);
    /// Writes (x, y, z, w): w 0 for a light at infinity, 1 for a positioned one.
    void Position(kyrx::Vector<float, 3u> const& position);

protected:
    float w;
    boost::shared_ptr<unsigned int> light;
};

class DirectionalLight : public Light {
public:
    DirectionalLight() : Light() {}
    explicit DirectionalLight(Light const& other) : Light(other, 0.0f) {}
    ~DirectionalLight() override;
};

class PositionalLight : public Light {
public:
    PositionalLight() : Light(1.0f) {}
    explicit PositionalLight(Light const& other) : Light(other, 1.0f) {}
    ~PositionalLight() override;

    void Attenuation(float constant, float linear, float quadratic);
};

/// A positioned light shining in every direction (spot cutoff 180).
class PointLight : public PositionalLight {
public:
    PointLight() = default;
    explicit PointLight(Light const& other);
    ~PointLight() override;
};

/// A positioned light with a cone; a light taken over without a cone
/// (cutoff above 90) gets a cutoff of 45 degrees.
class SpotLight : public PositionalLight {
public:
    SpotLight() = default;
    explicit SpotLight(Light const& other);
    ~SpotLight() override;

    void Direction(kyrx::Vector<float, 3u> const& direction);
    void Exponent(float exponent);
    void CutOff(float degrees);
};

} // namespace glo
} // namespace kyrx

#endif
