#include "engine/window/BitmapText.h"

#include "engine/draw/DeviceCoordinates.h"
#include "engine/draw/DrawingPace.h"

#include <GL/glut.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

namespace {

// A glyph as the font draws it: the pixels it lights, from the pixel of
// the raster position, and how far it moves the raster position.
struct Glyph {
    int advance = 0;
    std::vector<std::pair<short, short>> pixels;
};

struct Font {
    bool read = false;
    bool usable = false;
    std::vector<Glyph> glyphs;
    std::unordered_map<std::string, BitmapText::Run> runs;
};

std::map<void*, Font>& fonts()
{
    static std::map<void*, Font> all;
    return all;
}

std::size_t heldBytes = 0;
// Past this the runs are all forgotten and made again as they are drawn.
const std::size_t mostBytes = std::size_t(32) << 20;

// Each glyph is drawn into a cell of its own, from a point inside it.
const int cellSize = 64, cellOrigin = 16, cellsPerRow = 16;
const int sheetSize = cellSize * cellsPerRow;

// Draws every glyph of the font into an off-screen framebuffer and reads
// back the pixels each one lights. Leaves the GL state as it found it.
bool readGlyphs(void* font, Font& f)
{
    if (!GLEW_VERSION_3_0 && !GLEW_ARB_framebuffer_object)
        return false;
    if (!GLEW_VERSION_1_4)
        return false;
    GLint drawFramebuffer = 0, readFramebuffer = 0, renderbuffer = 0, program = 0, pack = 0, unpack = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &renderbuffer);
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &pack);
    glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &unpack);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);

    GLuint framebuffer = 0, colour = 0;
    glGenFramebuffers(1, &framebuffer);
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, sheetSize, sheetSize);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete) {
        glDrawBuffer(GL_COLOR_ATTACHMENT0);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glUseProgram(0);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
        glViewport(0, 0, sheetSize, sheetSize);
        for (GLenum cap : {GL_DEPTH_TEST, GL_STENCIL_TEST, GL_ALPHA_TEST, GL_BLEND, GL_FOG, GL_LIGHTING, GL_TEXTURE_1D,
                           GL_TEXTURE_2D, GL_TEXTURE_3D, GL_TEXTURE_CUBE_MAP, GL_SCISSOR_TEST, GL_COLOR_LOGIC_OP})
            glDisable(cap);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        glColor4f(1, 1, 1, 1);
        for (int c = 1; c < 256; ++c) {
            glWindowPos2i((c % cellsPerRow) * cellSize + cellOrigin, (c / cellsPerRow) * cellSize + cellOrigin);
            glutBitmapCharacter(font, c);
        }
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        glPixelStorei(GL_PACK_SKIP_ROWS, 0);
        glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
        std::vector<GLubyte> red(static_cast<std::size_t>(sheetSize) * sheetSize);
        glReadPixels(0, 0, sheetSize, sheetSize, GL_RED, GL_UNSIGNED_BYTE, red.data());
        f.glyphs.assign(256, Glyph());
        for (int c = 1; c < 256; ++c) {
            Glyph& g = f.glyphs[c];
            g.advance = glutBitmapWidth(font, c);
            const int x0 = (c % cellsPerRow) * cellSize, y0 = (c / cellsPerRow) * cellSize;
            for (int y = 0; y < cellSize; ++y)
                for (int x = 0; x < cellSize; ++x)
                    if (red[static_cast<std::size_t>(y0 + y) * sheetSize + x0 + x] > 127)
                        g.pixels.emplace_back(static_cast<short>(x - cellOrigin), static_cast<short>(y - cellOrigin));
        }
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, drawFramebuffer);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, readFramebuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    glDeleteRenderbuffers(1, &colour);
    glDeleteFramebuffers(1, &framebuffer);
    glPopClientAttrib();
    glPopAttrib();
    glBindBuffer(GL_PIXEL_PACK_BUFFER, pack);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, unpack);
    glUseProgram(program);
    return complete && glGetError() == GL_NO_ERROR;
}

