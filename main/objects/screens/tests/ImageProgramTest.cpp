// Image textures in the running program: pictures draped on a grid where
// their world file puts them, scene files that name textures that do not
// load, and an image stack stepping through its frames with scene time.
#include "testsupport/PictureTools.h"
#include "testsupport/ProgramRun.h"

#include "kyrx/testsupport/LyingPictures.h"
#include "kyrx/testsupport/OffscreenContext.h"

#include "kyrx/image/Pixel.h"
#include "kyrx/image/TypedImage.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A grid of cols x rows cells of the size from the corner, its west half 20
// units deep, its east half 40.
std::string grid(int cols, int rows, int cell, const std::string& corner)
{
    std::string grid = "BEGIN TARN 1.1\nCOLS_ROWS " + std::to_string(cols) + " " + std::to_string(rows) +
        "\nCELLSIZE " + std::to_string(cell) + "\nSHAPE FULLGRID\nLOCAL_ORIGIN " + corner + " -50\n";
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            grid += (c < cols / 2 ? "20" : "40") + std::string(c + 1 == cols ? "\n" : " ");
    return grid;
}

typedef kyrx::TypedImage<kyrx::Pixel<kyrx::RGB8>> Shot;

struct Counts {
    long red = 0, green = 0, blue = 0;
    double redX = 0, greenX = 0;
};

// The shot of the main view as it first stands with the working folder's
// scene.kyx.
Shot photographScene(ProgramRun& run)
{
    // Empty until the picture loads: a run that left none fails the checks
    // instead of ending the test.
    Shot shot(boost::make_shared<Shot::RasterType>());
    if (PictureTools::photographScene(run, "scene.kyx")) {
        EXPECT_NO_THROW(shot.Load(run.path("work/shot.png"))) << run.out << run.err;
    }
    return shot;
}

Counts count(const Shot& shot)
{
    Counts c;
    const auto& raster = shot.GetRaster();
    const unsigned char* p = static_cast<const unsigned char*>(raster.raw());
    for (unsigned y = 0; y < raster.GetRows(); ++y)
        for (unsigned x = 0; x < raster.GetColumns(); ++x, p += 3) {
            if (p[0] > 120 && p[1] < 50 && p[2] < 50)
                ++c.red, c.redX += x;
            if (p[1] > 120 && p[0] < 50 && p[2] < 50)
                ++c.green, c.greenX += x;
            if (p[2] > 120 && p[0] < 50 && p[1] < 50)
                ++c.blue;
        }
    if (c.red)
        c.redX /= c.red;
    if (c.green)
        c.greenX /= c.green;
    return c;
}

TEST(ImageProgram, PicturesDrapeWhereTheirWorldFileSaysAndBadTexturesAreReported)
{
    REQUIRE_PROGRAM();
    if (!PictureTools::need("convert"))
        return;
    ProgramRun run;
    run.ownDisplay = true;
    run.write("work/grid.tarn", grid(200, 150, 5, "1000 2000"));
    // The picture's west half red, its east half green; the world file puts
    // its upper-left corner at the grid's north-west corner (1000, 2750)
    // with pixels of 5 units, so that it covers the grid's west half (where
    // the grid is deeper): the grid's east half shows nothing.
    std::vector<unsigned char> rgb(100 * 150 * 3, 0);
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 100; ++x)
            rgb[(y * 100 + x) * 3 + (x < 50 ? 0 : 1)] = 255;
    PictureTools::writePPM(run.path("work/drape.ppm"), 100, 150, rgb);
    ASSERT_TRUE(PictureTools::run("convert " + run.path("work/drape.ppm") + " " + run.path("work/drape.png")));
    run.write("work/drape.pgw", "5\n0\n0\n-5\n1000\n2750\n");
    run.write("work/scene.kyx", "<KY>\n<Texture filename=\"drape.pgw\" label=\"drape\"/>\n"
                                "<Texture filename=\"missing.png\" label=\"gone\"/>\n"
                                "<Texture filename=\"notes.txt\" label=\"text\"/>\n"
                                "<Object filename=\"grid.tarn\" texture=\"drape\"/>\n</KY>\n");
    run.write("kyronax/KyronaX.conf", whenReadyScript(2500) + PictureTools::photographScript() + R"(
whenReady {
    photograph shot.png
    puts "good=[catch {ky tellObjects *grid* setTexture drape} m] $m"
    puts "bad=[catch {ky tellObjects *grid* setTexture nosuch} m] $m"
    ky exit
}
)");
    ASSERT_EQ(run.run({"scene.kyx"}), 0) << run.out << run.err;
    EXPECT_NE(run.err.find("Could not load the texture missing.png"), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("Could not load the texture notes.txt"), std::string::npos);
    EXPECT_NE(run.out.find("good=0"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("bad=1 No texture is labelled nosuch"), std::string::npos) << run.out;
    Shot shot;
    ASSERT_NO_THROW(shot.Load(run.path("work/shot.png")));
    Counts c = count(shot);
    EXPECT_GT(c.red, 2000);
    EXPECT_GT(c.green, 2000);
    // West is left in the framed view, and the picture ends in the middle.
    EXPECT_LT(c.redX, c.greenX);
    EXPECT_LT(c.greenX, shot.GetRaster().GetColumns() / 2.0);
}

