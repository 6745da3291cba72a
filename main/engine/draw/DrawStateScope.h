#ifndef KYRX_ENGINE_DRAWSTATESCOPE_H
#define KYRX_ENGINE_DRAWSTATESCOPE_H

#include "engine/draw/DrawState.h"

#include <functional>

class DrawContext;

/// The OpenGL modes and attributes a drawing changes, changed through this
/// guard: when the guard ends everything it changed is as it was when it
/// first changed it, and nothing else is touched. A change to the value in
/// force is no change (no call, nothing to put back). Guards nest: an inner
/// guard puts back its own changes, the outer one then its own.
///
///     void Marker::DrawLowRes(float detail, const DrawContext& context)
///     {
///         DrawStateScope state(context);
///         state.disable(GL_LIGHTING);
///         state.lineWidth(2);
///         state.colour(1, 0, 0);
///         glBegin(GL_LINES);
///         ...
///     } // lighting, line width and colour are as they were
///
/// The colour, when the guard set or kept it, comes back as the current
/// colour and, while colours are tracked (GL_COLOR_MATERIAL), as the
/// tracked material too. Not for drawing that is being compiled into a
/// display list: the values put back are read from the state in force.
///
/// What each texture unit has of its own (a texture target's mode, the
/// texture bound, the texture environment, the coordinates generated, the
/// texture matrix) is changed on the active unit and put back on that
/// unit. A guard held past the function that opened it (a texture's, from
/// its enabling to its disabling) ends before the guards around it do.
class DrawStateScope {
public:
    explicit DrawStateScope(DrawState& state);
    /// The guard on the frame's state the context refers to.
    explicit DrawStateScope(const DrawContext& context);
    ~DrawStateScope();
    DrawStateScope(const DrawStateScope&) = delete;
    DrawStateScope& operator=(const DrawStateScope&) = delete;

    /// A mode of glEnable on or off (lighting, blending, depth test, a
    /// texture target, colour tracking, a light, a clip plane, ...).
    void enable(GLenum mode) { set(mode, true); }
    void disable(GLenum mode) { set(mode, false); }
    void set(GLenum mode, bool on);
    /// Puts the mode back at the end, whatever the drawing, or a helper it
    /// calls that switches modes itself, does with it.
    void keep(GLenum mode);
    /// The same for any other item (a line width the drawing sets from
    /// record to record, the current normal it sends vertex by vertex, ...);
    /// the key as DrawState::read takes it.
    void keep(DrawState::Item item, GLenum key = 0);

    void blendFunc(GLenum source, GLenum destination);
    void lineWidth(GLfloat width);
    void pointSize(GLfloat size);
    /// GL_FRONT, GL_BACK or GL_FRONT_AND_BACK.
    void polygonMode(GLenum face, GLenum mode);
    /// What the colour tracks (glColorMaterial); colorMaterial's mode is
    /// switched with enable(GL_COLOR_MATERIAL).
    void colorMaterial(GLenum face, GLenum parameter);
    void depthMask(bool write);
    void depthFunc(GLenum function);
    void alphaFunc(GLenum function, GLfloat reference);
    void shadeModel(GLenum model);
    void lineStipple(GLint factor, GLushort pattern);
    void polygonOffset(GLfloat factor, GLfloat units);
    void cullFace(GLenum face);
    /// The texture bound to GL_TEXTURE_1D or GL_TEXTURE_2D.
    void bindTexture(GLenum target, GLuint texture);
    /// Puts the texture bound to the target back at the end, whatever the
    /// drawing binds (a texture that makes and binds itself at its first
    /// use).
    void keepTexture(GLenum target);
    /// GL_TEXTURE_ENV_MODE of the texture environment.
    void textureEnvMode(GLint mode) { textureEnv(GL_TEXTURE_ENV_MODE, mode); }
    /// A parameter of the texture environment (GL_TEXTURE_ENV_MODE,
    /// GL_COMBINE_RGB, GL_SOURCE0_ALPHA, ...).
    void textureEnv(GLenum parameter, GLint value);
    /// How coordinate (GL_S, GL_T, ...) is generated: its mode and its
    /// object plane (switched on with enable(GL_TEXTURE_GEN_S) and the like).
    void textureGen(GLenum coordinate, GLint mode, const GLdouble* plane);
    /// Pushes the texture matrix, changes it by `change` (run with the
    /// texture matrix selected; the matrix mode then is as it was) and pops
    /// it at the end.
    void pushTextureMatrix(const std::function<void()>& change);
    /// Makes the texture unit (GL_TEXTURE0, ...) the active one.
    void activeTexture(GLenum unit);
    /// A material parameter of one face (GL_FRONT or GL_BACK; glMaterialfv
    /// with GL_AMBIENT, GL_DIFFUSE, GL_SPECULAR or GL_EMISSION).
    void material(GLenum face, GLenum parameter, const GLfloat* values);
    /// Whether both faces of polygons are lit (GL_LIGHT_MODEL_TWO_SIDE).
    void lightModelTwoSide(bool twoSided);
    /// Which channels of the colour buffer are written (glColorMask).
    void colorMask(bool red, bool green, bool blue, bool alpha);
    /// Sets the current normal, and puts it back at the end.
    void normal(GLfloat x, GLfloat y, GLfloat z);
    /// Puts the current normal back at the end, whatever the drawing sets
    /// (normals given vertex by vertex).
    void keepNormal();
    /// Sets the current colour, and puts it back at the end.
    void colour(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha = 1);
    /// Puts the current colour back at the end, whatever the drawing sets.
    void keepColour();
    /// Puts the current colour, normal and texture coordinate back at the
    /// end: for drawings that send their own vertex by vertex.
    void keepCurrent();

    /// Puts back now what the guard (and any guard inside it) changed.
    void restore();

private:
    /// Whether the guard already holds the value from before it changed it
    /// (the item, of the same key and unit).
    bool holds(const DrawState::Saved& value) const;
    void save(const DrawState::Saved& before);

    friend class DrawState;

    /// Null once the state has ended (a guard held past its window).
    DrawState* state_;
    std::size_t mark_;
};

#endif