BitmapText::Run makeRun(const Font& f, const std::string& text)
{
    BitmapText::Run run;
    int pen = 0, left = 0, right = 0, bottom = 0, top = 0;
    bool any = false;
    for (unsigned char c : text) {
        const Glyph& g = f.glyphs[c];
        for (const auto& p : g.pixels) {
            const int x = pen + p.first, y = p.second;
            if (!any) {
                left = right = x;
                bottom = top = y;
                any = true;
            }
            left = std::min(left, x), right = std::max(right, x);
            bottom = std::min(bottom, y), top = std::max(top, y);
        }
        pen += g.advance;
    }
    run.advance = pen;
    if (!any)
        return run;
    run.left = left;
    run.bottom = bottom;
    run.width = right - left + 1;
    run.height = top - bottom + 1;
    const int rowBytes = (run.width + 7) / 8;
    run.bits.assign(static_cast<std::size_t>(rowBytes) * run.height, 0);
    pen = 0;
    for (unsigned char c : text) {
        const Glyph& g = f.glyphs[c];
        for (const auto& p : g.pixels) {
            const int x = pen + p.first - left, y = p.second - bottom;
            run.bits[static_cast<std::size_t>(y) * rowBytes + x / 8] |= static_cast<GLubyte>(0x80 >> (x % 8));
        }
        pen += g.advance;
    }
    return run;
}

bool enabled(GLenum cap) { return glIsEnabled(cap) == GL_TRUE; }

GLint integer(GLenum name)
{
    GLint v = 0;
    glGetIntegerv(name, &v);
    return v;
}

// What the state lets the layers of a text be drawn as one image by.
struct TextState {
    // No state makes a fragment's colour or its survival depend on more
    // than its layer's raster colour and depth (nor a program or an unpack
    // buffer the image would be drawn through).
    bool plain = false;
    // Where two layers light a pixel, the later one stays as when blending
    // is off, given layers of full opacity.
    bool blendingKeepsTheLast = false;
    // Blending is on: the layers must be of full opacity.
    bool blending = false;
    // The depth test keeps the first or the last of two equal fragments,
    // and which.
    bool depthKeepsOne = false;
    bool firstStays = false;
    GLint viewport[4] = {0, 0, 0, 0};
};

TextState readTextState()
{
    TextState s;
    glGetIntegerv(GL_VIEWPORT, s.viewport);
    // Where fragments stand in for one another, or where the colour of a
    // fragment depends on more than its layer's raster colour (fog by the
    // raster distance, textures, a second colour), the layers are drawn
    // one by one.
    s.plain = !(enabled(GL_ALPHA_TEST) || enabled(GL_STENCIL_TEST) || enabled(GL_COLOR_LOGIC_OP) || enabled(GL_FOG) ||
                enabled(GL_COLOR_SUM) ||
                (enabled(GL_LIGHTING) && integer(GL_LIGHT_MODEL_COLOR_CONTROL) == GL_SEPARATE_SPECULAR_COLOR) ||
                enabled(GL_TEXTURE_1D) || enabled(GL_TEXTURE_2D) || enabled(GL_TEXTURE_3D) ||
                enabled(GL_TEXTURE_CUBE_MAP) || integer(GL_CURRENT_PROGRAM) != 0 ||
                integer(GL_PIXEL_UNPACK_BUFFER_BINDING) != 0);
    if (!s.plain)
        return s;
    // Drawing a fragment over one of the same colour, or a colour of full
    // opacity over any, leaves only the later one, as when blending is off.
    s.blending = enabled(GL_BLEND);
    s.blendingKeepsTheLast = !s.blending;
    if (s.blending) {
        s.blendingKeepsTheLast =
            integer(GL_BLEND_EQUATION_RGB) == GL_FUNC_ADD && integer(GL_BLEND_EQUATION_ALPHA) == GL_FUNC_ADD;
        for (GLenum name : {GL_BLEND_SRC_RGB, GL_BLEND_SRC_ALPHA}) {
            const GLint f = integer(name);
            if (f != GL_ONE && f != GL_SRC_ALPHA)
                s.blendingKeepsTheLast = false;
        }
        for (GLenum name : {GL_BLEND_DST_RGB, GL_BLEND_DST_ALPHA}) {
            const GLint f = integer(name);
            if (f != GL_ZERO && f != GL_ONE_MINUS_SRC_ALPHA)
                s.blendingKeepsTheLast = false;
        }
    }
    s.depthKeepsOne = true;
    if (enabled(GL_DEPTH_TEST)) {
        const GLint func = integer(GL_DEPTH_FUNC);
        GLboolean mask = GL_TRUE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
        if (func == GL_LESS || func == GL_GREATER)
            s.firstStays = mask == GL_TRUE;
        else if (func != GL_LEQUAL && func != GL_GEQUAL && func != GL_ALWAYS)
            s.depthKeepsOne = false;
    }
    return s;
}

