/*
 * Paints a texture tile from grids of marks (lines, dots or Gabor patches) over a background
 * colour, with each mark moved by jitter and the grid thinned by a probability. Load turns a
 * keyword description into image settings and a list of lattice elements, and Save writes the same
 * keywords back. BuildImage draws the elements with OpenGL, reads the pixels back into the image
 * buffer and filters them there; Draw copies that buffer to the screen and does nothing while it
 * is null. Lines and dots that cross an edge of the tile are drawn again at the opposite one, and
 * the filter wraps in the same way. Building and drawing need a current OpenGL context.
 */
#include "engine/texture/LatTexture.h"

#include "engine/texture/TextureDescription.h"
#include "utilities/CLocale.h"
#include "utilities/EngineContext.h"
#include "utilities/Pk_Raster.h"
#include "utilities/RealRand.h"
#include "utilities/Report.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Load switches on a keyword's place in LatTextureNames, so both lists must keep the same order:
// GABOR, for example, is entry 23 in each. A new keyword goes into both at the same place.
enum LatKeyword {
    Image,
    Lattice,
    Width,
    Height,
    HSize,
    VSize,
    Color,
    Filter,
    NoFilter,
    Gauss,
    Box,
    Rows,
    Cols,
    Probability,
    HJitter,
    VJitter,
    RJitter,
    Style,
    Constant,
    Normal,
    Uniform,
    Line,
    Dot,
    Gabor
};
// The part of the description being read. The same word can mean different things by section:
// COLOR sets the background under IMAGE and the mark colour under LATTICE, and NORMAL needs to
// know which of the three jitters it describes.
enum Section { ImageSection,
               FilterSection,
               LatticeSection,
               HJitterSection,
               VJitterSection,
               RJitterSection,
               StyleSection };

// Radians in one degree; angles are kept in degrees and converted only where a sine or cosine is
// taken.
const double degrees = 0.01745329252;

} // namespace

const char* const LatTexture::LatTextureNames[] = {
    "IMAGE", "LATTICE", "WIDTH", "HEIGHT", "HSIZE", "VSIZE", "COLOR", "FILTER", "NOFILTER",
    "GAUSS", "BOX", "ROWS", "COLS", "PROBABILITY", "HJITTER", "VJITTER", "RJITTER", "STYLE",
    "CONSTANT", "NORMAL", "UNIFORM", "LINE", "DOT", "GABOR", ""};
// A reference into the engine context, so all lattice textures share one display list and its
// number does not belong to any single texture.
int& LatTexture::dotdisplaylist = engineContext.lasting.latticeDotList;

// The count must be zero before CreateDefault runs, because that calls clearElements, which
// deletes as many elements as the count says.
LatTexture::LatTexture()
    : ProceduralTexture(false, GL_LINEAR, 3, "LATTICE", LatTextureNames), filterKind(0), filterWidth(0),
      latticeCount(0), lattices{}
{
    CreateDefault();
}

LatTexture::~LatTexture()
{
    Destroy();
}

// Only the first latticeCount pointers are valid. The deleted ones are left in the array and are
// overwritten as new elements are added, so nothing may read past the count.
void LatTexture::clearElements()
{
    for (int i = 0; i < latticeCount; ++i)
        delete lattices[i];
    latticeCount = 0;
}

// Leaves exactly one lattice with the values of a new LatticeElement and no filter. The old
// elements are deleted before slot 0 is filled, or the first of them would be lost.
void LatTexture::CreateDefault()
{
    resetToDefaults();
    filterKind = 0;
    filterWidth = 0;
    clearElements();
    lattices[0] = new LatticeElement();
    latticeCount = 1;
}

void LatTexture::Init()
{
    initFrom("default.lat", "Creating default lattice texture");
}

