/*
 * Paints a grid pattern into an RGBA pixel buffer and reads and writes its text description. A
 * grid is a background colour, one main grid that forms the border, and a list of owned subgrids
 * that supply the inner lines. Load or CreateDefault fills these settings, BuildImage turns them
 * into pixels through clear, drawrow and drawcol, and Draw copies the pixels to the window.
 * Changed settings show up after the next BuildImage, since Draw reads nothing but the finished
 * buffer and its size.
 */
#include "engine/texture/Grid.h"

#include "engine/texture/TextureDescription.h"
#include "utilities/CLocale.h"
#include "utilities/Pk_Raster.h"
#include "utilities/Report.h"

#include <GL/glew.h>

#include <cstring>
#include <new>

namespace {

// The order must match GridNames entry for entry, because Load receives a keyword as a number and
// compares it with these values.
enum GridKeyword { Image,
                   MainGrid,
                   SubGrid,
                   Width,
                   Height,
                   HSize,
                   VSize,
                   LineWidth,
                   Color,
                   HDivs,
                   VDivs };
enum Section { ImageSection,
               MainSection,
               SubSection };

} // namespace

const char* const Grid::GridNames[] = {"IMAGE", "MAINGRID", "SUBGRID", "WIDTH", "HEIGHT", "HSIZE",
                                       "VSIZE", "LINEWIDTH", "COLOR", "HDIVS", "VDIVS", ""};

Grid::Grid() : ProceduralTexture(true, GL_NEAREST, 1, "GRID", GridNames), subgridCount(0), subgrids{}
{
    envMode = GL_MODULATE;
    CreateDefault();
}

Grid::~Grid()
{
    Destroy();
}

// The array slots keep their old pointers, so subgridCount alone says which entries may be used.
void Grid::clearElements()
{
    for (int i = 0; i < subgridCount; ++i)
        delete subgrids[i];
    subgridCount = 0;
}

void Grid::CreateDefault()
{
    resetToDefaults();
    mainGrid = GridElement();
    // BuildImage draws just the border for the main grid and Save does not write these divisions;
    // in this file they matter only to Print.
    mainGrid.hdivs = mainGrid.vdivs = 1;
    mainGrid.linewidth = 10;
    const unsigned char blue[4] = {76, 76, 229, 178};
    std::memcpy(mainGrid.color, blue, 4);
    clearElements();
}

void Grid::Init()
{
    initFrom("default.grid", "Creating default grid");
}

// The handler's result counts the words used, keyword included: 1 for a section name, 2 for a
// keyword with one number, 5 for COLOR with its four components. It is 0 when there are too many
// subgrids and -1 for an unknown keyword. The section variable carries over between calls and
// decides which element a LINEWIDTH or COLOR belongs to.
int Grid::Load()
{
    Section section = ImageSection;
    return readDescription("grid", [&](int keyword, const DescriptionWord& w) {
        // Looked up again for each keyword, since a SUBGRID may have added an element since the
        // last call.
        GridElement* last = subgridCount ? subgrids[subgridCount - 1] : nullptr;
        GridElement* element = section == MainSection ? &mainGrid : section == SubSection ? last
                                                                                          : nullptr;
        switch (keyword) {
        case Image:
            section = ImageSection;
            return 1;
        case MainGrid:
            section = MainSection;
            return 1;
        case SubGrid:
            if (subgridCount == maxSubgrids) {
                reportError("maximum of " + std::to_string(maxSubgrids) + " subgrids can be specified!");
                return 0;
            }
            subgrids[subgridCount++] = new GridElement();
            section = SubSection;
            return 1;
        case Width:
        case Height:
            if (section != ImageSection) return refuse("width and height only specified for image!");
            return readImageSize(keyword == Width, w);
        case HSize:
        case VSize:
            if (section != MainSection) return refuse("hsize and vsize only specified for main grid!");
            return readExtent(keyword == HSize, w);
        case LineWidth:
            if (!element) return refuse("linewidth and color only specified for a grid!");
            element->linewidth = w.integer(1);
            return 2;
        case Color:
            // With no grid element selected, as in the IMAGE section, the colour is the
            // background.
            w.color(element ? element->color : background);
            return 5;
        case HDivs:
        case VDivs:
            if (section != SubSection || !last) return refuse("hdivs and vdivs only specified for a subgrid!");
            (keyword == HDivs ? last->hdivs : last->vdivs) = w.integer(1);
            return 2;
        default:
            return -1;
        }
    });
}

// Writes each COLOR after its section name, because Load assigns colours by section. Subgrids keep
// their order, which also decides how they overlap. Returns 1 if the file can't be opened,
// otherwise the result of the commit.
int Grid::Save(const boost::filesystem::path& path)
{
    if (OpenWrite(path) != 0)
        return 1;
    std::FILE* f = GetWriteFile();
    // Keeps the decimal point in the %f values whatever the user's locale, so 1.5 is written as
    // 1.500000 and not with a comma.
    CLocaleScope c;
    std::fprintf(f, "begin grid 1.0\n\nIMAGE\nWIDTH %d\nHEIGHT %d\nCOLOR ", width, height);
    TextureDescription::writeColor(f, background);
    std::fprintf(f, "\n\nMAINGRID\nHSIZE %f\nVSIZE %f\nLINEWIDTH %d\nCOLOR ", extentX, extentY, mainGrid.linewidth);
    TextureDescription::writeColor(f, mainGrid.color);
    std::fprintf(f, "\n");
    for (int i = 0; i < subgridCount; ++i) {
        const GridElement& g = *subgrids[i];
        std::fprintf(f, "\nSUBGRID\nHDIVS %d\nVDIVS %d\nLINEWIDTH %d\nCOLOR ", g.hdivs, g.vdivs, g.linewidth);
        TextureDescription::writeColor(f, g.color);
        std::fprintf(f, "\n");
    }
    // A write that failed shows at the commit, which leaves the file as it was.
    return CommitWrite();
}