// The texts of an open batch: one square per layer of a run, in window
// coordinates of the viewport the batch was opened in, over the run's
// pixels in a sheet of the batch's runs. The sheet lasts while the batch
// is open, and so does its texture until a run is added to it: the squares
// of one text after another go out in pieces, and a sheet of the few texts
// a scene repeats is made and handed to the renderer once.
struct Batch {
    bool open = false;
    GLint viewport[4] = {0, 0, 0, 0};
    struct Corner {
        GLfloat x, y, z;
        GLfloat s, t;
        GLfloat colour[4];
    };
    std::vector<Corner> corners;
    static const std::size_t mostCorners = 4096;
    // The sheet: a luminance and an alpha byte per pixel, the alpha 255
    // where a run lights it and the luminance 255 unless the pixel is dark;
    // runs and images on shelves one above the other.
    static const int sheetWidth = 512, tallestSheet = 2048;
    std::vector<GLubyte> sheet;
    int sheetHeight = 0, shelfX = 0, shelfY = 0, shelfHeight = 0;
    std::unordered_map<const BitmapText::Run*, std::pair<int, int>> places;
    // The sheet as a texture of textureHeight rows (0 for none): what the
    // sheet held when it was made.
    GLuint texture = 0;
    int textureHeight = 0;
    bool sheetChanged = false;
    // While the batch is open.
    std::unique_ptr<DrawingPace> pace;
    // Colours whose components all lie below this come out black in the
    // framebuffer the batch was opened on (0 where that is not known).
    GLfloat darkLimit = 0.0f;
    // The state the texts are drawn in, read at the first text: while the
    // batch is open, only the current colour and the raster position change.
    bool stateRead = false;
    TextState state;

    // Empties the sheet; its texture goes too.
    void clearSheet()
    {
        sheet.clear();
        places.clear();
        images.clear();
        sheetHeight = shelfX = shelfY = shelfHeight = 0;
        if (texture)
            glDeleteTextures(1, &texture);
        texture = 0;
        textureHeight = 0;
        sheetChanged = false;
    }
    // Room on the sheet for an image of w by h texels: where it goes, the
    // sheet grown to hold it; false when the sheet has no room.
    bool room(int w, int h, int& x, int& y)
    {
        if (w > sheetWidth)
            return false;
        if (shelfX + w > sheetWidth) {
            shelfY += shelfHeight;
            shelfX = shelfHeight = 0;
        }
        if (shelfY + h > tallestSheet)
            return false;
        x = shelfX;
        y = shelfY;
        shelfX += w;
        shelfHeight = std::max(shelfHeight, h);
        if (shelfY + shelfHeight > sheetHeight) {
            sheetHeight = shelfY + shelfHeight;
            const std::size_t bytes = static_cast<std::size_t>(2 * sheetWidth) * sheetHeight;
            if (sheet.size() < bytes)
                sheet.resize(bytes, 0);
        }
        sheetChanged = true;
        return true;
    }
    // Lights a texel: full opacity, and full luminance unless dark.
    void light(int x, int y, bool dark)
    {
        GLubyte* texel = &sheet[(static_cast<std::size_t>(y) * sheetWidth + x) * 2];
        texel[0] = dark ? 0 : 255;
        texel[1] = 255;
    }
    // Where the run lies in the sheet, put there on first use; false when
    // the sheet has no room for it.
    bool place(const BitmapText::Run& run, int& x, int& y)
    {
        auto found = places.find(&run);
        if (found != places.end()) {
            x = found->second.first;
            y = found->second.second;
            return true;
        }
        if (!room(run.width, run.height, x, y))
            return false;
        for (int j = 0; j < run.height; ++j)
            for (int i = 0; i < run.width; ++i)
                if (run.lit(i, j))
                    light(x + i, y + j, false);
        places.emplace(&run, std::make_pair(x, y));
        return true;
    }
    // The layers of one text drawn as one image, by what makes the image:
    // the run, which layer stays where they overlap, and each layer's
    // place in the image and whether it is dark.
    std::unordered_map<std::string, std::pair<int, int>> images;
};

