// A terrain grid's Tcl words through ky tellObject in the real program:
// heights, settings, information, fusion holes kept through a save and a
// reload, and copies; heights checked against GMT's.
#include "testsupport/ProgramRun.h"

#include "kyrx/testsupport/CommandOutput.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The lines "name value" the script printed, by name.
std::map<std::string, std::string> answers(const std::string& out)
{
    // Only the first space splits a line, so a value may hold spaces itself, and an empty answer
    // gives an empty string. Lines that open with "= " are left out, as are lines with no space;
    // when a name is printed twice, the later line wins.
    std::map<std::string, std::string> found;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        auto at = line.find(' ');
        if (line.compare(0, 2, "= ") == 0 || at == std::string::npos) continue;
        found[line.substr(0, at)] = line.substr(at + 1);
    }
    return found;
}

// The header of a FULLGRID TARN file of cols x rows cells of the size at
// (x, y, z).
std::string header(int cols, int rows, double size, double x, double y, double z)
{
    std::ostringstream s;
    s << "BEGIN TARN 1.1\nCOLS_ROWS " << cols << " " << rows << "\nCELLSIZE " << size
      << "\nSHAPE FULLGRID\nLOCAL_ORIGIN " << x << " " << y << " " << z << "\n";
    return s.str();
}

// Shared by the scripts below. lastId takes the last child of the object tree and drops the first
// three characters of its item, so it must run straight after the load it asks about. say
// evaluates its script in the caller's scope, where variables such as $g are set, and turns a Tcl
// error into an answer that starts with "error: ", so a refused command is printed and the script
// goes on.
const char* const lastIdProc = R"(
proc lastId {} {
    set items [$::objframe.objects.listframe.objTree children {}]
    return [string range [lindex $items end] 3 end]
}
proc say {name script} {
    if {[catch {uplevel 1 $script} answer]} { set answer "error: $answer" }
    puts "$name $answer"
}
)";

