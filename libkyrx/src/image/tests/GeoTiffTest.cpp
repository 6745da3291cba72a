// What GeoTIFFs tell of themselves: their placement, as gdalinfo gives it,
// and their no-data value (the cells of it load transparent), read alike
// before and after GDAL's drivers (which teach libtiff the same tags in
// another form) are loaded.
#include "kyrx/image/GeoTiff.h"
#include "kyrx/image/Tiff.h"
#include "kyrx/ogr/GdalCompat.h"

#include "kyrx/image/tests/ImageTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>

using namespace kyrx;
using namespace kyrx::imagetest;

TEST(GeoTiff, PlacementAndNoDataReadAlikeWithAndWithoutGdalLoaded)
{
    const fs::path data = fs::path(KYRX_TESTDATA) / "geotiff";
    struct {
        const char* file;
        double transform[6];
    } const cases[] = {
        {"placed.tif", {1000, 125, 0, 2750, 0, -125}},
        // The tie point on the first pixel's centre, 1062.5 and 2687.5.
        {"point.tif", {1000, 125, 0, 2750, 0, -125}},
        {"southup.tif", {1000, 125, 0, 2000, 0, 125}},
        {"nodata.tif", {1000, 125, 0, 2750, 0, -125}},
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round ? "GDAL loaded" : "libtiff alone");
        for (auto const& c : cases) {
            SCOPED_TRACE(c.file);
            double t[6] = {0, 0, 0, 0, 0, 0};
            ASSERT_TRUE(image::GeoTiff::Placement(data / c.file, t));
            for (int i = 0; i < 6; ++i)
                EXPECT_DOUBLE_EQ(t[i], c.transform[i]) << i;
            // The empty cells (-9999, the western half of nodata.tif) load
            // transparent, the rest opaque.
            Raster<Pixel<RGBA8>>::Ptr loaded = image::Tiff(data / c.file).LoadRGBA8();
            const bool empties = std::string(c.file) == "nodata.tif";
            for (unsigned y = 0; y < loaded->GetRows(); ++y)
                for (unsigned x = 0; x < loaded->GetColumns(); ++x)
                    EXPECT_EQ(int(loaded->GetRow(y)[x][3]), empties && x < 4 ? 0 : 255) << x << " " << y;
        }
        // A TIFF of no place, and no TIFF at all.
        double t[6] = {7, 7, 7, 7, 7, 7};
        TempDir dir;
        dir.write("empty.tif", "");
        Raster<Pixel<RGBA8>> picture;
        picture.Allocate(2, 2);
        image::Tiff(dir / "plain.tif").SaveRGBA8(picture);
        EXPECT_FALSE(image::GeoTiff::Placement(dir / "plain.tif", t));
        EXPECT_FALSE(image::GeoTiff::Placement(dir / "empty.tif", t));
        EXPECT_FALSE(image::GeoTiff::Placement(data / "none.tif", t));
        EXPECT_EQ(t[0], 7);
        ASSERT_TRUE(ogr::compat::openRaster(data / "placed.tif", "GTiff"));
    }
}

// Tags of the placement stored in another type than GDAL and the GeoTIFF
// format write them (doubles; shorts for the geo keys) give no placement:
// they are not read as doubles past their end.
TEST(GeoTiff, TagsOfAnotherTypeGiveNoPlacement)
{
    // The file is written byte by byte: once GDAL has been loaded in this
    // process its tag extender knows these tags as doubles, and libtiff would
    // take short arrays handed to TIFFSetField for arrays of doubles. Read
    // as shorts they are of another type; converted to doubles they give a
    // pixel scale of 0 and a transformation of too few values: no placement
    // either way, and no value read past its tag's end.
    TempDir dir;
    std::string bytes("II*\0\x08\0\0\0", 8);
    auto put16 = [&bytes](unsigned v) { bytes += char(v & 0xff), bytes += char(v >> 8 & 0xff); };
    auto put32 = [&](unsigned v) { put16(v & 0xffff), put16(v >> 16); };
    const unsigned entries = 12, data = 8 + 2 + entries * 12 + 4;
    const unsigned scaleAt = data + 2, tieAt = scaleAt + 3 * 2, matrixAt = tieAt + 6 * 2;
    struct Entry { unsigned tag, type, count, value; };
    const Entry ifd[entries] = {
        {256, 3, 1, 2},        {257, 3, 1, 1},       {258, 3, 1, 8},     {259, 3, 1, 1},
        {262, 3, 1, 1},        {273, 4, 1, data},    {277, 3, 1, 1},     {278, 3, 1, 1},
        {279, 4, 1, 2},        {33550, 3, 3, scaleAt}, {33922, 3, 6, tieAt}, {34264, 3, 8, matrixAt},
    };
    put16(entries);
    for (const Entry& e : ifd) {
        put16(e.tag), put16(e.type), put32(e.count);
        if (e.type == 3 && e.count == 1) put16(e.value), put16(0);
        else put32(e.value);
    }
    put32(0);
    bytes += std::string("\0\xff", 2);
    for (unsigned v : {0, 0, 0}) put16(v);
    for (unsigned v : {0, 0, 0, 1000, 2000, 0}) put16(v);
    for (unsigned v : {1, 0, 0, 1000, 0, 1, 0, 2000}) put16(v);
    const fs::path file = dir / "shorts.tif";
    std::ofstream(file, std::ios::binary) << bytes;
    double t[6] = {7, 7, 7, 7, 7, 7};
    EXPECT_FALSE(image::GeoTiff::Placement(file, t));
    EXPECT_EQ(t[0], 7);
}
