/*
 * Checks the terrain grid from its file form to its answers: reading and writing text and binary
 * rows, refusing sizes the file cannot back, normals, and queries for heights and presence. The
 * file tests write a small file, load it through the keyword reader and the row reader, and
 * compare cells, ranges and messages; some write the grid out again to check the other direction.
 * The remaining tests fill a grid in memory and ask it directly. Throughout, a cell of 0 is empty
 * and a negative cell is hidden, with its height as the magnitude. The normals test switches a
 * static flag of the grid class and has to put it back for the tests that run after it.
 */
#include "objects/terrain/TarnGrid.h"
#include "objects/terrain/QPN_DataHandler.h"
#include "objects/terrain/TextNumberReader.h"
#include "objects/terrain/XYZPointAvg.h"

#include "utilities/Persistence.h"
#include "testsupport/ReportCatcher.h"

#include "kyrx/testsupport/TempFolder.h"
#include <boost/filesystem.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace fs = boost::filesystem;

namespace {

// A grid read the way the terrain object reads it: the header through the
// keyword reader up to LOCAL_ORIGIN, then the rows.
struct Loaded {
    std::unique_ptr<TarnGrid> grid;
    // Starts as a failure, so a file that cannot be opened counts as not loaded; load() sets it to
    // 0 once the file is open.
    int result = 1;
    std::string errors;
};

// Every file lives in one temporary folder per test. A second write under the same name is a new
// start for the next load, as the table of refused sizes does with s.tarn.
class TarnFiles : public ::testing::Test {
protected:
    fs::path write(const std::string& name, const std::string& text) { return folder.write(name, text); }

    // The catcher stays in place over both the header and the rows, so errors holds the messages
    // of either stage.
    Loaded load(const fs::path& p)
    {
        Loaded out;
        out.grid.reset(new TarnGrid(0));
        Persistence keywords;
        keywords.SetTypeAndVersion("TARN", 1, 1);
        keywords.SetKeywordTable(TarnGrid::TarnNames);
        ReportCatcher caught;
        if (keywords.Open(p) == 0) {
            out.result = 0;
            while (char** fields = keywords.NextLine()) {
                int k = keywords.Lookup(fields[0], 1, 0);
                // LOCAL_ORIGIN must be the last header line: the file then stands at the first
                // row, and readBody() goes on from the same FILE. Asking for another line here
                // would swallow row data, which for BINARY is not even text.
                if (k == TarnGrid::LOCAL_ORIGIN) break;
                // A word missing from the keyword table or a field refused with 1 ends the load. A
                // return of 2, a keyword the grid leaves to its owner, is no failure.
                if (k < 0 || out.grid->processGridField(k, fields, keywords.getNumFields()) == 1) {
                    out.result = 1;
                    break;
                }
            }
            if (out.result == 0) out.result = out.grid->readBody(keywords.GetReadFile());
            keywords.Close();
        }
        out.errors = caught.errors;
        return out;
    }

    // Packs the ints first and the floats after them, four bytes each in the machine's own byte
    // order. That is the layout of one partial row: its column range, then its values. Rows are
    // joined by adding the strings.
    static std::string binary(const std::vector<float>& floats, const std::vector<std::int32_t>& ints = {})
    {
        std::string s(reinterpret_cast<const char*>(ints.data()), ints.size() * 4);
        s.append(reinterpret_cast<const char*>(floats.data()), floats.size() * 4);
        return s;
    }