Batch& batch()
{
    static Batch b;
    return b;
}

// Draws the squares the batch holds: the sheet's pixels, as a texture of
// luminance and alpha that keeps the squares' colours where it is light and
// makes them black where it is dark (a factor of 1 or 0 for each), with the
// pixels it does not light passed over; with nothing of the state that
// moves or lights them.
// The depth, blending and the other tests stay as they are.
void drawBatch()
{
    Batch& b = batch();
    if (b.corners.empty())
        return;
    int height = 1;
    while (height < b.sheetHeight)
        height *= 2;
    const bool newTexture = !b.texture || b.sheetChanged;
    if (newTexture) {
        if (b.sheet.size() < static_cast<std::size_t>(2 * Batch::sheetWidth) * height)
            b.sheet.resize(static_cast<std::size_t>(2 * Batch::sheetWidth) * height, 0);
        // A texture the renderer may still be drawing from is left to it.
        if (b.texture)
            glDeleteTextures(1, &b.texture);
        b.texture = 0;
        b.textureHeight = height;
        b.sheetChanged = false;
    }
    const GLfloat sheetHeight = static_cast<GLfloat>(b.textureHeight);
    for (Batch::Corner& c : b.corners)
        c.t /= sheetHeight;

    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_TRANSFORM_BIT | GL_VIEWPORT_BIT | GL_TEXTURE_BIT |
                 GL_COLOR_BUFFER_BIT | GL_POLYGON_BIT | GL_LIGHTING_BIT);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT | GL_CLIENT_PIXEL_STORE_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_POLYGON_STIPPLE);
    glDisable(GL_POLYGON_SMOOTH);
    glDisable(GL_DEPTH_CLAMP);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glShadeModel(GL_FLAT);
    for (GLint i = 0, n = integer(GL_MAX_CLIP_PLANES); i < n; ++i)
        glDisable(GL_CLIP_PLANE0 + i);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.0f);
    // The raster depth is already in the window's depth range.
    glViewport(b.viewport[0], b.viewport[1], b.viewport[2], b.viewport[3]);
    glDepthRange(0.0, 1.0);

    if (newTexture) {
        glGenTextures(1, &b.texture);
        glBindTexture(GL_TEXTURE_2D, b.texture);
        glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE8_ALPHA8, Batch::sheetWidth, height, 0, GL_LUMINANCE_ALPHA,
                     GL_UNSIGNED_BYTE, b.sheet.data());
    } else {
        glBindTexture(GL_TEXTURE_2D, b.texture);
    }
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_TEXTURE_2D);

    GLint mode = GL_MODELVIEW;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();
    DeviceCoordinates::push();
    for (GLenum other : {GL_NORMAL_ARRAY, GL_INDEX_ARRAY, GL_EDGE_FLAG_ARRAY, GL_SECONDARY_COLOR_ARRAY,
                         GL_FOG_COORD_ARRAY})
        glDisableClientState(other);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(Batch::Corner), &b.corners[0].x);
    glTexCoordPointer(2, GL_FLOAT, sizeof(Batch::Corner), &b.corners[0].s);
    glColorPointer(4, GL_FLOAT, sizeof(Batch::Corner), b.corners[0].colour);
    glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(b.corners.size()));
    DeviceCoordinates::pop();
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glMatrixMode(static_cast<GLenum>(mode));
    glPopClientAttrib();
    glPopAttrib();
    b.corners.clear();
}