TEST(TarnWordsProgram, GridsAnswerTheirWordsAndKeepTheirHolesThroughASave)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    // 8 x 6 cells of 10 m, cell (c, r) holding 10 r + c + 1.
    std::string grid = header(8, 6, 10, 0, 0, -100);
    // Columns run fastest and row 0 comes first, so cell (2, 1) is the eleventh value, 13.
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 8; ++c) grid += std::to_string(10 * r + c + 1) + "\n";
    run.write("work/grid.tarn", grid);
    // A finer grid (4 m) whose nodes fall on columns 2 to 4 and rows 1 and
    // 2 of the coarse one: fusing hides exactly those cells.
    std::string fine = header(8, 5, 4, 16, 6, -100);
    // The 8 x 5 nodes span x from 16 to 44 and y from 6 to 22; of the coarse nodes, those at x =
    // 20, 30, 40 and y = 10, 20 lie within.
    for (int i = 0; i < 40; ++i) fine += "3\n";
    run.write("work/fine.tarn", fine);
    // The order matters: heights and settings are asked while the grid is whole, the fusion then
    // hides cells, and both the save and the copies come after it so that they carry the holes.
    // appendObjectInfo is redefined to gather the information text in ::info, whose newlines
    // become bars so that it stays one line for answers().
    run.write("kyronax/KyronaX.conf", whenReadyScript(200) + lastIdProc + R"(
whenReady {
    proc appendObjectInfo {text} { append ::info $text }
    ky loadobject grid.tarn
    set g [lastId]
    ky loadobject fine.tarn
    set f [lastId]
    say list {ky tellObject $g list}
    say node {ky tellObject $g getat 20 10}
    say between {ky tellObject $g getat 25 15}
    say off {ky tellObject $g getat -500 10}
    say data {ky tellObject $g getat 21 12 data}
    say dataOff {ky tellObject $g getat -500 10 data}
    say oneArgument {ky tellObject $g getat 1}
    say extendZone {ky tellObject $g highres extendZone}
    say zone {ky tellObject $g highres 500}
    say noMode {ky tellObject $g highres}
    say red {ky tellObject $g baseColor 0.5}
    say white {ky tellObject $g baseColor 1}
    say normals {ky tellObject $g normals sideways}
    say texture {ky tellObject $g texture}
    say noTides {ky tellObject $g tides {}}
    say gridTides {ky tellObject $g tides fine_tarn}
    say tidesAfter {ky tellObject $g tides}
    say shade {ky tellObject $g shadeExaggeration 2}
    say band {ky tellObject $g rubberband}
    set ::info {}
    ky tellObject $g info
    puts "info [string map [list \n |] $::info]"
    say fuse {ky tellObject $f fuse}
    say hidden {ky tellObject $g getat 30 10}
    ky saveobject $g holed.tarn
    ky loadobject holed.tarn
    set h [lastId]
    say reloadedHidden {ky tellObject $h getat 30 10}
    say restore {ky tellObject $h restore}
    say restored {ky tellObject $h getat 30 10}
    set c [ky tellObject $g copy 2 1 5 3]
    puts "copy $c"
    say copyNode {ky tellObject $c getat 20 10}
    say copyOutside {ky tellObject $c getat 0 0}
    say copyWhole {ky tellObject $g copy}
    say copyOff {ky tellObject $g copy -5 0 3 3}
    ky exit
}
)");
    ASSERT_EQ(run.run({}), 0) << run.out << run.err;
    auto a = answers(run.out);
    // Found at position 0, these words must open the list, in this order.
    EXPECT_EQ(a["list"].find("fuse restore highres getat normals texture tides shadeExaggeration copy rubberband "
                             "baseColor hide "),
              0u)
        << a["list"];
    EXPECT_NE(a["list"].find(" hide show info "), std::string::npos) << a["list"];
    EXPECT_EQ(a["node"], "-87.000000") << "13 m above the origin at -100";
    // Halfway between four nodes the height is their mean: 13, 14, 23 and 24 give 18.5, and -100 +
    // 18.5 is -81.5.
    EXPECT_EQ(a["between"], "-81.500000");
    // -10000000 is the answer for no height, given off the grid and, further down, for hidden
    // cells too.
    EXPECT_EQ(a["off"], "-10000000.000000");
    EXPECT_EQ(a["data"], "-10000000.000000") << "a grid without alternate values has none to give";
    EXPECT_EQ(a["dataOff"], "-10000000.000000");
    EXPECT_EQ(a["oneArgument"], "error: usage: getat <x> <y>");
    EXPECT_EQ(a["extendZone"], "1.000000");
    EXPECT_EQ(a["zone"], "");
    EXPECT_EQ(a["noMode"], "error: usage: highres {on | <size> | off | hybrid <size> | extendZone <factor>");
    // A single number replaces just the first component; the next call puts it back to 1.
    EXPECT_EQ(a["red"], "0.500000 1.000000 1.000000 1.000000");
    EXPECT_EQ(a["white"], "1.000000 1.000000 1.000000 1.000000");
    EXPECT_EQ(a["normals"], "error: Usage: normals {precomputed | onTheFly}");
    EXPECT_EQ(a["texture"], "error: Usage: texture ensureBuilt");
    EXPECT_EQ(a["noTides"], "{}");
    // fine_tarn is a loaded object but a terrain grid, so it is refused, and the grid still has no
    // tides afterwards.
    EXPECT_NE(a["gridTides"].find("is not of type DynamicTides.  Discarding."), std::string::npos) << a["gridTides"];
    EXPECT_EQ(a["tidesAfter"], "{}");
    EXPECT_EQ(a["shade"], "2.000000");
    EXPECT_EQ(a["band"], "");
    // Rows come before columns here, unlike in the file's COLS_ROWS. Even 80 m by 60 m is only
    // 0.0048 sq.km, which shows as 0.00.
    EXPECT_EQ(a["info"], "Type:\tTarn|Name:\tgrid_tarn|File:\tgrid.tarn|GeoRef:\t0.000000, 0.000000, -100.000000|"
                         "Row x Col:  6 x 8|Resolution: 10.00 m|Area:\t0.00 sq.km|Texture:<default>|"
                         "--------------------|")
        << a["info"];

    // The fusion hid columns 2 to 4 of rows 1 and 2, which the save writes
    // negative and the reloaded grid keeps hidden until restored.
    EXPECT_EQ(a["fuse"], "");
    EXPECT_EQ(a["hidden"], "-10000000.000000");
    EXPECT_EQ(a["reloadedHidden"], "-10000000.000000");
    // Restoring brings back the cell's own value: (30, 10) is column 3, row 1, which held 14, so
    // the height is -100 + 14.
    EXPECT_EQ(a["restored"], "-86.000000");
    std::istringstream saved(run.read("work/holed.tarn"));
    std::string line, head;
    // The header, up to LOCAL_ORIGIN, keeps the shading exaggeration set.
    while (std::getline(saved, line) && line.compare(0, 12, "LOCAL_ORIGIN") != 0) head += line + "\n";
    EXPECT_NE(head.find("SHADE_EXAGGERATION 2.000000\n"), std::string::npos) << head;
    std::string negative;
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 8; ++c) {
            // The header loop has already consumed the LOCAL_ORIGIN line, so the first line read
            // here is cell (0, 0), and the others follow one to a line, row by row.
            std::getline(saved, line);
            if (!line.empty() && line[0] == '-') negative += std::to_string(c) + "," + std::to_string(r) + " ";
            // Only the sign marks a hidden cell; the magnitude survives, so cell (3, 1) is saved
            // as minus 14 and compares as 14.
            EXPECT_EQ(std::abs(std::atof(line.c_str())), 10 * r + c + 1) << c << " " << r;
        }
    EXPECT_EQ(negative, "2,1 3,1 4,1 2,2 3,2 4,2 ");

    // The copy of columns 2 to 5 and rows 1 to 3: a grid of 4 x 3 cells.
    std::string copy = a["copy"];
    // The name carries the first column and row of the copied range; without a range, as in
    // copyWhole, these are 0 and 0.
    EXPECT_NE(copy.find("grid_tarn_copy_2_1"), std::string::npos) << copy;
    EXPECT_EQ(a["copyNode"], "-10000000.000000") << "the copied cell is hidden";
    EXPECT_EQ(a["copyOutside"], "-10000000.000000");
    EXPECT_NE(a["copyWhole"].find("grid_tarn_copy_0_0"), std::string::npos) << a["copyWhole"];
    // A range that starts at column -5, off the grid, gets the empty answer {} and not an error.
    EXPECT_EQ(a["copyOff"], "{}");
}