    static std::string read(const fs::path& p)
    {
        std::ifstream in(p.string());
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Writes a complete file round the grid's own parts. The BEGIN and LOCAL_ORIGIN lines are
    // added here because load() needs the one to open the file and the other to find the rows. The
    // result stays in out.tarn, so a test can load it back.
    std::string rewrite(const TarnGrid& g)
    {
        fs::path p = dir / "out.tarn";
        std::FILE* f = std::fopen(p.string().c_str(), "w");
        std::fprintf(f, "BEGIN TARN 1.1\n");
        EXPECT_TRUE(g.writeHeader(f));
        std::fprintf(f, "LOCAL_ORIGIN 0.000000 0.000000 0.000000\n");
        EXPECT_TRUE(g.writeRows(f));
        std::fclose(f);
        return read(p);
    }

    kyrx::test::TempFolder folder{"tarn"};
    // Refers into folder, which therefore has to be declared first: members are initialised in the
    // order of declaration.
    const fs::path& dir = folder.path();
};

const std::string head = "BEGIN TARN 1.1\n";

TEST_F(TarnFiles, TextFullGridReadsEveryCellAndItsRange)
{
    Loaded l = load(write("a.tarn", head + "COLS_ROWS 3 2\nCELLSIZE 2.5\nSHAPE FULLGRID\n"
                                           "LOCAL_ORIGIN 100 200 -50\n1 2 +3\n4 0 1e1\n"));
    ASSERT_EQ(l.result, 0) << l.errors;
    TarnGrid& g = *l.grid;
    EXPECT_EQ(g.cols, 3);
    EXPECT_EQ(g.rows, 2);
    EXPECT_FLOAT_EQ(g.cellSize, 2.5f);
    std::vector<float> cells;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) cells.push_back(g.GetValue(c, r));
    EXPECT_EQ(cells, (std::vector<float>{1, 2, 3, 4, 0, 10})); // 0 is an empty cell
    // The empty cell does not count towards the range; otherwise the minimum would be 0.
    EXPECT_EQ(g.getDataMin(), 1);
    EXPECT_EQ(g.getDataMax(), 10);
    // The box spans whole cells, not just nodes: 100 + 3 * 2.5 = 107.5 and 200 + 2 * 2.5 = 205.
    // Its bottom is the smallest value as stored, since no origin height is passed in.
    g.setBoxFromRange(100, 200);
    EXPECT_DOUBLE_EQ(g.getGridBox().east, 107.5);
    EXPECT_DOUBLE_EQ(g.getGridBox().north, 205);
    EXPECT_DOUBLE_EQ(g.getGridBox().bottom, 1);
}

// Lines are counted across the reader's block refills; a word longer than
// a block is no number, shown by its start, and ends the reading.
TEST_F(TarnFiles, WordsThatAreNoNumbersAreNamedWithTheirLines)
{
    const fs::path p = write("w.txt", "1 2\n\n  33333 4\r\n5 abc nan\n7\n+\n8 abcdefghijklmnop 9\n");
    std::FILE* f = std::fopen(p.string().c_str(), "r");
    ASSERT_NE(f, nullptr);
    TextNumberReader in(f, 8, 10);
    std::vector<std::string> seen;
    double v = 0;
    // A failed next() has two meanings: a word that is no number, which lastWord() can name, or a
    // number such as nan that is not finite. The 9 at the end does not appear, because the
    // overlong word before it ended the reading.
    while (!in.atEnd()) {
        if (in.next(v))
            seen.push_back(std::to_string(static_cast<int>(v)));
        else if (in.lastWasNoNumber())
            seen.push_back(in.lastWord() + "@" + std::to_string(in.lastWordLine()));
        else
            seen.push_back("not finite");
    }
    std::fclose(f);
    EXPECT_EQ(seen, (std::vector<std::string>{"1", "2", "33333", "4", "5", "abc@13", "not finite", "7", "+@15", "8",
                                              "abcdefgh...@16"}));
}

TEST_F(TarnFiles, PartialRowsKeepTheirRangesAndStayInStepAfterBadColumns)
{
    // Each row starts with its first column and the column after its last, then the values. "2 7"
    // announces columns 2 to 6 of a grid with 5 columns, so 15 and 16 must be read and dropped.
    // "-1 1" announces columns -1 and 0: 9 is dropped and 8 lands in column 0.
    Loaded l = load(write("p.tarn", head + "COLS_ROWS 5 5\nCELLSIZE 1\nSHAPE PARTIAL\nLOCAL_ORIGIN 0 0 0\n"
                                           "2 7 12 13 14 15 16\n3 3\n0 5 1 2 3 4 5\n"
                                           "inf nan\n-1 1 9 8\n"));
    ASSERT_EQ(l.result, 0);
    TarnGrid& g = *l.grid;
    // The values of columns 5 and 6 of row 0 and -1 of row 4 belong to no
    // cell: one message tells the first and how many.
    EXPECT_EQ(g.outsideText("p.tarn"),
              "Bad row or column value in file (5, 0), line 6 of p.tarn: 3 values outside the grid left out");
    EXPECT_EQ(g.GetValue(2, 0), 12);
    EXPECT_EQ(g.GetValue(4, 0), 14);
    EXPECT_EQ(g.getFirstColumn(0), 2);
    EXPECT_EQ(g.getLastColumn(0), 5); // limited to the grid
    EXPECT_EQ(g.getFirstColumn(1), 3);
    EXPECT_EQ(g.getLastColumn(1), 3);
    EXPECT_EQ(g.GetValue(0, 2), 1); // the row after the bad columns is read in step
    EXPECT_EQ(g.GetValue(4, 2), 5);
    EXPECT_EQ(g.getLastColumn(3), 0); // an unreadable pair: empty row
    EXPECT_EQ(g.GetValue(0, 4), 8);
    EXPECT_EQ(g.getFirstColumn(4), 0);

    // The writer writes only cells of the grid; it reads back the same.
    std::string text = rewrite(g);
    EXPECT_NE(text.find("SHAPE PARTIAL\n"), std::string::npos);
    // Row 0 comes out as "2 5", the range cut to the grid, with just the three values that were
    // kept.
    EXPECT_NE(text.find("\n2 5\n12.000000\n13.000000\n14.000000\n3 3\n0 5\n"), std::string::npos);
    Loaded back = load(dir / "out.tarn");
    ASSERT_EQ(back.result, 0);
    EXPECT_TRUE(back.errors.empty()) << back.errors;
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c) EXPECT_EQ(back.grid->GetValue(c, r), g.GetValue(c, r));
}

