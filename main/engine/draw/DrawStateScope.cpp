/*
 * Changes OpenGL state so that each change can be undone. A typical setter reads the value in
 * force, returns if it is already the wanted one, and otherwise saves the old value before the GL
 * call. The guards on one DrawState share its saved vector as a stack: each owns the entries from
 * its mark_ up and pops back to that mark when it ends, so inner guards must end first. A separate
 * list of open guards lets DrawState find the innermost one and detach those that outlive it.
 */
#include "engine/draw/DrawStateScope.h"

#include "engine/draw/DrawContext.h"

#include <algorithm>
#include <vector>

using Item = DrawState::Item;
using Saved = DrawState::Saved;

namespace {

// The guards open now, innermost last; kept to the very end of the
// process, past the states that end with it.
std::vector<DrawStateScope*>& openGuards()
{
    static std::vector<DrawStateScope*>* const guards = new std::vector<DrawStateScope*>;
    return *guards;
}

} // namespace

DrawState& DrawState::current()
{
    const std::vector<DrawStateScope*>& guards = openGuards();
    // Walks from the innermost guard outwards, skipping guards whose state has already ended.
    for (auto g = guards.rbegin(); g != guards.rend(); ++g)
        if ((*g)->state_) return *(*g)->state_;
    return unattached();
}

DrawState::~DrawState()
{
    // Detached guards find state_ null, so their later restore does nothing; the values still
    // saved go with the vector, unapplied.
    for (DrawStateScope* g : openGuards())
        if (g->state_ == this) g->state_ = nullptr;
}

// mark_ is the number of values already saved: if outer guards hold 3, this guard's entries start
// at index 3.
DrawStateScope::DrawStateScope(DrawState& state) : state_(&state), mark_(state.saved.size())
{
    openGuards().push_back(this);
}

DrawStateScope::DrawStateScope(const DrawContext& context) : DrawStateScope(context.state()) {}

DrawStateScope::~DrawStateScope()
{
    restore();
    std::vector<DrawStateScope*>& guards = openGuards();
    // Searched from the back, since the guard ending is usually the innermost. A reverse
    // iterator's base() lies one past its element, hence std::next: with A, B, C open and C found,
    // at.base() is the end and std::next(at).base() is C.
    const auto at = std::find(guards.rbegin(), guards.rend(), this);
    if (at != guards.rend()) guards.erase(std::next(at).base());
}

void DrawStateScope::restore()
{
    if (!state_)
        return;
    // Last saved goes back first, which pairs texture matrix pops with their pushes. Entries of
    // inner guards on the same state lie above mark_ and go too. Afterwards the guard can be used
    // again, saving afresh.
    while (state_->saved.size() > mark_) {
        DrawState::apply(state_->saved.back());
        state_->saved.pop_back();
    }
}

bool DrawStateScope::holds(const Saved& value) const
{
    // A guard whose state has ended keeps nothing.
    if (!state_)
        return true;
    // Starts at mark_, so a value an outer guard holds is saved again here. If the outer guard
    // took the line width from 1 to 2 and this one takes it to 3, this one puts back 2 and the
    // outer one 1.
    for (std::size_t i = mark_; i < state_->saved.size(); ++i) {
        const Saved& s = state_->saved[i];
        if (s.item == value.item && s.key == value.key && s.unit == value.unit)
            return true;
    }
    return false;
}

// Only the first value per item, key and unit is kept: for a width of 1 set to 2 and then to 3,
// the 2 is dropped and 1 comes back. With no state, holds answers true, which keeps the push off a
// null pointer.
void DrawStateScope::save(const Saved& before)
{
    if (!holds(before))
        state_->saved.push_back(before);
}

void DrawStateScope::set(GLenum mode, bool on)
{
    const Saved s = DrawState::read(Item::Mode, mode);
    if ((s.ints[0] != 0) == on)
        return;
    save(s);
    if (on)
        glEnable(mode);
    else
        glDisable(mode);
}

void DrawStateScope::keep(GLenum mode) { save(DrawState::read(Item::Mode, mode)); }

