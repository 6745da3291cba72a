#include "engine/draw/DrawStateScope.h"

#include "engine/draw/DrawContext.h"

#include <algorithm>

using Item = DrawState::Item;
using Saved = DrawState::Saved;

namespace {

Saved saved(Item item, GLenum key = 0)
{
    Saved s{item, key, {0, 0, 0, 0}, {0, 0, 0, 0}};
    return s;
}

GLint integer(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

GLfloat number(GLenum name)
{
    GLfloat value = 0;
    glGetFloatv(name, &value);
    return value;
}

GLenum bindingOf(GLenum target)
{
    switch (target) {
    case GL_TEXTURE_1D:
        return GL_TEXTURE_BINDING_1D;
    case GL_TEXTURE_3D:
        return GL_TEXTURE_BINDING_3D;
    default:
        return GL_TEXTURE_BINDING_2D;
    }
}

} // namespace

DrawStateScope::DrawStateScope(DrawState& state) : state_(state), mark_(state.saved.size()) {}

DrawStateScope::DrawStateScope(const DrawContext& context) : DrawStateScope(context.state()) {}

DrawStateScope::~DrawStateScope() { restore(); }

void DrawStateScope::restore()
{
    while (state_.saved.size() > mark_) {
        DrawState::apply(state_.saved.back());
        state_.saved.pop_back();
    }
}

bool DrawStateScope::holds(Item item, GLenum key) const
{
    for (std::size_t i = mark_; i < state_.saved.size(); ++i)
        if (state_.saved[i].item == item && state_.saved[i].key == key)
            return true;
    return false;
}

void DrawStateScope::save(const Saved& before)
{
    if (!holds(before.item, before.key))
        state_.saved.push_back(before);
}

void DrawStateScope::set(GLenum mode, bool on)
{
    const bool was = glIsEnabled(mode) == GL_TRUE;
    if (was == on)
        return;
    Saved s = saved(Item::Mode, mode);
    s.ints[0] = was;
    save(s);
    if (on)
        glEnable(mode);
    else
        glDisable(mode);
}

void DrawStateScope::keep(GLenum mode)
{
    Saved s = saved(Item::Mode, mode);
    s.ints[0] = glIsEnabled(mode) == GL_TRUE;
    save(s);
}

void DrawStateScope::blendFunc(GLenum source, GLenum destination)
{
    Saved s = saved(Item::BlendFunc);
    s.ints[0] = integer(GL_BLEND_SRC_RGB);
    s.ints[1] = integer(GL_BLEND_DST_RGB);
    s.ints[2] = integer(GL_BLEND_SRC_ALPHA);
    s.ints[3] = integer(GL_BLEND_DST_ALPHA);
    const GLint src = static_cast<GLint>(source), dst = static_cast<GLint>(destination);
    if (s.ints[0] == src && s.ints[1] == dst && s.ints[2] == src && s.ints[3] == dst)
        return;
    save(s);
    glBlendFunc(source, destination);
}

void DrawStateScope::lineWidth(GLfloat width)
{
    Saved s = saved(Item::LineWidth);
    s.floats[0] = number(GL_LINE_WIDTH);
    if (s.floats[0] == width)
        return;
    save(s);
    glLineWidth(width);
}

void DrawStateScope::pointSize(GLfloat size)
{
    Saved s = saved(Item::PointSize);
    s.floats[0] = number(GL_POINT_SIZE);
    if (s.floats[0] == size)
        return;
    save(s);
    glPointSize(size);
}

void DrawStateScope::polygonMode(GLenum face, GLenum mode)
{
    Saved s = saved(Item::PolygonMode);
    glGetIntegerv(GL_POLYGON_MODE, s.ints);
    const GLint m = static_cast<GLint>(mode);
    const GLint front = face == GL_BACK ? s.ints[0] : m;
    const GLint back = face == GL_FRONT ? s.ints[1] : m;
    if (front == s.ints[0] && back == s.ints[1])
        return;
    save(s);
    glPolygonMode(face, mode);
}

void DrawStateScope::colorMaterial(GLenum face, GLenum parameter)
{
    Saved s = saved(Item::ColorMaterial);
    s.ints[0] = integer(GL_COLOR_MATERIAL_FACE);
    s.ints[1] = integer(GL_COLOR_MATERIAL_PARAMETER);
    if (s.ints[0] == static_cast<GLint>(face) && s.ints[1] == static_cast<GLint>(parameter))
        return;
    save(s);
    glColorMaterial(face, parameter);
}

void DrawStateScope::depthMask(bool write)
{
    GLboolean now = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &now);
    if ((now == GL_TRUE) == write)
        return;
    Saved s = saved(Item::DepthMask);
    s.ints[0] = now == GL_TRUE;
    save(s);
    glDepthMask(write ? GL_TRUE : GL_FALSE);
}