// Heights asked far off the grid, at huge or infinite coordinates or at
// ones that are no numbers answer "no height", and the program lives on.
TEST(TarnWordsProgram, FarAndNonNumericPointsAnswerNoHeight)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    // Nodes lie at 0, 10 and 20 both ways, so 20 is the last coordinate on the grid and 20.5 is
    // already past it.
    run.write("work/harbour_tarn.tarn", header(3, 3, 10, 0, 0, -100) + "1 2 3\n4 5 6\n7 8 9\n");
    // Each triple gives a name and a point. The point is asked twice, for the height and for the
    // alternate data, the second answer going under the name with Data added. The last question,
    // at an ordinary node, is answered only if the program survived those before it.
    run.write("kyronax/KyronaX.conf", whenReadyScript(200) + lastIdProc + R"(
whenReady {
    ky loadobject harbour_tarn.tarn
    set g [lastId]
    foreach {name x y} {far 1e20 1e20 west -1e20 0 south 0 -1e20 inf inf inf minusInf -inf -inf nan nan nan
                         edge 20 20 past 20.5 20} {
        say $name {ky tellObject $g getat $x $y}
        say ${name}Data {ky tellObject $g getat $x $y data}
    }
    say alive {ky tellObject $g getat 10 10}
    ky exit
}
)");
    ASSERT_EQ(run.run({}), 0) << run.out << run.err;
    auto a = answers(run.out);
    for (const char* name : {"far", "west", "south", "inf", "minusInf", "nan", "past"}) {
        EXPECT_EQ(a[name], "-10000000.000000") << name;
        EXPECT_EQ(a[std::string(name) + "Data"], "-10000000.000000") << name;
    }
    // The far corner cell holds 9, so the height is -100 + 9.
    EXPECT_EQ(a["edge"], "-91.000000") << "the last row and column hold their node";
    EXPECT_EQ(a["alive"], "-95.000000");
}

