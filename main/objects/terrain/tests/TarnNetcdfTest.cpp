#include "objects/terrain/TarnGrid.h"
#include "testsupport/ReportCatcher.h"

#include "kyrx/image/PictureSizeLimit.h"
#include "kyrx/netcdf/File.h"

#include "kyrx/testsupport/TempFolder.h"
#include <boost/filesystem.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace fs = boost::filesystem;

namespace {

class TarnNetcdf : public ::testing::Test {
protected:
    // A netCDF file made by ncgen from CDL text, of the kind ncgen's -k
    // names (classic unless given).
    kyrx::netcdf::File make(const std::string& cdl, const std::string& kind = "classic")
    {
        fs::path source = dir / "g.cdl", target = dir / ("g" + std::to_string(++count) + ".nc");
        std::ofstream(source.string()) << cdl;
        std::string command = "ncgen -k " + kind + " -o '" + target.string() + "' '" + source.string() + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
        return kyrx::netcdf::File(target);
    }

    kyrx::test::TempFolder folder{"tarn-nc"};
    const fs::path& dir = folder.path();
    int count = 0;
};

const char* grids = R"(netcdf g {
dimensions: time = 4 ; row = 2 ; col = 3 ; three = 3 ;
variables:
  float h(row, col) ; h:cellsize = 50.f ;
  float steps(time, row, col) ;
  float flat(row, col) ;
  short n(row, col, three) ;
  float wrong(col, row) ;
:localx = 1000. ; :localy = 2000. ; :localz = -30. ; :cellsize = 25.f ; :other = 7 ;
data:
  h = 1, 2, 3, 4, 5, 6 ;
  steps = 1,1,1,1,1,1, 2,2,2,2,2,2, 3,3,3,3,3,3, 4,4,4,4,4,4 ;
  flat = 0, 0, 0, 0, 0, 0 ;
  n = 1,2,3, 4,5,6, 7,8,9, 10,11,12, 13,14,15, 16,17,18 ;
  wrong = 1, 2, 3, 4, 5, 6 ;
}
)";

TEST_F(TarnNetcdf, GridsComeFromVariablesWithTheirAttributes)
{
    kyrx::netcdf::File file = make(grids);
    ASSERT_TRUE(file);
    TarnGrid g(0);
    double origin[3] = {0, 0, 0};
    ReportCatcher caught;
    ASSERT_EQ(g.loadFromNetCDF(file, "h", "", -1, origin), 0);
    EXPECT_EQ(caught.output, "Calculating normals...Done.\n");
    EXPECT_EQ(g.cellSize, 50); // the variable's attribute wins
    EXPECT_EQ(origin[0], 1000);
    EXPECT_EQ(origin[2], -30);
    EXPECT_EQ(g.GetValue(2, 1), 6);
    EXPECT_EQ(g.getGridBox().east, 1150);
    EXPECT_EQ(g.getGridBox().top, 6 - 30);
    EXPECT_EQ(g.getGridBox().bottom, 1 - 30);

    TarnGrid step(0);
    ASSERT_EQ(step.loadFromNetCDF(file, "steps", "n", 3, origin), 1) << "normals need a time dimension too";
    TarnGrid slice(0);
    ASSERT_EQ(slice.loadFromNetCDF(file, "steps", "", 3, origin), 0);
    EXPECT_EQ(slice.cellSize, 25);
    EXPECT_EQ(slice.GetValue(1, 1), 4);

    TarnGrid normals(0);
    ASSERT_EQ(normals.loadFromNetCDF(file, "h", "n", -1, origin), 0);
    EXPECT_EQ(normals.GetNormX(0, 1), 10);
    EXPECT_EQ(normals.GetNormZ(2, 1), 18);

    TarnGrid flat(0);
    ASSERT_EQ(flat.loadFromNetCDF(file, "flat", "", -1, origin), 0);
    EXPECT_EQ(flat.getGridBox().top, -100000000.0 - 30);
    EXPECT_EQ(flat.getGridBox().bottom, 100000000.0 - 30);
}

