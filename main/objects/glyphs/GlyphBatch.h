#ifndef KYRX_OBJECTS_GLYPHS_GLYPHBATCH_H
#define KYRX_OBJECTS_GLYPHS_GLYPHBATCH_H

#include "objects/glyphs/Glyph.h"

#include <vector>

/// Many glyphs drawn as a few batches of triangles: each glyph's mesh is
/// moved and scaled into place here, coloured, and sent with the others in
/// one indexed draw, instead of one draw and two matrix changes per glyph. The
/// pixels are those of drawing each glyph in its own translated and scaled
/// frame. The batch draws when it is full, when the shading changes and at
/// flush(); the shade model is left at the last mesh's.
class GlyphBatch {
public:
    /// Where the glyphs' colour comes from: the colour in force, four bytes
    /// (RGBA) or three floats (RGB) per glyph.
    enum class Colour { Current,
                        Bytes,
                        Floats };
    explicit GlyphBatch(Colour colour);

    /// The mesh at `at`, scaled along the axes by `scale` (null: not
    /// scaled), in `colour` (four bytes or three floats, by the kind; not
    /// read for Current).
    void add(const Glyph::Mesh& mesh, const float* at, const float* scale, const void* colour);
    /// Draws what was added.
    void flush();

private:
    Colour colour;
    bool flat;
    std::vector<float> vertices;
    std::vector<float> normals;
    std::vector<unsigned> corners;
    std::vector<unsigned char> bytes;
    std::vector<float> floats;
};

#endif
