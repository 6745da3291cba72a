#ifndef KYRX_OBJECTS_GLYPHS_GLYPH_H
#define KYRX_OBJECTS_GLYPHS_GLYPH_H

#include "kyrx/math/Point.h"

#include <array>
#include <vector>

/// A small fixed 3-D shape drawn at the origin of the current model-view
/// frame in the current colour: solid (with normals, for lighting) or as a
/// two-layer 16 x 16 marker bitmap. The caller scales, moves and colours
/// it. Every shape builds its geometry once, when it is made.
class Glyph {
public:
    Glyph() = default;
    virtual ~Glyph();
    Glyph(const Glyph&) = delete;
    Glyph& operator=(const Glyph&) = delete;

    /// Mode 0 the solid shape; 2 the marker in the screen overlay at the
    /// projected origin; any other value the marker at the raster position
    /// of the origin. A detail above 0.1 selects the coarse geometry.
    virtual void draw(float detail, int mode) = 0;

    /// The solid shape as triangles over shared vertices, in the order
    /// draw() sends them, each vertex with its normal: what draws many
    /// glyphs in one batch draws the same pixels. Under flat shading a
    /// triangle takes its colour from its last vertex, whose normal is the
    /// one in force there in draw().
    struct Mesh {
        std::vector<float> vertices;         ///< x, y, z of each vertex
        std::vector<float> normals;          ///< x, y, z of each vertex's normal
        std::vector<unsigned short> corners; ///< three vertex numbers a triangle
        bool flat = true;                    ///< drawn with flat shading
        /// The next corner: the vertex with that position and normal, made
        /// when there is none yet.
        void add(const float* vertex, const float* normal);
        void add(const double* vertex, const float* normal);
        /// Triangle a b c with one normal.
        void addTriangle(const float* a, const float* b, const float* c, const float* normal);
        int vertexCount() const { return static_cast<int>(vertices.size() / 3); }
        int cornerCount() const { return static_cast<int>(corners.size()); }
    };
    /// The mesh for the detail, built with the shape; null for a shape that
    /// only draw() can draw.
    virtual const Mesh* mesh(float detail) const;

    /// The unit normal of the triangle a, b, c: (c - a) x (b - a) with the
    /// z differences times zScale; (0, 0, 0) for a triangle without area.
    static void CalcNormal(const kyrx::Point<double>& a, const kyrx::Point<double>& b,
                           const kyrx::Point<double>& c, double* normal, float zScale);
    /// A unit normal as three 16-bit integers (times 32767, truncated).
    static void packNormal(const double* normal, short* packed);
    /// A packed normal as OpenGL reads the 16-bit integers of glNormal3sv.
    static void unpackNormal(const short* packed, float* normal);

    /// The bitmaps are 16 rows of two bytes, bottom row first, the most
    /// significant bit the leftmost pixel.
    static const int bitmapSize = 16;
    struct Bitmap {
        unsigned char bytes[32];
    };
    /// The bitmap of 16 rows given as 16-bit values, bottom row first.
    static constexpr Bitmap bitmap(const std::array<unsigned short, 16>& rows)
    {
        Bitmap b{};
        for (int i = 0; i < 16; ++i) {
            b.bytes[2 * i] = static_cast<unsigned char>(rows[i] >> 8);
            b.bytes[2 * i + 1] = static_cast<unsigned char>(rows[i] & 0xff);
        }
        return b;
    }

protected:
    /// True when the detail asks for the coarse geometry.
    static bool coarse(float detail) { return detail > 0.1f; }
    /// Draws the filling in the current colour and the outline in black at
    /// the origin (mode 2: in the overlay; nothing when the origin has no
    /// valid raster position).
    static void drawMarker(int mode, const Bitmap& filling, const Bitmap& outline);
};

#endif