TEST_F(TarnNetcdf, MissingOrMisshapenVariablesFailTheLoadOnly)
{
    kyrx::netcdf::File file = make(grids);
    struct {
        const char* var;
        const char* normals;
        int t;
        const char* message;
    } cases[] = {
        {"nothing", "", -1, "no variable nothing"},
        {"wrong", "", -1, "does not hold 2 x 3 cells"},
        {"steps", "", 4, "at the time index"},
        {"h", "absent", -1, "does not hold 2 x 3 normals"},
    };
    for (const auto& c : cases) {
        TarnGrid g(0);
        double origin[3] = {0, 0, 0};
        ReportCatcher caught;
        EXPECT_EQ(g.loadFromNetCDF(file, c.var, c.normals, c.t, origin), 1) << c.var;
        std::string errors = caught.errors;
        EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
        EXPECT_FALSE(g.hasGrid());
    }
    kyrx::netcdf::File noGrid = make("netcdf e { dimensions: x = 2 ; variables: float h(x) ; }\n");
    TarnGrid g(0);
    double origin[3] = {0, 0, 0};
    ReportCatcher caught;
    EXPECT_EQ(g.loadFromNetCDF(noGrid, "h", "", -1, origin), 1);
    EXPECT_NE(caught.errors.find("without the dimensions col and row"), std::string::npos);
}

} // namespace

namespace {

// Origin and cell-size attributes given as text (by programs that write
// every attribute as a string) are no numbers: the load fails and names
// the attribute, rather than taking character codes as coordinates.
TEST_F(TarnNetcdf, TextOriginAttributesFailTheLoadAndAreNamed)
{
    const std::string head = "netcdf g {\ndimensions: row = 2 ; col = 3 ;\nvariables:\n  float h(row, col) ;";
    const std::string data = "\ndata:\n  h = 1, 2, 3, 4, 5, 6 ;\n}\n";
    struct {
        const char* attributes;
        const char* message;
    } cases[] = {
        {" :localx = \"1000\" ; :localy = 2000. ; :cellsize = 5.f ;",
         "netCDF grid h: the attribute localx is text, not a number"},
        {" h:localz = \"-30\" ; :cellsize = 5.f ;", "netCDF grid h: the attribute localz is text, not a number"},
        {" :cellsize = \"25\" ;", "netCDF grid h: the attribute cellsize is text, not a number"},
    };
    for (const auto& c : cases) {
        kyrx::netcdf::File file = make(head + c.attributes + data);
        ASSERT_TRUE(file) << c.attributes;
        TarnGrid g(0);
        double origin[3] = {0, 0, 0};
        ReportCatcher caught;
        EXPECT_EQ(g.loadFromNetCDF(file, "h", "", -1, origin), 1) << c.attributes;
        EXPECT_EQ(caught.errors, std::string(c.message) + "\n") << c.attributes;
        EXPECT_FALSE(g.hasGrid()) << c.attributes;
        EXPECT_EQ(origin[0], 0) << c.attributes;
    }
}

} // namespace