void DrawStateScope::keep(Item item, GLenum key) { save(DrawState::read(item, key)); }

void DrawStateScope::blendFunc(GLenum source, GLenum destination)
{
    const Saved s = DrawState::read(Item::BlendFunc);
    const GLint src = static_cast<GLint>(source), dst = static_cast<GLint>(destination);
    // glBlendFunc sets colour and alpha factors alike, so all four must match; a separate alpha
    // function in force counts as a difference.
    if (s.ints[0] == src && s.ints[1] == dst && s.ints[2] == src && s.ints[3] == dst)
        return;
    save(s);
    glBlendFunc(source, destination);
}

void DrawStateScope::lineWidth(GLfloat width)
{
    const Saved s = DrawState::read(Item::LineWidth);
    if (s.floats[0] == width)
        return;
    save(s);
    glLineWidth(width);
}

void DrawStateScope::pointSize(GLfloat size)
{
    const Saved s = DrawState::read(Item::PointSize);
    if (s.floats[0] == size)
        return;
    save(s);
    glPointSize(size);
}

void DrawStateScope::polygonMode(GLenum face, GLenum mode)
{
    const Saved s = DrawState::read(Item::PolygonMode);
    const GLint m = static_cast<GLint>(mode);
    // The face not named keeps its own mode in the comparison. With front filled and back as
    // lines, asking for lines on GL_BACK changes nothing, while asking for them on GL_FRONT saves
    // both modes.
    const GLint front = face == GL_BACK ? s.ints[0] : m;
    const GLint back = face == GL_FRONT ? s.ints[1] : m;
    if (front == s.ints[0] && back == s.ints[1])
        return;
    save(s);
    glPolygonMode(face, mode);
}

void DrawStateScope::colorMaterial(GLenum face, GLenum parameter)
{
    const Saved s = DrawState::read(Item::ColorMaterial);
    if (s.ints[0] == static_cast<GLint>(face) && s.ints[1] == static_cast<GLint>(parameter))
        return;
    save(s);
    glColorMaterial(face, parameter);
}

void DrawStateScope::depthMask(bool write)
{
    const Saved s = DrawState::read(Item::DepthMask);
    if ((s.ints[0] != 0) == write)
        return;
    save(s);
    glDepthMask(write ? GL_TRUE : GL_FALSE);
}

void DrawStateScope::depthFunc(GLenum function)
{
    const Saved s = DrawState::read(Item::DepthFunc);
    if (s.ints[0] == static_cast<GLint>(function))
        return;
    save(s);
    glDepthFunc(function);
}

void DrawStateScope::alphaFunc(GLenum function, GLfloat reference)
{
    const Saved s = DrawState::read(Item::AlphaFunc);
    if (s.ints[0] == static_cast<GLint>(function) && s.floats[0] == reference)
        return;
    save(s);
    glAlphaFunc(function, reference);
}

void DrawStateScope::shadeModel(GLenum model)
{
    const Saved s = DrawState::read(Item::ShadeModel);
    if (s.ints[0] == static_cast<GLint>(model))
        return;
    save(s);
    glShadeModel(model);
}

void DrawStateScope::lineStipple(GLint factor, GLushort pattern)
{
    const Saved s = DrawState::read(Item::LineStipple);
    if (s.ints[0] == factor && static_cast<GLushort>(s.ints[1]) == pattern)
        return;
    save(s);
    glLineStipple(factor, pattern);
}

void DrawStateScope::polygonOffset(GLfloat factor, GLfloat units)
{
    const Saved s = DrawState::read(Item::PolygonOffset);
    if (s.floats[0] == factor && s.floats[1] == units)
        return;
    save(s);
    glPolygonOffset(factor, units);
}

void DrawStateScope::cullFace(GLenum face)
{
    const Saved s = DrawState::read(Item::CullFace);
    if (s.ints[0] == static_cast<GLint>(face))
        return;
    save(s);
    glCullFace(face);
}

void DrawStateScope::bindTexture(GLenum target, GLuint texture)
{
    const Saved s = DrawState::read(Item::Texture, target);
    if (static_cast<GLuint>(s.ints[0]) == texture)
        return;
    save(s);
    glBindTexture(target, texture);
}

