// Terrain grids through the real program: ky loadobject and saveobject on
// TARN files of every form, and bad files that the program refuses or reads
// in part while it goes on running.
#include "testsupport/ProgramRun.h"

#include "kyrx/testsupport/CommandOutput.h"

#include "kyrx/PhysicalMemory.h"

#include "kyrx/image/Pixel.h"
#include "kyrx/image/TypedImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string floats(const std::vector<float>& v, const std::vector<std::int32_t>& ints = {})
{
    std::string s(ints.size() * 4 + v.size() * 4, '\0');
    std::memcpy(&s[0], ints.data(), ints.size() * 4);
    std::memcpy(&s[ints.size() * 4], v.data(), v.size() * 4);
    return s;
}

TEST(TarnProgram, GridsLoadAndSaveThroughKyAndBadFilesAreReported)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    const std::string begin = "BEGIN TARN 1.1\n";
    run.write("work/full.tarn", begin + "COLS_ROWS 3 2\nCELLSIZE 2.5\nSHAPE FULLGRID\n"
                                        "LOCAL_ORIGIN 100 200 -50\n1 2 3\n4 5 6\n");
    run.write("work/part.tarn", begin + "COLS_ROWS 4 2\nCELLSIZE 1\nSHAPE PARTIAL\nUSE_ALTERNATE_DATA OFFSET 10\n"
                                        "LOCAL_ORIGIN 0 0 0\n1 3 5 2 -6 0.25\n0 4 1 1 2 2 3 3 4 4\n");
    run.write("work/bin.tarn", begin + "COLS_ROWS 2 2\nCELLSIZE 1\nSHAPE FULLGRID\nBINARY\nLOCAL_ORIGIN 0 0 0\n" + floats({1.5f, 2.5f, 3.5f}));
    run.write("work/binpart.tarn", begin + "COLS_ROWS 3 2\nCELLSIZE 1\nBINARY\nLOCAL_ORIGIN 0 0 0\n" + floats({7, 8}, {1, 3}) + floats({}, {2, 9}));
    run.write("work/columns.tarn", begin + "COLS_ROWS 5 2\nCELLSIZE 1\nLOCAL_ORIGIN 0 0 0\n2 7 1 2 3 4 5\n0 1 9\n");
    run.write("work/negative.tarn", begin + "COLS_ROWS -5 3\nCELLSIZE 1\nLOCAL_ORIGIN 0 0 0\n1 2 3\n");
    run.write("work/huge.tarn", begin + "COLS_ROWS 10000 10000\nCELLSIZE 1\nSHAPE FULLGRID\nLOCAL_ORIGIN 0 0 0\n1 2\n");
    run.write("work/version.tarn", "BEGIN TARN 1.2\nCOLS_ROWS 1 1\nCELLSIZE 1\nLOCAL_ORIGIN 0 0 0\n1\n");
    run.write("work/word.tarn", begin + "COLS_ROWS 3 3\nCELLSIZE 1\nSHAPE FULLGRID\nLOCAL_ORIGIN 0 0 0\n1 2 3\n4 five 6\n7 8 9\n");
    run.write("work/cut.tarn", begin + "COLS_ROWS 3 3\nCELLSIZE 1\nSHAPE FULLGRID\nLOCAL_ORIGIN 0 0");
    // The rows follow the header at once: it lacks its LOCAL_ORIGIN line.
    run.write("work/srs.tarn", begin + "COLS_ROWS 2 2\nCELLSIZE 1\nSHAPE FULLGRID\nSPATIAL_REFERENCE EPSG:99999\n"
                                       "LOCAL_ORIGIN 0 0 0\n1 2\n3 4\n");
    run.write("work/noorigin.tarn", begin + "COLS_ROWS 3 2\nCELLSIZE 1\nSHAPE FULLGRID\n1 2 3\n4 5 6\n");
    run.write("kyronax/KyronaX.conf", whenReadyScript(200) + R"(
proc lastId {} {
    set items [$::objframe.objects.listframe.objTree children {}]
    return [string range [lindex $items end] 3 end]
}
whenReady {
    foreach f {full part bin binpart columns srs negative huge version word cut noorigin} {
        set before [lastId]
        catch {ky loadobject $f.tarn}
        set id [lastId]
        if {$id ne $before} {
            puts "loaded $f"
            ky saveobject $id saved_$f.tarn
        } else {
            puts "refused $f"
        }
    }
    ky loadobject saved_part.tarn
    ky saveobject [lastId] resaved_part.tarn
    puts "running"
    ky exit
}
)");
    ASSERT_EQ(run.run({}), 0) << run.out << run.err;
    for (const char* f : {"full", "part", "bin", "binpart", "columns", "srs"})
        EXPECT_NE(run.out.find(std::string("loaded ") + f + "\n"), std::string::npos) << f << run.out << run.err;
    for (const char* f : {"negative", "huge", "version", "word", "cut", "noorigin"})
        EXPECT_NE(run.out.find(std::string("refused ") + f + "\n"), std::string::npos) << f << run.out;
    EXPECT_NE(run.out.find("running\n"), std::string::npos);
    EXPECT_NE(run.out.find("Loading full.tarn ...\nloading...\nCalculating normals...\n"), std::string::npos) << run.out;

    EXPECT_NE(run.err.find("Bad row or column value in file (5, 0), line 5 of columns.tarn: 2 values outside the grid "
                           "left out\n"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("Bad row or column value in file (2, 9) in binary row 1"), std::string::npos);
    EXPECT_NE(run.err.find("Invalid grid size -5 x 3"), std::string::npos);
    EXPECT_NE(run.err.find("does not match the"), std::string::npos);
    EXPECT_NE(run.err.find("Incorrect version or revision! Expecting 1.1 in version.tarn!"), std::string::npos);
    EXPECT_NE(run.err.find("Line 7 of word.tarn holds \"five\", which is not a number: the grid is not loaded"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("cut.tarn ends inside its LOCAL_ORIGIN line: the grid is not loaded"), std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find("word.tarn ends early"), std::string::npos) << run.err;
    // A reference GDAL does not know is named; the grid is read without it.
    EXPECT_NE(run.err.find("Unusable SPATIAL_REFERENCE \"EPSG:99999\" in srs.tarn: it is read without one"),
              std::string::npos)
        << run.err;
    // No file names PROJECT: a row where a keyword is expected is told as such.
    EXPECT_NE(run.err.find("Number 1 where a keyword is expected: the keywords end with LOCAL_ORIGIN, "
                           "and the numbers come after it"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find("PROJECT"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("cut.tarn ends early"), std::string::npos) << run.err;

    EXPECT_EQ(run.read("work/saved_full.tarn"), begin + "COLS_ROWS 3 2\nCELLSIZE 2.500000\nSHAPE FULLGRID\n"
                                                        "LOCAL_ORIGIN 100.000000 200.000000 -50.000000\n"
                                                        "1.000000\n2.000000\n3.000000\n4.000000\n5.000000\n6.000000\n");
    EXPECT_EQ(run.read("work/saved_part.tarn"),
              begin + "COLS_ROWS 4 2\nCELLSIZE 1.000000\nSHAPE PARTIAL\nUSE_ALTERNATE_DATA OFFSET 10.000000\n"
                      "LOCAL_ORIGIN 0.000000 0.000000 0.000000\n1 3\n5.000000 2.000000\n-6.000000 0.250000\n"
                      "0 4\n1.000000 1.000000\n2.000000 2.000000\n3.000000 3.000000\n4.000000 4.000000\n");
    EXPECT_EQ(run.read("work/resaved_part.tarn"), run.read("work/saved_part.tarn"));
    // Binary rows are written as text; the short last row keeps its empty cell.
    EXPECT_NE(run.read("work/saved_bin.tarn").find("SHAPE FULLGRID\nLOCAL_ORIGIN 0.000000 0.000000 0.000000\n"
                                                   "1.500000\n2.500000\n3.500000\n0.000000\n"),
              std::string::npos);
    EXPECT_NE(run.read("work/saved_binpart.tarn").find("1 3\n7.000000\n8.000000\n0 0\n"), std::string::npos);
    EXPECT_NE(run.read("work/saved_columns.tarn").find("2 5\n1.000000\n2.000000\n3.000000\n0 1\n9.000000\n"),
              std::string::npos)
        << run.read("work/saved_columns.tarn");
}

// The numbers of a grid's size and origin must read as what they stand for
// (a size that no int holds, or no whole number; an origin that is no
// finite number): the grid is refused, its line named, rather than loaded
// as another grid. The values of a row that runs past the grid are told in
// one line, however many there are, and the cells said to be missing are
// those of the grid.
TEST(TarnProgram, HeaderNumbersThatDoNotReadAreRefusedAndRowsPastTheGridAreToldOnce)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    const std::string begin = "BEGIN TARN 1.1\n";
    const struct {
        const char* name;
        const char* header;
        const char* says;
    } refused[] = {
        {"wide", "COLS_ROWS 4294967297 3\nCELLSIZE 1\nSHAPE FULLGRID\nLOCAL_ORIGIN 0 0 0\n",
         "Line 2 of wide.tarn holds COLS_ROWS \"4294967297\", which is not a whole number from -2147483648 to 2147483647: "
         "the grid is not loaded"},
        {"fraction", "COLS_ROWS 3.9 2.5\nCELLSIZE 1\nSHAPE FULLGRID\nLOCAL_ORIGIN 0 0 0\n",
         "Line 2 of fraction.tarn holds COLS_ROWS \"3.9\", which is not a whole number from -2147483648 to 2147483647: "
         "the grid is not loaded"},
        {"letters", "COLS_ROWS 3 2\nCELLSIZE 1\nSHAPE FULLGRID\nLOCAL_ORIGIN a b c\n",
         "Line 5 of letters.tarn holds LOCAL_ORIGIN \"a\", which is not a finite number: the file is not loaded"},
        {"nan", "COLS_ROWS 3 2\nCELLSIZE 1\nSHAPE FULLGRID\nREVERSED_XY\nLOCAL_ORIGIN 10 nan nan\n",
         "Line 6 of nan.tarn holds LOCAL_ORIGIN \"nan\", which is not a finite number: the file is not loaded"},
    };
    for (const auto& c : refused) run.write(std::string("work/") + c.name + ".tarn", begin + c.header + "1 2 3\n4 5 6\n");
    // A row from column 1 to the largest int on a grid of 5 x 3: its values
    // fill the rest of the file, 100000 of them past the grid.
    std::string past = begin + "COLS_ROWS 5 3\nCELLSIZE 1\nSHAPE PARTIAL\nLOCAL_ORIGIN 0 0 0\n1 2147483647\n";
    for (int i = 0; i < 100004; ++i) past += "1\n";
    run.write("work/past.tarn", past);
    run.write("kyronax/KyronaX.conf", whenReadyScript(200) + R"(
whenReady {
    foreach f {wide fraction letters nan past} { puts "$f=[catch {ky loadobject $f.tarn} m]" }
    ky exit
}
)");
    ASSERT_EQ(run.run({}), 0) << run.out << run.err;
    for (const auto& c : refused) {
        EXPECT_NE(run.out.find(std::string(c.name) + "=1\n"), std::string::npos) << c.name << "\n" << run.out;
        EXPECT_NE(run.err.find(std::string(c.says) + "\n"), std::string::npos) << run.err;
    }
    EXPECT_NE(run.out.find("past=0\n"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("Bad row or column value in file (5, 0), line 11 of past.tarn: 100000 values outside the "
                           "grid left out\n"),
              std::string::npos)
        << run.err.substr(0, 2000);
    EXPECT_NE(run.err.find("past.tarn ends early: 2 of its 3 rows are missing, and 0 cells of the rows it holds"),
              std::string::npos)
        << run.err.substr(0, 2000);
    EXPECT_LT(std::count(run.err.begin(), run.err.end(), '\n'), 40) << run.err.substr(0, 2000);
}

// A grid of one row or one column has no surface between rows and columns
// to draw: it loads, from a TARN file or from netCDF, and the user is told
// why it shows nothing.
TEST(TarnProgram, GridsTooThinForASurfaceSayWhyTheyShowNothing)
{
    REQUIRE_PROGRAM();
    if (std::system("command -v ncgen > /dev/null 2>&1") != 0) GTEST_FAIL() << "needs ncgen (netcdf-bin)";
    ProgramRun run;
    run.write("work/row.tarn", flatGridText(5, 1, 10, "0 0 0", "5"));
    run.write("work/column.tarn", flatGridText(1, 5, 10, "0 0 0", "5"));
    run.write("work/cell.tarn", flatGridText(1, 1, 10, "0 0 0", "5"));
    run.write("work/square.tarn", flatGridText(2, 2, 10, "0 0 0", "5"));
    run.write("work/line.cdl", R"(netcdf line {
dimensions: row = 1 ; col = 3 ;
variables:
  float depth(row, col) ;
:localx = 0. ; :localy = 0. ; :localz = 0. ; :cellsize = 25.f ;
:kyx = "<KY><Object type=\"Tarn\" label=\"line\" ncvar=\"depth\"/></KY>" ;
data:
  depth = 1, 2, 3 ;
}
)");
    ASSERT_EQ(std::system(("ncgen -o '" + run.path("work/line.kyn") + "' '" + run.path("work/line.cdl") + "'").c_str()), 0);
    run.write("kyronax/KyronaX.conf", whenReadyScript(200) + R"(
whenReady {
    foreach f {row.tarn column.tarn cell.tarn square.tarn line.kyn} {
        puts "$f=[catch {ky loadobject $f}]"
    }
    puts "listed=[llength [$::objframe.objects.listframe.objTree children {}]]"
    ky exit
}
)");
    ASSERT_EQ(run.run({}), 0) << run.out << run.err;
    EXPECT_EQ(unmetNamedLines(run.out, {{"row.tarn", "0"}, {"column.tarn", "0"}, {"cell.tarn", "0"},
                                        {"square.tarn", "0"}, {"line.kyn", "0"}, {"listed", "5"}}),
              "")
        << run.out << run.err;
    for (const char* said : {"row.tarn: a grid of 5 x 1 cells (columns x rows) shows no surface: a surface needs "
                             "at least 2 columns and 2 rows.",
                             "column.tarn: a grid of 1 x 5 cells", "cell.tarn: a grid of 1 x 1 cells",
                             "netCDF variable depth: a grid of 3 x 1 cells"})
        EXPECT_NE(run.err.find(said), std::string::npos) << said << "\n" << run.err;
    EXPECT_EQ(run.err.find("square.tarn: a grid"), std::string::npos) << run.err;
}

TEST(TarnProgram, GridsComeFromNetcdfVariablesNamedInTheScene)
{
    REQUIRE_PROGRAM();
    if (std::system("command -v ncgen > /dev/null 2>&1") != 0) GTEST_FAIL() << "needs ncgen (netcdf-bin)";
    ProgramRun run;
    run.write("work/scene.cdl", R"(netcdf scene {
dimensions: time = 2 ; row = 2 ; col = 3 ;
variables:
  float depth(row, col) ; depth:cellsize = 50.f ;
  float series(time, row, col) ;
:localx = 1000. ; :localy = 2000. ; :localz = -30. ; :cellsize = 25.f ;
:kyx = "<KY><Object type=\"Tarn\" label=\"bay\" ncvar=\"depth\"/><Object type=\"Tarn\" label=\"nothing\"/><Object type=\"Tarn\" label=\"steps\" ncvar=\"series\"/></KY>" ;
data:
  depth = 1, 2, 3, 4, 5, 6 ;
  series = 1,1,1,1,1,1, 2,2,2,2,2,2 ;
}
)");
    ASSERT_EQ(std::system(("ncgen -o '" + run.path("work/scene.kyn") + "' '" + run.path("work/scene.cdl") + "'").c_str()), 0);
    run.write("kyronax/KyronaX.conf", whenReadyScript(200) + R"(
whenReady {
    ky loadobject scene.kyn
    set tree $::objframe.objects.listframe.objTree
    foreach item [$tree children {}] {
        puts "listed [$tree item $item -text]"
        ky saveobject [string range $item 3 end] saved_[$tree item $item -text].tarn
    }
    ky exit
}
)");
    ASSERT_EQ(run.run({}), 0) << run.out << run.err;
    EXPECT_NE(run.out.find("listed bay\n"), std::string::npos) << run.out << run.err;
    EXPECT_EQ(run.out.find("listed nothing"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("listed steps"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("Tarn element without ncvar"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("variable series does not hold 2 x 3 cells"), std::string::npos) << run.err;
    EXPECT_EQ(run.read("work/saved_bay.tarn"), "BEGIN TARN 1.1\nCOLS_ROWS 3 2\nCELLSIZE 50.000000\nSHAPE FULLGRID\n"
                                               "LOCAL_ORIGIN 1000.000000 2000.000000 -30.000000\n"
                                               "1.000000\n2.000000\n3.000000\n4.000000\n5.000000\n6.000000\n");
}

// A scene's netCDF-4 file of a few kilobytes that names, as a terrain grid,
// a variable it never writes, of more cells than the share of memory that
// grids read from netCDF may take (a quarter of the machine's) but fewer
// than the machine holds: the grid is refused before anything of it is
// allocated and the program does not grow; the scene's other grid loads.
TEST(TarnProgram, NetcdfGridsBeyondTheirShareOfMemoryAreRefusedWithoutGrowingTheProgram)
{
    REQUIRE_PROGRAM();
    if (std::system("command -v ncgen > /dev/null 2>&1") != 0) GTEST_FAIL() << "needs ncgen (netcdf-bin)";
    ProgramRun run;
    // Heights and normals take 10 bytes a cell: four tenths of the memory.
    const long side = static_cast<long>(std::sqrt(0.4 * static_cast<double>(kyrx::PhysicalMemory()) / 10));
    const std::string size = std::to_string(side);
    run.write("work/scene.cdl", "netcdf scene {\ndimensions: row = " + size + " ; col = " + size +
                                    " ;\nvariables:\n  float huge(row, col) ;\n"
                                    ":localx = 0. ; :localy = 0. ; :localz = 0. ; :cellsize = 10.f ;\n"
                                    ":kyx = \"<KY><Object type=\\\"Tarn\\\" label=\\\"huge\\\" ncvar=\\\"huge\\\"/>"
                                    "</KY>\" ;\n}\n");
    run.write("work/small.cdl", "netcdf small {\ndimensions: row = 2 ; col = 3 ;\nvariables:\n  float depth(row, col) ;\n"
                                ":localx = 0. ; :localy = 0. ; :localz = 0. ; :cellsize = 10.f ;\n"
                                ":kyx = \"<KY><Object type=\\\"Tarn\\\" label=\\\"small\\\" ncvar=\\\"depth\\\"/>"
                                "</KY>\" ;\ndata:\n  depth = 1, 2, 3, 4, 5, 6 ;\n}\n");
    for (const char* name : {"scene", "small"})
        ASSERT_EQ(std::system(("ncgen -k nc4 -o '" + run.path(std::string("work/") + name + ".kyn") + "' '" +
                               run.path(std::string("work/") + name + ".cdl") + "'")
                                  .c_str()),
                  0);
    ASSERT_LT(std::ifstream(run.path("work/scene.kyn"), std::ios::ate | std::ios::binary).tellg(), 100000);
    run.write("kyronax/KyronaX.conf", whenReadyScript(200) + peakMemoryScript() + R"(
whenReady {
    markPeak
    puts "huge=[catch {ky loadobject scene.kyn}]"
    puts "grew=[peakGrowth]"
    puts "small=[catch {ky loadobject small.kyn}]"
    puts "listed=[llength [$::objframe.objects.listframe.objTree children {}]]"
    ky exit
}
)");
    ASSERT_EQ(run.run({}), 0) << run.out << run.err;
    const std::map<std::string, std::string> lines = namedLines(run.out, '=');
    ASSERT_EQ(lines.count("grew"), 1u) << run.out << run.err;
    EXPECT_LT(std::stol(lines.at("grew")), 64 * 1024) << run.err;
    EXPECT_EQ(unmetNamedLines(run.out, {{"huge", "1"}, {"small", "0"}, {"listed", "1"}}), "") << run.out << run.err;
    EXPECT_NE(run.err.find("Grid of " + size + " x " + size + " cells does not fit in memory!"), std::string::npos)
        << run.err;
}

// A configuration that loads the scene files and saves every object of the
// scene as saved_<its label>.tarn.
std::string savingEveryObject(const std::vector<std::string>& scenes)
{
    std::string loads;
    for (const std::string& scene : scenes) loads += "    ky loadobject " + scene + "\n";
    return whenReadyScript(200) + "whenReady {\n" + loads + R"(    set tree $::objframe.objects.listframe.objTree
    foreach item [$tree children {}] {
        ky saveobject [string range $item 3 end] saved_[$tree item $item -text].tarn
    }
    ky exit
}
)";
}

// A scene's netCDF grid whose cells without data hold the variable's
// _FillValue, or nothing at all (netCDF's own fill), as programs that write
// grids leave them: those cells are empty in the running program and in the
// grid it saves, not heights of -9999 or 1e36.
TEST(TarnProgram, NetcdfCellsWithoutDataAreEmpty)
{
    REQUIRE_PROGRAM();
    if (std::system("command -v ncgen > /dev/null 2>&1") != 0) GTEST_FAIL() << "needs ncgen (netcdf-bin)";
    ProgramRun run;
    run.write("work/scene.cdl", R"(netcdf scene {
dimensions: row = 2 ; col = 3 ;
variables:
  float filled(row, col) ; filled:_FillValue = -9999.f ;
  float unwritten(row, col) ;
:localx = 1000. ; :localy = 2000. ; :localz = 0. ; :cellsize = 10.f ;
:kyx = "<KY><Object type=\"Tarn\" label=\"filled\" ncvar=\"filled\"/><Object type=\"Tarn\" label=\"unwritten\" ncvar=\"unwritten\"/></KY>" ;
data:
  filled = 1, -9999, 3, _, 5, 6 ;
  unwritten = 1, _, 3, _, 5, 6 ;
}
)");
    ASSERT_EQ(std::system(("ncgen -o '" + run.path("work/scene.kyn") + "' '" + run.path("work/scene.cdl") + "'").c_str()), 0);
    run.write("kyronax/KyronaX.conf", savingEveryObject({"scene.kyn"}));
    ASSERT_EQ(run.run({}), 0) << run.out << run.err;
    for (const char* name : {"filled", "unwritten"}) {
        EXPECT_EQ(run.read(std::string("work/saved_") + name + ".tarn"),
                  "BEGIN TARN 1.1\nCOLS_ROWS 3 2\nCELLSIZE 10.000000\nSHAPE FULLGRID\n"
                  "LOCAL_ORIGIN 1000.000000 2000.000000 0.000000\n"
                  "1.000000\n0.000000\n3.000000\n0.000000\n5.000000\n6.000000\n")
            << name;
    }
}

// CF's valid range marks values outside it as missing, as _FillValue
// does: the fixture valid_range.kyn (tests/data/netcdf) holds a float grid
// with valid_range -100 to 100, packed shorts with valid_min 0 and
// valid_max 12 (stored values, 0.5 a step) and doubles with valid_min 0
// alone; in each, the second and the fourth cell lie outside. Those cells
// are empty in the running program and in the grids it saves; the
// others, the bounds among them, keep their values.
TEST(TarnProgram, NetcdfValuesOutsideTheirValidRangeAreEmpty)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    std::ifstream fixture(std::string(KYRX_TESTDATA) + "/netcdf/valid_range.kyn", std::ios::binary);
    run.write("work/scene.kyn", std::string(std::istreambuf_iterator<char>(fixture), {}));
    run.write("kyronax/KyronaX.conf", savingEveryObject({"scene.kyn"}));
    ASSERT_EQ(run.run({}), 0) << run.out << run.err;
    for (const char* name : {"range", "bounds", "low"}) {
        EXPECT_EQ(run.read(std::string("work/saved_") + name + ".tarn"),
                  "BEGIN TARN 1.1\nCOLS_ROWS 3 2\nCELLSIZE 10.000000\nSHAPE FULLGRID\n"
                  "LOCAL_ORIGIN 1000.000000 2000.000000 0.000000\n"
                  "1.000000\n0.000000\n3.000000\n0.000000\n5.000000\n6.000000\n")
            << name;
    }
}