TEST_F(TarnFiles, AlternateDataCarriesItsOffsetBothWays)
{
    // After the range "0 2" the numbers come in pairs of value and alternate. The offset is added
    // on reading, 2 + 10 = 12, and taken off again on writing, so the rewritten file shows 2 once
    // more.
    Loaded l = load(write("alt.tarn", head + "COLS_ROWS 2 1\nCELLSIZE 1\nUSE_ALTERNATE_DATA OFFSET 10\n"
                                             "LOCAL_ORIGIN 0 0 0\n0 2 5 2 -6 0.25\n"));
    ASSERT_EQ(l.result, 0);
    EXPECT_EQ(l.grid->GetAlternate(0, 0), 12);
    EXPECT_EQ(l.grid->GetValue(1, 0), -6); // hidden
    std::string text = rewrite(*l.grid);
    EXPECT_NE(text.find("USE_ALTERNATE_DATA OFFSET 10.000000\n"), std::string::npos);
    EXPECT_NE(text.find("0 2\n5.000000 2.000000\n-6.000000 0.250000\n"), std::string::npos);
}

TEST_F(TarnFiles, BinaryRowsFullAndPartialWithShortAndBadRows)
{
    // Seven of nine floats: two full rows and the first cell of the third. The missing cells stay
    // empty and the load still succeeds.
    Loaded full = load(write("b.tarn", head + "COLS_ROWS 3 3\nCELLSIZE 1\nSHAPE FULLGRID\nBINARY\n"
                                              "LOCAL_ORIGIN 0 0 0\n" +
                                 binary({1, 2, 3, 4, NAN, 6, 7})));
    ASSERT_EQ(full.result, 0);
    EXPECT_EQ(full.grid->GetValue(2, 0), 3);
    EXPECT_EQ(full.grid->GetValue(1, 1), 0); // not a number: empty
    EXPECT_EQ(full.grid->GetValue(0, 2), 7);
    EXPECT_EQ(full.grid->GetValue(1, 2), 0); // the file ends inside the row
    // A grid read from binary rows is written as text.
    std::string text = rewrite(*full.grid);
    EXPECT_NE(text.find("1.000000\n2.000000\n3.000000\n4.000000\n0.000000\n"), std::string::npos);
    EXPECT_EQ(text.find("BINARY"), std::string::npos);

    // Without a SHAPE line the rows are read as partial. The range 2 to 9 does not fit 3 columns;
    // here the whole row is left empty, while the text reader would keep the columns inside the
    // grid. The 8 behind it must not turn up in row 3.
    std::string rows = binary({}, {1, 3}) + binary({5, 6}) + binary({}, {0, 0}) + binary({}, {2, 9}) +
        binary({8});
    Loaded part = load(write("bp.tarn", head + "COLS_ROWS 3 4\nCELLSIZE 1\nBINARY\nLOCAL_ORIGIN 0 0 0\n" + rows));
    ASSERT_EQ(part.result, 0);
    EXPECT_EQ(part.grid->GetValue(1, 0), 5);
    EXPECT_EQ(part.grid->GetValue(2, 0), 6);
    EXPECT_EQ(part.grid->getLastColumn(1), 0);
    EXPECT_NE(part.errors.find("Bad row or column value in file (2, 9)"), std::string::npos);
    EXPECT_EQ(part.grid->getLastColumn(2), 0);
    EXPECT_EQ(part.grid->GetValue(0, 3), 0);
}