// A description whose keyword stands where it may not is refused: the load
// fails (and Init takes the default lattice), the program goes on.
int LatTexture::Load()
{
    // Lives outside the lambda and is captured by reference, so the section carries over from one
    // keyword to the next.
    Section section = ImageSection;
    return readDescription("texture", [&](int keyword, const DescriptionWord& w) {
        // Worked out afresh for each keyword: settings go to the lattice added last, and last is
        // null until there is one. The jitter pointer is null outside the three jitter sections,
        // which is how a misplaced CONSTANT, NORMAL or UNIFORM is noticed.
        LatticeElement* last = latticeCount ? lattices[latticeCount - 1] : nullptr;
        Jitter* jitter = !last          ? nullptr
            : section == HJitterSection ? &last->hJitter
            : section == VJitterSection ? &last->vJitter
            : section == RJitterSection ? &last->rJitter
                                        : nullptr;
        // A handled keyword answers the number of words it takes up, itself included: 1 for IMAGE,
        // 2 for ROWS 8, 5 for COLOR with its four components. A new keyword must count its
        // arguments the same way.
        switch (keyword) {
        case Image:
            section = ImageSection;
            return 1;
        case Lattice:
            if (latticeCount == maxLattices) {
                reportError("maximum of " + std::to_string(maxLattices) + " lattices can be specified!");
                return 0;
            }
            // The count goes up within the subscript, so a failed allocation has to take it back;
            // otherwise clearElements and BuildImage would count an empty slot as a lattice.
            lattices[latticeCount++] = new (std::nothrow) LatticeElement();
            if (!lattices[latticeCount - 1]) {
                --latticeCount;
                return refuse("Out of memory allocating space for lattice texture!");
            }
            section = LatticeSection;
            return 1;
        case Width:
        case Height:
            if (section != ImageSection) return refuse("width and height only specified for an image!");
            return readImageSize(keyword == Width, w);
        case HSize:
        case VSize:
            if (section != ImageSection) return refuse("hsize and vsize only specified for an image!");
            return readExtent(keyword == HSize, w);
        case Color:
            // Once a lattice exists, COLOR outside the image section goes to that lattice, even
            // after a jitter or style. Before the first lattice it sets the background.
            if (section == ImageSection || !last)
                w.color(background);
            else
                w.color(last->color);
            return 5;
        case Filter:
            if (section != ImageSection) return refuse("filter only specified for an image!");
            section = FilterSection;
            return 1;
        case NoFilter:
        case Gauss:
        case Box:
            if (section != FilterSection) return refuse("nofilter gauss or box only specified for filter!");
            // 0 is no filter, 1 Gaussian, 2 box; filterImage, Save and Print rely on these
            // numbers. NOFILTER takes no width and leaves the old one in place.
            filterKind = keyword == NoFilter ? 0 : keyword == Gauss ? 1
                                                                    : 2;
            if (keyword != NoFilter)
                filterWidth = w.integer(1);
            return keyword == NoFilter ? 1 : 2;
        case Rows:
        case Cols:
        case Probability:
            if (section == ImageSection || !last) return refuse("rows, cols and probabilty only specified for lattice!");
            if (keyword == Rows)
                last->rows = w.integer(1);
            else if (keyword == Cols)
                last->cols = w.integer(1);
            else
                last->probability = w.number(1);
            return 2;
        case HJitter:
        case VJitter:
        case RJitter:
        case Style:
            if (section == ImageSection || !last) return refuse("jitter and style only specified for a lattice!");
            // A jitter or style may follow another directly, without LATTICE in between, since
            // only the image section is refused.
            section = keyword == HJitter ? HJitterSection
                : keyword == VJitter     ? VJitterSection
                : keyword == RJitter     ? RJitterSection
                                         : StyleSection;
            return 1;
        case Constant:
        case Normal:
        case Uniform:
            if (!jitter) return refuse("constant, normal or uniform only specified for jitter!");
            // 0 is constant, 1 normal, 2 uniform, as jitter() expects. The second number is the
            // standard deviation of a normal jitter and half the width of a uniform one; a
            // constant jitter keeps its old spread, which is not used.
            jitter->distribution = keyword == Constant ? 0 : keyword == Normal ? 1
                                                                               : 2;
            jitter->offset = w.number(1);
            if (keyword != Constant)
                jitter->spread = w.number(2);
            return keyword == Constant ? 2 : 3;
        case Line:
        case Dot:
        case Gabor:
            if (section != StyleSection || !last) return refuse("line, dot or gabor only specified for style!");
            // Style 0 is a line, 1 a dot, 2 a Gabor patch. A dot has a single number, its
            // diameter, kept in thickness. For a Gabor patch, length holds the pixels per wave and
            // thickness the ratio that sets how far the waves reach.
            if (keyword == Dot) {
                last->style = 1;
                last->thickness = w.number(1);
                return 2;
            }
            last->style = keyword == Line ? 0 : 2;
            last->angle = w.number(1);
            last->length = w.number(2);
            last->thickness = w.number(3);
            return 4;
        default:
            return -1;
        }
    });
}