void Grid::clear(const unsigned char (&color)[4])
{
    const std::size_t n = static_cast<std::size_t>(width) * height;
    for (std::size_t i = 0; i < n; ++i)
        std::memcpy(image + i * 4, color, 4);
}

// Fills lw rows upwards from y, rounded to a row index. A line starting outside the image is
// dropped whole, while one running past the last row is cut off there.
void Grid::drawrow(float y, int lw, const unsigned char (&color)[4])
{
    const int r = static_cast<int>(y + 0.5f);
    if (r < 0 || r >= height || lw <= 0 || !image)
        return;
    unsigned char* row = image + static_cast<std::size_t>(r) * width * 4;
    for (int x = 0; x < width; ++x)
        std::memcpy(row + x * 4, color, 4);
    // The first row is finished by now, so the others are plain copies of it.
    for (int k = 1; k < lw && r + k < height; ++k)
        std::memcpy(row + static_cast<std::size_t>(k) * width * 4, row, static_cast<std::size_t>(width) * 4);
}

void Grid::drawcol(float x, int lw, const unsigned char (&color)[4])
{
    const int k = static_cast<int>(x + 0.5f);
    if (k < 0 || k >= width || lw <= 0 || !image)
        return;
    for (int y = 0; y < height; ++y) {
        unsigned char* row = image + static_cast<std::size_t>(y) * width * 4;
        for (int c = k; c < k + lw && c < width; ++c)
            std::memcpy(row + c * 4, color, 4);
    }
}

// The size members are set first because clear, drawrow and drawcol read them. On failure image
// stays null, which Draw checks for.
void Grid::BuildImage(int w, int h)
{
    width = w;
    height = h;
    delete[] image;
    image = nullptr;
    // Computed in size_t, as the product can exceed an int: 30000 by 30000 pixels need
    // 3,600,000,000 bytes.
    const std::size_t bytes = static_cast<std::size_t>(w > 0 ? w : 0) * static_cast<std::size_t>(h > 0 ? h : 0) * 4;
    if (bytes > Pk_Raster::maxImageBytes() || !(image = new (std::nothrow) unsigned char[bytes ? bytes : 1])) {
        reportError("Out of memory allocating image for grid texture!");
        image = nullptr;
        return;
    }
    clear(background);
    // Goes from last to first, so where subgrids cross, the one listed first ends up on top.
    for (int s = subgridCount - 1; s >= 0; --s) {
        const GridElement& g = *subgrids[s];
        // Centres each line on its division. With h = 256, vdivs = 4 and linewidth = 4, the lines
        // start at rows 62, 126 and 190, the first covering 62 to 65. A division count of 1 gives
        // no inner line.
        const int half = g.linewidth / 2;
        if (g.vdivs > 0)
            for (int j = 1; j < g.vdivs; ++j)
                drawrow(j * (static_cast<float>(h) / g.vdivs) - half, g.linewidth, g.color);
        if (g.hdivs > 0)
            for (int j = 1; j < g.hdivs; ++j)
                drawcol(j * (static_cast<float>(w) / g.hdivs) - half, g.linewidth, g.color);
    }
    // Splits the border between opposite edges so that copies laid side by side show one line of
    // full width. A linewidth of 3 gives d = 2 rows at the start and n = 1 at the end; a linewidth
    // of 1 gives n = 0, which drawrow and drawcol ignore. Drawn last, the border covers the
    // subgrid lines.
    const int n = mainGrid.linewidth / 2, d = mainGrid.linewidth - n;
    drawrow(0, d, mainGrid.color);
    drawrow(static_cast<float>(h - n), n, mainGrid.color);
    drawcol(0, d, mainGrid.color);
    drawcol(static_cast<float>(w - n), n, mainGrid.color);
}

void Grid::Draw(bool)
{
    if (!image)
        return;
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit equals one pixel, with the origin at the lower left, so row 0 of the image appears
    // at the bottom.
    glOrtho(0, width, 0, height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glRasterPos2i(0, 0);
    glDrawPixels(width, height, GL_RGBA, GL_UNSIGNED_BYTE, image);
}

void GridElement::Print() const
{
    // The colour bytes are cast to int because a stream would print an unsigned char as a
    // character.
    ReportLine(Severity::Notice, LineEnd::Open) << "divisions: [" << hdivs << ", " << vdivs << "] "
              << "linewidth: " << linewidth << " "
              << "color: [" << int(color[0]) << ", " << int(color[1]) << ", " << int(color[2]) << ", "
              << int(color[3]) << "]";
}

void Grid::Print() const
{
    ReportLine(Severity::Notice, LineEnd::Open) << "Grid Texture\n"
              << "image dimensions: [" << height << ", " << width << "] "
              << "texture dimensions: [" << textureHeight << ", " << textureWidth << "] "
              << "size: [" << extentY << ", " << extentX << "] "
              << "background color: [" << int(background[0]) << ", " << int(background[1]) << ", "
              << int(background[2]) << ", " << int(background[3]) << "]\n"
              << "main grid\n";
    mainGrid.Print();
    for (int i = 0; i < subgridCount; ++i) {
        reportPiece(Severity::Notice, "\nsubgrid " + std::to_string(i) + "\n");
        subgrids[i]->Print();
    }
}
