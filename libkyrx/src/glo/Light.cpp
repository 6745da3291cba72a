/*
 * Forwards light settings to the OpenGL light whose number sits in a shared pointer; without a
 * number no OpenGL call is made. The stored w becomes the fourth component of each position
 * written and separates directional (0) from positional (1) lights. Converting a light to another
 * kind shares its number and adjusts the state OpenGL already holds. Since destroying one holder
 * disables the light for all, call Enable after temporaries are gone.
 */
#include "kyrx/glo/Light.h"

#include <GL/glew.h>

namespace kyrx {
namespace glo {

Light::Light(Light const& other, float w) : w(w), light(other.light)
{
    if (!light)
        return;
    GLfloat position[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    glGetLightfv(*light, GL_POSITION, position);
    // A light at (0, 0, 1, 0) taken over with w 1 becomes a light at the point (0, 0, 1).
    if (position[3] != w) {
        // GL_POSITION is stored in eye coordinates: write it back under an
        // identity modelview so that it is not transformed a second time.
        position[3] = w;
        GLint mode = GL_MODELVIEW;
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        glLightfv(*light, GL_POSITION, position);
        glPopMatrix();
        // The caller's matrix mode comes back, so its next matrix calls reach the stack it had
        // chosen.
        glMatrixMode(static_cast<GLenum>(mode));
    }
}

Light& Light::operator=(Light const& other)
{
    // Assigning between holders of the same number leaves the light as it is.
    if (light && light != other.light)
        glDisable(*light);
    w = other.w;
    light = other.light;
    return *this;
}

Light::~Light()
{
    if (light)
        glDisable(*light);
}

void Light::Enable(bool enable)
{
    if (!light)
        return;
    if (enable)
        glEnable(*light);
    else
        glDisable(*light);
}

void Light::Disable()
{
    if (light)
        glDisable(*light);
}

void Light::Ambient(kyrx::Color const& color)
{
    if (light)
        glLightfv(*light, GL_AMBIENT, color.front());
}

void Light::Diffuse(kyrx::Color const& color)
{
    if (light)
        glLightfv(*light, GL_DIFFUSE, color.front());
}

void Light::Specular(kyrx::Color const& color)
{
    if (light)
        glLightfv(*light, GL_SPECULAR, color.front());
}

void Light::Position(kyrx::Vector<float, 3u> const& position)
{
    if (!light)
        return;
    GLfloat const value[4] = {position[0], position[1], position[2], w};
    // OpenGL transforms the position by the modelview matrix current at this call, so the view has
    // to be set first.
    glLightfv(*light, GL_POSITION, value);
}

DirectionalLight::~DirectionalLight() = default;

PositionalLight::~PositionalLight() = default;

void PositionalLight::Attenuation(float constant, float linear, float quadratic)
{
    if (!light)
        return;
    // Intensity is divided by constant + linear * d + quadratic * d * d: with 1, 0 and 0.25, a
    // distance of 2 gives half.
    glLightfv(*light, GL_CONSTANT_ATTENUATION, &constant);
    glLightfv(*light, GL_LINEAR_ATTENUATION, &linear);
    glLightfv(*light, GL_QUADRATIC_ATTENUATION, &quadratic);
}

PointLight::PointLight(Light const& other) : PositionalLight(other)
{
    if (light)
        glLightf(*light, GL_SPOT_CUTOFF, 180.0f);
}

PointLight::~PointLight() = default;

SpotLight::SpotLight(Light const& other) : PositionalLight(other)
{
    if (!light)
        return;
    GLfloat cutoff = 180.0f;
    glGetLightfv(*light, GL_SPOT_CUTOFF, &cutoff);
    // OpenGL accepts 0 to 90 and the special value 180, so above 90 means no cone; a cutoff of 30
    // is kept.
    if (cutoff > 90.0f)
        glLightf(*light, GL_SPOT_CUTOFF, 45.0f);
}

SpotLight::~SpotLight() = default;

void SpotLight::Direction(kyrx::Vector<float, 3u> const& direction)
{
    if (light)
        glLightfv(*light, GL_SPOT_DIRECTION, direction.front());
}

void SpotLight::Exponent(float exponent)
{
    if (light)
        glLightf(*light, GL_SPOT_EXPONENT, exponent);
}

void SpotLight::CutOff(float degrees)
{
    if (light)
        glLightf(*light, GL_SPOT_CUTOFF, degrees);
}

} // namespace glo
} // namespace kyrx
