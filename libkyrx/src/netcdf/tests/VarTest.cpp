#include "kyrx/netcdf/Exception.h"
#include "kyrx/netcdf/File.h"
#include "kyrx/netcdf/tests/SampleFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using kyrx::netcdf::Att;
using kyrx::netcdf::File;
using kyrx::netcdf::Var;
using kyrx_test::SampleFile;

namespace {

/// The block of t(time, y, x) that starts at the corner and spans the
/// edges, cut out of ncdump's values.
std::vector<double> slab(const std::vector<double>& all, const long corner[3], const long edges[3])
{
    std::vector<double> block;
    for (long r = 0; r < edges[0]; ++r)
        for (long y = 0; y < edges[1]; ++y)
            for (long x = 0; x < edges[2]; ++x)
                block.push_back(all[((corner[0] + r) * 3 + corner[1] + y) * 4 + corner[2] + x]);
    return block;
}

} // namespace

TEST_F(SampleFile, TypeTellsTheStoredType)
{
    struct Case {
        const char* name;
        bool byte, text, shortInt, integer, single, dbl;
    } cases[] = {
        {"t", false, false, true, false, false, false},
        {"lat", false, false, false, false, true, false},
        {"depth", false, false, false, false, false, true},
        {"count", false, false, false, true, false, false},
        {"flags", true, false, false, false, false, false},
        {"label", false, true, false, false, false, false},
    };
    for (const Case& c : cases) {
        const Var var = file.GetVar(c.name);
        ASSERT_TRUE(var) << c.name;
        EXPECT_EQ(c.byte, var.Type<signed char>()) << c.name;
        EXPECT_EQ(c.text, var.Type<char>()) << c.name;
        EXPECT_EQ(c.shortInt, var.Type<short>()) << c.name;
        EXPECT_EQ(c.integer, var.Type<int>()) << c.name;
        EXPECT_EQ(c.single, var.Type<float>()) << c.name;
        EXPECT_EQ(c.dbl, var.Type<double>()) << c.name;
    }
    EXPECT_TRUE(file.GetAtt("scene").Type<char>());
    EXPECT_TRUE(file.GetAtt("version").Type<int>());
    EXPECT_TRUE(file.GetVar("t").GetAtt("scale").Type<float>());
}

TEST_F(SampleFile, AsConvertsTheNthValue)
{
    const Var t = file.GetVar("t");
    const Att scale = t.GetAtt("scale");
    EXPECT_EQ(2, scale.NumVals());
    EXPECT_FLOAT_EQ(2.0f, scale.As<float>(1));
    EXPECT_DOUBLE_EQ(0.5, scale.As<double>(0));
    EXPECT_EQ("2", scale.As<std::string>(1));
    EXPECT_DOUBLE_EQ(-1.25, t.GetAtt("offset").As<double>(0));
    EXPECT_EQ("3", file.GetAtt("version").As<std::string>(0));
    EXPECT_EQ("degC", t.GetAtt("units").As<std::string>(0));
    EXPECT_EQ("<KY><o c=\"1 0 0\"/></KY>", file.GetAtt("scene").As<std::string>(0));
    // Text from the n-th character on.
    EXPECT_EQ("C", t.GetAtt("units").As<std::string>(3));
    // Variables convert the same way, counting over all their elements.
    EXPECT_DOUBLE_EQ(-14, t.As<double>(13));
    EXPECT_EQ("24", t.As<std::string>(23));
    EXPECT_DOUBLE_EQ(7, file.GetVar("six").As<double>(0));
    EXPECT_FLOAT_EQ(12.5f, file.GetVar("lat").As<float>(2));
    EXPECT_DOUBLE_EQ(3.25, file.GetVar("depth").As<double>(0));
    EXPECT_EQ("abc", file.GetVar("label").As<std::string>(0));
    EXPECT_EQ("bc", file.GetVar("label").As<std::string>(1));
}

TEST_F(SampleFile, AsOutsideTheValuesFails)
{
    const Var t = file.GetVar("t");
    EXPECT_NETCDF_THROW(t.As<double>(24), "Get failed");
    EXPECT_NETCDF_THROW(t.As<double>(-1), "Get failed");
    EXPECT_NETCDF_THROW(t.GetAtt("scale").As<float>(2), "Get failed");
    EXPECT_NETCDF_THROW(t.GetAtt("units").As<std::string>(4), "Get failed");
}

