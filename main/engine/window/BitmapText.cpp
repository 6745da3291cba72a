#include "engine/window/BitmapText.h"

#include <GL/glut.h>

#include <cmath>
#include <map>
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

// Whether drawing a fragment over one of the same colour, or a colour of
// full opacity over any, leaves only the later one, as when blending is off.
bool blendingKeepsTheLast(const std::vector<BitmapText::Layer>& layers)
{
    if (!enabled(GL_BLEND))
        return true;
    for (const BitmapText::Layer& l : layers)
        if (l.colour[3] != 1.0f)
            return false;
    if (integer(GL_BLEND_EQUATION_RGB) != GL_FUNC_ADD || integer(GL_BLEND_EQUATION_ALPHA) != GL_FUNC_ADD)
        return false;
    for (GLenum name : {GL_BLEND_SRC_RGB, GL_BLEND_SRC_ALPHA}) {
        const GLint f = integer(name);
        if (f != GL_ONE && f != GL_SRC_ALPHA)
            return false;
    }
    for (GLenum name : {GL_BLEND_DST_RGB, GL_BLEND_DST_ALPHA}) {
        const GLint f = integer(name);
        if (f != GL_ZERO && f != GL_ONE_MINUS_SRC_ALPHA)
            return false;
    }
    return true;
}

} // namespace

const BitmapText::Run* BitmapText::find(void* font, const char* text)
{
    if (!text)
        return nullptr;
    if (integer(GL_LIST_INDEX) != 0 || integer(GL_RENDER_MODE) != GL_RENDER)
        return nullptr;
    Font& f = fonts()[font];
    if (!f.read) {
        f.read = true;
        f.usable = readGlyphs(font, f);
    }
    if (!f.usable)
        return nullptr;
    const std::string key(text);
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
    if (layers.empty())
        return false;
    const Layer here = layerHere();
    if (!here.valid || here.z != layers[0].z)
        return false;
    for (const Layer& l : layers)
        if (!l.valid || l.z != layers[0].z || !(l.colour[3] > 0.0f))
            return false;
    // Where fragments stand in for one another, or where the colour of a
    // fragment depends on more than its layer's raster colour (fog by the
    // raster distance, textures, a second colour), the layers are drawn
    // one by one.
    if (enabled(GL_ALPHA_TEST) || enabled(GL_STENCIL_TEST) || enabled(GL_COLOR_LOGIC_OP) || enabled(GL_FOG) ||
        enabled(GL_COLOR_SUM) ||
        (enabled(GL_LIGHTING) && integer(GL_LIGHT_MODEL_COLOR_CONTROL) == GL_SEPARATE_SPECULAR_COLOR) ||
        enabled(GL_TEXTURE_1D) || enabled(GL_TEXTURE_2D) || enabled(GL_TEXTURE_3D) || enabled(GL_TEXTURE_CUBE_MAP) ||
        integer(GL_CURRENT_PROGRAM) != 0 || integer(GL_PIXEL_UNPACK_BUFFER_BINDING) != 0)
        return false;
    // Which of two fragments of the run at one pixel stays.
    bool firstStays = false;
    if (layers.size() > 1) {
        if (!blendingKeepsTheLast(layers))
            return false;
        if (enabled(GL_DEPTH_TEST)) {
            const GLint func = integer(GL_DEPTH_FUNC);
            GLboolean mask = GL_TRUE;
            glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
            if (func == GL_LESS || func == GL_GREATER)
                firstStays = mask == GL_TRUE;
            else if (func != GL_LEQUAL && func != GL_GEQUAL && func != GL_ALWAYS)
                return false;
        }
    }
    if (run.width == 0)
        return true;

    int left = 0, bottom = 0, right = 0, top = 0;
    for (std::size_t i = 0; i < layers.size(); ++i) {
        const int x = static_cast<int>(std::floor(layers[i].x)) + run.left;
        const int y = static_cast<int>(std::floor(layers[i].y)) + run.bottom;
        if (i == 0 || x < left) left = x;
        if (i == 0 || y < bottom) bottom = y;
        if (i == 0 || x + run.width > right) right = x + run.width;
        if (i == 0 || y + run.height > top) top = y + run.height;
    }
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

void BitmapText::forget()
{
    for (auto& f : fonts())
        f.second.runs.clear();
    heldBytes = 0;
}

std::size_t BitmapText::bytes() { return heldBytes; }
