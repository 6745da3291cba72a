#include "kyrx/netcdf/Exception.h"
#include "kyrx/netcdf/File.h"
#include "kyrx/netcdf/Packing.h"
#include "kyrx/netcdf/tests/NetcdfFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

using kyrx::netcdf::Packing;

namespace {

// The values a variable's stored ones stand for (NaN for none), read into
// floats as the grids read them.
std::vector<float> unpacked(const kyrx::netcdf::File& file, const std::string& name, long count)
{
    kyrx::netcdf::Var var = file.GetVar(name);
    std::vector<float> values(static_cast<std::size_t>(count));
    var.Get(values.data(), count);
    const Packing packing(var);
    for (float& v : values) v = packing.Unpack(v);
    return values;
}

} // namespace

// GDAL writes the bytes of a raster to netCDF-3 as signed bytes marked
// _Unsigned = "true", its no-data value 255 as a _FillValue of -1: they
// read as the picture's values 0 to 254, and 255 as no data.
TEST(NetcdfPacking, BytesMarkedUnsignedReadAsTheirUnsignedValues)
{
    if (std::system("command -v gdal_translate > /dev/null 2>&1") != 0)
        GTEST_FAIL() << "needs gdal_translate (gdal-bin)";
    kyrx_test::NetcdfFolder folder;
    const unsigned char grey[6] = {0, 1, 127, 128, 200, 255};
    {
        std::ofstream pgm(folder.file("grey.pgm"), std::ios::binary);
        pgm << "P5\n3 2\n255\n";
        pgm.write(reinterpret_cast<const char*>(grey), sizeof grey);
    }
    const std::string nc = folder.file("grey.nc");
    ASSERT_EQ(0, std::system(("gdal_translate -q -of netCDF -a_nodata 255 '" + folder.file("grey.pgm") + "' '" + nc +
                              "'")
                                 .c_str()));
    kyrx::netcdf::File file(nc);
    kyrx::netcdf::Var band = file.GetVar("Band1");
    std::vector<float> values(6);
    band.Get(values.data(), 2, 3);
    const Packing packing(band);
    for (float& v : values) v = packing.Unpack(v);
    // GDAL writes the rows from the south up.
    const float expected[6] = {128, 200, NAN, 0, 1, 127};
    for (int i = 0; i < 6; ++i) {
        if (std::isnan(expected[i])) {
            EXPECT_TRUE(std::isnan(values[i])) << i << ": " << values[i];
        } else {
            EXPECT_FLOAT_EQ(expected[i], values[i]) << i;
        }
    }

    // Shorts and ints too, packed or not, the marks taken the same way; a
    // variable without the attribute, or with another word, keeps its signs.
    const std::string path = folder.generate(R"(netcdf u {
dimensions: n = 4 ;
variables:
  short s(n) ; s:_Unsigned = "TRUE" ; s:scale_factor = 0.5 ; s:_FillValue = -2s ;
  int i(n) ; i:_Unsigned = "true" ;
  byte plain(n) ;
  byte other(n) ; other:_Unsigned = "false" ;
data:
  s = 1, -1, -2, -32768 ;
  i = 1, -1, 5, -2147483648 ;
  plain = 1, -1, 5, -128 ;
  other = 1, -1, 5, -128 ;
}
)",
                                             "u.nc");
    ASSERT_FALSE(path.empty());
    kyrx::netcdf::File u(path);
    const std::vector<float> s = unpacked(u, "s", 4);
    EXPECT_FLOAT_EQ(0.5f, s[0]);
    EXPECT_FLOAT_EQ(32767.5f, s[1]);
    EXPECT_TRUE(std::isnan(s[2]));
    EXPECT_FLOAT_EQ(16384.0f, s[3]);
    EXPECT_EQ((std::vector<float>{1, 4294967295.0f, 5, 2147483648.0f}), unpacked(u, "i", 4));
    EXPECT_EQ((std::vector<float>{1, -1, 5, -128}), unpacked(u, "plain", 4));
    EXPECT_EQ((std::vector<float>{1, -1, 5, -128}), unpacked(u, "other", 4));
    // Doubles as times are read.
    kyrx::netcdf::Var var = u.GetVar("s");
    std::vector<double> times(4);
    var.Get(times);
    EXPECT_EQ(2u, Packing(var).UnpackAll(times));
    EXPECT_DOUBLE_EQ(32767.5, times[1]);
}

