// Textures in the running program: a grid texture's lines lie on the
// terrain, fixed to the world; pictures whose sizes are not powers of two
// look as pictures that are, up to their right and top edges, and meet
// their copies when they repeat; objects draped with a picture smaller
// than themselves keep their own colours around it.
#include "testsupport/PictureTools.h"
#include "testsupport/ProgramRun.h"

#include "kyrx/image/Pixel.h"
#include "kyrx/image/TypedImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

typedef kyrx::TypedImage<kyrx::Pixel<kyrx::RGB8>> Shot;

TEST(ProceduralTextureProgram, GridLinesLieOnTheTerrainFixedToTheWorld)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.ownDisplay = true;
    std::string grid = "BEGIN TARN 1.1\nCOLS_ROWS 200 150\nCELLSIZE 5\nSHAPE FULLGRID\nLOCAL_ORIGIN 1000 2000 -50\n";
    for (int r = 0; r < 150; ++r)
        for (int c = 0; c < 200; ++c)
            grid += std::string("20") + (c % 20 ? " " : "\n");
    run.write("work/grid.tarn", grid);
    // Opaque white tiles of 100 units with a green border line.
    run.write("work/lines.grid", "BEGIN GRID 1.0\nIMAGE WIDTH 256 HEIGHT 256 COLOR 1 1 1 1\n"
                                 "MAINGRID HSIZE 100 VSIZE 100 LINEWIDTH 16 COLOR 0 1 0 1\n");
    run.write("kyronax/KyronaX.conf", whenReadyScript(2500) + PictureTools::photographScript() + R"(
whenReady {
    ky loadobject lines.grid
    puts "texture=[catch {ky tellObjects *grid* setTexture lines.grid} m]"
    after 800 {
        photograph shot.png
        ky exit
    }
}
)");
    ASSERT_EQ(run.run({"grid.tarn"}), 0) << run.out << run.err;
    EXPECT_NE(run.out.find("texture=0"), std::string::npos) << run.out << run.err;
    Shot shot;
    ASSERT_NO_THROW(shot.Load(run.path("work/shot.png")));
    const auto& raster = shot.GetRaster();
    const unsigned char* p = static_cast<const unsigned char*>(raster.raw());
    long green = 0, light = 0;
    for (unsigned i = 0; i < raster.GetColumns() * raster.GetRows(); ++i, p += 3) {
        // Lines seen from afar blend with the tiles: green leads.
        if (p[1] > p[0] + 40 && p[1] > p[2] + 40)
            ++green;
        if (p[0] > 80 && p[1] > 80 && p[2] > 80)
            ++light;
    }
    // Ten tiles across and seven and a half up: lines and the tiles' insides.
    EXPECT_GT(green, 500);
    EXPECT_GT(light, 5000);
}

// The pictures' ground: a flat grid of cols x rows cells of a tenth of a
// unit from the origin.
void tenthsGrid(ProgramRun& run, const std::string& name, int cols, int rows)
{
    std::ostringstream text;
    text << "BEGIN TARN 1.1\nCOLS_ROWS " << cols << " " << rows << "\nCELLSIZE 0.1\nSHAPE FULLGRID\nLOCAL_ORIGIN 0 0 -5\n";
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            text << "1" << (c + 1 < cols ? " " : "\n");
    run.write("work/" + name, text.str());
}

const unsigned char solidColour[3] = {230, 200, 40};

// A picture of w x h pixels of one colour, as ImageMagick writes it.
bool solidPicture(ProgramRun& run, const std::string& name, int w, int h, const std::string& extension)
{
    std::vector<unsigned char> rgb;
    for (int i = 0; i < w * h; ++i) rgb.insert(rgb.end(), solidColour, solidColour + 3);
    PictureTools::writePPM(run.path("work/" + name + ".ppm"), w, h, rgb);
    return PictureTools::run("convert " + run.path("work/" + name + ".ppm") + " " +
                             run.path("work/" + name + extension));
}