// Grids that other programs write in netCDF: GMT's packed shorts (the
// fixture in tests/data/netcdf) load as the heights gmt grd2xyz gives, and
// a netCDF-4 unsigned grid keeps its unwritten cells empty, not 4294967295
// high, in the running program and in the grid it saves.
TEST(TarnProgram, PackedAndUnsignedNetcdfGridsReadAsTheirMakersDo)
{
    REQUIRE_PROGRAM();
    if (std::system("command -v ncgen > /dev/null 2>&1") != 0) GTEST_FAIL() << "needs ncgen (netcdf-bin)";
    ProgramRun run;
    std::ifstream fixture(std::string(KYRX_TESTDATA) + "/netcdf/gmt_packed.kyn", std::ios::binary);
    run.write("work/packed.kyn", std::string(std::istreambuf_iterator<char>(fixture), {}));
    run.write("work/four.cdl", R"(netcdf four {
dimensions: row = 2 ; col = 3 ;
variables:
  uint depth(row, col) ;
:localx = 0. ; :localy = 0. ; :localz = 0. ; :cellsize = 10.f ;
:kyx = "<KY><Object type=\"Tarn\" label=\"four\" ncvar=\"depth\"/></KY>" ;
data:
  depth = 1, _, 3, 4, 5, 3000000000 ;
}
)");
    ASSERT_EQ(std::system(("ncgen -k nc4 -o '" + run.path("work/four.kyn") + "' '" + run.path("work/four.cdl") + "'").c_str()), 0);
    run.write("kyronax/KyronaX.conf", savingEveryObject({"packed.kyn", "four.kyn"}));
    ASSERT_EQ(run.run({}), 0) << run.out << run.err;
    EXPECT_EQ(run.read("work/saved_four.tarn"), "BEGIN TARN 1.1\nCOLS_ROWS 3 2\nCELLSIZE 10.000000\nSHAPE FULLGRID\n"
                                                "LOCAL_ORIGIN 0.000000 0.000000 0.000000\n"
                                                "1.000000\n0.000000\n3.000000\n4.000000\n5.000000\n3000000000.000000\n");
    const std::string saved = run.read("work/saved_packed.tarn");
    const std::string head = "BEGIN TARN 1.1\nCOLS_ROWS 4 3\nCELLSIZE 1.000000\nSHAPE FULLGRID\n";
    ASSERT_EQ(saved.compare(0, head.size(), head), 0) << saved;
    // gmt grd2xyz of the grid before its dimensions were renamed, south row
    // first; its empty cell (NaN) an empty one.
    const double gmt[] = {12.3400039673, 15.5, 20.0100021362, 0,  30, 31.25, 42.4200019836, 50.5,
                          60.0699996948, 75,   88.8799972534, 99.9899978638};
    std::vector<double> read;
    std::istringstream rows(saved.substr(saved.find('\n', saved.find("LOCAL_ORIGIN")) + 1));
    for (double v; rows >> v;) read.push_back(v);
    ASSERT_EQ(read.size(), 12u) << saved;
    for (int i = 0; i < 12; ++i) EXPECT_NEAR(read[i], gmt[i], 1e-4) << "cell " << i;
}