TEST_F(SampleFile, CursorAndBlockReadsMatchNcdump)
{
    const std::vector<double> all = kyrx_test::ncdumpValues(path, "t");
    ASSERT_EQ(24u, all.size());
    Var t = file.GetVar("t");

    // Fresh variables read from the origin.
    short first[4];
    t.Get(first, 1, 1, 4);
    EXPECT_EQ(std::vector<double>(all.begin(), all.begin() + 4), std::vector<double>(first, first + 4));

    struct Case {
        long corner[3];
        long edges[3];
    } cases[] = {
        {{0, 0, 0}, {1, 3, 4}}, // the first record
        {{1, 0, 0}, {1, 3, 4}}, // the second record
        {{0, 1, 1}, {2, 2, 3}}, // a block across both records
        {{1, 2, 3}, {1, 1, 1}}, // the last value
    };
    for (const Case& c : cases) {
        const std::vector<double> expected = slab(all, c.corner, c.edges);
        std::vector<double> values(expected.size());
        t.SetCur(c.corner[0], c.corner[1], c.corner[2]);
        t.Get(values.data(), c.edges[0], c.edges[1], c.edges[2]);
        EXPECT_EQ(expected, values) << c.corner[0] << c.corner[1] << c.corner[2];

        std::vector<short> shorts(expected.size());
        t.SetCur(std::vector<long>(c.corner, c.corner + 3));
        t.Get(shorts.data(), c.edges[0], c.edges[1], c.edges[2]);
        EXPECT_EQ(expected, std::vector<double>(shorts.begin(), shorts.end()));

        std::vector<double> sized(expected.size());
        t.Get(sized, c.edges[0], c.edges[1], c.edges[2]);
        EXPECT_EQ(expected, sized);
    }

    // The record position alone, -1 for the rest: the corner is (1, 0, 0).
    t.SetCur(1, -1, -1, -1, -1);
    short record[12];
    t.Get(record, 1, 3, 4, 0, 0);
    EXPECT_EQ(std::vector<double>(all.begin() + 12, all.end()), std::vector<double>(record, record + 12));
    // The corner stays until the next SetCur.
    t.Get(record, 1, 3, 4, 0, 0);
    EXPECT_EQ(-13, record[0]);

    // Along the first dimension, as many values as the vector holds.
    Var lat = file.GetVar("lat");
    std::vector<double> two(2);
    lat.SetCur(1);
    lat.Get(two);
    EXPECT_EQ(std::vector<double>({11.5, 12.5}), two);
    std::vector<double> none;
    lat.Get(none);
    EXPECT_TRUE(none.empty());

    float converted[3];
    lat.SetCur(0);
    lat.Get(converted, 3);
    EXPECT_FLOAT_EQ(10.5f, converted[0]);
    signed char flags[4];
    file.GetVar("flags").Get(flags, 4);
    EXPECT_EQ(-4, flags[3]);
    int counts[2];
    file.GetVar("count").Get(counts, 2);
    EXPECT_EQ(200, counts[1]);
    double depth = 0;
    file.GetVar("depth").Get(&depth);
    EXPECT_DOUBLE_EQ(3.25, depth);
}

