#ifndef KYRX_ENGINE_WINDOW_BITMAPTEXT_H
#define KYRX_ENGINE_WINDOW_BITMAPTEXT_H

#include <GL/glew.h>

#include <cstddef>
#include <vector>

/// Strings of the GLUT bitmap fonts made into one bitmap each, once per
/// font and string, from the font's own glyphs (read back from an
/// off-screen framebuffer the first time a font is used). Drawing a string
/// from its bitmap lights the same pixels as drawing it a character at a
/// time, in one call instead of one per character; a text with its
/// outline, when the state makes the order of its layers invisible, is
/// drawn as one image.
class BitmapText {
public:
    /// One string in one font.
    struct Run {
        int width = 0, height = 0;  ///< of the bitmap, in pixels
        int left = 0, bottom = 0;   ///< its lower-left pixel from the raster position's pixel
        int advance = 0;            ///< how far the raster position moves
        std::vector<GLubyte> bits;  ///< rows of (width + 7) / 8 bytes, first pixel in the high bit
        bool lit(int x, int y) const
        {
            return (bits[static_cast<std::size_t>(y) * ((width + 7) / 8) + x / 8] & (0x80 >> (x % 8))) != 0;
        }
    };

    /// Where the raster position stood for one drawing of a run, and in
    /// which colour.
    struct Layer {
        GLfloat x = 0, y = 0, z = 0;
        GLfloat colour[4] = {0, 0, 0, 0};
        bool valid = false;
    };

    /// The string's run in the font, made on first use with the current
    /// context; null where the font's glyphs cannot be read here (no
    /// framebuffer objects, a display list being compiled, a render mode
    /// other than drawing).
    static const Run* find(void* font, const char* text);

    /// Draws the run at the raster position as one bitmap, in the raster
    /// colour, and moves the raster position by its advance.
    static void draw(const Run& run);

    /// The raster position and colour now.
    static Layer layerHere();

    /// Draws the layers of one run, in the order given, as a single image
    /// at their common depth, when that lights the same pixels in the same
    /// colours as drawing them one after the other; false (nothing drawn)
    /// otherwise. The raster position must be valid; it is where it was
    /// afterwards.
    static bool drawAsOne(const Run& run, const std::vector<Layer>& layers);

    /// Opens a batch: until it ends, texts drawn as one image are kept as
    /// their pixels and drawn together, in the order they were drawn, as
    /// squares textured from one sheet of those pixels, at their raster
    /// depth in their raster colour, which lights the same pixels as
    /// drawing each text in its turn. Anything else this class draws first
    /// draws what the batch holds; what others draw does not, and would
    /// come out ahead of the held texts, so only texts are drawn while a
    /// batch is open, and of the state only the current colour, the matrices
    /// and the raster position change: the rest is read once, at the
    /// batch's first text. Nothing is kept while a display list is
    /// compiled, in a render mode other than drawing, or with a multisampled
    /// framebuffer.
    static void beginBatch();
    /// Draws what the batch holds and closes it.
    static void endBatch();

    /// Forgets every run (they are made again when next drawn).
    static void forget();
    /// The bytes the runs hold now.
    static std::size_t bytes();

private:
    /// drawAsOne once the layers are there; the batch is left as it is.
    static bool drawLayersAsOne(const Run& run, const std::vector<Layer>& layers);
};

#endif
