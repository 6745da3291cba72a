/*
 * Reads single pieces of OpenGL state into Saved values and sets them again from those values.
 * read notes the item, its key and, for state that belongs to a texture unit, the unit active at
 * the time; apply goes to that unit for its work and then returns. What the ints and floats of a
 * Saved mean depends on its item, so the two switches must agree case by case. Both act on
 * whichever OpenGL context is current.
 */
#include "engine/draw/DrawState.h"

bool DrawState::isEnabled(GLenum mode) { return glIsEnabled(mode) == GL_TRUE; }

namespace {

// For states of one value only: OpenGL writes as many values as the state has, and there is room
// for one here. The zero stands if the query fails.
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

// Turns a texture target into the name its bound texture is queried by, since glGetIntegerv does
// not take the target itself.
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

// Whether the item is one of each texture unit's own.
bool ofATextureUnit(DrawState::Item item, GLenum key)
{
    using Item = DrawState::Item;
    switch (item) {
    case Item::Mode:
        // Texturing and coordinate generation are switched for each unit by itself, while a mode
        // such as GL_BLEND holds for the whole context and so depends on no unit.
        switch (key) {
        case GL_TEXTURE_1D:
        case GL_TEXTURE_2D:
        case GL_TEXTURE_3D:
        case GL_TEXTURE_CUBE_MAP:
        case GL_TEXTURE_GEN_S:
        case GL_TEXTURE_GEN_T:
        case GL_TEXTURE_GEN_R:
        case GL_TEXTURE_GEN_Q:
            return true;
        default:
            return false;
        }
    case Item::Texture:
    case Item::TextureEnv:
    case Item::TextureGen:
    case Item::TextureMatrix:
        return true;
    default:
        return false;
    }
}

// Makes the unit active for the time it lasts.
class OnUnit {
public:
    // Unit 0 means that no unit matters, which is free to use because GL_TEXTURE0 is not zero. The
    // active unit is then not even queried.
    explicit OnUnit(GLenum unit) : active(unit ? static_cast<GLenum>(integer(GL_ACTIVE_TEXTURE)) : 0)
    {
        if (unit && unit != active) {
            glActiveTexture(unit);
            switched = true;
        }
    }
    ~OnUnit()
    {
        // Only a switch that was made is undone; otherwise the active unit is left as the work in
        // between set it.
        if (switched) glActiveTexture(active);
    }
    // A copy would switch the unit back a second time.
    OnUnit(const OnUnit&) = delete;
    OnUnit& operator=(const OnUnit&) = delete;

private:
    GLenum active;
    bool switched = false;
};

} // namespace

DrawState& DrawState::unattached()
{
    // One object, made at the first call and shared by every caller that has no state of its own.
    static DrawState state;
    return state;
}