// The order of the keywords matters to Load: the image's COLOR comes before FILTER, which ends the
// image section, and each LATTICE comes before the settings that belong to it.
int LatTexture::Save(const boost::filesystem::path& path)
{
    if (OpenWrite(path) != 0)
        return 1;
    std::FILE* f = GetWriteFile();
    // printf takes its decimal mark from the locale, so this scope has to last until the last
    // number is written.
    CLocaleScope c;
    std::fprintf(f, "BEGIN LATTICE 1.0\n\nIMAGE\nWIDTH %d\nHEIGHT %d\nHSIZE %f\nVSIZE %f\nCOLOR ", width, height,
                 extentX, extentY);
    TextureDescription::writeColor(f, background);
    std::fprintf(f, "\nFILTER ");
    if (filterKind == 1)
        std::fprintf(f, "GAUSS %d\n", filterWidth);
    else if (filterKind == 2)
        std::fprintf(f, "BOX %d\n", filterWidth);
    else
        std::fprintf(f, "NOFILTER\n");
    auto jitter = [f](const char* name, const Jitter& j) {
        if (j.distribution == 1)
            std::fprintf(f, "%s NORMAL %f %f\n", name, j.offset, j.spread);
        else if (j.distribution == 2)
            std::fprintf(f, "%s UNIFORM %f %f\n", name, j.offset, j.spread);
        else
            std::fprintf(f, "%s CONSTANT %f\n", name, j.offset);
    };
    for (int i = 0; i < latticeCount; ++i) {
        const LatticeElement& e = *lattices[i];
        std::fprintf(f, "\nLATTICE\nROWS %d\nCOLS %d\nCOLOR ", e.rows, e.cols);
        TextureDescription::writeColor(f, e.color);
        // With %f a probability of 0.0000001 would be written as 0.000000, and BuildImage draws
        // nothing for a lattice of probability zero.
        std::fprintf(f, "\nPROBABILITY %.9g\n", e.probability);
        jitter("HJITTER", e.hJitter);
        jitter("VJITTER", e.vJitter);
        jitter("RJITTER", e.rJitter);
        if (e.style == 1)
            std::fprintf(f, "STYLE DOT %f\n", e.thickness);
        else
            std::fprintf(f, "STYLE %s %f %f %f\n", e.style == 2 ? "GABOR" : "LINE", e.angle, e.length, e.thickness);
    }
    // A write that failed shows at the commit, which leaves the file as it was.
    return CommitWrite();
}

// Draws one displacement, in the tile's units for positions and in degrees for rotations. Uniform
// example: a random 0.75 with spread 2 and offset 1 gives (1.5 - 1) * 2 + 1 = 2. An unknown
// distribution gives no displacement.
double LatTexture::jitter(int distribution, double offset, double spread)
{
    switch (distribution) {
    case 0:
        return offset;
    case 1:
        return RealRand::gauss(offset, spread, 111);
    case 2:
        return (2 * RealRand::realrand() - 1) * spread + offset;
    default:
        return 0;
    }
}