// A world file laying a picture of w x h pixels over units x0..x0 + x,
// y0..y0 + y.
void worldFile(ProgramRun& run, const std::string& name, int w, int h, double x, double y, double x0 = 0,
               double y0 = 0)
{
    std::ostringstream text;
    text.precision(17);
    text << x / w << "\n0\n0\n" << -y / h << "\n" << x0 + x / w / 2 << "\n" << y0 + y - y / h / 2 << "\n";
    run.write("work/" + name, text.str());
}

// A shot of the grid draped with the texture (none: the grid bare), the
// clock stopped.
Shot drapedShot(ProgramRun& run, const std::string& texture, const std::string& grid)
{
    run.write("kyronax/KyronaX.conf", whenReadyScript(2500) + PictureTools::photographScript() + R"(
whenReady {
    kytime stop
    photograph shot.png
    ky exit
}
)");
    run.write("work/scene.kyx", texture.empty() ? "<KY>\n<Object filename=\"" + grid + "\"/>\n</KY>\n"
                                                : "<KY>\n<Texture filename=\"" + texture +
                                                      "\" label=\"drape\"/>\n<Object filename=\"" + grid +
                                                      "\" texture=\"drape\"/>\n</KY>\n");
    EXPECT_EQ(run.run({"scene.kyx"}), 0) << run.out << run.err;
    Shot taken;
    EXPECT_NO_THROW(taken.Load(run.path("work/shot.png"))) << texture;
    return taken;
}

// The pixels of two shots of one size that differ by more than 6 in a
// channel.
long differingPixels(const Shot& a, const Shot& b)
{
    return PictureTools::differingPixels(a.GetRaster(), b.GetRaster(), 6);
}

// The pixels of a shot in the bands along the four sides of where a
// picture lies: the outer fifth of its width each side, and the outer
// seventh of its height (a third of a grid, seen from the south, takes
// more of the shot near and less far); the shot's rows run from the
// bottom up.
struct Bands {
    long all = 0, west = 0, east = 0, south = 0, north = 0;
};

// The solid picture's colour as a shot shows it lit, and the part of the
// shot it takes, learnt from a shot of a ground that it covers whole: its
// commonest lit shade there, and where that lies.
class PictureShade
{
public:
    explicit PictureShade(const Shot& cover)
    {
        std::map<long, long> colours;
        PictureTools::eachPixel(cover.GetRaster(), [&](int, int, int r, int g, int b) {
            if (r > 60 && r > b + 40 && g > b + 30) ++colours[(r << 16) | (g << 8) | b];
        });
        for (const auto& c : colours)
            if (c.second > colours[shade]) shade = c.first;
        PictureTools::eachPixel(cover.GetRaster(), [&](int x, int y, int r, int g, int b) {
            if (!shaded(r, g, b)) return;
            box[0] = std::min(box[0], x), box[1] = std::max(box[1], x);
            box[2] = std::min(box[2], y), box[3] = std::max(box[3], y);
        });
    }
    bool shaded(int r, int g, int b) const
    {
        return shade != 0 && std::abs(r - (shade >> 16)) <= 25 && std::abs(g - ((shade >> 8) & 255)) <= 25 &&
            std::abs(b - (shade & 255)) <= 25;
    }
    // Counts a pixel in the bands it lies in.
    void count(Bands& found, int x, int y) const
    {
        ++found.all;
        if (x < box[0] + (box[1] - box[0]) / 5) ++found.west;
        if (x > box[1] - (box[1] - box[0]) / 5) ++found.east;
        if (y < box[2] + (box[3] - box[2]) / 7) ++found.south;
        if (y > box[3] - (box[3] - box[2]) / 7) ++found.north;
    }
    // The pixels of the shot in the picture's shade.
    Bands inShade(const Shot& shot) const
    {
        Bands found;
        PictureTools::eachPixel(shot.GetRaster(), [&](int x, int y, int r, int g, int b) {
            if (shaded(r, g, b)) count(found, x, y);
        });
        return found;
    }
    // Of the pixels where `cover` shows the picture, those where `seen`
    // differs from `bare` by more than 6 in a channel.
    Bands changed(const Shot& cover, const Shot& seen, const Shot& bare) const
    {
        Bands found;
        PictureTools::eachPixel(cover.GetRaster(), [&](int x, int y, int r, int g, int b) {
            if (!shaded(r, g, b)) return;
            const auto& one = seen.GetRaster().GetRow(y)[x];
            const auto& other = bare.GetRaster().GetRow(y)[x];
            for (int k = 0; k < 3; ++k)
                if (std::abs(int(one[k]) - int(other[k])) > 6) {
                    count(found, x, y);
                    break;
                }
        });
        return found;
    }
    // Of the pixels where `cover` shows the picture, those where `bare`
    // shows a lit colour of another shade.
    Bands otherwiseLit(const Shot& cover, const Shot& bare) const
    {
        Bands found;
        PictureTools::eachPixel(cover.GetRaster(), [&](int x, int y, int r, int g, int b) {
            const auto& own = bare.GetRaster().GetRow(y)[x];
            if (shaded(r, g, b) && !shaded(own[0], own[1], own[2]) && std::max({own[0], own[1], own[2]}) > 60)
                count(found, x, y);
        });
        return found;
    }

private:
    long shade = 0;
    int box[4] = {1 << 20, -1, 1 << 20, -1}; // columns and rows
};