TEST_F(SampleFile, RefusedCornersAndReadsThrow)
{
    Var t = file.GetVar("t");
    // Beyond a fixed dimension, negative, or more positions than dimensions.
    EXPECT_NETCDF_THROW(t.SetCur(0, 3, 0), "Set cursor failed");
    EXPECT_NETCDF_THROW(t.SetCur(0, 0, 4), "Set cursor failed");
    EXPECT_NETCDF_THROW(t.SetCur(0, -2, 0), "Set cursor failed");
    EXPECT_NETCDF_THROW(t.SetCur(0, 0, 0, 0), "Set cursor failed");
    EXPECT_NETCDF_THROW(t.SetCur(std::vector<long>{0, 0}), "Set cursor failed");
    EXPECT_NETCDF_THROW(t.SetCur(std::vector<long>{0, 0, 0, 0}), "Set cursor failed");
    EXPECT_NETCDF_THROW(t.SetCur(std::vector<long>{0, 0, -1}), "Set cursor failed");
    EXPECT_NETCDF_THROW(file.GetVar("lat").SetCur(0, 0), "Set cursor failed");

    short values[24];
    // A block that runs past a fixed dimension or past the last record.
    t.SetCur(0, 1, 0);
    EXPECT_NETCDF_THROW(t.Get(values, 1, 3, 4), "Get failed: NetCDF: Start+count exceeds dimension bound");
    t.SetCur(2, 0, 0); // the record dimension can grow, so the corner is accepted
    EXPECT_NETCDF_THROW(t.Get(values, 1, 3, 4), "Get failed: NetCDF: Index exceeds dimension bound");
    t.SetCur(0, 0, 0);
    EXPECT_NETCDF_THROW(t.Get(values, 3, 3, 4), "Get failed: NetCDF: Start+count exceeds dimension bound");
    EXPECT_NETCDF_THROW(t.Get(values, 1, -3, 4), "Get failed");
    // A vector smaller than the block is never written past its end.
    std::vector<double> small(11, 7.0);
    EXPECT_NETCDF_THROW(t.Get(small, 1, 3, 4), "Get failed");
    EXPECT_EQ(std::vector<double>(11, 7.0), small);
    std::vector<double> empty;
    EXPECT_NETCDF_THROW(file.GetVar("depth").Get(empty), "Get failed");
    // Block reads take at most five edges.
    signed char six = 0;
    EXPECT_NETCDF_THROW(file.GetVar("six").Get(&six, 1, 1, 1, 1, 1), "Get failed");
    std::vector<double> sixValues(1);
    EXPECT_NETCDF_THROW(file.GetVar("six").Get(sixValues, 1, 1, 1, 1, 1), "Get failed");
}

TEST(NetcdfTypes, NewerNetcdf4TypesAreTheirOwnAndConvertAsTheLibraryDoes)
{
    kyrx_test::NetcdfFolder folder;
    const std::string path = folder.generate(R"(netcdf four {
dimensions:
    n = 2 ;
variables:
    ubyte u(n) ;
        string u:names = "a", "b" ;
        u:_FillValue = 254ub ;
    string s(n) ;
    int64 big(n) ;
        big:valid_max = 9000000000ll ;
    uint64 huge(n) ;
    ushort us(n) ;
    uint ui(n) ;
        ui:_FillValue = 4294967294u ;
    short plain(n) ;
data:
    u = 1, 250 ;
    s = "one", "two" ;
    big = 1, 5000000000 ;
    huge = 1, _ ;
    us = 65000, _ ;
    ui = 1, _ ;
    plain = 4, 5 ;
}
)",
                                             "four.nc", "nc4");
    ASSERT_FALSE(path.empty());
    File file(path);
    ASSERT_TRUE(file);
    for (const char* name : {"u", "s", "big", "huge", "us", "ui"}) {
        const Var var = file.GetVar(name);
        ASSERT_TRUE(var) << name;
        EXPECT_FALSE(var.Type<signed char>() || var.Type<char>() || var.Type<short>() || var.Type<int>() || var.Type<float>() || var.Type<double>())
            << name;
        EXPECT_NETCDF_THROW(var.As<std::string>(0), "Get failed");
    }
    // Each newer type is told apart, and its values and attributes read as
    // numbers, an unsigned one never negative.
    EXPECT_TRUE(file.GetVar("u").Type<unsigned char>());
    EXPECT_TRUE(file.GetVar("us").Type<unsigned short>());
    EXPECT_TRUE(file.GetVar("ui").Type<unsigned int>());
    EXPECT_TRUE(file.GetVar("big").Type<long long>());
    EXPECT_TRUE(file.GetVar("huge").Type<unsigned long long>());
    EXPECT_FALSE(file.GetVar("ui").Type<int>() || file.GetVar("ui").Type<unsigned short>());
    EXPECT_DOUBLE_EQ(250, file.GetVar("u").As<double>(1));
    EXPECT_DOUBLE_EQ(5e9, file.GetVar("big").As<double>(1));
    EXPECT_FLOAT_EQ(65000, file.GetVar("us").As<float>(0));
    EXPECT_DOUBLE_EQ(65535, file.GetVar("us").As<double>(1)); // the library's fill of ushort
    EXPECT_DOUBLE_EQ(4294967294.0, file.GetVar("ui").As<double>(1));
    EXPECT_DOUBLE_EQ(254, file.GetVar("u").GetAtt("_FillValue").As<double>(0));
    EXPECT_DOUBLE_EQ(4294967294.0, file.GetVar("ui").GetAtt("_FillValue").As<double>(0));
    EXPECT_DOUBLE_EQ(9e9, file.GetVar("big").GetAtt("valid_max").As<double>(0));
    EXPECT_NETCDF_THROW(file.GetVar("ui").As<double>(2), "Get failed");
    EXPECT_NETCDF_THROW(file.GetVar("ui").GetAtt("_FillValue").As<double>(1), "Get failed");
    EXPECT_NETCDF_THROW(file.GetVar("s").As<double>(0), "Get failed");
    // Classic types in a netCDF-4 file read as usual.
    EXPECT_TRUE(file.GetVar("plain").Type<short>());
    EXPECT_DOUBLE_EQ(5, file.GetVar("plain").As<double>(1));
    // The library converts the newer integer types on reading.
    double big[2];
    file.GetVar("big").Get(big, 2);
    EXPECT_DOUBLE_EQ(5e9, big[1]);
    // Unsigned bytes read as signed ones are the stored bytes; any other
    // value that the type read cannot hold fails with the library's reason.
    signed char bytes[2];
    file.GetVar("u").Get(bytes, 2);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 250);
    short shorts[2];
    EXPECT_NETCDF_THROW(file.GetVar("big").Get(shorts, 2), "Get failed: NetCDF: Numeric conversion not representable");
    EXPECT_NETCDF_THROW(file.GetVar("plain").Get(shorts, 3), "Get failed: NetCDF: Start+count exceeds dimension bound");
}