// CF's valid_range, or valid_min and valid_max each alone, bound the stored
// values (before unpacking, of an unsigned variable its unsigned ones):
// those outside are missing, the bounds themselves are values. valid_range
// wins over the other two; bounds given as text are passed over. Floats
// and doubles read alike.
TEST(NetcdfPacking, ValuesOutsideTheValidRangeAreEmpty)
{
    kyrx_test::NetcdfFolder folder;
    const std::string path = folder.generate(R"(netcdf v {
dimensions: n = 5 ;
variables:
  float range(n) ; range:valid_range = -1.f, 1.f ;
  short packed(n) ; packed:scale_factor = 10. ; packed:valid_min = 0s ; packed:valid_max = 2s ;
  int low(n) ; low:valid_min = 0 ;
  double high(n) ; high:valid_max = 0. ;
  float both(n) ; both:valid_range = 0.f, 4.f ; both:valid_min = 2.f ; both:valid_max = 3.f ;
  byte u(n) ; u:_Unsigned = "true" ; u:valid_range = 10b, -56b ;
  float text(n) ; text:valid_range = "0, 1" ;
data:
  range = -1.5, -1, 0, 1, 1.5 ;
  packed = -1, 0, 1, 2, 3 ;
  low = -1, 0, 1, 2, 3 ;
  high = -1, 0, 1, 2, 3 ;
  both = -1, 0, 1, 4, 5 ;
  u = 5, 10, -56, -55, -1 ;
  text = -1, 0, 1, 2, 3 ;
}
)",
                                             "v.nc");
    ASSERT_FALSE(path.empty());
    kyrx::netcdf::File v(path);
    const float e = NAN;
    struct {
        const char* name;
        std::vector<float> values;
    } const cases[] = {
        {"range", {e, -1, 0, 1, e}},   {"packed", {e, 0, 10, 20, e}}, {"low", {e, 0, 1, 2, 3}},
        {"high", {-1, 0, e, e, e}},    {"both", {e, 0, 1, 4, e}},     {"u", {e, 10, 200, e, e}},
        {"text", {-1, 0, 1, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<float> read = unpacked(v, c.name, 5);
        std::vector<double> doubles(5);
        kyrx::netcdf::Var var = v.GetVar(c.name);
        var.Get(doubles);
        Packing(var).UnpackAll(doubles);
        for (int i = 0; i < 5; ++i) {
            if (std::isnan(c.values[i])) {
                EXPECT_TRUE(std::isnan(read[i])) << i << ": " << read[i];
                EXPECT_TRUE(std::isnan(doubles[i])) << i << ": " << doubles[i];
            } else {
                EXPECT_FLOAT_EQ(c.values[i], read[i]) << i;
                EXPECT_DOUBLE_EQ(c.values[i], doubles[i]) << i;
            }
        }
    }
}

// A packing that is text or no finite number would make every value of the
// variable nothing: it is refused, the variable and the attribute named.
TEST(NetcdfPacking, APackingThatIsNoFiniteNumberIsRefused)
{
    kyrx_test::NetcdfFolder folder;
    const std::string path = folder.generate(R"(netcdf p {
dimensions: n = 2 ;
variables:
  short nanScale(n) ; nanScale:scale_factor = NaN ;
  short textScale(n) ; textScale:scale_factor = "0.5" ;
  short infOffset(n) ; infOffset:add_offset = Infinity ;
  float floatOffset(n) ; floatOffset:scale_factor = 2.f ; floatOffset:add_offset = -Infinityf ;
  short fine(n) ; fine:scale_factor = 0.5 ; fine:add_offset = 10. ;
data:
  nanScale = 1, 2 ; textScale = 1, 2 ; infOffset = 1, 2 ; floatOffset = 1, 2 ; fine = 1, 2 ;
}
)",
                                             "p.nc");
    ASSERT_FALSE(path.empty());
    kyrx::netcdf::File file(path);
    const struct {
        const char* name;
        const char* message;
    } cases[] = {
        {"nanScale", "the scale_factor of the variable \"nanScale\" is nan, not a finite number"},
        {"textScale", "the scale_factor of the variable \"textScale\" is text (\"0.5\"), not a number"},
        {"infOffset", "the add_offset of the variable \"infOffset\" is inf, not a finite number"},
        {"floatOffset", "the add_offset of the variable \"floatOffset\" is -inf, not a finite number"},
    };
    for (const auto& c : cases) {
        try {
            Packing packing(file.GetVar(c.name));
            ADD_FAILURE() << c.name << " was taken";
        } catch (const kyrx::netcdf::Exception& e) {
            EXPECT_EQ(std::string(c.message), e.what());
        }
    }
    EXPECT_EQ((std::vector<float>{10.5f, 11.0f}), unpacked(file, "fine", 2));
}