TEST(ImageProgram, StacksStepThroughTheirFramesWithSceneTime)
{
    REQUIRE_PROGRAM();
    if (!PictureTools::need("ncgen"))
        return;
    ProgramRun run;
    run.ownDisplay = true;
    // The stack has no world file: its pixels are units from the origin.
    run.write("work/grid.tarn", grid(40, 20, 1, "0 0"));
    // Three frames of 40 x 20 pixels: red at time 1e9, blue at 1e9 + 5, red
    // again at 1e9 + 10 (the scene's time span is the stack's).
    std::ostringstream cdl;
    cdl << "netcdf movie {\ndimensions:\n row = 20 ;\n column = 40 ;\n channel = 4 ;\n time = 3 ;\n"
        << "variables:\n byte images(time, row, column, channel) ;\n double time(time) ;\ndata:\n images = ";
    for (int f = 0; f < 3; ++f)
        for (int p = 0; p < 800; ++p)
            // Bytes are stored as the signed values netCDF holds: -1 is 255.
            cdl << (f != 1 ? "-1, 0, 0, -1" : "0, 0, -1, -1") << (f == 2 && p == 799 ? " ;\n" : ", ");
    cdl << " time = 1000000000, 1000000005, 1000000010 ;\n}\n";
    run.write("work/movie.cdl", cdl.str());
    ASSERT_TRUE(PictureTools::run("ncgen -o " + run.path("work/movie.nc") + " " + run.path("work/movie.cdl")));
    run.write("work/scene.kyx", "<KY><Texture filename=\"movie.nc\" label=\"movie\"/>"
                                "<Object filename=\"grid.tarn\" texture=\"movie\"/></KY>\n");
    run.write("kyronax/KyronaX.conf", whenReadyScript(2500) + PictureTools::photographScript() + R"(
whenReady {
    kytime stop
    kytime set 1000000001
    after 800 {
        photograph first.png
        kytime set 1000000006
        after 800 {
            photograph second.png
            ky exit
        }
    }
}
)");
    ASSERT_EQ(run.run({"scene.kyx"}), 0) << run.out << run.err;
    Shot first, second;
    ASSERT_NO_THROW(first.Load(run.path("work/first.png")));
    ASSERT_NO_THROW(second.Load(run.path("work/second.png")));
    Counts a = count(first), b = count(second);
    EXPECT_GT(a.red, 2000) << a.blue;
    EXPECT_LT(a.blue, 100);
    EXPECT_GT(b.blue, 2000) << b.red << run.out << run.err;
    EXPECT_LT(b.red, 100);
}