// Checks that each of the four sides of the bands holds from `least` to
// `most` pixels.
void expectSides(const Bands& found, long least, long most)
{
    const std::pair<const char*, long> sides[] = {
        {"west", found.west}, {"east", found.east}, {"south", found.south}, {"north", found.north}};
    for (const auto& side : sides) {
        EXPECT_GE(side.second, least) << side.first;
        EXPECT_LE(side.second, most) << side.first;
    }
}

// A picture of w x h pixels that is not a power of two on a side lies in
// the corner of a texture that is, the rest transparent; linear filtering
// at the picture's right and top edges must not bring that in, nor the
// picture's colour reach beyond it. Each case draws one colour's picture
// of an odd size and one of 8 x 4 pixels over the same ground, both
// filling a grid of their extent: the two shots must be the same. The
// stack's frames go up without mipmaps. In the middle of a grid three
// times its size each way, the odd picture and the one of 8 x 4 pixels
// still cover their own ninth only, the same shot again: nothing of their
// edges spreads over the grid on any side.
TEST(ImageTextureProgram, PicturesOfAnySizeShowTheirColourUpToTheirEdgesOnly)
{
    REQUIRE_PROGRAM();
    if (!PictureTools::need("convert") || !PictureTools::need("ncgen"))
        return;
    ProgramRun run;
    run.ownDisplay = true;
    // 5 x 3 units from the origin, or 15 x 9.
    tenthsGrid(run, "grid.tarn", 50, 30);
    tenthsGrid(run, "big.tarn", 150, 90);
    const unsigned char* colour = solidColour;
    auto solid = [&](const std::string& name, int w, int h, const std::string& extension) {
        return solidPicture(run, name, w, h, extension);
    };
    auto world = [&](const std::string& name, int w, int h, double x = 5, double y = 3, double x0 = 0, double y0 = 0) {
        worldFile(run, name, w, h, x, y, x0, y0);
    };
    ASSERT_TRUE(solid("even", 8, 4, ".png"));
    world("even.pgw", 8, 4);
    world("cover.pgw", 8, 4, 15, 9);
    PictureTools::run("cp " + run.path("work/even.png") + " " + run.path("work/cover.png"));
    ASSERT_TRUE(solid("wide", 5, 3, ".png"));
    world("wide.pgw", 5, 3);
    ASSERT_TRUE(solid("small", 4, 3, ".jpg"));
    world("small.jgw", 4, 3);
    // The odd and the even picture in the middle of the big grid.
    for (const std::string& name : {std::string("wide"), std::string("even")})
        PictureTools::run("cp " + run.path("work/" + name + ".png") + " " + run.path("work/middle" + name + ".png"));
    world("middlewide.pgw", 5, 3, 5, 3, 5, 3);
    world("middleeven.pgw", 8, 4, 5, 3, 5, 3);
    // Two frames of 5 x 3 at times 1 and 2.
    std::ostringstream cdl;
    cdl << "netcdf stack {\ndimensions:\n row = 3 ;\n column = 5 ;\n channel = 4 ;\n time = 2 ;\n"
        << "variables:\n byte images(time, row, column, channel) ;\n double time(time) ;\ndata:\n images = ";
    for (int p = 0; p < 30; ++p)
        cdl << static_cast<int>(static_cast<signed char>(colour[0])) << ", "
            << static_cast<int>(static_cast<signed char>(colour[1])) << ", " << static_cast<int>(colour[2])
            << ", -1" << (p + 1 < 30 ? ", " : " ;\n");
    cdl << " time = 1, 2 ;\n}\n";
    run.write("work/stack.cdl", cdl.str());
    ASSERT_TRUE(PictureTools::run("ncgen -o " + run.path("work/stack.nc") + " " + run.path("work/stack.cdl")));
    auto shoot = [&](const std::string& texture, const std::string& grid) { return drapedShot(run, texture, grid); };
    const Shot even = shoot("even.pgw", "grid.tarn");
    // The picture's colour, lit, fills a good part of the view.
    long lit = 0;
    PictureTools::eachPixel(even.GetRaster(), [&](int, int, int r, int g, int b) {
        if (r > 60 && r > b + 40 && g > b + 30) ++lit;
    });
    EXPECT_GT(lit, 5000);
    for (const char* texture : {"wide.pgw", "small.jgw", "stack.nc"}) {
        SCOPED_TRACE(texture);
        const Shot odd = shoot(texture, "grid.tarn");
        ASSERT_EQ(odd.GetRaster().GetColumns(), even.GetRaster().GetColumns());
        ASSERT_EQ(odd.GetRaster().GetRows(), even.GetRaster().GetRows());
        // Pixels of another colour: the same shot but for a pixel or two
        // where the grid's edge falls (the JPEG's colour may be off by a
        // unit or two).
        EXPECT_LT(differingPixels(even, odd), 20) << "of " << lit << " pixels of the picture";
    }
    // On the big grid the pictures keep to its middle: none of their colour
    // in the bands along the grid's four sides, where a colour spread from
    // their edges would lie. Their colour, lit, is the commonest in the
    // shot of the grid covered whole.
    const Shot cover = shoot("cover.pgw", "big.tarn");
    const PictureShade picture(cover);
    const Bands whole = picture.inShade(cover);
    expectSides(whole, 101, whole.all);
    const Shot middleEven = shoot("middleeven.pgw", "big.tarn"), middleOdd = shoot("middlewide.pgw", "big.tarn");
    for (const Shot* middle : {&middleEven, &middleOdd}) {
        SCOPED_TRACE(middle == &middleEven ? "8 x 4" : "5 x 3");
        const Bands found = picture.inShade(*middle);
        EXPECT_GT(found.all, whole.all / 15);
        expectSides(found, 0, 4);
    }
    EXPECT_LT(differingPixels(middleEven, middleOdd), 20);
    // Around the pictures the grid keeps the colours it shows without a
    // drape, those of its colour table by height: wherever the grid lies
    // in the bands along its sides (where the shot of the grid covered
    // whole shows the picture's shade), the shots of the pictures in its
    // middle are the shot of the bare grid, which is lit there in another
    // colour than the picture's.
    const Shot bare = shoot("", "big.tarn");
    expectSides(picture.otherwiseLit(cover, bare), 101, whole.all);
    for (const Shot* middle : {&middleEven, &middleOdd}) {
        SCOPED_TRACE(middle == &middleEven ? "8 x 4" : "5 x 3");
        expectSides(picture.changed(cover, *middle, bare), 0, 4);
    }
}

