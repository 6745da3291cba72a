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
    DrawState(const DrawState&) = delete;
    DrawState& operator=(const DrawState&) = delete;

    /// Whether the mode (a capability of glEnable) is on now.
    static bool isEnabled(GLenum mode);
    /// The number of values the open scopes will put back.
    std::size_t changes() const { return saved.size(); }

    /// The state of drawings that no window hands one (a test, a drawing
    /// made outside the frames).
    static DrawState& unattached();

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
        TextureEnvMode,
        Colour,
        Material,
        LightModelTwoSide,
        ColorMask,
        Normal,
        TextureCoordinate
    };
    /// A value as it was before a scope changed it: the item, what it is of
    /// (the mode, the texture target; 0 for the others) and the value.
    struct Saved {
        Item item;
        GLenum key;
        GLint ints[4];
        GLfloat floats[4];
    };
    /// The value in force now (of the mode, the texture target, or the face
    /// and parameter of a material as face << 16 | parameter).
    static Saved read(Item item, GLenum key = 0);
    /// Puts the value back.
    static void apply(const Saved& value);

private:
    friend class DrawStateScope;
    std::vector<Saved> saved;
};

#endif
