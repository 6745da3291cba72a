#ifndef KYRX_ENGINE_TESTS_PICTURETOOLS_H
#define KYRX_ENGINE_TESTS_PICTURETOOLS_H

#include <cstdlib>
#include <string>
#include <vector>

class ProgramRun;

/// Outside picture tools for tests that make their pictures with them or
/// check what the program wrote: netpbm, libjpeg-turbo's cjpeg and djpeg,
/// libtiff's tools, ImageMagick, Ghostscript, GDAL.
namespace PictureTools {

/// Whether the tool is on the path; when not, the test fails with a
/// message that names it (and the package that brings it).
bool need(const std::string& tool);

/// Runs a shell command line; false (with a test failure that shows the
/// command and its output) when it fails.
bool run(const std::string& command);

/// A command's standard output.
std::string output(const std::string& command);

/// A test picture of w x h pixels with every pixel different (RGB, row
/// after row from the top), written as a binary PPM.
std::vector<unsigned char> pattern(int w, int h);
void writePPM(const std::string& path, int w, int h, const std::vector<unsigned char>& rgb);

/// ImageMagick's decode of a picture: RGBA bytes, rows from the bottom up
/// (as OpenGL and the raster class keep them); empty on failure.
std::vector<unsigned char> magickRGBA(const std::string& path, int& w, int& h, const std::string& options = "");

/// The pixels of a binary PPM (as netpbm's and libjpeg's tools write it),
/// as RGBA rows from the bottom up.
std::vector<unsigned char> readPPM(const std::string& path, int& w, int& h);

/// The largest difference of two byte arrays of one size (256 when the
/// sizes differ).
int largestDifference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b);

/// Tcl for a configuration file: the procedure photograph, which draws the
/// main view afresh and writes it as a PNG file of the name (read from the
/// view's own context).
std::string photographScript();

/// Runs the program of the run on the scene file of its working folder and
/// photographs the main view as it first stands into work/shot.png; false,
/// the test failed with the run's messages, when the run fails.
bool photographScene(ProgramRun& run, const std::string& scene);

/// Calls visit(x, y, r, g, b) for every pixel of a raster of RGB pixels,
/// row by row from its first row (y counts the rows as the raster holds them).
template <class Raster, class Visit>
void eachPixel(const Raster& raster, Visit visit)
{
    for (unsigned y = 0; y < raster.GetRows(); ++y)
        for (unsigned x = 0; x < raster.GetColumns(); ++x) {
            const auto& p = raster.GetRow(y)[x];
            visit(int(x), int(y), int(p[0]), int(p[1]), int(p[2]));
        }
}

/// The pixels in which two rasters of RGB pixels differ by more than
/// tolerance in some channel, over the rows and columns both have.
template <class Raster>
long differingPixels(const Raster& a, const Raster& b, int tolerance)
{
    long n = 0;
    for (unsigned y = 0; y < a.GetRows() && y < b.GetRows(); ++y)
        for (unsigned x = 0; x < a.GetColumns() && x < b.GetColumns(); ++x)
            for (int k = 0; k < 3; ++k)
                if (std::abs(int(a.GetRow(y)[x][k]) - int(b.GetRow(y)[x][k])) > tolerance) {
                    ++n;
                    break;
                }
    return n;
}

} // namespace PictureTools

#endif