TEST(ImageProgram, ScreensFromSceneFilesLieWhereTheirWorldFilePutsThemAndAnswerTheirWords)
{
    REQUIRE_PROGRAM();
    if (!PictureTools::need("convert"))
        return;
    ProgramRun run;
    run.ownDisplay = true;
    run.write("work/grid.tarn", grid(200, 150, 5, "1000 2000"));
    // A magenta picture of 100 x 50 pixels of 5 units, its upper-left
    // corner at (1250, 2600): a rectangle above the grid's middle.
    std::vector<unsigned char> rgb(100 * 50 * 3, 0);
    for (std::size_t i = 0; i < rgb.size(); i += 3)
        rgb[i] = rgb[i + 2] = 255;
    PictureTools::writePPM(run.path("work/site.ppm"), 100, 50, rgb);
    ASSERT_TRUE(PictureTools::run("convert " + run.path("work/site.ppm") + " " + run.path("work/site.png")));
    run.write("work/site.pgw", "5\n0\n0\n-5\n1250\n2600\n");
    // The scene's last object frames the view: the grid.
    run.write("work/scene.kyx", "<KY><Object type=\"TextureScreen\" label=\"site\" texturefile=\"site.pgw\" load=\"true\"/>"
                                "<Object filename=\"grid.tarn\"/></KY>\n");
    run.write("kyronax/KyronaX.conf", whenReadyScript(2500) + PictureTools::photographScript() + R"(
whenReady {
    photograph shot.png
    puts "border=[ky tellObjects *site* showborder]"
    puts "colour=[ky tellObjects *site* borderColor 0 1 0]"
    puts "play=[catch {ky tellObjects *site* play} m]"
    ky savescene saved.kyx {}
    ky exit
}
)");
    ASSERT_EQ(run.run({"scene.kyx"}), 0) << run.out << run.err;
    EXPECT_NE(run.out.find("border=1"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("0.000000 1.000000 0.000000"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("play=0"), std::string::npos) << run.out;
    Shot shot;
    ASSERT_NO_THROW(shot.Load(run.path("work/shot.png")));
    const auto& raster = shot.GetRaster();
    const unsigned char* p = static_cast<const unsigned char*>(raster.raw());
    long magenta = 0;
    double x = 0;
    for (unsigned y = 0; y < raster.GetRows(); ++y)
        for (unsigned c = 0; c < raster.GetColumns(); ++c, p += 3)
            if (p[0] > 150 && p[2] > 150 && p[1] < 60)
                ++magenta, x += c;
    EXPECT_GT(magenta, 500) << run.err;
    // The rectangle lies across the middle of the framed grid.
    if (magenta) {
        EXPECT_NEAR(x / magenta, raster.GetColumns() / 2.0, raster.GetColumns() / 8.0);
    }
    // The scene saves the screen as its own element.
    const std::string saved = run.read("work/saved.kyx");
    EXPECT_NE(saved.find("type=\"TextureScreen\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("site.pgw"), std::string::npos) << saved;
}

// GeoTIFFs made by GDAL with their world files, north up and north down (a
// positive y step, the first row at the southern edge), laid on the ground
// by screens over a grid: the picture's first rows, blue, lie at the north
// of the first and at the south of the second; a BigTIFF and a JPEG that
// begins with Adobe's marker (cjpeg -rgb), which the probe of sizes does
// not know, lie as their twins, and so do a CMYK JPEG, a PNG placed by a
// .wld world file and GeoTIFFs placed by their own tags, also beside a
// world file whose numbers do not read. A turned world file says that the
// screen shows no picture.
TEST(ImageProgram, ScreensLayNorthDownPicturesTheRightWayUpAndSayWhenTheyCannot)
{
    REQUIRE_PROGRAM();
    if (!PictureTools::need("gdal_translate") || !PictureTools::need("cjpeg") || !PictureTools::need("convert"))
        return;
    ProgramRun run;
    run.ownDisplay = true;
    run.write("work/grid.tarn", grid(50, 40, 10, "950 1950"));
    // 40 x 30 pixels: the first three rows blue, the rest red.
    std::vector<unsigned char> rgb(40 * 30 * 3, 0);
    for (int i = 0; i < 40 * 30; ++i)
        rgb[i * 3 + (i < 3 * 40 ? 2 : 0)] = 255;
    PictureTools::writePPM(run.path("work/band.ppm"), 40, 30, rgb);
    struct {
        const char* name;
        const char* corners;
        bool blueNorth;
        const char* options;
    } cases[] = {
        {"up", "1000 2300 1400 2000", true, ""},
        {"down", "1000 2000 1400 2300", false, ""},
        {"big", "1000 2300 1400 2000", true, "-co BIGTIFF=YES "},
        {"adobe", "", true, ""},
        // A CMYK JPEG as ImageMagick writes it.
        {"cmyk", "", true, ""},
        // A PNG whose world file GDAL names .wld.
        {"wld", "1000 2300 1400 2000", true, "-of PNG -co WORLDFILE=YES "},
        // GeoTIFFs without world files, named by themselves, north up and
        // south up (the second placed by a model transformation).
        {"tagsup", "1000 2300 1400 2000", true, ""},
        {"tagsdown", "1000 2000 1400 2300", false, ""},
        // One with a world file beside it whose numbers do not read: its
        // tags place it, and the screen says so.
        {"tagsfaulty", "1000 2300 1400 2000", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = c.name;
        const bool tags = name.compare(0, 4, "tags") == 0;
        if (name == "adobe") {
            ASSERT_TRUE(PictureTools::run("cjpeg -rgb " + run.path("work/band.ppm") + " > " + run.path("work/adobe.jpg")));
            run.write("work/adobe.jgw", "10\n0\n0\n-10\n1005\n2295\n");
        } else if (name == "cmyk") {
            ASSERT_TRUE(PictureTools::run("convert " + run.path("work/band.ppm") + " -colorspace CMYK " +
                                          run.path("work/cmyk.jpg")));
            run.write("work/cmyk.jgw", "10\n0\n0\n-10\n1005\n2295\n");
        } else {
            ASSERT_TRUE(PictureTools::run(std::string("gdal_translate -q ") + (tags ? "" : "-co TFW=YES ") + c.options +
                                          "-a_ullr " + c.corners +
                                          " " + run.path("work/band.ppm") + " " +
                                          run.path("work/" + name + (name == "wld" ? ".png" : ".tif"))));
        }
        if (name == "tagsfaulty")
            run.write("work/tagsfaulty.tfw", "10\nO\n0\n-10\n1005\n2295\n");
        const std::string world = name == "adobe" || name == "cmyk" ? ".jgw"
            : name == "wld"                                         ? ".wld"
            : tags                                                  ? ".tif"
                                                                    : ".tfw";
        run.write("work/scene.kyx", "<KY><Object type=\"TextureScreen\" texturefile=\"" + name + world +
                                        "\" load=\"1\"/><Object filename=\"grid.tarn\"/></KY>\n");
        const Shot shot = photographScene(run);
        EXPECT_EQ(run.err.find("Pk_Raster"), std::string::npos) << run.err;
        // Mean raster rows (row 0 at the bottom of the view) of blue and red.
        const auto& raster = shot.GetRaster();
        long blue = 0, red = 0;
        double blueY = 0, redY = 0;
        for (unsigned y = 0; y < raster.GetRows(); ++y)
            for (unsigned x = 0; x < raster.GetColumns(); ++x) {
                const auto& p = raster.GetRow(y)[x];
                if (p[2] > 120 && p[0] < 50 && p[1] < 50) ++blue, blueY += y;
                if (p[0] > 120 && p[1] < 50 && p[2] < 50) ++red, redY += y;
            }
        ASSERT_GT(blue, 50) << run.err;
        ASSERT_GT(red, 500) << run.err;
        if (c.blueNorth)
            EXPECT_GT(blueY / blue, redY / red);
        else
            EXPECT_LT(blueY / blue, redY / red);
        if (name == "tagsfaulty") {
            EXPECT_NE(run.err.find("World file tagsfaulty.tfw holds 1 of its six numbers; the picture is placed by its own tags"),
                      std::string::npos) << run.err;
        }
    }
    run.write("work/turned.tfw", "10\n0.5\n0.5\n-10\n1005\n2295\n");
    ASSERT_TRUE(PictureTools::run("cp " + run.path("work/up.tif") + " " + run.path("work/turned.tif")));
    run.write("work/scene.kyx", "<KY><Object type=\"TextureScreen\" texturefile=\"turned.tfw\" load=\"1\"/>"
                                "<Object filename=\"grid.tarn\"/></KY>\n");
    ASSERT_EQ(run.run({"scene.kyx"}), 0) << run.out << run.err;
    EXPECT_NE(run.err.find("World file turned.tfw turns its picture"), std::string::npos) << run.err;
}

// Pictures whose headers claim 16000 x 16000 pixels in a few kilobytes, and
// one whose text chunk claims a gigabyte, as textures, a chart and an image
// screen of a scene loaded into the running program: each is refused with a
// message, the program goes on, and its peak memory stays where it was.
TEST(ImageProgram, LyingPicturesAreRefusedWithoutGrowingTheProgram)
{
    REQUIRE_PROGRAM();
    if (!PictureTools::need("cjpeg"))
        return;
    ProgramRun run;
    run.write("work/grid.tarn", grid(40, 20, 5, "1000 2000"));
    PictureTools::writePPM(run.path("work/small.ppm"), 64, 64, PictureTools::pattern(64, 64));
    ASSERT_TRUE(PictureTools::run("cjpeg " + run.path("work/small.ppm") + " > " + run.path("work/small.jpg")));
    typedef kyrx::test::LyingPictures Lying;
    run.write("work/liar.jpg", Lying::ClaimingJpeg(run.read("work/small.jpg"), 16000, 16000));
    run.write("work/liar.png", Lying::Png(16000, 16000));
    run.write("work/liar.tif", Lying::Tiff(16000, 16000, 5, 8 * 1024));
    run.write("work/liar.jgw", "5\n0\n0\n-5\n1000\n2100\n");
    // A text chunk that claims a gigabyte, which libpng would take at once.
    run.write("work/chunk.png", Lying::PngClaimingChunk("tEXt", 0x40000000u));
    run.write("work/liars.kyx", "<KY>\n<Texture filename=\"liar.jpg\" label=\"jpeg\"/>\n"
                                "<Texture filename=\"liar.png\" label=\"png\"/>\n"
                                "<Texture filename=\"liar.tif\" label=\"tiff\"/>\n"
                                "<Texture filename=\"chunk.png\" label=\"chunk\"/>\n"
                                "<Object type=\"Chart\" label=\"chart\" imagefile=\"liar.jpg\" worldfile=\"liar.jgw\"/>\n"
                                "<Object type=\"TextureScreen\" label=\"screen\" texturefile=\"liar.jgw\" load=\"true\"/>\n"
                                "<Object filename=\"grid.tarn\" texture=\"jpeg\"/>\n</KY>\n");
    run.write("kyronax/KyronaX.conf", whenReadyScript(500) + peakMemoryScript() + R"(
proc refusals {} {
    set f [open {)" + run.path("stderr.txt") + R"(}]
    set text [read $f]
    close $f
    return [regexp -all {Error loading image liar\.jpg: } $text]
}
whenReady {
    # The grid of the command line is loaded first, so that the view is framed
    # on it and the screen drawn, as in every run.
    for {set i 0} {$i < 100 && ![string match *grid* [ky posable list Object]]} {incr i} { update; after 50 }
    markPeak
    puts "load=[catch {ky loadobject liars.kyx} m]"
    # The screen reads its picture when the cache gets to it, in a cycle
    # whose frame was short: the program runs its own cycles until the
    # refusal follows the texture's on stderr (frames drawn here, one after
    # another on a busy display, would leave the cache no short cycle).
    for {set i 0} {$i < 300 && [refusals] < 2} {incr i} {
        after 100 {set ::tick 1}
        vwait ::tick
    }
    puts "grew=[peakGrowth]"
    puts "alive=[winfo exists $::toglPath(main)]"
    ky exit
}
)");
    ASSERT_EQ(run.run({"grid.tarn"}), 0) << run.out << run.err;
    const std::map<std::string, std::string> lines = namedLines(run.out, '=');
    ASSERT_EQ(lines.count("grew"), 1u) << run.out << run.err;
    EXPECT_LT(std::stol(lines.at("grew")), 64 * 1024) << run.err;
    EXPECT_EQ(lines.at("alive"), "1");
    for (const char* name : {"liar.jpg", "liar.png", "liar.tif"}) {
        EXPECT_NE(run.err.find(std::string("Could not load the texture ") + name), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(std::string(name) + ": a file of "), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(" bytes cannot hold 16000 x 16000 pixels"), std::string::npos) << run.err;
    }
    EXPECT_NE(run.err.find("Error loading image chunk.png: Error reading header: chunk.png: "), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("Could not load the texture chunk.png"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Chart::LoadXML - picture load error: liar.jpg: Error reading image data: liar.jpg: "
                           "a file of "),
              std::string::npos)
        << run.err;
    // The texture and the image screen each read the JPEG.
    const std::string refused = "Error loading image liar.jpg: Error reading image data: liar.jpg: a file of ";
    const std::size_t first = run.err.find(refused);
    ASSERT_NE(first, std::string::npos) << run.err;
    EXPECT_NE(run.err.find(refused, first + 1), std::string::npos) << run.err;
}

// Progressive JPEGs of a few kilobytes whose last scan repeats: 600 scans,
// each decoded over the whole picture (a file of 20,000 held the program
// for minutes), and a refinement given twice, a progression whose scans do
// not follow from one another. As a texture and as a chart's picture each
// is refused with its reason, and the program goes on.
TEST(ImageProgram, ProgressiveJpegsOfTooManyScansOrScansThatDoNotFollowAreRefused)
{
    REQUIRE_PROGRAM();
    if (!PictureTools::need("cjpeg"))
        return;
    ProgramRun run;
    PictureTools::writePPM(run.path("work/small.ppm"), 64, 64, PictureTools::pattern(64, 64));
    const struct {
        const char* name;
        const char* script;
        unsigned repeats;
        const char* reason;
    } pictures[] = {
        {"scans.jpg", "0,1,2: 0-0, 0, 0;\n0: 1-63, 0, 0;\n1: 1-63, 0, 0;\n2: 1-63, 0, 0;\n", 596,
         "more than 500 scans, the limit of a progressive JPEG"},
        {"refined.jpg", "0,1,2: 0-0, 0, 0;\n1: 1-63, 0, 0;\n2: 1-63, 0, 0;\n0: 1-63, 0, 1;\n0: 1-63, 1, 0;\n", 1,
         "Inconsistent progression sequence for component 0 coefficient 1"},
    };
    std::string loads;
    for (const auto& p : pictures) {
        const std::string stem = std::string(p.name).substr(0, std::strlen(p.name) - 4);
        run.write("work/" + stem + ".txt", p.script);
        ASSERT_TRUE(PictureTools::run("cjpeg -scans " + run.path("work/" + stem + ".txt") + " " +
                                      run.path("work/small.ppm") + " > " + run.path("work/" + stem + ".once")));
        const std::string bytes = kyrx::test::LyingPictures::RepeatingLastScan(run.read("work/" + stem + ".once"), p.repeats);
        ASSERT_FALSE(bytes.empty()) << p.name;
        run.write(std::string("work/") + p.name, bytes);
        run.write("work/" + stem + ".jgw", "5\n0\n0\n-5\n1000\n2100\n");
        run.write("work/" + stem + ".kyx", "<KY><Object type=\"Chart\" label=\"" + stem + "\" imagefile=\"" + p.name +
                                               "\" worldfile=\"" + stem + ".jgw\"/></KY>\n");
        loads += std::string("    puts \"") + p.name + "=[catch {ky loadobject " + p.name + "} m] $m\"\n" +
            "    puts \"" + stem + "=[catch {ky loadobject " + stem + ".kyx}]\"\n";
    }
    run.write("kyronax/KyronaX.conf", whenReadyScript(300) + "whenReady {\n" + loads +
                                          "    puts \"ping=[ky ping]\"\n    ky exit\n}\n");
    ASSERT_EQ(run.run({}), 0) << run.out << run.err;
    const std::map<std::string, std::string> said = namedLines(run.out, '=');
    EXPECT_EQ(unmetNamedLines(run.out, {{"scans", "1"}, {"refined", "1"}, {"ping", "pong"}}), "") << run.out << run.err;
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.name);
        const std::string refusal = std::string("Error reading image data: ") + p.name + ": " + p.reason;
        ASSERT_TRUE(said.count(p.name)) << run.out;
        EXPECT_EQ(said.at(p.name), std::string("1 No object loaded! Error loading image ") + p.name + ": " + refusal);
        EXPECT_NE(run.err.find(std::string("Chart::LoadXML - picture load error: ") + p.name + ": " + refusal),
                  std::string::npos)
            << run.err;
    }
}

// Pictures that hold what their headers say, a megabyte that deflates to
// a gigabyte or more: a grey PNG twice as wide and high as the largest
// texture the program's OpenGL takes, draped on a grid and as a chart, and
// an RGB TIFF a quarter wider and higher, alone in the scene's textures.
// Each is refused from its header, before it is decoded, with a message;
// the program does not grow, and after ky clearScene it holds no more than
// before.
TEST(ImageProgram, DecompressionBombsAreRefusedBeforeTheyAreDecoded)
{
    REQUIRE_PROGRAM();
    kyrx::test::OffscreenContext context;
    ASSERT_TRUE(context.makeCurrent()) << context.error();
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    ASSERT_GT(largest, 0);
    const std::uint32_t png = 2 * static_cast<std::uint32_t>(largest), tiff = largest + largest / 4;
    ProgramRun run;
    run.write("work/grid.tarn", grid(40, 20, 5, "1000 2000"));
    typedef kyrx::test::LyingPictures Bombs;
    run.write("work/bomb.png", Bombs::DeflatedGreyPng(png, png, 128));
    run.write("work/bomb.pgw", "5\n0\n0\n-5\n1000\n2100\n");
    run.write("work/bomb.tif", Bombs::DeflatedRgbTiff(tiff, tiff, 40, 120, 200));
    run.write("work/bomb.tfw", "5\n0\n0\n-5\n1000\n2100\n");
    run.write("work/bombs.kyx", "<KY>\n<Texture filename=\"bomb.pgw\" label=\"png\"/>\n"
                                "<Texture filename=\"bomb.tfw\" label=\"tiff\"/>\n"
                                "<Object type=\"Chart\" label=\"chart\" imagefile=\"bomb.png\" worldfile=\"bomb.pgw\"/>\n"
                                "<Object filename=\"grid.tarn\" texture=\"png\"/>\n</KY>\n");
    run.write("kyronax/KyronaX.conf", whenReadyScript(500) + peakMemoryScript() + R"(
proc frames {n} {
    for {set i 0} {$i < $n} {incr i} { $::toglPath(main) render; update; after 50 }
}
whenReady {
    frames 5
    markPeak
    set before [residentKilobytes]
    puts "load=[catch {ky loadobject bombs.kyx} m]"
    frames 20
    puts "grew=[peakGrowth]"
    ky clearScene
    frames 10
    puts "kept=[expr {[residentKilobytes] - $before}]"
    puts "alive=[winfo exists $::toglPath(main)]"
    ky exit
}
)");
    ASSERT_EQ(run.run({}), 0) << run.out << run.err;
    const std::map<std::string, std::string> lines = namedLines(run.out, '=');
    ASSERT_EQ(lines.count("grew"), 1u) << run.out << run.err;
    ASSERT_EQ(lines.count("kept"), 1u) << run.out << run.err;
    EXPECT_LT(std::stol(lines.at("grew")), 64 * 1024) << run.err;
    EXPECT_LT(std::stol(lines.at("kept")), 64 * 1024) << run.err;
    EXPECT_EQ(lines.at("alive"), "1");
    const std::string side = " pixels is larger than a texture can be here (" + std::to_string(largest) + " pixels a side)";
    const std::string pngSize = std::to_string(png) + " x " + std::to_string(png),
                      tiffSize = std::to_string(tiff) + " x " + std::to_string(tiff);
    EXPECT_NE(run.err.find("Error loading image bomb.png: a picture of " + pngSize + side), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("Error loading image bomb.tif: a picture of " + tiffSize + side), std::string::npos)
        << run.err;
    for (const char* texture : {"bomb.pgw", "bomb.tfw"})
        EXPECT_NE(run.err.find(std::string("Could not load the texture ") + texture), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Chart chart: a picture of " + pngSize + " pixels is larger than a texture can be here; "
                           "not drawn"),
              std::string::npos)
        << run.err;
}

// TIFFs cut short, draped on a grid: their directory reads, and strips are
// cut off (after a third of the file, one byte before its end). libtiff's
// read error and the texture's refusal are reported, and the grid stays
// drawn as it is without a texture.
TEST(ImageProgram, ACutShortTiffDrapedOnAGridIsReportedAndTheGridStaysDrawn)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.ownDisplay = true;
    run.write("work/grid.tarn", grid(200, 150, 5, "1000 2000"));
    std::string rgb;
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 100; ++x) rgb += x < 50 ? std::string("\xff\x00\x00", 3) : std::string("\x00\xff\x00", 3);
    const std::string whole = kyrx::test::LyingPictures::CutPackBitsTiff(100, 150, rgb, std::string::npos);
    const struct {
        const char* name;
        std::string bytes;
        const char* error;
    } cases[] = {
        {"third", whole.substr(0, whole.size() / 3), "Read error on strip "},
        {"byte", whole.substr(0, whole.size() - 1), "Read error on strip "},
    };
    run.write("work/plain.kyx", "<KY>\n<Object filename=\"grid.tarn\"/>\n</KY>\n");
    const std::string script = whenReadyScript(2500) + PictureTools::photographScript() + R"(
whenReady {
    for {set i 0} {$i < 20} {incr i} { $::toglPath(main) render; update; after 50 }
    photograph shot.png
    ky exit
}
)";
    run.write("kyronax/KyronaX.conf", script);
    ASSERT_EQ(run.run({"plain.kyx"}), 0) << run.out << run.err;
    Shot plain;
    ASSERT_NO_THROW(plain.Load(run.path("work/shot.png")));
    for (const auto& c : cases) {
        const std::string name = c.name;
        run.write("work/" + name + ".tif", c.bytes);
        run.write("work/" + name + ".tfw", "5\n0\n0\n-5\n1000\n2750\n");
        run.write("work/" + name + ".kyx", "<KY>\n<Texture filename=\"" + name + ".tfw\" label=\"drape\"/>\n"
                                           "<Object filename=\"grid.tarn\" texture=\"drape\"/>\n</KY>\n");
        ASSERT_EQ(run.run({name + ".kyx"}), 0) << run.out << run.err;
        EXPECT_NE(run.err.find("Error loading image " + name + ".tif: "), std::string::npos) << name << run.err;
        EXPECT_NE(run.err.find(c.error), std::string::npos) << name << run.err;
        EXPECT_NE(run.err.find("Could not load the texture " + name + ".tfw"), std::string::npos) << name << run.err;
        // The grid is drawn as it is without a texture, pixel for pixel.
        Shot cut;
        ASSERT_NO_THROW(cut.Load(run.path("work/shot.png")));
        const auto& a = plain.GetRaster();
        const auto& b = cut.GetRaster();
        ASSERT_EQ(a.GetColumns(), b.GetColumns());
        ASSERT_EQ(a.GetRows(), b.GetRows());
        EXPECT_EQ(0, std::memcmp(a.raw(), b.raw(), std::size_t(a.GetColumns()) * a.GetRows() * 3)) << name << run.err;
    }
}

} // namespace