// Opens the working folder's grid.tarn and photographs the main view.
void photographGrid(ProgramRun& run, kyrx::TypedImage<kyrx::Pixel<kyrx::RGB8>>& shot)
{
    run.write("kyronax/KyronaX.conf", whenReadyScript(2500) + R"(
whenReady {
    update
    image create photo shot
    $::toglPath(main) takephoto shot
    shot write shot.png -format png
    ky exit
}
)");
    ASSERT_EQ(run.run({"grid.tarn"}), 0) << run.out << run.err;
    ASSERT_NO_THROW(shot.Load(run.path("work/shot.png")));
}

TEST(TarnProgram, TheViewShowsTheGridColouredByTheColourTable)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    // Depths in the west red, in the east blue, through the working
    // folder's default colour table.
    std::string grid = "BEGIN TARN 1.1\nCOLS_ROWS 200 150\nCELLSIZE 5\nSHAPE FULLGRID\nLOCAL_ORIGIN 1000 2000 -50\n";
    for (int r = 0; r < 150; ++r)
        for (int c = 0; c < 200; ++c) grid += (c < 100 ? "20" : "40") + std::string(c % 20 ? " " : "\n");
    run.write("work/grid.tarn", grid);
    run.write("work/default.clut", "clut2.0\n-30 255 0 0 255\n-20 255 0 0 255\n-10 0 0 255 255\n0 0 0 255 255\ndone\n");
    kyrx::TypedImage<kyrx::Pixel<kyrx::RGB8>> shot;
    ASSERT_NO_FATAL_FAILURE(photographGrid(run, shot));
    const auto& raster = shot.GetRaster();
    const unsigned char* p = static_cast<const unsigned char*>(raster.raw());
    // The flat floor is lit at a slant by the window's light, so the table's
    // colours come out somewhat darker than they are.
    long red = 0, blue = 0;
    for (unsigned i = 0; i < raster.GetColumns() * raster.GetRows(); ++i, p += 3) {
        if (p[0] > 150 && p[1] < 40 && p[2] < 40) ++red;
        if (p[2] > 150 && p[0] < 40 && p[1] < 40) ++blue;
    }
    EXPECT_GT(red, 1000);
    EXPECT_GT(blue, 1000);
}