// Draws a line centred on (x, y), given in the tile's units; dx and dy reach from the centre to
// one end. The colour is the one BuildImage has set.
void LatTexture::drawline(float x, float y, float rotation, LatticeElement* e)
{
    const double a = (e->angle + rotation) * degrees;
    const float dx = static_cast<float>(std::cos(a) * e->length * 0.5), dy = static_cast<float>(std::sin(a) * e->length * 0.5);
    // OpenGL wants the width in pixels. With an extent of 100 over 50 pixels, a pixel is 2 units,
    // so a thickness of 5 gives 2.5 + 0.5 = 3 pixels. The result is at least 1, as a width of 0 is
    // an OpenGL error.
    glLineWidth(std::max(1, static_cast<int>(e->thickness / (extentX / width) + 0.5f)));
    auto segment = [&](float ox, float oy) {
        glBegin(GL_LINES);
        glVertex2f(x - dx + ox, y - dy + oy);
        glVertex2f(x + dx + ox, y + dy + oy);
        glEnd();
    };
    segment(0, 0);
    const float t = e->thickness / 2;
    // The shift that brings the part beyond an edge back in at the other side, or 0 when the line
    // stays inside. With an extent of 100, x = 2, a half length of 5 and t = 1, the line reaches
    // to -4, so a copy is drawn at 102 and its left end shows.
    const float u = x - (std::fabs(dx) + t) < 0 ? extentX : x + (std::fabs(dx) + t) > extentX ? -extentX
                                                                                              : 0;
    const float v = y - (std::fabs(dy) + t) < 0 ? extentY : y + (std::fabs(dy) + t) > extentY ? -extentY
                                                                                              : 0;
    if (u != 0)
        segment(u, 0);
    if (v != 0)
        segment(0, v);
    // A mark over a corner needs a third copy, diagonally across the tile.
    if (u != 0 && v != 0)
        segment(u, v);
}

// Draws a filled circle by scaling a shared unit circle to the radius, with the same copies across
// the edges as drawline. A dot with no positive diameter is left out.
void LatTexture::drawdot(float x, float y, LatticeElement* e)
{
    const float r = e->thickness / 2;
    if (r <= 0)
        return;
    // The list is made at first use, and again when the current context does not know its number.
    // It holds a 36-sided polygon of radius 1 (a corner every 10 degrees) and no colour, so one
    // list serves dots of every size and colour.
    if (dotdisplaylist < 0 || !glIsList(static_cast<GLuint>(dotdisplaylist))) {
        dotdisplaylist = static_cast<int>(glGenLists(1));
        glNewList(static_cast<GLuint>(dotdisplaylist), GL_COMPILE);
        glBegin(GL_POLYGON);
        for (int i = 0; i < 36; ++i)
            glVertex2d(std::cos(i * 0.1745329252), std::sin(i * 0.1745329252));
        glEnd();
        glEndList();
    }
    auto dot = [&](float ox, float oy) {
        glPushMatrix();
        glTranslatef(x + ox, y + oy, 0);
        glScalef(r, r, 1);
        glCallList(static_cast<GLuint>(dotdisplaylist));
        glPopMatrix();
    };
    dot(0, 0);
    const float u = x - r < 0 ? extentX : x + r > extentX ? -extentX
                                                          : 0;
    const float v = y - r < 0 ? extentY : y + r > extentY ? -extentY
                                                          : 0;
    if (u != 0)
        dot(u, 0);
    if (v != 0)
        dot(0, v);
    if (u != 0 && v != 0)
        dot(u, v);
}

// Fills a 33 x 33 RGBA patch with a cosine wave under a Gaussian envelope, with stripes running at
// the angle from the x axis. Colour and alpha are both scaled by the value, and the wave's
// negative halves are cut to 0.
void gabor(float size, float angle, const unsigned char* color, float ratio, unsigned char (*patch)[33][4])
{
    const float theta = static_cast<float>(angle * degrees);
    // Radians of phase per pixel, so a size of 8 repeats every 8 pixels. A size of 0 gives a flat
    // patch at full strength instead of a division by zero.
    const float k = size != 0 ? 6.2831853072f / size : 0;
    // The envelope falls to 1/e at size * ratio pixels from the centre: 16 pixels for size 8 and
    // ratio 2. A ratio of 0 leaves the wave without an envelope.
    const float f = ratio != 0 ? 1 / ((ratio + ratio) * 3.1415926536f) : 0, g = -f * f;
    for (int i = 0; i < 33; ++i)
        for (int j = 0; j < 33; ++j) {
            const float u = (i - 16.5f) * k, v = (j - 16.5f) * k;
            float value = std::exp(g * (u * u + v * v)) * std::cos(u * std::sin(theta) - v * std::cos(theta));
            value = std::max(0.0f, std::min(1.0f, value));
            for (int c = 0; c < 4; ++c)
                patch[j][i][c] = static_cast<unsigned char>(color[c] * value);
        }
}