void DrawStateScope::keepTexture(GLenum target) { save(DrawState::read(Item::Texture, target)); }

void DrawStateScope::textureEnv(GLenum parameter, GLint value)
{
    const Saved s = DrawState::read(Item::TextureEnv, parameter);
    if (s.ints[0] == value)
        return;
    save(s);
    glTexEnvi(GL_TEXTURE_ENV, parameter, value);
}

void DrawStateScope::textureGen(GLenum coordinate, GLint mode, const GLdouble* plane)
{
    const Saved s = DrawState::read(Item::TextureGen, coordinate);
    // The plane is held in single precision.
    bool same = s.ints[0] == mode;
    // Narrowing the plane first matters: 0.1 as a double never equals 0.1 as a float, so an
    // unchanged plane would look new on every call.
    for (int i = 0; i < 4; ++i) same = same && s.floats[i] == static_cast<GLfloat>(plane[i]);
    if (same)
        return;
    save(s);
    glTexGeni(coordinate, GL_TEXTURE_GEN_MODE, mode);
    glTexGendv(coordinate, GL_OBJECT_PLANE, plane);
}

void DrawStateScope::pushTextureMatrix(const std::function<void()>& change)
{
    // Without a state nothing would pop the matrix, so nothing is pushed and change is not run.
    if (!state_)
        return;
    // Each push is popped: it is never held already.
    state_->saved.push_back(DrawState::read(Item::TextureMatrix));
    GLint mode = GL_MODELVIEW;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    glMatrixMode(GL_TEXTURE);
    // The push copies the top matrix, so change alters the copy and the pop brings back the
    // original.
    glPushMatrix();
    change();
    glMatrixMode(static_cast<GLenum>(mode));
}

void DrawStateScope::activeTexture(GLenum unit)
{
    const Saved s = DrawState::read(Item::ActiveTexture);
    if (static_cast<GLenum>(s.ints[0]) == unit)
        return;
    save(s);
    glActiveTexture(unit);
}

void DrawStateScope::material(GLenum face, GLenum parameter, const GLfloat* values)
{
    // The key packs face and parameter, so front and back are saved apart: GL_FRONT (0x0404) with
    // GL_DIFFUSE (0x1201) gives 0x04041201.
    const Saved s = DrawState::read(Item::Material, face << 16 | parameter);
    // values must point to four floats, since all four are compared.
    if (std::equal(s.floats, s.floats + 4, values))
        return;
    save(s);
    glMaterialfv(face, parameter, values);
}

void DrawStateScope::lightModelTwoSide(bool twoSided)
{
    const Saved s = DrawState::read(Item::LightModelTwoSide);
    if ((s.ints[0] != 0) == twoSided)
        return;
    save(s);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, twoSided ? GL_TRUE : GL_FALSE);
}

void DrawStateScope::colorMask(bool red, bool green, bool blue, bool alpha)
{
    const Saved s = DrawState::read(Item::ColorMask);
    if ((s.ints[0] != 0) == red && (s.ints[1] != 0) == green && (s.ints[2] != 0) == blue && (s.ints[3] != 0) == alpha)
        return;
    save(s);
    glColorMask(red ? GL_TRUE : GL_FALSE, green ? GL_TRUE : GL_FALSE, blue ? GL_TRUE : GL_FALSE,
                alpha ? GL_TRUE : GL_FALSE);
}

void DrawStateScope::keepColour() { keep(Item::Colour); }

void DrawStateScope::colour(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha)
{
    // No comparison here: the colour is saved once per guard and sent on every call.
    keepColour();
    glColor4f(red, green, blue, alpha);
}

void DrawStateScope::keepNormal() { keep(Item::Normal); }

void DrawStateScope::normal(GLfloat x, GLfloat y, GLfloat z)
{
    keepNormal();
    glNormal3f(x, y, z);
}

void DrawStateScope::keepCurrent()
{
    keep(Item::Colour);
    keep(Item::Normal);
    keep(Item::TextureCoordinate);
}
