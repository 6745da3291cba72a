#include "engine/draw/DrawState.h"

bool DrawState::isEnabled(GLenum mode) { return glIsEnabled(mode) == GL_TRUE; }

DrawState& DrawState::unattached()
{
    static DrawState state;
    return state;
}

void DrawState::apply(const Saved& value)
{
    const GLint* i = value.ints;
    const GLfloat* f = value.floats;
    switch (value.item) {
    case Item::Mode:
        if (i[0])
            glEnable(value.key);
        else
            glDisable(value.key);
        break;
    case Item::BlendFunc:
        glBlendFuncSeparate(static_cast<GLenum>(i[0]), static_cast<GLenum>(i[1]), static_cast<GLenum>(i[2]),
                            static_cast<GLenum>(i[3]));
        break;
    case Item::LineWidth:
        glLineWidth(f[0]);
        break;
    case Item::PointSize:
        glPointSize(f[0]);
        break;
    case Item::PolygonMode:
        if (i[0] == i[1]) {
            glPolygonMode(GL_FRONT_AND_BACK, static_cast<GLenum>(i[0]));
        } else {
            glPolygonMode(GL_FRONT, static_cast<GLenum>(i[0]));
            glPolygonMode(GL_BACK, static_cast<GLenum>(i[1]));
        }
        break;
    case Item::ColorMaterial:
        glColorMaterial(static_cast<GLenum>(i[0]), static_cast<GLenum>(i[1]));
        break;
    case Item::DepthMask:
        glDepthMask(i[0] ? GL_TRUE : GL_FALSE);
        break;
    case Item::DepthFunc:
        glDepthFunc(static_cast<GLenum>(i[0]));
        break;
    case Item::AlphaFunc:
        glAlphaFunc(static_cast<GLenum>(i[0]), f[0]);
        break;
    case Item::ShadeModel:
        glShadeModel(static_cast<GLenum>(i[0]));
        break;
    case Item::LineStipple:
        glLineStipple(i[0], static_cast<GLushort>(i[1]));
        break;
    case Item::PolygonOffset:
        glPolygonOffset(f[0], f[1]);
        break;
    case Item::CullFace:
        glCullFace(static_cast<GLenum>(i[0]));
        break;
    case Item::Texture:
        glBindTexture(value.key, static_cast<GLuint>(i[0]));
        break;
    case Item::TextureEnvMode:
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, i[0]);
        break;
    case Item::Material:
        glMaterialfv(static_cast<GLenum>(i[0]), static_cast<GLenum>(i[1]), f);
        break;
    case Item::Colour:
        glColor4fv(f);
        // While colours are tracked the colour is also the material; a
        // colour set equal to the one in force does not update it, but
        // tracking switched on does.
        if (glIsEnabled(GL_COLOR_MATERIAL)) {
            glDisable(GL_COLOR_MATERIAL);
            glEnable(GL_COLOR_MATERIAL);
        }
        break;
    }
}