TEST(TarnWordsProgram, HeightsAtTheNodesOfAGmtGridAreThoseOfGrdtrack)
{
    REQUIRE_PROGRAM();
    // A missing gmt fails the test and does not skip it.
    ASSERT_EQ(std::system("command -v gmt > /dev/null 2>&1"), 0) << "needs gmt (Debian package gmt)";
    ProgramRun run;
    // A sloping, curved floor: 31 x 21 nodes 5 m apart from (1000, 2000).
    const std::string grd = run.path("work/ref.nc");
    // GMT computes in postfix order z = 3 + 0.1 (x - 1000) + 0.002 (y - 2000)^2, which runs from 3
    // at the first corner to 3 + 15 + 20 = 38 at the opposite one. It has to stay positive,
    // because a negative cell in a TARN file is a hidden one. grdtrack is then given the grid's
    // own nodes, stripped of their heights.
    std::string make = "cd '" + run.path("work") +
        "' && gmt grdmath -R1000/1150/2000/2100 -I5 X 1000 SUB 0.1 MUL Y 2000 SUB 2 POW 0.002 MUL ADD 3 ADD = ref.nc"
        " && gmt grd2xyz ref.nc > ref.xyz && gmt grd2xyz ref.nc | cut -f1,2 | gmt grdtrack -Gref.nc > track.xyz";
    int status = -1;
    std::string said = kyrx::test::commandOutput(make + " 2>&1", &status);
    ASSERT_EQ(status, 0) << said;
    // The GMT nodes, north row first, become a FULLGRID of the same nodes.
    std::map<std::pair<int, int>, double> nodes;
    // The half added before the cast rounds to the nearest node: x = 1005 gives 1.5 and so column
    // 1. Keying by column and row makes GMT's line order irrelevant.
    std::istringstream xyz(run.read("work/ref.xyz"));
    double x, y, z;
    while (xyz >> x >> y >> z) nodes[{static_cast<int>((x - 1000) / 5 + 0.5), static_cast<int>((y - 2000) / 5 + 0.5)}] = z;
    // Two nodes rounded to one key, or a missing line, would leave the map short, and the indexing
    // below would fill the gap with 0 unnoticed.
    ASSERT_EQ(nodes.size(), 31u * 21u);
    // The origin is at height 0, so the cell values are the heights themselves.
    std::string grid = header(31, 21, 5, 1000, 2000, 0);
    for (int r = 0; r < 21; ++r)
        for (int c = 0; c < 31; ++c) grid += std::to_string(nodes[{c, r}]) + "\n";
    run.write("work/ref.tarn", grid);
    std::istringstream track(run.read("work/track.xyz"));
    std::string points;
    std::vector<double> expected;
    // Points and expected heights grow together, so the n-th answer of the program belongs to the
    // n-th expected height.
    while (track >> x >> y >> z) {
        points += std::to_string(x) + " " + std::to_string(y) + " ";
        expected.push_back(z);
    }
    ASSERT_EQ(expected.size(), nodes.size());
    run.write("work/points.txt", points);
    run.write("kyronax/KyronaX.conf", whenReadyScript(200) + lastIdProc + R"(
whenReady {
    ky loadobject ref.tarn
    set g [lastId]
    set f [open points.txt]; set points [read $f]; close $f
    foreach {x y} $points { puts "= [ky tellObject $g getat $x $y]" }
    ky exit
}
)");
    ASSERT_EQ(run.run({}), 0) << run.out << run.err;
    std::istringstream out(run.out);
    std::string line;
    std::size_t i = 0;
    while (std::getline(out, line)) {
        if (line.compare(0, 2, "= ") != 0) continue;
        // Stops before reading past the expected heights if there are more answers than points;
        // the count after the loop catches too few.
        ASSERT_LT(i, expected.size());
        EXPECT_NEAR(std::atof(line.c_str() + 2), expected[i], 1e-4) << "node " << i;
        ++i;
    }
    EXPECT_EQ(i, expected.size());
}

} // namespace

TEST(TarnWordsProgram, TheHeadUpLineOfAGridIsDrawnAndTheProgramGoesOn)
{
    REQUIRE_PROGRAM();
    // The line tells the grid's place and its height over the ground
    // below it, which the grid itself answers.
    ProgramRun run;
    copyExampleHarbour(run);
    run.write("kyronax/KyronaX.conf", drivenProgramScript(500) + R"(
whenReady {
    set w $::toglPath(main)
    puts "hud [ky tellObject harbour_tarn hud 1]"
    idles $w 5
    puts "after [ky ping]"
    ky exit
    $w idleCallBack
}
)");
    ASSERT_EQ(0, run.run({"harbour.tarn"})) << run.out << run.err;
    // Printed after the line is switched on and idles has returned, so a program that died in
    // between would not get this far.
    EXPECT_NE(std::string::npos, run.out.find("after pong\n")) << run.out << run.err;
}