TEST(TarnProgram, SlopesAreShadedByTheWindowLight)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    // A ridge running north-south in one colour: the western slope faces
    // the light, which comes from the south-west and above, the eastern
    // slope turns away from it.
    std::string grid = "BEGIN TARN 1.1\nCOLS_ROWS 200 150\nCELLSIZE 5\nSHAPE FULLGRID\nLOCAL_ORIGIN 1000 2000 -50\n";
    for (int r = 0; r < 150; ++r)
        for (int c = 0; c < 200; ++c)
            grid += std::to_string(20 + 2 * (100 - std::abs(c - 100))) + (c % 20 ? " " : "\n");
    run.write("work/grid.tarn", grid);
    run.write("work/default.clut", "clut2.0\n-1000 255 255 255 255\n1000 255 255 255 255\ndone\n");
    kyrx::TypedImage<kyrx::Pixel<kyrx::RGB8>> shot;
    ASSERT_NO_FATAL_FAILURE(photographGrid(run, shot));
    const auto& raster = shot.GetRaster();
    const unsigned char* pixels = static_cast<const unsigned char*>(raster.raw());
    const unsigned columns = raster.GetColumns(), rows = raster.GetRows();
    auto grey = [&](unsigned x, unsigned y) { return pixels[3 * (y * columns + x)]; };
    // The ridge's extent on screen, then the mean brightness of its outer
    // thirds.
    unsigned left = columns, right = 0;
    for (unsigned y = 0; y < rows; ++y)
        for (unsigned x = 0; x < columns; ++x)
            if (grey(x, y) > 10) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    ASSERT_LT(left + 30, right) << "no ridge on screen";
    const unsigned third = (right - left) / 3;
    auto mean = [&](unsigned from, unsigned to) {
        double sum = 0;
        long count = 0;
        for (unsigned y = 0; y < rows; ++y)
            for (unsigned x = from; x < to; ++x)
                if (grey(x, y) > 10) {
                    sum += grey(x, y);
                    ++count;
                }
        return count ? sum / count : 0.0;
    };
    const double west = mean(left, left + third), east = mean(right - third, right + 1);
    EXPECT_GT(west, east + 40) << "west " << west << ", east " << east;
    EXPECT_GT(east, 40) << "the slope turned away is still lit by the ambient light";
}

} // namespace