// Copies a patch into the tile pixel by pixel, so it changes the projection from the tile's units
// to pixels and puts it back at the end. The patch carries its own colour, and its size does not
// follow the extent.
void LatTexture::drawgabor(float x, float y, float rotation, LatticeElement* e)
{
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, width, 0, height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    unsigned char patch[33][33][4];
    gabor(e->length, e->angle + rotation, e->color, e->thickness, patch);
    // Positions wrap into the tile first, so that no jitter reaches past
    // the patch.
    float wx = std::fmod(x, extentX), wy = std::fmod(y, extentY);
    // fmod keeps the sign of its argument: with an extent of 10, a position of -3 stays -3 and
    // must be moved up to 7.
    if (wx < 0)
        wx += extentX;
    if (wy < 0)
        wy += extentY;
    const int px = static_cast<int>(wx / extentX * width), py = static_cast<int>(wy / extentY * height);
    // The patch is centred on pixel (px, py). Where it starts left of or below the tile, sx and sy
    // count the columns and rows that hang over: px = 5 gives x0 = -11, which becomes sx = 11 and
    // x0 = 0. A raster position outside the view is invalid and would draw nothing, hence the cut.
    int x0 = px - 16, y0 = py - 16, sx = 0, sy = 0;
    if (x0 < 0)
        sx = std::min(33, -x0), x0 = 0;
    if (y0 < 0)
        sy = std::min(33, -y0), y0 = 0;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The full row length lets the skip values below pick any rectangle out of the patch.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 33);
    auto put = [&](int at_x, int at_y, int skipX, int skipY, int w, int h) {
        if (w <= 0 || h <= 0)
            return;
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, skipX);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, skipY);
        glRasterPos2i(at_x, at_y);
        glDrawPixels(w, h, GL_RGBA, GL_UNSIGNED_BYTE, patch);
    };
    // The main piece, then the pieces cut off at the left, the bottom and the corner, each put at
    // the opposite edge. With sx = 11, columns 11 to 32 go to x = 0 and columns 0 to 10 to x =
    // width - 11.
    put(x0, y0, sx, sy, 33 - sx, 33 - sy);
    if (sx > 0)
        put(width - sx, y0, 0, sy, sx, 33 - sy);
    if (sy > 0)
        put(x0, height - sy, sx, 0, 33 - sx, sy);
    if (sx > 0 && sy > 0)
        put(width - sx, height - sy, 0, 0, sx, sy);
    // Pixel store settings are client state, which the glPushAttrib in BuildImage does not save;
    // left as they are, they would skew later pixel uploads.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

// Blurs RGBA pixels in place, in two passes: along the rows into a buffer of doubles, then down
// the columns back into the pixels. That costs 2n reads a pixel instead of n * n, and the values
// are rounded only once. Both passes wrap, so the blur runs across the edges of the tile.
void LatTexture::filterImage(unsigned char* pixels, int w, int h, int kind, int taps)
{
    if (kind == 0 || !pixels || w <= 0 || h <= 0)
        return;
    // A width beyond twice the image would reach past one wrap round it.
    const int n = std::max(0, std::min(taps, 2 * std::max(w, h)));
    std::vector<double> k(static_cast<std::size_t>(n));
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        // The Gaussian is sampled at the middle of each tap and falls to about e^-4 at the ends.
        // For four taps the weights are 0.105, 0.779, 0.779 and 0.105, which become 0.06, 0.44,
        // 0.44 and 0.06 once divided by their sum.
        k[i] = kind == 1 ? std::exp(-std::pow(((i + 0.5) - n / 2.0) / (n / 4.0), 2)) : 1.0 / n;
        sum += k[i];
    }
    // Weights that add up to 1 keep the overall brightness; the box weights do so already.
    if (kind == 1 && sum > 0)
        for (double& v : k)
            v /= sum;
    std::vector<double> across;
    try {
        // Takes eight times the memory of the image. When it cannot be had, the pixels stay
        // unfiltered and the filter is switched off for later builds.
        across.assign(static_cast<std::size_t>(w) * h * 4, 0.0);
    } catch (const std::bad_alloc&) {
        reportError("Out of memory allocating space for texture filter!");
        filterKind = 0;
        return;
    }
    // The remainder of a negative index is negative in C++, so the size is added first: -3 in a
    // row of 8 becomes 5.
    auto wrap = [](int i, int size) { return ((i % size) + size) % size; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int i = 0; i < n; ++i) {
                const unsigned char* p = pixels + (static_cast<std::size_t>(y) * w + wrap(x + i - n / 2, w)) * 4;
                double* q = &across[(static_cast<std::size_t>(y) * w + x) * 4];
                for (int c = 0; c < 4; ++c)
                    q[c] += k[i] * p[c];
            }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c) {
                double v = 0;
                for (int i = 0; i < n; ++i)
                    v += k[i] * across[(static_cast<std::size_t>(wrap(y + i - n / 2, h)) * w + x) * 4 + c];
                // Adding 0.5 rounds to the nearest value, and the cap keeps 255.5 from overflowing
                // a byte.
                pixels[(static_cast<std::size_t>(y) * w + x) * 4 + c] =
                    v < 0 ? 0 : static_cast<unsigned char>(std::min(255.0, v + 0.5));
            }
}

