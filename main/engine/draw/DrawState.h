#ifndef KYRX_ENGINE_DRAWSTATE_H
#define KYRX_ENGINE_DRAWSTATE_H

#include <GL/glew.h>

#include <cstddef>
#include <vector>

/// The OpenGL modes and attributes of a window's frames as the drawings
/// change them: a drawing changes them through a scope (DrawStateScope),
/// which records here each value it replaces and puts it back when it ends;
/// scopes nest, each putting back its own changes. The values are read
/// from OpenGL at the change, so what other drawing set before is what a
/// scope puts back. One thread, the one whose context is current, draws.
class DrawState {
public:
    DrawState() = default;
    /// Guards still open on the state change nothing any more.
    ~DrawState();
    DrawState(const DrawState&) = delete;
    DrawState& operator=(const DrawState&) = delete;

    /// Whether the mode (a capability of glEnable) is on now.
    static bool isEnabled(GLenum mode);
    /// The number of values the open scopes will put back.
    std::size_t changes() const { return saved.size(); }

    /// The state of drawings that no window hands one (a test, a drawing
    /// made outside the frames).
    static DrawState& unattached();
    /// The state of the innermost guard open now, or unattached(): for a
    /// helper that changes the state within a drawing that holds no
    /// context (a texture enabled over an object's geometry).
    static DrawState& current();

    /// The kinds of value a scope changes.
    enum class Item : unsigned char {
        Mode,
        BlendFunc,
        LineWidth,
        PointSize,
        PolygonMode,
        ColorMaterial,
        DepthMask,
        DepthFunc,
        AlphaFunc,
        ShadeModel,
        LineStipple,
        PolygonOffset,
        CullFace,
        Texture,
        TextureEnv,
        Colour,
        Material,
        LightModelTwoSide,
        ColorMask,
        Normal,
        TextureCoordinate,
        TextureGen,
        TextureMatrix,
        ActiveTexture
    };
    /// A value as it was before a scope changed it: the item, what it is of
    /// (the mode, the texture target, the parameter of the texture
    /// environment, the coordinate generated; 0 for the others), the
    /// texture unit it belongs to (0 for what belongs to none) and the
    /// value.
    struct Saved {
        Item item;
        GLenum key;
        GLenum unit;
        GLint ints[4];
        GLfloat floats[4];
    };
    /// The value in force now (of the mode, the texture target, the
    /// parameter of the texture environment (GL_TEXTURE_ENV_MODE,
    /// GL_COMBINE_RGB, ...), the coordinate generated (GL_S, GL_T, ...),
    /// or the face and parameter of a material as face << 16 | parameter);
    /// of the active texture unit for what each unit has of its own.
    /// The TextureMatrix item is the texture matrix pushed on its stack.
    static Saved read(Item item, GLenum key = 0);
    /// Puts the value back (on the unit it belongs to: the active unit is
    /// left as it is); for TextureMatrix, pops the matrix.
    static void apply(const Saved& value);

private:
    friend class DrawStateScope;
    std::vector<Saved> saved;
};

#endif