// Objects other than terrain grids draped with a picture laid by world
// coordinates show it where it lies and their own colours around it: a
// triangle, and an SRTM tile of 40 by 50 degrees, each coloured by its
// height through the colour table, with a picture that covers it whole,
// and with one in its middle. Around the one in the middle, the bands
// along the object's four sides are the shot of the object without a
// picture; the picture shows in the middle and in none of the bands.
TEST(ImageTextureProgram, OtherObjectsKeepTheirOwnColoursAroundAPicture)
{
    REQUIRE_PROGRAM();
    if (!PictureTools::need("convert"))
        return;
    ProgramRun run;
    run.ownDisplay = true;
    ASSERT_TRUE(solidPicture(run, "cover", 8, 4, ".png"));
    PictureTools::run("cp " + run.path("work/cover.png") + " " + run.path("work/middle.png"));
    // A flat strip of two triangles over 15 x 9 units from the origin.
    run.write("work/flat.gdt", "BEGIN DATA_TRIANGLES 1.0\nN_RECORDS 1\nCOLOR TEXTURE\nXYZ\nLOCAL_ORIGIN 0 0 0\n"
                               "NEW 4\n0 0 -5\n15 0 -5\n0 9 -5\n15 9 -5\n");
    // A flat tile from 17 W to 23 E and from 25 N to 25 S: its middle
    // lies on the equator on the central meridian of its UTM zone, at
    // easting 500 km; it reaches some 2,200 km east and west of it, and
    // 2,760 km north and south.
    std::string tile;
    for (int i = 0; i < 4800 * 6000; ++i) tile += std::string{0, 100};
    run.write("work/w017n25.srtm", tile);
    tile.clear();
    tile.shrink_to_fit();
    struct Case {
        const char* object;
        double middleX, middleY, width, height; // the object's, in scene units
    } cases[] = {
        {"flat.gdt", 7.5, 4.5, 15, 9},
        {"w017n25.srtm", 500e3, 0, 4.4e6, 5.5e6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        // Beyond the object all round, and its middle ninth.
        worldFile(run, "cover.pgw", 8, 4, 2 * c.width, 2 * c.height, c.middleX - c.width, c.middleY - c.height);
        worldFile(run, "middle.pgw", 8, 4, c.width / 3, c.height / 3, c.middleX - c.width / 6,
                  c.middleY - c.height / 6);
        const Shot cover = drapedShot(run, "cover.pgw", c.object), middle = drapedShot(run, "middle.pgw", c.object),
                   bare = drapedShot(run, "", c.object);
        const PictureShade picture(cover);
        const Bands whole = picture.inShade(cover);
        expectSides(whole, 101, whole.all);
        expectSides(picture.otherwiseLit(cover, bare), 101, whole.all);
        const Bands inside = picture.inShade(middle);
        EXPECT_GT(inside.all, whole.all / 30);
        expectSides(inside, 0, 4);
        expectSides(picture.changed(cover, middle, bare), 0, 4);
    }
}

// A picture whose world file says REPEAT covers the ground beyond it with
// its copies, side by side without gaps, whatever its size: a solid
// picture of 5 x 3 pixels repeated over a grid twice its size in each
// direction shows as one of 8 x 4 pixels laid over the whole grid.
TEST(ImageTextureProgram, RepeatedPicturesOfAnySizeMeetTheirCopies)
{
    REQUIRE_PROGRAM();
    if (!PictureTools::need("convert"))
        return;
    ProgramRun run;
    run.ownDisplay = true;
    tenthsGrid(run, "grid.tarn", 100, 60);
    ASSERT_TRUE(solidPicture(run, "cover", 8, 4, ".png"));
    ASSERT_TRUE(solidPicture(run, "tile", 5, 3, ".png"));
    ASSERT_TRUE(solidPicture(run, "still", 5, 3, ".png"));
    // The cover over the whole grid; the tile and the still one over its
    // south-west quarter, the tile repeated.
    run.write("work/cover.pgw", "1.25\n0\n0\n-1.5\n0.625\n5.25\n");
    run.write("work/tile.pgw", "1\n0\n0\n-1\n0.5\n2.5\nREPEAT\n");
    run.write("work/still.pgw", "1\n0\n0\n-1\n0.5\n2.5\n");
    const Shot cover = drapedShot(run, "cover.pgw", "grid.tarn"), tile = drapedShot(run, "tile.pgw", "grid.tarn"),
               still = drapedShot(run, "still.pgw", "grid.tarn");
    EXPECT_LT(differingPixels(cover, tile), 20);
    // The picture that does not repeat covers a quarter only.
    EXPECT_GT(differingPixels(cover, still), 2000);
}

} // namespace