void LatTexture::filter()
{
    filterImage(image, width, height, filterKind, filterWidth);
}

// Takes the new size, replaces the image buffer and renders into it. On failure the image is null,
// though width and height already hold the new size.
void LatTexture::BuildImage(int w, int h)
{
    width = w;
    height = h;
    delete[] image;
    image = nullptr;
    const std::size_t bytes = static_cast<std::size_t>(std::max(w, 0)) * static_cast<std::size_t>(std::max(h, 0)) * 4;
    // Negative sides count as 0, so an empty size is refused here together with one past the
    // picture limit, before any OpenGL state changes.
    if (!bytes || bytes > Pk_Raster::maxImageBytes() || !(image = new (std::nothrow) unsigned char[bytes])) {
        reportError("Out of memory allocating space for lattice texture!");
        image = nullptr;
        return;
    }
    // Saves the viewport, blending, clear colour, matrix mode and the like, but not the matrices
    // themselves, which need their own push and pop below.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    // An off-screen target of the texture's size: the window's own buffer
    // may be smaller, and its picture stays as it was.
    GLuint fbo = 0, colour = 0;
    GLint previous = 0;
    const bool offscreen = GLEW_VERSION_3_0 || GLEW_ARB_framebuffer_object;
    if (offscreen) {
        // Kept so that the caller's framebuffer, which need not be the window's, is bound again at
        // the end.
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
        glGenFramebuffers(1, &fbo);
        glGenRenderbuffers(1, &colour);
        glBindRenderbuffer(GL_RENDERBUFFER, colour);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
        glDrawBuffer(GL_COLOR_ATTACHMENT0);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
    } else {
        glDrawBuffer(GL_BACK);
        glReadBuffer(GL_BACK);
    }
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Marks are placed in the tile's own units; the projection stretches the extent over the w x h
    // pixels.
    glOrtho(0, extentX, 0, extentY, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHT0);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_1D);
    glDisable(GL_TEXTURE_2D);
    glShadeModel(GL_FLAT);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, transparentBlendThreshold);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glClearColor(background[0] / 255.0f, background[1] / 255.0f, background[2] / 255.0f, background[3] / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // Runs from the last lattice to the first, so the first one in the description lies on top.
    for (int l = latticeCount - 1; l >= 0; --l) {
        LatticeElement* e = lattices[l];
        glColor4ubv(e->color);
        // Written as a negated comparison so that a probability that is not a number is skipped
        // too.
        if (!(e->probability > 0) || e->rows <= 0 || e->cols <= 0)
            continue;
        const double cw = static_cast<double>(extentX) / e->cols, ch = static_cast<double>(extentY) / e->rows;
        for (int j = 0; j < e->rows; ++j)
            for (int k = 0; k < e->cols; ++k) {
                // The middle of the cell: an extent of 100 with 4 columns gives cells of 25, and
                // column 1 is centred at 37.5.
                const double x = k * cw + cw / 2, y = j * ch + ch / 2;
                // A probability of exactly 1 takes no random number. Each draw moves the generator
                // on, so adding, dropping or reordering draws in this loop changes the pattern of
                // the marks that follow.
                if (e->probability != 1 && RealRand::realrand() > e->probability)
                    continue;
                const double hj = jitter(e->hJitter.distribution, e->hJitter.offset, e->hJitter.spread);
                const double vj = jitter(e->vJitter.distribution, e->vJitter.offset, e->vJitter.spread);
                const double rj = e->style == 1 ? 0 : jitter(e->rJitter.distribution, e->rJitter.offset, e->rJitter.spread);
                const float px = static_cast<float>(x + hj), py = static_cast<float>(y + vj);
                // A jitter of no number or past every size places the mark
                // nowhere in the tile.
                if (!std::isfinite(px) || !std::isfinite(py) || !std::isfinite(rj))
                    continue;
                if (e->style == 0)
                    drawline(px, py, static_cast<float>(rj), e);
                else if (e->style == 1)
                    drawdot(px, py, e);
                else
                    drawgabor(px, py, static_cast<float>(rj), e);
            }
    }
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Rows come bottom first, the order in which Draw hands them back to OpenGL.
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, image);
    filter();
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    if (offscreen) {
        // The earlier framebuffer must be bound before glPopAttrib, because the draw and read
        // buffers restored there apply to whichever framebuffer is bound.
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
        glDeleteRenderbuffers(1, &colour);
        glDeleteFramebuffers(1, &fbo);
    }
    glPopAttrib();
}