TEST_F(TarnFiles, LargeBinaryGridsReadInBandsLikeSmallOnes)
{
    // Big enough to be read in bands; the file ends inside row 1000.
    const int n = 1024;
    // 1000 full rows and 17 values of the next, so column 16 of row 1000 is the last cell with
    // data and column 17 the first without. The pattern runs from 1 to 4096 and contains no 0, so
    // an empty cell means a value that was not read.
    std::vector<float> values(static_cast<std::size_t>(n) * 1000 + 17);
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = 1 + static_cast<float>(i % 4096);
    values[5 * n + 3] = NAN;
    values[700 * n + 9] = -5000; // hidden, the largest magnitude
    Loaded l = load(write("big.tarn", head + "COLS_ROWS 1024 1024\nCELLSIZE 1\nSHAPE FULLGRID\nBINARY\n"
                                             "LOCAL_ORIGIN 0 0 0\n" +
                              binary(values)));
    ASSERT_EQ(l.result, 0) << l.errors;
    TarnGrid& g = *l.grid;
    EXPECT_EQ(g.GetValue(0, 0), 1);
    EXPECT_EQ(g.GetValue(3, 5), 0);
    EXPECT_EQ(g.GetValue(9, 700), -5000);
    EXPECT_EQ(g.GetValue(16, 1000), values[1000 * n + 16]);
    EXPECT_EQ(g.GetValue(17, 1000), 0);
    EXPECT_EQ(g.GetValue(5, 1023), 0);
    EXPECT_EQ(g.getDataMin(), 1);
    // The range is taken from magnitudes: the hidden -5000 counts as 5000, above the pattern's
    // 4096.
    EXPECT_EQ(g.getDataMax(), 5000);
}

TEST_F(TarnFiles, SizesThatTheFileCannotBackAreRefused)
{
    struct Case {
        std::string header;
        std::string data;
        bool loads;
        // Part of the expected message, searched for in all the text that was caught.
        const char* message;
    } cases[] = {
        {"COLS_ROWS -5 10\nCELLSIZE 1\n", "1 2\n", false, "Invalid grid size -5 x 10"},
        {"COLS_ROWS 10 0\nCELLSIZE 1\n", "", false, "Invalid grid size 10 x 0"},
        {"COLS_ROWS 3 3\nCELLSIZE 0\n", "", false, "Invalid cell size 0"},
        {"COLS_ROWS 3 3\nCELLSIZE nan\n", "", false, "Invalid cell size"},
        {"COLS_ROWS 2000000000 2000000000\nCELLSIZE 1\n", "", false, "does not fit in memory"},
        {"COLS_ROWS 10000 10000\nCELLSIZE 1\nSHAPE FULLGRID\n", "1 2 3\n", false, "does not match the"},
        {"COLS_ROWS 100 400000\nCELLSIZE 1\nBINARY\n", std::string(64, '\0'), false, "does not match"},
        // A header alone describes an empty grid; a truncated file loads.
        {"COLS_ROWS 100 100\nCELLSIZE 1\n", "", true, ""},
        {"COLS_ROWS 3000 3000\nCELLSIZE 1\nSHAPE FULLGRID\n", std::string(5000000, ' '), true, ""},
    };
    for (const Case& c : cases) {
        Loaded l = load(write("s.tarn", head + c.header + "LOCAL_ORIGIN 0 0 0\n" + c.data));
        EXPECT_EQ(l.result == 0, c.loads) << c.header;
        // A refused size must also leave no cells allocated, not just report a failure.
        EXPECT_EQ(l.grid->hasGrid(), c.loads) << c.header;
        EXPECT_NE(l.errors.find(c.message), std::string::npos) << c.header << l.errors;
    }
}