namespace {

// A variable of a file read as a grid of 3 x 2 cells, the values it should
// hold and its box's top and bottom.
struct GridCase {
    const char* var;
    float cells[6];
    double top, bottom;
};

template <std::size_t n>
void expectGrids(const kyrx::netcdf::File& file, const GridCase (&cases)[n])
{
    for (const GridCase& c : cases) {
        SCOPED_TRACE(c.var);
        TarnGrid g(0);
        double origin[3] = {0, 0, 0};
        ReportCatcher caught;
        ASSERT_EQ(g.loadFromNetCDF(file, c.var, "", -1, origin), 0) << caught.errors;
        EXPECT_EQ(caught.errors, "");
        for (int k = 0; k < 6; ++k) EXPECT_EQ(g.GetValue(k % 3, k / 3), c.cells[k]) << "cell " << k;
        EXPECT_EQ(g.getGridBox().top, c.top);
        EXPECT_EQ(g.getGridBox().bottom, c.bottom);
    }
}

// Cells a variable marks as holding no data (by its _FillValue, its
// missing_value or, without a _FillValue, the library's fill of its type,
// which unwritten cells hold) are empty: neither hidden heights of the mark
// nor heights of 1e36 that stretch the grid's box. Bytes have no default
// fill, and the numbers of every type read as heights.
TEST_F(TarnNetcdf, CellsMarkedAsNoDataAreEmpty)
{
    kyrx::netcdf::File file = make(R"(netcdf g {
dimensions: row = 2 ; col = 3 ;
variables:
  float filled(row, col) ; filled:_FillValue = -9999.f ;
  float missing(row, col) ; missing:missing_value = -32768.f, 1.e20f ;
  float unwritten(row, col) ;
  double twice(row, col) ;
  short deep(row, col) ;
  short marked(row, col) ; marked:_FillValue = -32767s ;
  int whole(row, col) ;
  byte small(row, col) ;
  float none(row, col) ; none:_FillValue = -1.f ;
  float notanumber(row, col) ;
:localx = 0. ; :localy = 0. ; :localz = -100. ; :cellsize = 10.f ;
data:
  filled = 1, _, 3, -9999, 5, 6 ;
  missing = 1, -32768, 3, 1.e20, 5, 6 ;
  unwritten = 1, _, 3, _, 5, 6 ;
  twice = 1, _, 3, 4, 5, 6 ;
  deep = 1, _, 3, 4, 5, 6 ;
  marked = 1, -32767, 3, 4, 5, 6 ;
  whole = 1, _, 3, -4, 5, 6 ;
  small = -127, -128, 3, 4, 5, 127 ;
  none = _, _, _, _, _, _ ;
  notanumber = NaN, 2, 3, 4, NaN, 6 ;
}
)");
    ASSERT_TRUE(file);
    const GridCase cases[] = {
        {"filled", {1, 0, 3, 0, 5, 6}, 6 - 100, 1 - 100},
        {"missing", {1, 0, 3, 0, 5, 6}, 6 - 100, 1 - 100},
        {"unwritten", {1, 0, 3, 0, 5, 6}, 6 - 100, 1 - 100},
        {"twice", {1, 0, 3, 4, 5, 6}, 6 - 100, 1 - 100},
        {"deep", {1, 0, 3, 4, 5, 6}, 6 - 100, 1 - 100},
        {"marked", {1, 0, 3, 4, 5, 6}, 6 - 100, 1 - 100},
        {"whole", {1, 0, 3, -4, 5, 6}, 6 - 100, 1 - 100},
        {"small", {-127, -128, 3, 4, 5, 127}, 128 - 100, 3 - 100},
        {"none", {0, 0, 0, 0, 0, 0}, -100000000.0 - 100, 100000000.0 - 100},
        {"notanumber", {0, 2, 3, 4, 0, 6}, 6 - 100, 2 - 100},
    };
    expectGrids(file, cases);
}

} // namespace

namespace {

// The integer types netCDF-4 added hold heights as their values say (an
// unsigned value is never negative), and their cells left unwritten (the
// library's fill of the type, 4294967295 for an unsigned int) or marked by
// a _FillValue of the type are empty, as ncdump shows them ("_").
TEST_F(TarnNetcdf, NetcdfFourIntegerGridsKeepTheirValuesAndFills)
{
    kyrx::netcdf::File file = make(R"(netcdf g {
dimensions: row = 2 ; col = 3 ;
variables:
  uint u(row, col) ;
  uint marked(row, col) ; marked:_FillValue = 7u ;
  ushort us(row, col) ;
  ubyte ub(row, col) ;
  int64 i64(row, col) ;
  uint64 u64(row, col) ;
:localx = 0. ; :localy = 0. ; :localz = 0. ; :cellsize = 10.f ;
data:
  u = 1, _, 3, 4, 5, 4000000 ;
  marked = 1, 7, 3, 4, 5, 6 ;
  us = 1, _, 3, 4, 5, 60000 ;
  ub = 1, 255, 3, 4, 5, 200 ;
  i64 = 1, _, 3, -4, 5, 6 ;
  u64 = 1, _, 3, 4, 5, 6 ;
}
)",
                                   "nc4");
    ASSERT_TRUE(file);
    const GridCase cases[] = {
        {"u", {1, 0, 3, 4, 5, 4000000}, 4000000, 1}, {"marked", {1, 0, 3, 4, 5, 6}, 6, 1},
        {"us", {1, 0, 3, 4, 5, 60000}, 60000, 1},    {"ub", {1, 255, 3, 4, 5, 200}, 255, 1},
        {"i64", {1, 0, 3, -4, 5, 6}, 6, 1},          {"u64", {1, 0, 3, 4, 5, 6}, 6, 1},
    };
    expectGrids(file, cases);
}