// The pixels the layers of a run cover together, from their lower-left to
// beyond their upper-right pixel.
void layersExtent(const BitmapText::Run& run, const std::vector<BitmapText::Layer>& layers, int& left, int& bottom,
                  int& right, int& top)
{
    for (std::size_t i = 0; i < layers.size(); ++i) {
        const int x = static_cast<int>(std::floor(layers[i].x)) + run.left;
        const int y = static_cast<int>(std::floor(layers[i].y)) + run.bottom;
        if (i == 0 || x < left) left = x;
        if (i == 0 || y < bottom) bottom = y;
        if (i == 0 || x + run.width > right) right = x + run.width;
        if (i == 0 || y + run.height > top) top = y + run.height;
    }
}

// The layers of a run as one image in the batch's sheet: where two layers
// light a pixel, the first stays or the last (as the depth test keeps one or
// the other), and the layers are of one colour or dark (black in the
// framebuffer) of its opacity, so that one square in that colour, black
// where a dark layer stays, lights the pixels the layers' squares would, in
// their colours. Finds the image's
// place in the sheet, made on first use, its lower-left pixel and its
// colour; answers 1 when placed, 0 where the layers' colours do not allow
// it, -1 when the sheet has no room.
int placeAsOne(Batch& b, const BitmapText::Run& run, const std::vector<BitmapText::Layer>& layers, bool firstStays,
                int& sx, int& sy, int& left, int& bottom, const GLfloat*& colour)
{
    // A colour is dark when the framebuffer makes it black: each of its
    // components far below half of the framebuffer's least step.
    auto dark = [&b](const GLfloat* c) {
        return b.darkLimit > 0.0f && c[0] < b.darkLimit && c[1] < b.darkLimit && c[2] < b.darkLimit &&
               c[0] >= 0.0f && c[1] >= 0.0f && c[2] >= 0.0f;
    };
    colour = layers[0].colour;
    for (const BitmapText::Layer& l : layers)
        if (!dark(l.colour)) {
            colour = l.colour;
            break;
        }
    auto same = [](const GLfloat* a, const GLfloat* c) {
        return a[0] == c[0] && a[1] == c[1] && a[2] == c[2] && a[3] == c[3];
    };
    int right = 0, top = 0;
    for (const BitmapText::Layer& l : layers)
        if (!same(l.colour, colour) && !(dark(l.colour) && l.colour[3] == colour[3]))
            return 0;
    layersExtent(run, layers, left, bottom, right, top);
    const int w = right - left, h = top - bottom;
    // What makes the image: the run, which layer stays, each layer's place
    // and darkness.
    // The run by its address: runs live until the bitmaps are forgotten,
    // and the sheet's images with them.
    const BitmapText::Run* const address = &run;
    // The key is made in one buffer for every text, taken whole only by a
    // new image.
    static std::string key;
    key.assign(reinterpret_cast<const char*>(&address), sizeof address);
    key += firstStays ? 'f' : 'l';
    for (const BitmapText::Layer& l : layers) {
        const int place[2] = {static_cast<int>(std::floor(l.x)) + run.left - left,
                              static_cast<int>(std::floor(l.y)) + run.bottom - bottom};
        key.append(reinterpret_cast<const char*>(place), sizeof place);
        key += same(l.colour, colour) ? 'c' : 'd';
    }
    auto found = b.images.find(key);
    if (found != b.images.end()) {
        sx = found->second.first;
        sy = found->second.second;
        return 1;
    }
    if (!b.room(w, h, sx, sy))
        return -1;
    // Whether a pixel of the image is lit yet, for the first layer to stay.
    std::vector<bool> lit(firstStays ? static_cast<std::size_t>(w) * h : 0, false);
    for (const BitmapText::Layer& l : layers) {
        const int x0 = static_cast<int>(std::floor(l.x)) + run.left - left;
        const int y0 = static_cast<int>(std::floor(l.y)) + run.bottom - bottom;
        const bool dark = !same(l.colour, colour);
        for (int y = 0; y < run.height; ++y)
            for (int x = 0; x < run.width; ++x) {
                if (!run.lit(x, y))
                    continue;
                if (firstStays) {
                    const std::size_t at = static_cast<std::size_t>(y0 + y) * w + x0 + x;
                    if (lit[at])
                        continue;
                    lit[at] = true;
                }
                b.light(sx + x0 + x, sy + y0 + y, dark);
            }
    }
    b.images.emplace(key, std::make_pair(sx, sy));
    return 1;
}