namespace {

// The box of the shot's pixels that pass the test (columns from the left,
// rows from the bottom of the view) and how many there are.
struct Spot {
    long pixels = 0;
    int west = 1 << 30, east = -1, south = 1 << 30, north = -1;
};

template <class Test>
Spot spot(const Shot& shot, Test test)
{
    Spot s;
    PictureTools::eachPixel(shot.GetRaster(), [&](int x, int y, int r, int g, int b) {
        if (!test(r, g, b))
            return;
        ++s.pixels;
        s.west = std::min(s.west, x), s.east = std::max(s.east, x);
        s.south = std::min(s.south, y), s.north = std::max(s.north, y);
    });
    return s;
}

// A phone photo on an upright screen stands the way up its EXIF
// orientation says: tests/data/images/exif/turned6.jpg stores four
// quarters, red at the top left, green at the top right, blue at the
// bottom left, white at the bottom right, to be seen turned a quarter
// clockwise: blue at the top left, red at the top right, green below red.
TEST(ImageProgram, PhotosStandOnScreensTheWayUpTheyWereTaken)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.ownDisplay = true;
    std::ifstream photo(std::string(KYRX_TESTDATA) + "/images/exif/turned6.jpg", std::ios::binary);
    run.write("work/photo.jpg", std::string(std::istreambuf_iterator<char>(photo), {}));
    run.write("work/scene.kyx", "<KY><Object type=\"TextureScreen\" texturefile=\"photo.jpg\" load=\"1\"/></KY>\n");
    const Shot shot = photographScene(run);
    // Mean columns and rows (row 0 at the bottom) of each colour.
    struct Mean {
        long n = 0;
        double x = 0, y = 0;
    } red, green, blue;
    PictureTools::eachPixel(shot.GetRaster(), [&](int x, int y, int r, int g, int b) {
        Mean* m = r > 120 && g < 60 && b < 60 ? &red : g > 120 && r < 60 && b < 60 ? &green
            : b > 120 && r < 60 && g < 60                                          ? &blue
                                                                                   : nullptr;
        if (m) ++m->n, m->x += x, m->y += y;
    });
    for (Mean* m : {&red, &green, &blue}) {
        ASSERT_GT(m->n, 500) << run.err;
        m->x /= m->n, m->y /= m->n;
    }
    EXPECT_GT(red.x, blue.x + 20) << "red right of blue";
    EXPECT_NEAR(red.y, blue.y, 10) << "both at the top";
    EXPECT_GT(red.y, green.y + 20) << "green below red";
    EXPECT_NEAR(red.x, green.x, 10);
}

} // namespace

