// What GeoTIFFs tell of themselves: their placement, as gdalinfo gives it,
// and their no-data value, read alike before and after GDAL's drivers
// (which teach libtiff the same tags in another form) are loaded.
#include "kyrx/image/GeoTiff.h"
#include "kyrx/image/Tiff.h"
#include "kyrx/ogr/GdalCompat.h"

#include "kyrx/image/tests/ImageTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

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
            double value = 0;
            EXPECT_EQ(image::GeoTiff::NoData(data / c.file, value), std::string(c.file) == "nodata.tif");
            if (std::string(c.file) == "nodata.tif")
                EXPECT_EQ(value, -9999);
        }
        // A TIFF of no place and no empty value, and no TIFF at all.
        double t[6] = {7, 7, 7, 7, 7, 7}, value = 7;
        TempDir dir;
        dir.write("empty.tif", "");
        Raster<Pixel<RGBA8>> picture;
        picture.Allocate(2, 2);
        image::Tiff(dir / "plain.tif").SaveRGBA8(picture);
        EXPECT_FALSE(image::GeoTiff::Placement(dir / "plain.tif", t));
        EXPECT_FALSE(image::GeoTiff::Placement(dir / "empty.tif", t));
        EXPECT_FALSE(image::GeoTiff::Placement(data / "none.tif", t));
        EXPECT_FALSE(image::GeoTiff::NoData(dir / "plain.tif", value));
        EXPECT_EQ(t[0], 7);
        EXPECT_EQ(value, 7);
        ASSERT_TRUE(ogr::compat::openRaster(data / "placed.tif", "GTiff"));
    }
}

// Tags of the placement stored in another type than GDAL and the GeoTIFF
// format write them (doubles; shorts for the geo keys) give no placement:
// they are not read as doubles past their end.
TEST(GeoTiff, TagsOfAnotherTypeGiveNoPlacement)
{
    TempDir dir;
    static const TIFFFieldInfo shortTags[] = {
        {33550, -1, -1, TIFF_SHORT, FIELD_CUSTOM, 1, 1, const_cast<char*>("ShortPixelScale")},
        {33922, -1, -1, TIFF_SHORT, FIELD_CUSTOM, 1, 1, const_cast<char*>("ShortTiepoint")},
        {34264, -1, -1, TIFF_SHORT, FIELD_CUSTOM, 1, 1, const_cast<char*>("ShortTransformation")},
    };
    const fs::path file = dir / "shorts.tif";
    TIFF* tiff = TIFFOpen(file.c_str(), "w");
    ASSERT_NE(tiff, nullptr);
    ASSERT_EQ(TIFFMergeFieldInfo(tiff, shortTags, 3), 0);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 2);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 1);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 1);
    const std::uint16_t scale[3] = {1, 1, 0}, tie[6] = {0, 0, 0, 1000, 2000, 0};
    std::uint16_t matrix[16] = {1, 0, 0, 1000, 0, 1, 0, 2000};
    TIFFSetField(tiff, 33550, 3, scale);
    TIFFSetField(tiff, 33922, 6, tie);
    TIFFSetField(tiff, 34264, 16, matrix);
    unsigned char row[2] = {0, 255};
    ASSERT_EQ(TIFFWriteScanline(tiff, row, 0, 0), 1);
    TIFFClose(tiff);
    double t[6] = {7, 7, 7, 7, 7, 7};
    EXPECT_FALSE(image::GeoTiff::Placement(file, t));
    EXPECT_EQ(t[0], 7);
}