namespace {

// A rolling floor of 400 x 300 cells of 2 m, grid.tarn, in one grey.
void writeRollingFloor(ProgramRun& run)
{
    std::string grid = "BEGIN TARN 1.1\nCOLS_ROWS 400 300\nCELLSIZE 2\nSHAPE FULLGRID\nLOCAL_ORIGIN 452000 5712000 -40\n";
    for (int r = 0; r < 300; ++r)
        for (int c = 0; c < 400; ++c)
            grid += std::to_string(20 + 3 * std::sin(c / 9.0) + 2 * std::cos(r / 13.0)) + (c % 20 ? " " : "\n");
    run.write("work/grid.tarn", grid);
    run.write("work/default.clut", "clut2.0\n-1000 200 200 200 255\n1000 200 200 200 255\ndone\n");
}

} // namespace

TEST(TarnProgram, AZoomedViewIsTerrainRightUpToItsSides)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    // A rolling floor of 400 x 300 cells of 2 m that fills the view once
    // the view zooms in four times on it.
    writeRollingFloor(run);
    run.write("kyronax/KyronaX.conf", whenReadyScript(1500) + R"(
whenReady {
    set w $::toglPath(main)
    # The terrain alone: the widgets' cross lines run through the centre.
    ky widgets off
    set s [ky posable get Window.main s]
    ky posable set Window.main s [expr {$s * 4}]
    # Every refining pass, after which the picture no longer changes.
    for {set i 0} {$i < 80} {incr i} { $w idleCallBack; update }
    after 1000 {
        update
        image create photo shot
        $::toglPath(main) takephoto shot
        shot write shot.png -format png
        ky exit
    }
}
)");
    ASSERT_EQ(run.run({"grid.tarn"}), 0) << run.out << run.err;
    kyrx::TypedImage<kyrx::Pixel<kyrx::RGB8>> shot;
    ASSERT_NO_THROW(shot.Load(run.path("work/shot.png")));
    const auto& raster = shot.GetRaster();
    const unsigned char* pixels = static_cast<const unsigned char*>(raster.raw());
    const unsigned columns = raster.GetColumns(), rows = raster.GetRows();
    auto lit = [&](unsigned x, unsigned y) {
        const unsigned char* p = pixels + 3 * (y * columns + x);
        return p[0] + p[1] + p[2] > 30;
    };
    // Every picture row of the nearer three quarters of the terrain at the
    // picture's centre (the far edge rolls with the floor) has terrain at
    // both of its ends too.
    unsigned top = 0;
    while (top < rows && !lit(columns / 2, top)) ++top;
    unsigned terrainRows = 0, gaps = 0;
    std::string where;
    unsigned bottom = top;
    while (bottom < rows && lit(columns / 2, bottom)) ++bottom;
    for (unsigned y = top + (bottom - top) / 4; y < bottom; ++y) {
        ++terrainRows;
        for (unsigned x : {0u, 1u, 2u, columns - 3, columns - 2, columns - 1})
            if (!lit(x, y)) {
                ++gaps;
                if (where.size() < 300) {
                    const unsigned char* p = pixels + 3 * (y * columns + x);
                    where += " (" + std::to_string(x) + ", " + std::to_string(y) + "): " + std::to_string(p[0]) + " " +
                        std::to_string(p[1]) + " " + std::to_string(p[2]);
                }
            }
    }
    EXPECT_GT(terrainRows, rows / 3) << "the grid does not fill the zoomed view";
    EXPECT_LT(top, rows / 3) << "the grid does not fill the zoomed view";
    EXPECT_EQ(gaps, 0u) << "background at the view's sides:" << where;
}