// Keeps the layers of a run as the batch's squares, when the batch is open,
// the viewport (as the state was read) is the one it was opened in and
// every pixel lies inside it; false, with nothing kept, otherwise.
bool keepInBatch(const BitmapText::Run& run, const std::vector<BitmapText::Layer>& layers, bool firstStays,
                 const GLint* viewport)
{
    Batch& b = batch();
    if (!b.open)
        return false;
    if (viewport[0] != b.viewport[0] || viewport[1] != b.viewport[1] || viewport[2] != b.viewport[2] ||
        viewport[3] != b.viewport[3])
        return false;
    for (const BitmapText::Layer& l : layers) {
        const int x = static_cast<int>(std::floor(l.x)) + run.left;
        const int y = static_cast<int>(std::floor(l.y)) + run.bottom;
        if (x < viewport[0] || y < viewport[1] || x + run.width > viewport[0] + viewport[2] ||
            y + run.height > viewport[1] + viewport[3])
            return false;
    }
    // The renderer keeps what it held for its largest drawing: the squares
    // go out a few thousand corners at a time, at the pace of a drawing in
    // pieces.
    if (!b.corners.empty() && b.corners.size() + 4 * layers.size() > Batch::mostCorners) {
        drawBatch();
        b.pace->handOn();
    }
    const GLfloat kx = 2.0f / static_cast<GLfloat>(viewport[2]), ky = 2.0f / static_cast<GLfloat>(viewport[3]);
    const GLfloat sheetWidth = static_cast<GLfloat>(Batch::sheetWidth);
    int sx = 0, sy = 0;
    if (layers.size() > 1) {
        int left = 0, bottom = 0;
        const GLfloat* colour = nullptr;
        int one = placeAsOne(b, run, layers, firstStays, sx, sy, left, bottom, colour);
        if (one < 0) {
            // The sheet is full: what it holds is drawn, and it starts anew.
            drawBatch();
            b.clearSheet();
            one = placeAsOne(b, run, layers, firstStays, sx, sy, left, bottom, colour);
        }
        if (one > 0) {
            const int x0 = left - viewport[0], y0 = bottom - viewport[1];
            int w = 0, h = 0;
            for (const BitmapText::Layer& l : layers) {
                w = std::max(w, static_cast<int>(std::floor(l.x)) + run.left + run.width - left);
                h = std::max(h, static_cast<int>(std::floor(l.y)) + run.bottom + run.height - bottom);
            }
            const GLfloat z = layers[0].z * 2.0f - 1.0f;
            auto corner = [&](int dx, int dy) {
                b.corners.push_back(Batch::Corner{static_cast<GLfloat>(x0 + dx) * kx - 1.0f,
                                                  static_cast<GLfloat>(y0 + dy) * ky - 1.0f, z,
                                                  static_cast<GLfloat>(sx + dx) / sheetWidth,
                                                  static_cast<GLfloat>(sy + dy),
                                                  {colour[0], colour[1], colour[2], colour[3]}});
            };
            corner(0, 0);
            corner(w, 0);
            corner(w, h);
            corner(0, h);
            return true;
        }
    }
    if (!b.place(run, sx, sy)) {
        drawBatch();
        b.clearSheet();
        if (!b.place(run, sx, sy))
            return false;
    }
    for (const BitmapText::Layer& l : layers) {
        const int x0 = static_cast<int>(std::floor(l.x)) + run.left - viewport[0];
        const int y0 = static_cast<int>(std::floor(l.y)) + run.bottom - viewport[1];
        const GLfloat z = l.z * 2.0f - 1.0f;
        // The square's corners on whole pixels, its texels on the pixels'
        // middles; t is in sheet rows until the sheet's height is known.
        auto corner = [&](int dx, int dy) {
            b.corners.push_back(Batch::Corner{static_cast<GLfloat>(x0 + dx) * kx - 1.0f,
                                              static_cast<GLfloat>(y0 + dy) * ky - 1.0f, z,
                                              static_cast<GLfloat>(sx + dx) / sheetWidth,
                                              static_cast<GLfloat>(sy + dy),
                                              {l.colour[0], l.colour[1], l.colour[2], l.colour[3]}});
        };
        corner(0, 0);
        corner(run.width, 0);
        corner(run.width, run.height);
        corner(0, run.height);
    }
    return true;
}

} // namespace