// Takes the present value of one item. The key says which one where an item has several: the mode,
// the texture target, the coordinate or the material parameter.
DrawState::Saved DrawState::read(Item item, GLenum key)
{
    // Noted now, because another unit may be active by the time the value is applied.
    const GLenum unit = ofATextureUnit(item, key) ? static_cast<GLenum>(integer(GL_ACTIVE_TEXTURE)) : 0;
    // All slots start at zero, so those an item does not use have a defined value.
    Saved s{item, key, unit, {0, 0, 0, 0}, {0, 0, 0, 0}};
    GLint* i = s.ints;
    GLfloat* f = s.floats;
    switch (item) {
    case Item::Mode:
        i[0] = isEnabled(key);
        break;
    case Item::BlendFunc:
        // Colour and alpha can have different factors, so all four are kept.
        i[0] = integer(GL_BLEND_SRC_RGB);
        i[1] = integer(GL_BLEND_DST_RGB);
        i[2] = integer(GL_BLEND_SRC_ALPHA);
        i[3] = integer(GL_BLEND_DST_ALPHA);
        break;
    case Item::LineWidth:
        f[0] = number(GL_LINE_WIDTH);
        break;
    case Item::PointSize:
        f[0] = number(GL_POINT_SIZE);
        break;
    case Item::PolygonMode:
        // OpenGL writes two values here, the front mode and then the back mode.
        glGetIntegerv(GL_POLYGON_MODE, i);
        break;
    case Item::ColorMaterial:
        i[0] = integer(GL_COLOR_MATERIAL_FACE);
        i[1] = integer(GL_COLOR_MATERIAL_PARAMETER);
        break;
    case Item::DepthMask: {
        GLboolean write = GL_TRUE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &write);
        i[0] = write == GL_TRUE;
        break;
    }
    case Item::DepthFunc:
        i[0] = integer(GL_DEPTH_FUNC);
        break;
    case Item::AlphaFunc:
        i[0] = integer(GL_ALPHA_TEST_FUNC);
        f[0] = number(GL_ALPHA_TEST_REF);
        break;
    case Item::ShadeModel:
        i[0] = integer(GL_SHADE_MODEL);
        break;
    case Item::LineStipple:
        i[0] = integer(GL_LINE_STIPPLE_REPEAT);
        i[1] = integer(GL_LINE_STIPPLE_PATTERN);
        break;
    case Item::PolygonOffset:
        f[0] = number(GL_POLYGON_OFFSET_FACTOR);
        f[1] = number(GL_POLYGON_OFFSET_UNITS);
        break;
    case Item::CullFace:
        i[0] = integer(GL_CULL_FACE_MODE);
        break;
    case Item::Texture:
        i[0] = integer(bindingOf(key));
        break;
    case Item::TextureEnv:
        // apply sets a single integer again, so this suits keys with one value, such as
        // GL_TEXTURE_ENV_MODE.
        glGetTexEnviv(GL_TEXTURE_ENV, key, i);
        break;
    case Item::TextureGen:
        glGetTexGeniv(key, GL_TEXTURE_GEN_MODE, i);
        // The plane's four coefficients fill the floats, while the mode sits in the first int.
        glGetTexGenfv(key, GL_OBJECT_PLANE, f);
        break;
    case Item::TextureMatrix:
        // Nothing is copied: the saved matrix lies on OpenGL's own texture matrix stack, and apply
        // pops it. A push on the same unit has to match that pop.
        break;
    case Item::ActiveTexture:
        i[0] = integer(GL_ACTIVE_TEXTURE);
        break;
    case Item::Colour:
        glGetFloatv(GL_CURRENT_COLOR, f);
        break;
    case Item::Material:
        // The key is the face above the parameter.
        i[0] = static_cast<GLint>(key >> 16);
        // GL_FRONT (0x0404) above GL_DIFFUSE (0x1201) makes the key 0x04041201, which splits into
        // those two again. The face must be GL_FRONT or GL_BACK, as the query does not take both
        // at once.
        i[1] = static_cast<GLint>(key & 0xffff);
        glGetMaterialfv(key >> 16, key & 0xffff, f);
        break;
    case Item::LightModelTwoSide:
        i[0] = integer(GL_LIGHT_MODEL_TWO_SIDE) ? GL_TRUE : GL_FALSE;
        break;
    case Item::ColorMask: {
        GLboolean mask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
        glGetBooleanv(GL_COLOR_WRITEMASK, mask);
        for (int k = 0; k < 4; ++k) i[k] = mask[k] == GL_TRUE;
        break;
    }
    case Item::Normal:
        glGetFloatv(GL_CURRENT_NORMAL, f);
        break;
    case Item::TextureCoordinate:
        glGetFloatv(GL_CURRENT_TEXTURE_COORDS, f);
        break;
    }
    return s;
}

// Sets one item to the value given, using the slots just as read filled them.
void DrawState::apply(const Saved& value)
{
    const GLint* i = value.ints;
    const GLfloat* f = value.floats;
    // Lasts to the end of the function, so every case below works on the saved unit.
    // Item::ActiveTexture carries unit 0 from read, so the unit it sets is not switched back here.
    const OnUnit unit(value.unit);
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
        // Slot 0 is the front and slot 1 the back; one call is enough when they agree.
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
        // The pattern is 16 bits wide, but the query gave it as an int.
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
    case Item::TextureEnv:
        glTexEnvi(GL_TEXTURE_ENV, value.key, i[0]);
        break;
    case Item::TextureGen:
        glTexGeni(value.key, GL_TEXTURE_GEN_MODE, i[0]);
        glTexGenfv(value.key, GL_OBJECT_PLANE, f);
        break;
    case Item::TextureMatrix: {
        // The matrix mode is put back after the pop, or the caller's next matrix calls would
        // change the texture matrix.
        const GLint mode = integer(GL_MATRIX_MODE);
        glMatrixMode(GL_TEXTURE);
        glPopMatrix();
        glMatrixMode(static_cast<GLenum>(mode));
        break;
    }
    case Item::ActiveTexture:
        glActiveTexture(static_cast<GLenum>(i[0]));
        break;
    case Item::Material:
        // The parameter decides how many floats are used: four for a colour, one for GL_SHININESS.
        glMaterialfv(static_cast<GLenum>(i[0]), static_cast<GLenum>(i[1]), f);
        break;
    case Item::LightModelTwoSide:
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, i[0]);
        break;
    case Item::ColorMask:
        glColorMask(i[0] ? GL_TRUE : GL_FALSE, i[1] ? GL_TRUE : GL_FALSE, i[2] ? GL_TRUE : GL_FALSE,
                    i[3] ? GL_TRUE : GL_FALSE);
        break;
    case Item::Normal:
        glNormal3fv(f);
        break;
    case Item::TextureCoordinate:
        glTexCoord4fv(f);
        break;
    case Item::Colour:
        glColor4fv(f);
        // While colours are tracked the colour is also the material; a
        // colour set equal to the one in force does not update it, but
        // tracking switched on does.
        if (glIsEnabled(GL_COLOR_MATERIAL)) {
            // Ends switched on, as it was found, so the mode itself does not change.
            glDisable(GL_COLOR_MATERIAL);
            glEnable(GL_COLOR_MATERIAL);
        }
        break;
    }
}