TEST(TarnHeader, GridKeywordsAndTheirArguments)
{
    TarnGrid g(0);
    // Calls processGridField() as the keyword reader would: the keyword is the word's index in
    // TarnNames, a table closed by an empty name. The words are taken by value, so the writable
    // character pointers stay valid for the whole call.
    auto field = [&](std::vector<std::string> words) {
        std::vector<char*> f;
        for (std::string& w : words) f.push_back(&w[0]);
        int keyword = -1;
        for (int i = 0; TarnGrid::TarnNames[i][0]; ++i)
            if (words[0] == TarnGrid::TarnNames[i]) keyword = i;
        return g.processGridField(keyword, f.data(), static_cast<int>(f.size()));
    };
    EXPECT_EQ(field({"COLS_ROWS", "7", "4"}), 0);
    EXPECT_EQ(g.cols, 7);
    EXPECT_EQ(g.rows, 4);
    EXPECT_EQ(field({"SHAPE", "FULLGRID"}), 0);
    EXPECT_EQ(g.shape, TarnGrid::FULLGRID);
    ReportCatcher caught;
    // An unknown shape is accepted with 0 but puts the grid back to PARTIAL, although it was
    // FULLGRID before. An unsupported keyword such as PROJECT returns 1, which makes load() fail.
    EXPECT_EQ(field({"SHAPE", "ROUND"}), 0);
    EXPECT_EQ(g.shape, TarnGrid::PARTIAL);
    EXPECT_EQ(field({"PROJECT", "utm"}), 1);
    std::string errors = caught.errors;
    EXPECT_NE(errors.find("PROJECT no longer supported, use SPATIAL_REFERENCE"), std::string::npos);
    EXPECT_EQ(field({"SHAPE"}), 0);
    EXPECT_EQ(g.shape, TarnGrid::PARTIAL);
    EXPECT_EQ(field({"USE_ALTERNATE_DATA"}), 0);
    EXPECT_TRUE(g.useAlternateData);
    EXPECT_EQ(g.alternateOffset, 0);
    EXPECT_EQ(field({"SHADE_EXAGGERATION", "2.5"}), 0);
    EXPECT_EQ(g.shadeExaggeration, 2.5f);
    EXPECT_EQ(field({"BINARY"}), 0);
    EXPECT_TRUE(g.binaryRows);
    EXPECT_EQ(field({"LOCAL_ORIGIN", "1", "2", "3"}), 2); // the object's keyword
}

// A grid of the given values (row 0 first), cell size and mode.
std::unique_ptr<TarnGrid> grid(int cols, const std::vector<float>& values, float cellSize = 1)
{
    // The number of rows follows from the values, so their count should be a multiple of cols; a
    // remainder would be cut off. The sizes are set before AllocateGrid(), and the cells can be
    // written only after it.
    std::unique_ptr<TarnGrid> g(new TarnGrid(0));
    g->cols = cols;
    g->rows = static_cast<int>(values.size()) / cols;
    g->cellSize = cellSize;
    g->shape = TarnGrid::FULLGRID;
    EXPECT_EQ(g->AllocateGrid(true), 0);
    for (int r = 0; r < g->rows; ++r)
        for (int c = 0; c < cols; ++c) g->cell(c, r) = values[r * cols + c];
    return g;
}