// Shows the image one texel to a pixel from the lower-left corner. The projection is replaced and
// not put back, and the raster position goes through the caller's model view matrix, so callers
// set up their own projection afterwards.
void LatTexture::Draw(bool)
{
    if (!image)
        return;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, width, 0, height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glRasterPos2i(0, 0);
    glDrawPixels(width, height, GL_RGBA, GL_UNSIGNED_BYTE, image);
}

// The labels for length and thickness change with the style, as the same two fields hold different
// measures for lines, dots and Gabor patches.
void LatTexture::LatticeElement::Print() const
{
    ReportLine out(Severity::Notice);
    auto j = [&out](const char* name, const Jitter& jt) {
        out << name;
        if (jt.distribution == 1)
            out << "normal: mean " << jt.offset << " std. dev. " << jt.spread;
        else if (jt.distribution == 2)
            out << "uniform: offset " << jt.offset << " range " << jt.spread;
        else
            out << "constant: offset " << jt.offset;
        out << "\n";
    };
    out << "dimensions: [" << rows << ", " << cols << "] color: [" << int(color[0]) << ", " << int(color[1])
        << ", " << int(color[2]) << ", " << int(color[3]) << "]\n"
        << "probability: " << probability << "\n";
    j("horiz jitter - ", hJitter);
    j("vert jitter - ", vJitter);
    j("rotational jitter - ", rJitter);
    out << "drawing style - ";
    if (style == 0)
        out << "line: angle " << angle << " length " << length << " thickness " << thickness;
    else if (style == 1)
        out << "dot: radius " << thickness;
    else
        out << "gabor: angle " << angle << " size " << length << " ratio " << thickness;
    out << "\n";
}

void LatTexture::Print() const
{
    {
        // The enclosing block ends this ReportLine before the lattices below start lines of their
        // own.
        ReportLine out(Severity::Notice);
        out << "Lattice Texture\n"
            << "image dimensions: [" << height << ", " << width << "] "
            << "texture dimensions: [" << textureHeight << ", " << textureWidth << "] "
            << "size: [" << extentY << ", " << extentX << "] "
            << "background color: [" << int(background[0]) << ", " << int(background[1]) << ", "
            << int(background[2]) << ", " << int(background[3]) << "]\n"
            << "filter type  - ";
        if (filterKind == 1)
            out << "gaussian: width " << filterWidth;
        else if (filterKind == 2)
            out << "box: width " << filterWidth;
        else
            out << "none";
        out << "\n";
    }
    for (int i = 0; i < latticeCount; ++i) {
        ReportLine(Severity::Notice) << "lattice " << i << "\n";
        lattices[i]->Print();
    }
}