void DrawStateScope::depthFunc(GLenum function)
{
    Saved s = saved(Item::DepthFunc);
    s.ints[0] = integer(GL_DEPTH_FUNC);
    if (s.ints[0] == static_cast<GLint>(function))
        return;
    save(s);
    glDepthFunc(function);
}

void DrawStateScope::alphaFunc(GLenum function, GLfloat reference)
{
    Saved s = saved(Item::AlphaFunc);
    s.ints[0] = integer(GL_ALPHA_TEST_FUNC);
    s.floats[0] = number(GL_ALPHA_TEST_REF);
    if (s.ints[0] == static_cast<GLint>(function) && s.floats[0] == reference)
        return;
    save(s);
    glAlphaFunc(function, reference);
}

void DrawStateScope::shadeModel(GLenum model)
{
    Saved s = saved(Item::ShadeModel);
    s.ints[0] = integer(GL_SHADE_MODEL);
    if (s.ints[0] == static_cast<GLint>(model))
        return;
    save(s);
    glShadeModel(model);
}

void DrawStateScope::lineStipple(GLint factor, GLushort pattern)
{
    Saved s = saved(Item::LineStipple);
    s.ints[0] = integer(GL_LINE_STIPPLE_REPEAT);
    s.ints[1] = integer(GL_LINE_STIPPLE_PATTERN);
    if (s.ints[0] == factor && static_cast<GLushort>(s.ints[1]) == pattern)
        return;
    save(s);
    glLineStipple(factor, pattern);
}

void DrawStateScope::polygonOffset(GLfloat factor, GLfloat units)
{
    Saved s = saved(Item::PolygonOffset);
    s.floats[0] = number(GL_POLYGON_OFFSET_FACTOR);
    s.floats[1] = number(GL_POLYGON_OFFSET_UNITS);
    if (s.floats[0] == factor && s.floats[1] == units)
        return;
    save(s);
    glPolygonOffset(factor, units);
}

void DrawStateScope::cullFace(GLenum face)
{
    Saved s = saved(Item::CullFace);
    s.ints[0] = integer(GL_CULL_FACE_MODE);
    if (s.ints[0] == static_cast<GLint>(face))
        return;
    save(s);
    glCullFace(face);
}

void DrawStateScope::bindTexture(GLenum target, GLuint texture)
{
    Saved s = saved(Item::Texture, target);
    s.ints[0] = integer(bindingOf(target));
    if (static_cast<GLuint>(s.ints[0]) == texture)
        return;
    save(s);
    glBindTexture(target, texture);
}

void DrawStateScope::textureEnvMode(GLint mode)
{
    Saved s = saved(Item::TextureEnvMode);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, s.ints);
    if (s.ints[0] == mode)
        return;
    save(s);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, mode);
}

void DrawStateScope::material(GLenum face, GLenum parameter, const GLfloat* values)
{
    Saved s = saved(Item::Material, face << 16 | parameter);
    s.ints[0] = static_cast<GLint>(face);
    s.ints[1] = static_cast<GLint>(parameter);
    glGetMaterialfv(face, parameter, s.floats);
    if (std::equal(s.floats, s.floats + 4, values))
        return;
    save(s);
    glMaterialfv(face, parameter, values);
}

void DrawStateScope::keepColour()
{
    if (holds(Item::Colour, 0))
        return;
    Saved s = saved(Item::Colour);
    glGetFloatv(GL_CURRENT_COLOR, s.floats);
    state_.saved.push_back(s);
}

void DrawStateScope::colour(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha)
{
    keepColour();
    glColor4f(red, green, blue, alpha);
}
