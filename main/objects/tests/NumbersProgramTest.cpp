// Numbers that files give where a finite number belongs (nan, inf, numbers
// past a double), and files that hold nothing to load: each is refused with
// the file and its line, once, as the program loads them.
#include "testsupport/ProgramRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Runs the real program once over a table of faulty input files and checks two outputs for each of
// them. The test writes the files, and the tables some of them refer to, into the work folder,
// then builds a start script that loads them in turn and prints a line of name, code and result
// for each. After the run a case is looked up by its name in the standard output, and its message
// is counted in the error stream. All the files have to be in place before the program starts.
std::size_t count(const std::string& text, const std::string& piece)
{
    std::size_t n = 0;
    // The search goes on behind the match just found, so overlapping matches count once: "aa" is
    // in "aaa" one time. The piece must not be empty, since an empty match would not move the
    // position on and the loop would not end.
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) ++n;
    return n;
}

// The name serves as file name, as the key of the printed line and as the trace of a failure, so
// it must be unique in the table. The answer is only the beginning of what is printed, while the
// message has to run to the end of its line.
struct Case {
    std::string name;
    std::string text;
    std::string answer;   // the answer of ky loadobject: its code and result
    std::string message;  // the one line said of it on the error stream
};

TEST(NumbersProgram, NumbersThatAreNoFiniteNumbersAndFilesOfNothingAreRefusedOnce)
{
    REQUIRE_PROGRAM();
    // A machine without the tool fails the test instead of skipping it, because the case far.kyx
    // needs the picture made with it below.
    if (std::system("command -v gdal_translate > /dev/null 2>&1") != 0) GTEST_FAIL() << "needs gdal_translate (gdal-bin)";
    ProgramRun run;
    const std::string label = "BEGIN LABEL 1.0\nSCALE 2 5\n", caption = "BEGIN CAPTION 1.0\nTEXT A\n";
    const std::string grid = "BEGIN TARN 1.1\nCOLS_ROWS 2 2\nCELLSIZE 10\nSHAPE FULLGRID\nLOCAL_ORIGIN 0 0 0\n1 2\n";
    // The tag is left open so that each tide case can add its own file attributes and close it.
    const std::string tides = "<KY><Object type=\"DynamicTides\" width=\"2\" height=\"1\" spacing=\"10\" ";
    const std::string points = "BEGIN DATA_POINTS 1.0\n";
    const std::vector<Case> cases = {
        {"scale.label", "BEGIN LABEL 1.0\nSCALE nan 5\nTEXT A\nLOCAL_ORIGIN 0 0 0\n", "0 ",
         "Label: nan in the SCALE line of scale.label does not fit a scale; the line is left out."},
        {"most.label", label + "SCALE 2 -inf\nTEXT A\nLOCAL_ORIGIN 0 0 0\n", "0 ",
         "Label: -inf in the SCALE line of most.label does not fit a scale; the line is left out."},
        {"location.cap", "BEGIN CAPTION 1.0\nLOCATION 10 NaN\nTEXT A\nLOCAL_ORIGIN 0 0 0\n", "0 ",
         "Caption: NaN in the LOCATION line of location.cap does not fit a location; the line is left out."},
        {"records.cap", "BEGIN CAPTION 1.0\nN_RECORDS inf\nTEXT A\nLOCAL_ORIGIN 0 0 0\n", "0 ",
         "Caption: inf in the N_RECORDS line of records.cap does not fit a count; the line is left out."},
        {"records.label", label + "N_RECORDS nan\nTEXT A\nLOCAL_ORIGIN 0 0 0\n", "0 ",
         "Label: nan in the N_RECORDS line of records.label does not fit a count; the line is left out."},
        {"hull.vessel", "BEGIN VESSEL 1.0\nHULL_SIZE 20 nan 10\nLOCAL_ORIGIN 0 0 0\n", "0 ",
         "Vessel: nan in the HULL_SIZE line of hull.vessel does not fit a size; the line is left out."},
        {"bow.vessel", "BEGIN VESSEL 1.0\nBOW_SIZE 4 10 1e309\nLOCAL_ORIGIN 0 0 0\n", "0 ",
         "Vessel: 1e309 in the BOW_SIZE line of bow.vessel does not fit a size; the line is left out."},
        {"nan.tarn", grid + "nan 4\n", "1 Problem loading nan.tarn: ",
         "Line 7 of nan.tarn holds \"nan\", which is not a finite number: the grid is not loaded"},
        {"inf.tarn", grid + "3 -inf\n", "1 Problem loading inf.tarn: ",
         "Line 7 of inf.tarn holds \"-inf\", which is not a finite number: the grid is not loaded"},
        {"huge.tarn", grid + "3\n1e309\n", "1 Problem loading huge.tarn: ",
         "Line 8 of huge.tarn holds \"1e309\", which is not a finite number: the grid is not loaded"},
        {"origin.cap", caption + "LOCAL_ORIGIN\n", "1 Problem loading origin.cap: ",
         "Line 3 of origin.cap holds LOCAL_ORIGIN without a number: the file is not loaded"},
        {"rows.clut", "clut2.0\n0 0 0 255\nnan 255 0 0\n5 0 255 0\ninf 0 0 255\n10 255 255 255\ndone\n", "0 ",
         "rows.clut: 2 rows whose value is not a finite number left out, the first on line 3"},
        {"far.kyx", "<KY><Object type=\"Chart\" imagefile=\"far.tif\"/></KY>", "1 No object loaded!",
         "Chart::LoadXML - placement error: far.tif: 4 x 4 pixels of 1e+300 x -1e+300 from (0, 0) reach beyond the "
         "coordinates of the scene"},
        {"empty.fishschool", "", "1 Problem loading empty.fishschool: ",
         "FishSchool file empty.fishschool holds no keyword lines: nothing loaded"},
        {"empty.floater", "\n% nothing\n", "1 Problem loading empty.floater: ",
         "Floater file empty.floater holds no keyword lines: nothing loaded"},
        {"zero.floater", std::string(4096, '\0'), "1 Problem loading zero.floater: ",
         "Load error, not a text file: zero.floater: its first line holds a zero byte"},
        // Tide tables: a grid refuses its tides, a series empties.
        {"grid.kyx", tides + "offset_file=\"nan.off\" multiplier_file=\"one.mul\"/></KY>", "1 No object loaded! Line 1 of ",
         "Line 1 of nan.off holds \"nan\", which is not a finite number: the tide grid is not loaded"},
        {"series.kyx", tides + "offset_file=\"zero.off\" multiplier_file=\"one.mul\" predicted_file=\"inf.tides\"/></KY>",
         "0 ", "Line 2 of inf.tides holds \"inf\", which is not a finite number; the series is empty"},
        // Column data: the record, or the fix of a track, is left out.
        {"nan.gdp", points + "N_RECORDS 2\nXYZ\nLOCAL_ORIGIN 0 0 0\n1 2 3\nnan 2 3\n", "0 ",
         "DataPoints: record 2 of nan.gdp, line 6: nan does not fit a coordinate; the record is left out."},
        {"inf.gdl", "BEGIN DATA_LINES 1.0\nN_RECORDS 2\nXYZ\nLOCAL_ORIGIN 0 0 0\nNEW 2\n0 0 0\n1 1 0\nNEW 2\n0 0 0\n1 -inf 0\n",
         "0 ", "DataLines: record 2 of inf.gdl, line 10: -inf does not fit a coordinate; the record is left out."},
        {"track.kyx", "<KY><Object type=\"DataLines\" datafile=\"track.csv\" datatype=\"Remus\"/></KY>", "0 ",
         "DataLines: fix 2 of track.csv, line 2: nan does not fit a value; the fix is left out."},
        // A line of any length ends the reading at its first 99999 characters.
        {"long.gdp", points + "N_RECORDS 3\nXYZ\nLOCAL_ORIGIN 0 0 0\n1 2 3\n4 5 " + std::string(250000, '6') + "\n7 8 9\n",
         "0 ",
         "DataPoints: record 2 of long.gdp, line 6 is longer than 99999 characters; the record and those after it are left "
         "out."},
    };
    // These files are not loaded by name but through the attributes of the .kyx cases. zero.off
    // and one.mul hold plain finite values, which leaves the other file of the case as the one to
    // be refused.
    const std::vector<std::pair<std::string, std::string>> tables = {
        {"nan.off", "0 nan\n"},
        {"zero.off", "0 0\n"},
        {"one.mul", "1 1\n"},
        {"inf.tides", "3 0 60\n1 inf 2\n"},
        {"track.csv", "43.0712, -70.7110, 14:03:27.5, 12.4, 0.7, 9.8,\n43.0713, -70.7111, 14:03:28.5, 12.6, 0.7, nan,\n"
                      "43.0714, -70.7112, 14:03:29.5, 12.8, 0.7, 10.0,\n"},
    };
    for (const auto& table : tables) run.write("work/" + table.first, table.second);
    std::string loads;
    for (const Case& c : cases) {
        run.write("work/" + c.name, c.text);
        // For nan.tarn this prints "nan.tarn=1 Problem loading nan.tarn: " and what follows. Tcl
        // substitutes from left to right, so catch has set m before $m is read, and a refused file
        // does not stop the loads after it.
        loads += "    puts \"" + c.name + "=[catch {ky loadobject " + c.name + "} m] $m\"\n";
    }
    // A picture of 4 x 4 pixels of 1e300 metres, placed by its GeoTIFF tags.
    std::string pgm = "P5\n4 4\n255\n" + std::string(16, '\x80');
    run.write("work/far.pgm", pgm);
    // The corners span 4e300 over 4 pixels, which gives the pixel size of 1e+300 by -1e+300 that
    // the message of far.kyx quotes. The size itself is finite; it is the reach of the picture
    // that gets refused.
    ASSERT_EQ(std::system(("gdal_translate -q -of GTiff -a_ullr 0 0 4e300 -4e300 '" + run.path("work/far.pgm") +
                           "' '" + run.path("work/far.tif") + "'")
                              .c_str()),
              0);
    // A track's fixes are read as the program idles.
    run.write("kyronax/KyronaX.conf", whenReadyScript(200) + "whenReady {\n" + loads + "    after 1000 ky exit\n}\n");
    // Refused files must not change how the program ends, so the exit status has to be 0 despite
    // all the errors.
    ASSERT_EQ(run.run({}), 0) << run.out << run.err;
    const auto said = namedLines(run.out, '=');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(said.count(c.name)) << run.out;
        // Compares just the first characters, as many as the expected answer has; a printed result
        // shorter than that counts as different.
        EXPECT_EQ(said.at(c.name).compare(0, c.answer.size(), c.answer), 0) << said.at(c.name);
        // Exactly one match is wanted, so a missing message fails as much as a repeated one. The
        // appended newline makes sure that nothing follows the message on its line.
        EXPECT_EQ(count(run.err, c.message + "\n"), 1u) << run.err;
    }
}

} // namespace