// netCDF-4 string attributes (CDL `string`, netCDF4-python's
// setncattr_string) read as the text they hold, each string by its index,
// global ones and those of a variable apart even under the same name.
TEST(NetcdfTypes, StringAttributesReadAsText)
{
    kyrx_test::NetcdfFolder folder;
    const std::string path = folder.generate(R"(netcdf strings {
dimensions:
    n = 2 ;
variables:
    float depth(n) ;
        string depth:units = "m" ;
        string depth:title = "of the variable" ;
        depth:long_name = "depth below the surface" ;
        depth:scale = 2.5f ;
    string s(n) ;
// global attributes:
        string :title = "harbour survey" ;
        string :names = "first", "", "third" ;
        string :kyx = "<KY><Object type=\"Grid\"/></KY>" ;
data:
    depth = 1, 2 ;
    s = "one", "two" ;
}
)",
                                             "strings.nc", "nc4");
    ASSERT_FALSE(path.empty());
    File file(path);
    ASSERT_TRUE(file);
    const Var depth = file.GetVar("depth");
    struct Case {
        Att att;
        int index;
        const char* text;
    } const cases[] = {
        {file.GetAtt("title"), 0, "harbour survey"},
        {file.GetAtt("kyx"), 0, "<KY><Object type=\"Grid\"/></KY>"},
        {file.GetAtt("names"), 0, "first"},
        {file.GetAtt("names"), 1, ""},
        {file.GetAtt("names"), 2, "third"},
        {depth.GetAtt("units"), 0, "m"},
        {depth.GetAtt("title"), 0, "of the variable"},
        {depth.GetAtt(0), 0, "m"},
        {depth.GetAtt("long_name"), 0, "depth below the surface"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.att) << c.text;
        EXPECT_TRUE(c.att.IsText()) << c.text;
        EXPECT_EQ(c.att.As<std::string>(c.index), c.text);
    }
    EXPECT_EQ(file.GetAtt("names").NumVals(), 3);
    // A string is neither a char attribute nor a number, and has no string
    // beyond its last.
    EXPECT_FALSE(file.GetAtt("title").Type<char>());
    EXPECT_NETCDF_THROW(file.GetAtt("title").As<double>(0), "Get failed");
    EXPECT_NETCDF_THROW(file.GetAtt("names").As<std::string>(3), "Get failed");
    EXPECT_NETCDF_THROW(file.GetAtt("names").As<std::string>(-1), "Get failed");
    EXPECT_FALSE(depth.GetAtt("scale").IsText());
    EXPECT_FALSE(file.GetVar("s").IsText());
    // Once the file is closed, a string attribute is invalid like any other.
    Att title = file.GetAtt("title");
    file.Close();
    EXPECT_NETCDF_THROW(title.As<std::string>(0), "Invalid Component");
}