// A grid packed into shorts by GMT (grdconvert to =ns+s0.01+o100, its
// dimensions renamed col and row for the grid reader; tests/data/netcdf)
// holds stored x scale_factor + add_offset, and its _FillValue marks the
// stored value of an empty cell. The heights are those gmt grd2xyz gives.
TEST_F(TarnNetcdf, PackedGridsAreUnpackedAsGmtReadsThem)
{
    kyrx::netcdf::File file(fs::path(KYRX_TESTDATA) / "netcdf" / "gmt_packed.kyn");
    ASSERT_TRUE(file);
    TarnGrid g(0);
    double origin[3] = {0, 0, 0};
    ReportCatcher caught;
    ASSERT_EQ(g.loadFromNetCDF(file, "z", "", -1, origin), 0) << caught.errors;
    // gmt grd2xyz, row 0 the southern one (y = 0).
    const double gmt[3][4] = {{12.34, 15.5, 20.01, 0}, {30, 31.25, 42.42, 50.5}, {60.07, 75, 88.88, 99.99}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(g.GetValue(c, r), gmt[r][c], 1e-4) << c << ", " << r;
    EXPECT_NEAR(g.getGridBox().top, 99.99, 1e-4);
    EXPECT_NEAR(g.getGridBox().bottom, 12.34, 1e-4);

    // ncgen's packed bytes and a float that only carries an offset; a
    // missing_value in stored units.
    kyrx::netcdf::File made = make(R"(netcdf g {
dimensions: row = 1 ; col = 3 ;
variables:
  byte b(row, col) ; b:scale_factor = 0.5f ; b:add_offset = 10.f ; b:missing_value = -100b ;
  float f(row, col) ; f:add_offset = -1000. ;
:localx = 0. ; :localy = 0. ; :localz = 0. ; :cellsize = 10.f ;
data:
  b = -100, 0, 4 ;
  f = 1001, 1002.5, 1003 ;
}
)");
    ASSERT_TRUE(made);
    struct {
        const char* var;
        float cells[3];
    } cases[] = {{"b", {0, 10, 12}}, {"f", {1, 2.5, 3}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.var);
        TarnGrid p(0);
        ASSERT_EQ(p.loadFromNetCDF(made, c.var, "", -1, origin), 0) << caught.errors;
        for (int k = 0; k < 3; ++k) EXPECT_EQ(p.GetValue(k, 0), c.cells[k]) << "cell " << k;
    }
}

} // namespace

namespace {

// A netCDF-4 file of a few kilobytes that declares a grid it never writes:
// a grid beyond the share of memory that grids read from netCDF may take
// is refused before anything of it is allocated, however much memory the
// machine has; within the share, the same grid loads, its cells empty.
TEST_F(TarnNetcdf, GridsBeyondTheirShareOfMemoryAreRefusedBeforeAllocating)
{
    kyrx::netcdf::File file = make(R"(netcdf g {
dimensions: row = 1000 ; col = 2000 ;
variables:
  float depth(row, col) ;
:localx = 0. ; :localy = 0. ; :localz = 0. ; :cellsize = 10.f ;
}
)",
                                   "nc4");
    ASSERT_TRUE(file);
    // Heights and normals: 10 bytes a cell.
    for (const std::uint64_t limit : {std::uint64_t(20000000) - 1, std::uint64_t(20000000)}) {
        SCOPED_TRACE(limit);
        kyrx::image::PictureSizeLimit::Set(limit);
        TarnGrid g(0);
        double origin[3] = {0, 0, 0};
        ReportCatcher caught;
        const bool fits = limit >= 20000000;
        EXPECT_EQ(g.loadFromNetCDF(file, "depth", "", -1, origin), fits ? 0 : 1);
        EXPECT_EQ(g.hasGrid(), fits);
        EXPECT_EQ(caught.errors, fits ? "" : "Grid of 2000 x 1000 cells does not fit in memory!\n");
    }
    kyrx::image::PictureSizeLimit::Set(kyrx::image::PictureSizeLimit::Default());
}

} // namespace
