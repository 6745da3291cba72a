#ifndef KYRX_OBJECTS_GLYPHS_GLYPH_H
#define KYRX_OBJECTS_GLYPHS_GLYPH_H

#include "math/Point.h"

/// A small fixed 3-D shape drawn at the origin of the current modelview
/// matrix in the current colour: solid (mode 0, with normals for lighting)
/// or as a two-layer 16 x 16 marker bitmap, at the raster position of the
/// origin (mode 1) or in the window's 2-D overlay (mode 2). A detail value
/// above 0.1 selects coarser geometry. Every shape builds its geometry once,
/// when made, and holds no OpenGL objects, so glyphs may be made before any
/// context exists.
class Glyph {
public:
    virtual ~Glyph();
    virtual void draw(float detail, int mode) = 0;

    /// The unit normal of the triangle a, b, c, z differences scaled by zScale.
    static void CalcNormal(const kyrx::Point<double>& a, const kyrx::Point<double>& b, const kyrx::Point<double>& c,
                           double* normal, float zScale);

    /// A 16 x 16 bitmap: 16 rows, bottom row first, the leftmost pixel in
    /// the most significant bit.
    typedef unsigned short Bitmap[16];

protected:
    /// Draws the marker of the two bitmaps at the origin; false when the
    /// origin has no valid raster position.
    static bool drawMarker(const Bitmap& filling, const Bitmap& outline, int mode);
    /// A normal scaled into the 16-bit range (truncated toward zero).
    static void packNormal(const double* normal, short* packed);
};

#endif