const BitmapText::Run* BitmapText::find(void* font, const char* text)
{
    if (!text)
        return nullptr;
    // An open batch was opened outside a display list, in the render mode
    // of drawing, and stays so.
    if (!batch().open && (integer(GL_LIST_INDEX) != 0 || integer(GL_RENDER_MODE) != GL_RENDER))
        return nullptr;
    Font& f = fonts()[font];
    if (!f.read) {
        f.read = true;
        f.usable = readGlyphs(font, f);
    }
    if (!f.usable)
        return nullptr;
    // The string is looked up from one buffer, copied only into a new run.
    static std::string key;
    key.assign(text);
    auto it = f.runs.find(key);
    if (it != f.runs.end())
        return &it->second;
    if (heldBytes > mostBytes)
        forget();
    Run run = makeRun(f, key);
    heldBytes += run.bits.size() + key.size() + sizeof(Run) + 64;
    return &f.runs.emplace(key, std::move(run)).first->second;
}

void BitmapText::draw(const Run& run)
{
    drawBatch();
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glBitmap(run.width, run.height, static_cast<GLfloat>(-run.left), static_cast<GLfloat>(-run.bottom),
             static_cast<GLfloat>(run.advance), 0.0f, run.bits.empty() ? nullptr : run.bits.data());
    glPopClientAttrib();
}

BitmapText::Layer BitmapText::layerHere()
{
    Layer l;
    GLfloat pos[4];
    glGetFloatv(GL_CURRENT_RASTER_POSITION, pos);
    glGetFloatv(GL_CURRENT_RASTER_COLOR, l.colour);
    GLboolean valid = GL_FALSE;
    glGetBooleanv(GL_CURRENT_RASTER_POSITION_VALID, &valid);
    l.x = pos[0];
    l.y = pos[1];
    l.z = pos[2];
    l.valid = valid == GL_TRUE;
    return l;
}

bool BitmapText::drawAsOne(const Run& run, const std::vector<Layer>& layers)
{
    // Whatever happens below draws after what the batch holds.
    if (layers.empty()) {
        drawBatch();
        return false;
    }
    if (!drawLayersAsOne(run, layers)) {
        drawBatch();
        return false;
    }
    return true;
}