TEST(TarnNormals, FlatRaisedAndPrecomputedGrids)
{
    std::unique_ptr<TarnGrid> flat = grid(3, std::vector<float>(9, 5));
    flat->CalculateNormals(1, 80);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(flat->GetNormX(c, r), 0);
            EXPECT_EQ(flat->GetNormZ(c, r), 32767);
        }
    // This flag is static and shared by all grids, so it is set back right after the calculation.
    TarnGrid::normalsOnTheFly = false;
    flat->shadeExaggeration = 2;
    flat->CalculateNormals(1, 80);
    TarnGrid::normalsOnTheFly = true;
    // An exaggeration of 2 halves the upward part even on level ground: 32767 / 2, cut to 16383.
    EXPECT_EQ(flat->GetNormZ(2, 2), 16383);

    std::unique_ptr<TarnGrid> bump = grid(3, {5, 5, 5, 5, 5, 5, 5, 5, 5}, 10);
    bump->cell(1, 1) = -15; // hidden cells shade with their height
    bump->CalculateNormals(1, 0);
    // From (0, 1) the ground climbs from 5 to 15 over a cell of 10, a slope of 1. The normal is
    // (-1, 0, 1) / sqrt(2), and 0.70711 * 32767 = 23169.8 is cut, not rounded, to 23169. The same
    // holds in y at (1, 0).
    EXPECT_EQ(bump->GetNormX(0, 1), -23169);
    EXPECT_EQ(bump->GetNormY(1, 0), -23169);
    // Last column and row copy their neighbours.
    EXPECT_EQ(bump->GetNormX(2, 1), bump->GetNormX(1, 1));
    EXPECT_EQ(bump->GetNormY(1, 2), bump->GetNormY(1, 1));
}

TEST(TarnNormals, SetValueRefreshesAroundTheCellAndSeamsUseNeighbours)
{
    std::unique_ptr<TarnGrid> g = grid(3, std::vector<float>(9, 5), 10);
    g->CalculateNormals(1, 0);
    // The fourth argument decides whether a 0 may be stored. With false the cell keeps its 5; with
    // true it is emptied.
    g->SetValue(1, 1, 0, false, 0);
    EXPECT_EQ(g->GetValue(1, 1), 5);
    g->SetValue(1, 1, 0, true, 0);
    EXPECT_EQ(g->GetValue(1, 1), 0);
    g->SetValue(1, 1, 15, true, 0);
    EXPECT_EQ(g->GetValue(1, 1), 15);
    // No CalculateNormals() call comes in between: SetValue() itself has to refresh the neighbours
    // to the west and south, whose slopes depend on the changed cell. It also raises the top of
    // the box.
    EXPECT_EQ(g->GetNormX(0, 1), -23169);
    EXPECT_EQ(g->GetNormY(1, 0), -23169);
    EXPECT_EQ(g->getGridBox().top, 15);

    // West tile's last column uses the east tile's first column.
    std::unique_ptr<TarnGrid> west = grid(2, {1, 1, 1, 1}, 10), east = grid(2, {11, 11, 11, 11}, 10);
    // Without a neighbour the last column would copy the level one beside it and give 0. With it,
    // the step from 1 to 11 over a cell of 10 gives the vector (-10, 0, 10), of length sqrt(200).
    west->SetEast(east.get());
    west->CalculateNormals(1, 0);
    EXPECT_EQ(west->GetNormX(1, 0), static_cast<short>(-10 / std::sqrt(200.0) * 32767));

    // A live cell follows its aggregator and empties when it has no value.
    std::unique_ptr<TarnGrid> live(new TarnGrid(1));
    live->cols = live->rows = 2;
    live->cellSize = 1;
    ASSERT_EQ(live->AllocateGrid(true), 0);
    XYZPointAvg sample(0, 0, 7, NAN);
    std::unique_ptr<QPN_DataHandler> h(sample.NewHandler(0, 0));
    h->Add(sample, 100.0);
    live->SetHandler(h.get(), 0, 0);
    // The sample's height of 7 is stored relative to the given base: 7 - (-3) = 10. The first
    // argument is a time, compared with the 100 at which the sample was added.
    live->feedLiveCells(150, -3);
    EXPECT_EQ(live->GetValue(0, 0), 10);
    live->feedLiveCells(50, -3); // before the first sample: no value
    EXPECT_EQ(live->GetValue(0, 0), 0);
}

