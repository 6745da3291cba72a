/*
 * Makes, decodes and compares pictures for tests by handing command lines to a shell and turning
 * the bytes that come back into plain arrays. Both decoders end in flipToRGBA, so their results
 * share one layout and can go straight into largestDifference. A failed decode shows as an empty
 * array, while need, run and photographScene record a test failure and also return false, on which
 * the caller has to stop by itself.
 */
#include "testsupport/PictureTools.h"
#include "testsupport/ProgramRun.h"

#include "kyrx/testsupport/CommandOutput.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace PictureTools {

namespace {

const std::map<std::string, std::string> packages = {
    {"cjpeg", "libjpeg-turbo-progs"}, {"djpeg", "libjpeg-turbo-progs"}, {"tiffcp", "libtiff-tools"}, {"tiffinfo", "libtiff-tools"}, {"tiffset", "libtiff-tools"}, {"gs", "ghostscript"}, {"convert", "imagemagick"}, {"gdalinfo", "gdal-bin"}, {"ncgen", "netcdf-bin"}};

} // namespace

bool need(const std::string& tool)
{
    int status = 0;
    kyrx::test::commandOutput("command -v " + tool + " >/dev/null 2>&1", &status);
    if (status == 0)
        return true;
    // A tool absent from the table is reported as part of netpbm, so one from another package
    // needs an entry there.
    auto p = packages.find(tool);
    ADD_FAILURE() << "the test needs the tool " << tool << " (Debian package "
                  << (p == packages.end() ? std::string("netpbm") : p->second) << "); run setup.sh";
    return false;
}

bool run(const std::string& command)
{
    int status = 0;
    // The parentheses make the redirection cover the whole line: for "a; b" the error output of a
    // is caught too.
    std::string out = kyrx::test::commandOutput("(" + command + ") 2>&1", &status);
    if (status != 0) {
        ADD_FAILURE() << "failed (" << status << "): " << command << "\n"
                      << out;
        return false;
    }
    return true;
}

std::string output(const std::string& command)
{
    return kyrx::test::commandOutput(command);
}

std::vector<unsigned char> pattern(int w, int h)
{
    std::vector<unsigned char> rgb(static_cast<std::size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char* p = rgb.data() + (static_cast<std::size_t>(y) * w + x) * 3;
            // Red climbs from 0 to 255 along the row: with w = 5, x = 1 gives 255 / 4 = 63. A
            // width of 1 divides by 1 instead of 0.
            p[0] = static_cast<unsigned char>(x * 255 / (w > 1 ? w - 1 : 1));
            p[1] = static_cast<unsigned char>(y * 255 / (h > 1 ? h - 1 : 1));
            p[2] = static_cast<unsigned char>((x * 37 + y * 91) % 256);
        }
    return rgb;
}

void writePPM(const std::string& path, int w, int h, const std::vector<unsigned char>& rgb)
{
    std::ofstream out(path, std::ios::binary);
    out << "P6\n"
        << w << " " << h << "\n255\n";
    out.write(reinterpret_cast<const char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
}

namespace {

std::vector<unsigned char> flipToRGBA(const std::string& bytes, int w, int h, int channels)
{
    std::vector<unsigned char> out;
    // Bytes cut short or left over count as a failed decode: 2 x 2 pixels of 3 channels must be
    // exactly 12 bytes.
    if (w <= 0 || h <= 0 || bytes.size() != static_cast<std::size_t>(w) * h * channels)
        return out;
    out.resize(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned char* s =
                reinterpret_cast<const unsigned char*>(bytes.data()) + (static_cast<std::size_t>(y) * w + x) * channels;
            // With h = 3, source row 0 lands in row 2.
            unsigned char* d = out.data() + (static_cast<std::size_t>(h - 1 - y) * w + x) * 4;
            d[0] = s[0];
            d[1] = s[channels > 1 ? 1 : 0];
            d[2] = s[channels > 1 ? 2 : 0];
            d[3] = channels == 4 ? s[3] : 255;
        }
    return out;
}

} // namespace

std::vector<unsigned char> magickRGBA(const std::string& path, int& w, int& h, const std::string& options)
{
    std::istringstream size(output("convert '" + path + "' " + options + " -format '%w %h' info:- 2>/dev/null"));
    w = h = 0;
    size >> w >> h;
    // The options are the same as in the first call, so that a resize among them changes the size
    // and the bytes alike.
    std::string bytes = output("convert '" + path + "' " + options + " -depth 8 rgba:- 2>/dev/null");
    return flipToRGBA(bytes, w, h, 4);
}

std::vector<unsigned char> readPPM(const std::string& path, int& w, int& h)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int numbers[3] = {0, 0, 0};
    w = h = 0;
    in >> magic;
    for (int& n : numbers) {
        while (in >> std::ws && in.peek() == '#')
            in.ignore(1 << 20, '\n');
        in >> n;
    }
    w = numbers[0];
    h = numbers[1];
    // Exactly one whitespace byte ends the header; skipping more would swallow first pixels whose
    // values happen to be 10 or 32.
    in.get();
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return flipToRGBA(bytes, w, h, magic == "P5" ? 1 : 3);
}

int largestDifference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b)
{
    // No two bytes differ by 256, so unequal sizes fail any tolerance up to 255. Two empty arrays
    // give 0.
    if (a.size() != b.size())
        return 256;
    int most = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        most = std::max(most, std::abs(int(a[i]) - int(b[i])));
    return most;
}

std::string photographScript()
{
    return "proc photograph {name} {\n"
           "    update\n"
           "    $::toglPath(main) render\n"
           "    image create photo shot\n"
           "    $::toglPath(main) makecurrent\n"
           "    $::toglPath(main) takephoto shot\n"
           "    shot write $name -format png\n"
           "    image delete shot\n"
           "}\n";
}

bool photographScene(ProgramRun& run, const std::string& scene)
{
    // The procedures have to be defined before the block that calls them. If the view never
    // appears, the guard in whenReadyScript exits with 3, which fails the photograph.
    run.write("kyronax/KyronaX.conf", whenReadyScript(2500) + photographScript() + R"(
whenReady {
    photograph shot.png
    ky exit
}
)");
    const int status = run.run({scene});
    EXPECT_EQ(status, 0) << run.out << run.err;
    return status == 0;
}

} // namespace PictureTools