bool BitmapText::drawLayersAsOne(const Run& run, const std::vector<Layer>& layers)
{
    const Layer here = layerHere();
    if (!here.valid || here.z != layers[0].z)
        return false;
    for (const Layer& l : layers)
        if (!l.valid || l.z != layers[0].z || !(l.colour[3] > 0.0f))
            return false;
    // The state, read once for all the texts of an open batch.
    Batch& b = batch();
    TextState read;
    const TextState* state = &read;
    if (b.open) {
        if (!b.stateRead) {
            b.state = readTextState();
            b.stateRead = true;
        }
        state = &b.state;
    } else {
        read = readTextState();
    }
    if (!state->plain)
        return false;
    // Which of two fragments of the run at one pixel stays.
    bool firstStays = false;
    if (layers.size() > 1) {
        if (!state->blendingKeepsTheLast)
            return false;
        if (state->blending)
            for (const Layer& l : layers)
                if (l.colour[3] != 1.0f)
                    return false;
        if (!state->depthKeepsOne)
            return false;
        firstStays = state->firstStays;
    }
    if (run.width == 0)
        return true;
    if (keepInBatch(run, layers, firstStays, state->viewport))
        return true;
    drawBatch();

    int left = 0, bottom = 0, right = 0, top = 0;
    layersExtent(run, layers, left, bottom, right, top);
    const int w = right - left, h = top - bottom;
    static std::vector<GLfloat> image;
    image.assign(static_cast<std::size_t>(w) * h * 4, 0.0f);
    for (const Layer& l : layers) {
        const int x0 = static_cast<int>(std::floor(l.x)) + run.left - left;
        const int y0 = static_cast<int>(std::floor(l.y)) + run.bottom - bottom;
        for (int y = 0; y < run.height; ++y)
            for (int x = 0; x < run.width; ++x) {
                if (!run.lit(x, y))
                    continue;
                GLfloat* p = &image[(static_cast<std::size_t>(y0 + y) * w + x0 + x) * 4];
                if (firstStays && p[3] > 0.0f)
                    continue;
                p[0] = l.colour[0], p[1] = l.colour[1], p[2] = l.colour[2], p[3] = l.colour[3];
            }
    }

    GLint alphaFunc = GL_ALWAYS;
    GLfloat alphaRef = 0;
    glGetIntegerv(GL_ALPHA_TEST_FUNC, &alphaFunc);
    glGetFloatv(GL_ALPHA_TEST_REF, &alphaRef);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.0f);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Whole pixels from here to the image's corner, and back after.
    const GLfloat dx = static_cast<GLfloat>(left) - here.x, dy = static_cast<GLfloat>(bottom) - here.y;
    glBitmap(0, 0, 0, 0, dx, dy, nullptr);
    glDrawPixels(w, h, GL_RGBA, GL_FLOAT, image.data());
    glBitmap(0, 0, 0, 0, -dx, -dy, nullptr);
    glPopClientAttrib();
    glAlphaFunc(static_cast<GLenum>(alphaFunc), alphaRef);
    glDisable(GL_ALPHA_TEST);
    return true;
}

void BitmapText::beginBatch()
{
    Batch& b = batch();
    drawBatch();
    b.clearSheet();
    b.open = integer(GL_LIST_INDEX) == 0 && integer(GL_RENDER_MODE) == GL_RENDER && integer(GL_SAMPLE_BUFFERS) == 0;
    glGetIntegerv(GL_VIEWPORT, b.viewport);
    b.pace.reset(b.open ? new DrawingPace : nullptr);
    b.stateRead = false;
    // A quarter of the least step of the finest colour channel (of at most
    // 8 bits), far below the half step from which a channel rounds up.
    const GLint bits = std::max({integer(GL_RED_BITS), integer(GL_GREEN_BITS), integer(GL_BLUE_BITS)});
    b.darkLimit = bits >= 1 && bits <= 8 ? 0.25f / static_cast<GLfloat>((1 << bits) - 1) : 0.0f;
}

void BitmapText::endBatch()
{
    Batch& b = batch();
    drawBatch();
    b.clearSheet();
    b.open = false;
    b.stateRead = false;
    b.pace.reset();
}

void BitmapText::forget()
{
    // The sheet places runs by their address: a run made again must not
    // find the place of the one forgotten.
    Batch& b = batch();
    drawBatch();
    b.clearSheet();
    for (auto& f : fonts())
        f.second.runs.clear();
    heldBytes = 0;
}

std::size_t BitmapText::bytes() { return heldBytes; }
