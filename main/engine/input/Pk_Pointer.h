#ifndef KYRX_ENGINE_PK_POINTER_H
#define KYRX_ENGINE_PK_POINTER_H

/// Shapes and fills a pointer may be given; the glyph drawn is always the
/// solid double-headed arrow.
enum {
    PK_POINTER_IS_TRIANGLE = 0,
    PK_POINTER_EQ_TRIANGLE = 1,
    PK_POINTER_ARROW = 2,
};
enum {
    PK_POINTER_SOLID = 0,
    PK_POINTER_OUTLINE = 1,
};

/// The pointer glyph of a ring slider: a solid block on the ring, 20 units
/// thick, with an arrowhead on each side pointing along the ring, built to
/// the ring's radius.
class Pk_Pointer {
public:
    explicit Pk_Pointer(float size);

    void SetSize(float size) { SetVertices(size); }
    void SetPointerType(short type) { pointerType = type; }
    short getPointerType() const { return pointerType; }
    /// Draws the glyph with the current colour.
    void DrawPointer() const;

    static void SetVertex(float* destination, float x, float y, float z);
    void SetVertices(float size);

private:
    void drawArrowhead() const;

    short pointerType;
    float outerBand[6][3];
    float outerBandNormals[6][3];
    float innerTop[3][3];
    float innerBottom[3][3];
    float arrowhead[5][3];
};

#endif