namespace {

// A picture whose name ends in .tiff or .jpeg loads as one ending in .tif
// or .jpg does: by ky loadobject, from a Texture element and as the
// picture of a screen.
TEST(ImageTextureProgram, PicturesEndingInTiffOrJpegLoadAsTifAndJpgDo)
{
    REQUIRE_PROGRAM();
    if (!PictureTools::need("convert"))
        return;
    ProgramRun run;
    const std::vector<std::string> endings = {".tif", ".tiff", ".jpg", ".jpeg"};
    std::string scene = "<KY>\n", loads;
    for (const std::string& ending : endings) {
        const std::string name = "pic" + ending;
        ASSERT_TRUE(solidPicture(run, "pic", 8, 6, ending)) << name;
        scene += "<Texture filename=\"" + name + "\" label=\"element" + ending + "\"/>\n"
                 "<Object type=\"TextureScreen\" label=\"screen_" + ending.substr(1) + "\" texturefile=\"" + name +
            "\"/>\n";
        loads += "    puts \"load " + name + "=[catch {ky loadobject " + name + "} m] $m\"\n";
    }
    run.write("work/scene.kyx", scene + "</KY>\n");
    run.write("kyronax/KyronaX.conf", whenReadyScript(300) + R"(
whenReady {
)" + loads + R"(
    ky loadobject scene.kyx
    # The screens read their pictures as they are drawn.
    for {set i 0} {$i < 20} {incr i} { $::toglPath(main) idleCallBack; $::toglPath(main) render; update }
    set menu .menubar.textures
    for {set i 0} {$i <= [$menu index end]} {incr i} {
        if {![catch {$menu entrycget $i -label} text]} { puts "texture [lindex $text end]" }
    }
    ky exit
}
)");
    ASSERT_EQ(run.run({}), 0) << run.out << run.err;
    EXPECT_EQ(std::string::npos, run.err.find("No texture kind")) << run.err;
    EXPECT_EQ(std::string::npos, run.err.find("Could not load the texture")) << run.err;
    for (const std::string& ending : endings) {
        SCOPED_TRACE(ending);
        EXPECT_NE(std::string::npos, run.out.find("load pic" + ending + "=0 \n")) << run.out << run.err;
        EXPECT_NE(std::string::npos, run.out.find("texture pic" + ending + "\n")) << run.out;
        EXPECT_NE(std::string::npos, run.out.find("texture element" + ending + "\n")) << run.out;
        // Each picture is read three times: as a texture loaded, as that
        // of the element and as the screen's.
        const std::string read = "Loading pic" + ending + "\n8x6\n";
        std::size_t times = 0;
        for (std::size_t at = run.err.find(read); at != std::string::npos; at = run.err.find(read, at + 1)) ++times;
        EXPECT_EQ(3u, times) << run.err;
    }
}

} // namespace