TEST(TarnQueries, HeightsInterpolateOnTwoTrianglesAndMissAsNoHeight)
{
    // The values form a plane, 1 + column + 3 * row, so both triangles of a cell agree and
    // expected heights can be worked out directly. At (118, 218) column and row are 1.8: 1 + 1.8 +
    // 5.4 = 8.2, then the placement's -5.
    std::unique_ptr<TarnGrid> g = grid(3, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 10);
    TarnGrid::Placement at{100, 200, -5, 1};
    const double none = TarnGrid::noHeight;
    struct {
        double x, y, expected;
    } cases[] = {
        {100, 200, 1 - 5},
        {105, 200, 1.5 - 5},
        {100, 205, 2.5 - 5},
        {105, 205, 3 - 5},
        {118, 218, 8.2 - 5},
        {120, 210, 6 - 5}, // the eastern edge uses the last column
        {120.5, 210, none},
        {99.5, 200, 0.95 - 5}, // truncation maps just west to column 0
        {90, 200, none},
        {100, 230, none},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(g->GetHeightAt(c.x, c.y, nullptr, false, at), c.expected, 1e-6) << c.x << "," << c.y;

    g->cell(1, 1) = -5;
    // One hidden corner is enough to leave the triangle without a height, though the other nodes
    // still have data.
    EXPECT_EQ(g->GetHeightAt(105, 205, nullptr, false, at), none);
    EXPECT_EQ(g->GetValue(110, 210, at), 0);
    EXPECT_EQ(g->GetValue(100, 210, at), -1);
    // Passing a point changes the question: the height of the nearest node is returned instead of
    // an interpolated one, and the point is moved to that node. On a miss the point keeps what it
    // held.
    double point[3] = {0, 0, 0};
    EXPECT_EQ(g->GetHeightAt(108, 203, point, false, at), 2 - 5); // nearest node (1, 0)
    point[0] = 0;
    EXPECT_EQ(g->GetHeightAt(106, 214, point, false, at), none); // nearest (1, 1) is hidden
    EXPECT_EQ(point[0], 0);
    EXPECT_EQ(g->GetHeightAt(121, 196, point, false, at), 3 - 5);
    EXPECT_EQ(point[0], 120);
    EXPECT_EQ(point[1], 200);
    EXPECT_EQ(g->GetHeightAt(121, 196, point, true, at), none); // no alternate data

    std::unique_ptr<TarnGrid> tens = grid(2, {10, 10, 10, 10});
    TarnGrid::Placement scaled{0, 0, -5, 2};
    // The placement's height is added before scaling: (10 - 5) * 2 = 10. Scaling first would give
    // 15.
    EXPECT_EQ(tens->GetHeightAt(0.3, 0.6, nullptr, false, scaled), 10);
}

// Coordinates far off the grid, huge, infinite or not numbers at all lie
// on no cell, along either axis, in every query; the last row and column
// and the last cell's far side keep their own answers.
TEST(TarnQueries, FarHugeAndNonNumericCoordinatesAreOffTheGrid)
{
    std::unique_ptr<TarnGrid> g = grid(3, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 10);
    TarnGrid::Placement at{100, 200, -5, 1};
    const double none = TarnGrid::noHeight, inf = INFINITY, nan = NAN;
    struct Answers {
        double value, interpolated, nearest;
        bool has;
    };
    const Answers off{0, none, none, false};
    struct Case {
        double v;
        // At x = 125 the column is 2.5. Truncation finds cell 2, so value and presence answer, but
        // interpolation lacks a column 3 and rounding goes to node 3, off the grid. At x = 120 the
        // point lies halfway between the nodes 3 and 6: 4.5 interpolated, and the nearest node
        // rounds up to 6.
        Answers alongX, alongY; // v as x (y = 205), v as y (x = 105)
    } cases[] = {
        {1e20, off, off},
        {-1e20, off, off},
        {inf, off, off},
        {-inf, off, off},
        {nan, off, off},
        {3e10, off, off}, // more cells away than an int counts
        {-3e10, off, off},
        {130.5, off, off},                              // past the last cell
        {125, {3 - 5, none, none, true}, {7 - 5, none, none, true}}, // past the last node
        {120, {3 - 5, 4.5 - 5, 6 - 5, true}, {7 - 5, 7.5 - 5, 8 - 5, true}}, // on the last column or row
    };
    for (const Case& c : cases)
        for (int axis = 0; axis < 2; ++axis) {
            // The grid starts at x 100 and y 200, so adding 100 puts v at the same distance from
            // the origin on either axis.
            const double x = axis == 0 ? c.v : 105, y = axis == 0 ? 205 : c.v + 100;
            const Answers& want = axis == 0 ? c.alongX : c.alongY;
            const std::string where = std::to_string(x) + ", " + std::to_string(y);
            EXPECT_EQ(g->GetValue(x, y, at), want.value) << where;
            EXPECT_NEAR(g->GetHeightAt(x, y, nullptr, false, at), want.interpolated, 1e-6) << where;
            double point[3] = {-1, -1, -1};
            EXPECT_EQ(g->GetHeightAt(x, y, point, false, at), want.nearest) << where;
            if (want.nearest == none) {
                EXPECT_EQ(point[0], -1) << where;
            }
            {
                ReportCatcher caught;
                EXPECT_EQ(g->HasValue(x, y, at), want.has) << where;
            }
            // A window round the point: off the grid it holds nothing.
            if (!(std::fabs(c.v) < 1e9)) {
                // The condition is written as a negation so that nan passes too, since every
                // comparison with it is false. The moderate values are left out because a window
                // of 15 can reach real cells, as it does at 120.
                EXPECT_EQ(g->GetHeightNear(x, y, 15, 0, at), none) << where;
            }
            EXPECT_EQ(g->HasValueInRange(x, y, x, y, at), want.has) << where;
        }
    // Rectangles reaching to infinity cover the grid; one whose corner is
    // not a number covers nothing.
    EXPECT_TRUE(g->HasValueInRange(-inf, -inf, inf, inf, at));
    // The far corner is held to the grid before it becomes a cell index; 1e20 would not fit an
    // int.
    EXPECT_TRUE(g->HasValueInRange(105, 205, 1e20, 1e20, at));
    EXPECT_FALSE(g->HasValueInRange(nan, 205, 115, 215, at));
    EXPECT_FALSE(g->HasValueInRange(105, 205, 115, nan, at));
    EXPECT_EQ(g->GetHeightNear(110, 210, INFINITY, 0, at), 9 - 5) << "an endless window holds every cell";
    EXPECT_EQ(g->GetHeightNear(110, 210, NAN, 0, at), none);
}

TEST(TarnQueries, NearRangeAndPresence)
{
    std::unique_ptr<TarnGrid> g = grid(2, {1, 2, 3, 0});
    TarnGrid::Placement at{0, 0, -5, 1};
    // The fourth argument picks the statistic over the cells 1, 2 and 3: 1 gives the smallest (1 -
    // 5), 2 the mean (2 - 5) and 0 the largest (3 - 5). The empty cell is left out; counted as 0
    // it would pull the mean down to 1.5.
    EXPECT_EQ(g->GetHeightNear(0.5, 0.5, 1, 1, at), -4);
    EXPECT_EQ(g->GetHeightNear(0.5, 0.5, 1, 2, at), -3);
    EXPECT_EQ(g->GetHeightNear(0.5, 0.5, 1, 0, at), -2);
    EXPECT_EQ(g->GetHeightNear(0.5, 0.5, 0.2f, 0, at), TarnGrid::noHeight); // narrower than two cells

    // Data lies in the far corner cell (2, 2) alone, so a rectangle ending at 1.5 stops one cell
    // short, and one from 5 to 9 misses the grid altogether.
    std::unique_ptr<TarnGrid> sparse = grid(3, {0, 0, 0, 0, 0, 0, 0, 0, 4});
    EXPECT_TRUE(sparse->HasValueInRange(-100, -100, 100, 100, at));
    EXPECT_FALSE(sparse->HasValueInRange(-1, -1, 1.5, 1.5, at));
    EXPECT_FALSE(sparse->HasValueInRange(5, 5, 9, 9, at));
    // Asking says nothing: the answer is the only output.
    ReportCatcher caught;
    EXPECT_TRUE(sparse->HasValue(2.5, 2.5, at));
    EXPECT_FALSE(sparse->HasValue(0.5, 0.5, at));
    EXPECT_EQ(caught.errors + caught.output, "");
}

} // namespace