// A GeoTIFF that GDAL writes with its world file, whose corners gdalinfo
// puts on those of a flat grid, seen from straight above, draped on the grid
// and laid on the ground by a screen: its west column (red) shows as much as
// its east column (blue), its north row (yellow) as its south row (cyan),
// and the picture lies about the grid's middle. Its pixels are 100 units:
// placed from the world file's numbers as its edge, it would lie 50 units
// east and south of the grid.
TEST(ImageProgram, GdalPicturesLieOnGdalsCornersDrapedAndAsScreens)
{
    REQUIRE_PROGRAM();
    if (!PictureTools::need("gdal_translate") || !PictureTools::need("gdalinfo"))
        return;
    ProgramRun run;
    run.ownDisplay = true;
    run.write("work/grid.tarn", flatGridText(40, 40, 10, "1000 2000 -20", "20"));
    // 4 x 4 pixels: red west, blue east, yellow north, cyan south, green middle.
    std::vector<unsigned char> rgb;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const bool middle = x == 1 || x == 2;
            rgb.push_back(x == 0 || (middle && y == 0) ? 255 : 0);
            rgb.push_back(x == 0 || x == 3 ? 0 : 255);
            rgb.push_back(x == 3 || (middle && y == 3) ? 255 : 0);
        }
    PictureTools::writePPM(run.path("work/site.ppm"), 4, 4, rgb);
    ASSERT_TRUE(PictureTools::run("gdal_translate -q -co TFW=YES -a_ullr 1000 2400 1400 2000 " +
                                  run.path("work/site.ppm") + " " + run.path("work/site.tif")));
    const std::string info = PictureTools::output("gdalinfo " + run.path("work/site.tif"));
    EXPECT_NE(info.find("Upper Left  (    1000.000,    2400.000)"), std::string::npos) << info;
    EXPECT_NE(info.find("Lower Right (    1400.000,    2000.000)"), std::string::npos) << info;
    // The world file holds the upper-left pixel's centre.
    {
        std::istringstream world(run.read("work/site.tfw"));
        double n[6] = {0, 0, 0, 0, 0, 0};
        for (double& v : n) world >> v;
        EXPECT_EQ(n[4], 1050);
        EXPECT_EQ(n[5], 2350);
    }
    run.write("kyronax/KyronaX.conf", whenReadyScript(2500) + PictureTools::photographScript() + R"(
whenReady {
    ky posable set Window.main p 90
    photograph shot.png
    ky exit
}
)");
    // The grid alone: what differs from the background of the view's corner.
    run.write("work/plain.kyx", "<KY><Object filename=\"grid.tarn\"/></KY>\n");
    ASSERT_EQ(run.run({"plain.kyx"}), 0) << run.out << run.err;
    Shot plain;
    ASSERT_NO_THROW(plain.Load(run.path("work/shot.png")));
    const auto background = plain.GetRaster().GetRow(0)[0];
    auto drawn = [&](int r, int g, int b) {
        return std::abs(r - int(background[0])) + std::abs(g - int(background[1])) + std::abs(b - int(background[2])) > 30;
    };
    const Spot grid = spot(plain, drawn);
    ASSERT_GT(grid.pixels, 10000);
    const struct {
        const char* name;
        const char* scene;
    } cases[] = {
        {"drape", "<KY><Texture filename=\"site.tfw\" label=\"drape\"/><Object filename=\"grid.tarn\" texture=\"drape\"/></KY>\n"},
        {"screen", "<KY><Object type=\"TextureScreen\" texturefile=\"site.tfw\" load=\"1\"/>"
                   "<Object filename=\"grid.tarn\"/></KY>\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        run.write("work/scene.kyx", c.scene);
        ASSERT_EQ(run.run({"scene.kyx"}), 0) << run.out << run.err;
        Shot shot;
        ASSERT_NO_THROW(shot.Load(run.path("work/shot.png")));
        // Colours by the channels that lead, so that the blur between pixels
        // counts alike on every side.
        const Spot red = spot(shot, [](int r, int g, int b) { return r > 100 && r > g + 60 && r > b + 60; });
        const Spot blue = spot(shot, [](int r, int g, int b) { return b > 100 && b > r + 60 && b > g + 60; });
        const Spot yellow = spot(shot, [](int r, int g, int b) { return r > 100 && g > 100 && b + 60 < std::min(r, g); });
        const Spot cyan = spot(shot, [](int r, int g, int b) { return g > 100 && b > 100 && r + 60 < std::min(g, b); });
        ASSERT_GT(red.pixels, 1000) << run.err;
        ASSERT_GT(yellow.pixels, 1000) << run.err;
        EXPECT_NEAR(double(blue.pixels) / red.pixels, 1, 0.2) << red.pixels << " " << blue.pixels;
        EXPECT_NEAR(double(cyan.pixels) / yellow.pixels, 1, 0.2) << yellow.pixels << " " << cyan.pixels;
        // What is drawn lies about the grid's middle (a screen a little
        // above the grid looks a little larger than it).
        const Spot all = spot(shot, drawn);
        const double slack = (grid.east - grid.west) / 100.0 + 1;
        EXPECT_NEAR(all.west + all.east, grid.west + grid.east, 2 * slack);
        EXPECT_NEAR(all.south + all.north, grid.south + grid.north, 2 * slack);
    }
}
