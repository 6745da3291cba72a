/*
 * Gives out light numbers through a table of weak pointers, one slot per OpenGL light. The
 * returned Light holds the shared pointer, so a slot expires and is free again when its last
 * holder goes; nothing is handed back. The static methods set lighting-model state and leave the
 * table alone.
 */
#include "kyrx/glo/LightManager.h"

#include "kyrx/glo/Light.h"

#include <GL/glew.h>

namespace kyrx {
namespace glo {

void LightManager::Update()
{
    GLint count = 0;
    glGetIntegerv(GL_MAX_LIGHTS, &count);
    // The table only grows, so slots in use keep their index and number.
    if (count > 0 && static_cast<std::size_t>(count) > slots.size())
        slots.resize(static_cast<std::size_t>(count));
}

Light LightManager::NewLight()
{
    // The first call queries OpenGL, so it needs a current context.
    if (slots.empty())
        Update();
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (slots[i].expired()) {
            boost::shared_ptr<unsigned int> number(
                new unsigned int(GL_LIGHT0 + static_cast<unsigned int>(i)));
            slots[i] = number;
            return Light(number);
        }
    }
    return Light();
}

void LightManager::GlobalAmbient(kyrx::Color const& color)
{
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, color.front());
}

void LightManager::TwoSide(bool value)
{
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, value ? GL_TRUE : GL_FALSE);
}

void LightManager::LocalViewer(bool value)
{
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, value ? GL_TRUE : GL_FALSE);
}

void LightManager::SeparateSpecularColor(bool value)
{
    glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, value ? GL_SEPARATE_SPECULAR_COLOR : GL_SINGLE_COLOR);
}

} // namespace glo
} // namespace kyrx