// Each frame drawn while the terrain refines shows all of the grid: the
// coarse ring round the high-resolution zone reaches every edge, so that
// a frame drawn before the refinement reaches the last rows has them too.
TEST(TarnProgram, FramesBeforeTheRefinementEndsShowTheWholeGrid)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.ownDisplay = true;
    writeRollingFloor(run);
    run.write("kyronax/KyronaX.conf", whenReadyScript(300) + viewDrivingScript() + R"(
proc lastId {} {
    set items [$::objframe.objects.listframe.objTree children {}]
    return [string range [lindex $items end] 3 end]
}
whenReady {
    set w $::toglPath(main)
    ky widgets off
    idles $w 0
    ky loadobject grid.tarn
    set g [lastId]
    ky posable set Window.main p 90
    # A zone far smaller than the grid, alone and in the hybrid mode.
    set i 0
    foreach mode {20 {hybrid 20}} {
        ky tellObject $g highres {*}$mode
        idles $w 1
        shot $w first$i.png
        idles $w 2
        shot $w refining$i.png
        idles $w 100
        shot $w refined$i.png
        incr i
    }
    ky exit
    $w idleCallBack
}
)");
    ASSERT_EQ(run.run({}), 0) << run.out << run.err;
    // The box of the picture's lit pixels.
    auto box = [&](const std::string& name) {
        return kyrx::test::commandOutput("convert '" + run.path("work/" + name) + "' -threshold 5% -format '%@' info:");
    };
    for (const char* i : {"0", "1"}) {
        const std::string whole = box(std::string("refined") + i + ".png");
        EXPECT_NE(whole.find("x"), std::string::npos) << whole;
        EXPECT_NE(whole.rfind("0x0", 0), 0u) << "no terrain in the picture";
        EXPECT_EQ(box(std::string("first") + i + ".png"), whole) << "mode " << i;
        EXPECT_EQ(box(std::string("refining") + i + ".png"), whole) << "mode " << i;
    }
}
