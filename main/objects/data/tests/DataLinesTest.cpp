// Line data: the type's header words, the record body and its faults, the
// writer, tube rings, editing of points and lines, the wrapper attributes,
// the Tcl words, baking the pose into the points and the live track.
#include "objects/data/DataLines.h"

#include "kyrx/XmlDoc.h"
#include "engine/pose/CubicSpline.h"
#include "engine/pose/ForwardCubicSpline.h"
#include "engine/pose/ObjectPoseState.h"
#include "engine/pose/PosableStateBase.h"
#include "engine/pose/PosableStateInfo.h"
#include "engine/pose/TranslatableWrapper.h"
#include "engine/scene/Scene3D.h"
#include "utilities/SmartValue.h"

#include "objects/data/tests/DataTestSupport.h"
#include "testsupport/ReportCatcher.h"

#include <tcl.h>

#include <cmath>
#include <vector>

namespace {

// Ends in a newline, so a test can append its own header words straight after it.
const std::string begin = "BEGIN DATA_LINES 1.0\n";

// Adds a Tcl interpreter to the file helpers. It is made by the first tell() of a test and shared
// by the later ones, so tests that never speak Tcl don't pay for it.
class DataLinesFiles : public DataFiles {
protected:
    void TearDown() override
    {
        // Null when the test never called tell().
        if (interp) Tcl_DeleteInterp(interp);
    }
    // Hands the words to perform() as they stand, without an object or command name in front, and
    // returns its Tcl code. The interpreter's result is cleared first, so nothing is carried over
    // from the previous call.
    int tell(DataLines& d, std::vector<const char*> words)
    {
        if (!interp) interp = Tcl_CreateInterp();
        Tcl_ResetResult(interp);
        return d.perform(static_cast<int>(words.size()), words.data(), interp);
    }
    // Three lines of three points along x, each at y = its number.
    std::unique_ptr<DataLines> threeLines(const std::string& extra = "")
    {
        // The extra text lands inside the header, before LOCAL_ORIGIN, so it must be made of whole
        // header lines that each end in a newline.
        std::string text = begin + "N_RECORDS 3\nXYZ\nSIZE PER_RECORD\nTEXT PER_RECORD\nDATA PER_RECORD depth\n" + extra +
            "LOCAL_ORIGIN 0 0 0\n";
        for (int r = 0; r < 3; ++r) {
            // The values after the point count follow the order of the PER_RECORD lines: size,
            // text, depth. For r = 2 this gives "NEW 3 3 line2 20", followed by the points (0, 2,
            // 0), (1, 2, 0) and (2, 2, 0).
            text += "NEW 3 " + std::to_string(r + 1) + " line" + std::to_string(r) + " " + std::to_string(10 * r) + "\n";
            for (int k = 0; k < 3; ++k) text += std::to_string(k) + " " + std::to_string(r) + " 0\n";
        }
        return load<DataLines>("three.gdl", text);
    }
    Tcl_Interp* interp = nullptr;
};

// Puts one type line at a time into an otherwise minimal header. Some bad values cost a message
// and fall back to a default, while an unknown keyword fails the load. FACETS is a word of the
// TUBE line and fails as a line of its own.
TEST_F(DataLinesFiles, TypeWordsAndTheirMessages)
{
    // Facet counts of 2 and 100000 are both refused and replaced by 20. After TUBE OFF the count
    // of 8 is passed over without a message being expected, so 20 stays there as well.
    struct {
        const char* line;
        bool loads;
        const char* message;
        int facets;
    } cases[] = {
        {"TUBE ON FACETS 2", true, "Invalid number of FACETS (2.  Setting value to 20.", 20},
        {"TUBE ON FACETS 8", true, "", 8},
        {"TUBE ON FACETS 100000", true, "Invalid number of FACETS (100000.  Setting value to 20.", 20},
        {"TUBE OFF FACETS 8", true, "", 20},
        {"TUBE ON", true, "", 20},
        {"ROLL DATA 4", true, "Expecting COLUMN after ROLL.  Ignoring ROLL line.", 20},
        {"SHADING ON", true, "Expecting FLAT or SMOOTH for SHADING line.  Ignoring ON in SHADING line.", 20},
        {"SHADING WOBBLY", false, "Invalid keyword WOBBLY", 20},
        {"FACETS 12", false, "Invalid keyword FACETS", 20},
    };
    for (const auto& c : cases) {
        // Starts at a value that is neither success nor a count, so a load that never writes its
        // result can't pass for a good one.
        int result = -1;
        auto d = load<DataLines>("t.gdl", begin + c.line + "\nXYZ\nLOCAL_ORIGIN 0 0 0\n", &result);
        EXPECT_EQ(result == 0, c.loads) << c.line << out << err;
        // An empty message means that nothing is checked here, not that the load must be silent.
        if (*c.message) {
            // Both streams are searched together, because the table doesn't say which one a
            // message goes to.
            EXPECT_NE((out + err).find(c.message), std::string::npos) << c.line << out << err;
        }
        // Also runs for the failed loads: load() must hand back an object even then, with its
        // facet count still at 20.
        EXPECT_EQ(d->getFacets(), c.facets) << c.line;
    }
    // The ROLL line is dropped by itself: the SHADING before it and the STRETCH_X after it still
    // take effect.
    auto d = load<DataLines>("r.gdl", begin + "SHADING SMOOTH\nROLL DATA 4\nSTRETCH_X 2\nXYZ\nLOCAL_ORIGIN 0 0 0\n");
    EXPECT_EQ(d->getShadingMode(), DataLines::Lw::Smooth);
    EXPECT_FALSE(d->getHasRoll());
    EXPECT_FLOAT_EQ(d->getStretchX(), 2.0f);
}

// The header promises three records in each case. A body fault cuts the count down to the records
// finished before it, and the load still reports success, so callers have to ask getNumRecords()
// rather than trust N_RECORDS.
TEST_F(DataLinesFiles, BodyFaultsTruncateTheRecordsAndTheLoadGoesOn)
{
    struct {
        const char* body;
        int records;
        const char* message;
    } cases[] = {
        {"NEW 0\n", 0, "Expected a number of points for the current record, but got a nonsense value of 0.  Truncated number of records to 0"},
        {"NEW 2\n0 0 0\n1 1 1\nNEW abc\n", 1, "but got a nonsense value of abc.  Truncated number of records to 1"},
        {"new 3\n", 0, "Expected NEW, but got new.  Truncated number of records to 0"},
        {"NEW 2\n0 0 0\n1 1 1\nNEW 2\n0 0 0\n1 1 1\n", 2, "Short file.  Truncated number of records to 2"},
    };
    for (const auto& c : cases) {
        int result = -1;
        auto d = load<DataLines>("b.gdl", begin + "N_RECORDS 3\nXYZ\nLOCAL_ORIGIN 0 0 0\n" + c.body, &result);
        EXPECT_EQ(result, 0) << c.body;
        EXPECT_EQ(d->getNumRecords(), c.records) << c.body;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.body << err;
    }
    // A record cut short keeps its points; a NEW line among the points
    // starts the next record.
    auto d = load<DataLines>("c.gdl", begin + "N_RECORDS 3\nXYZ\nLOCAL_ORIGIN 0 0 0\n"
                                              "NEW 5\n0 0 0\n1 0 0\nNEW 2\n5 5 5\n6 6 6\nNEW 5\n1 2 3\n");
    ASSERT_EQ(d->getNumRecords(), 3);
    // The first record announces 5 points, but the NEW line comes after two, so it ends up with 2
    // points and that NEW line is used as the start of record 1 instead of being lost.
    EXPECT_EQ(d->getNumPoints(0), 2);
    EXPECT_EQ(d->getNumPoints(1), 2);
    EXPECT_EQ(d->getPoints(1)[0], kyrx::Point<double>(5, 5, 5));
    EXPECT_EQ(d->getNumPoints(2), 1);
    // Points are counted from 1 in these messages: point 3 is the first one missing from record 0,
    // which has two, and point 2 the first one missing from the last record, which has one. The
    // wording is the same whether a NEW line or the end of the file stopped the reading.
    EXPECT_NE(err.find("File ended while looking for point 3.  Line truncated."), std::string::npos) << err;
    EXPECT_NE(err.find("File ended while looking for point 2.  Line truncated."), std::string::npos) << err;
    // The vector a vessel walks holds exactly the line's points.
    EXPECT_EQ(d->getPointArray(0)->size(), 2u);
    // Index 3 is one past the last record. Out of range is answered with a null pointer or -1, so
    // a caller can tell it from an empty line.
    EXPECT_EQ(d->getPointArray(3), nullptr);
    EXPECT_EQ(d->getNumPoints(3), -1);
}

// A point whose position is no finite number keeps its place in its line
// but stays out of the extent, which the view is framed on.
TEST_F(DataLinesFiles, PointsWithoutAFinitePositionAreLeftOutWithTheirLines)
{
    auto d = load<DataLines>("f.gdl", begin + "N_RECORDS 2\nXYZ\nLOCAL_ORIGIN 0 0 0\nNEW 3\n0 0 0\n40 0 0\n40 40 0\n"
                                              "NEW 2\n-inf 0 0\n1 nan 0\n");
    // The second record is dropped as a whole, so the count falls from the declared 2 to 1 and the
    // box below comes from the first line alone.
    ASSERT_EQ(d->getNumRecords(), 1);
    const BBox box = d->GetBoundingBox();
    EXPECT_EQ(box.west, 0);
    EXPECT_EQ(box.east, 40);
    EXPECT_EQ(box.north, 40);
    EXPECT_EQ(err, "DataLines: record 2 of f.gdl, line 10: -inf does not fit a coordinate; the record is left out.\n");
}

// A number that no float holds, on a NEW line or a point line, leaves out
// its record (the whole line) with its file and line; the lines after it
// load with their own values.
TEST_F(DataLinesFiles, NumbersBeyondAFloatLeaveOutTheirRecordOnly)
{
    struct {
        const char* record;
        const char* message;
    } cases[] = {
        {"NEW 2 1e39\n2 0 0\n3 0 0\n", "DataLines: record 2 of f.gdl, line 9: 1e39 does not fit a size; the record is left out."},
        {"NEW 2 5\n2 0 0\n3 -1e39 0\n", "DataLines: record 2 of f.gdl, line 11: -1e39 does not fit a coordinate; the record is left out."},
    };
    for (const auto& c : cases) {
        auto d = load<DataLines>("f.gdl", begin + "N_RECORDS 3\nXYZ\nSIZE PER_RECORD\nLOCAL_ORIGIN 0 0 0\nNEW 2 4\n0 0 0\n1 0 0\n" +
                                              c.record + "NEW 2 6\n5 5 5\n6 5 5\n");
        // Two of three records remain, and the one after the bad record moves down to index 1.
        ASSERT_EQ(d->getNumRecords(), 2) << c.record << "\n" << err;
        EXPECT_EQ(d->getPoints(1)[0], kyrx::Point<double>(5, 5, 5)) << c.record;
        // The sizes must close up together with the lines. In the second case the size 5 had
        // already been read from a good NEW line before the point failed, and it must go too.
        EXPECT_EQ(d->getSizes(), (std::vector<float>{4, 6})) << c.record;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.record << "\n" << err;
    }
}

// Differences are taken within one line and never across two, in units of points rather than time
// or distance.
TEST_F(DataLinesFiles, DifferencesReplaceTheValuesOfEachLine)
{
    // Columns are counted from 1 and the position takes the first three, so column 4 is the first
    // number after z.
    auto d = load<DataLines>("d.gdl", begin + "N_RECORDS 3\nXYZ\nDATA COLUMN 4 speed DIFFERENTIATE\n"
                                              "DATA COLUMN 5 accel DOUBLE_DIFFERENTIATE\nLOCAL_ORIGIN 0 0 0\n"
                                              "NEW 3\n0 0 0 1 0\n0 0 0 4 1\n0 0 0 9 4\n"
                                              "NEW 2\n0 0 0 1 1\n0 0 0 4 5\n"
                                              "NEW 5\n0 0 0 0 0\n0 0 0 1 1\n0 0 0 4 4\n0 0 0 9 9\n0 0 0 16 16\n");
    // The inner value is the central difference (9 - 1) / 2 = 4. The end points have a neighbour
    // on one side only and get 0.
    EXPECT_EQ(d->getDataRepository(0)->store[0].allNumbers(), (std::vector<float>{0, 4, 0}));
    // A line of two points has no inner point, and its values stay as they were read.
    EXPECT_EQ(d->getDataRepository(0)->store[1].allNumbers(), (std::vector<float>{1, 4}));
    // Central differences turn 0, 1, 4, 9, 16 into 0, 2, 4, 6, 0 at first. The second round gives
    // (6 - 2) / 2 = 2 in the middle and (0 - 4) / 2 = -2 next to the end, where the zeroed end
    // point enters. The value after the first point is expected to be 0.
    EXPECT_EQ(d->getDataRepository(1)->store[2].allNumbers(), (std::vector<float>{0, 0, 2, -2, 0}));
    EXPECT_EQ(d->getDataRepository(0)->type, 2);
}

TEST_F(DataLinesFiles, TheWriterPutsRollFirstAndReadsBack)
{
    // The columns are deliberately out of the writer's order: time in 4, an unused pair in 5 and
    // 6, roll in 7, size in 8.
    auto d = load<DataLines>("w.gdl", begin + "N_RECORDS 2\nLINE TRANSIENT\nTUBE FRAGILE FACETS 12\nROLL COLUMN 7\n"
                                              "STRETCH_X 1\nSTRETCH_Y 0.5\nXYZ\nCOLOR PER_RECORD RGB_COLUMNS\nSIZE COLUMN 8 2\n"
                                              "DATA COLUMN 4 time\nDATA PER_RECORD name AS_STRING\nLOCAL_ORIGIN 1 2 3\n"
                                              "NEW 2 1 0 0 \"first one\"\n0 0 0 1262304000 0 0 0.5 1\n10 0 0 1262304060 0 0 1 2\n"
                                              "NEW 2 0 0 1 second\n0 5 0 7 0 0 0 3\n0 5 5 8 0 0 0 4\n");
    ASSERT_EQ(d->getNumRecords(), 2);
    const std::string text = save(*d, "saved.gdl");
    // The writer numbers the columns afresh: roll moves from 7 to 4, size from 8 to 5 and time
    // from 4 to 6, and the unused pair vanishes. STRETCH_X 1 is left out, while STRETCH_Y 0.5 is
    // kept.
    EXPECT_NE(text.find("N_RECORDS 2\nLINE TRANSIENT\nTUBE FRAGILE FACETS 12\nROLL COLUMN 4\nSHADING FLAT\nSTRETCH_Y 0.5\nXYZ\n"
                        "COLOR PER_RECORD RGB_COLUMNS\nSIZE COLUMN 5 2\nTEXT NONE\nDATA COLUMN 6 \"time\" AS_NUMBER\n"
                        "DATA PER_RECORD \"name\" AS_STRING\nN_COLUMNS 6\n"),
              std::string::npos)
        << text;
    // Each point line must follow the new column order, or the header above would misread it:
    // position, roll, size, time.
    EXPECT_NE(text.find("NEW 2 1 0 0 \"first one\"\n0 0 0 0.5 1 1.262304e+09\n10 0 0 1 2 1.262304e+09\n"), std::string::npos) << text;
    auto back = load<DataLines>("saved.gdl", text);
    ASSERT_EQ(back->getNumRecords(), 2);
    EXPECT_TRUE(back->getHasRoll());
    EXPECT_FLOAT_EQ(back->getLine(0)->roll[1], 1.0f);
    EXPECT_FLOAT_EQ(back->getLine(1)->pointSizes[1], 4.0f);
    EXPECT_EQ(back->getLine(1)->colors[0], (kyrx::Vector<float, 3>(0, 0, 1)));
    EXPECT_EQ(back->getDataRepository(1)->store[0].text(0), "first one");
    // Floats near 1.26e9 lie 128 apart, so 1262304060 is already held as 1262304000. That value is
    // what 1.262304e+09 spells out, so the trip through the text changes nothing more.
    EXPECT_EQ(back->getDataRepository(0)->store[0].number(1), d->getDataRepository(0)->store[0].number(1));
    // Writing what was read back must give the same text, so repeated saving doesn't drift.
    EXPECT_EQ(save(*back, "again.gdl"), text);
}

// A ring holds one vertex of three floats per facet, 20 by default, at the distance of the size
// from its point. The first line runs along x and the second straight up z, a direction that needs
// care when a sideways axis is chosen.
TEST_F(DataLinesFiles, TubeRingsStandAroundTheLine)
{
    auto d = load<DataLines>("t.gdl", begin + "N_RECORDS 2\nTUBE ON\nXYZ\nSIZE CONSTANT 1\nLOCAL_ORIGIN 0 0 0\n"
                                              "NEW 3\n0 0 0\n1 0 0\n2 0 0\nNEW 2\n0 0 0\n0 0 5\n");
    LineRecord* line = d->getLine(0);
    ASSERT_TRUE(line && line->hasRings);
    const float* ring = line->ring(1);
    // Vertex 0 lies at (1, -1, 0), one unit to the side of point 1 at (1, 0, 0).
    EXPECT_NEAR(ring[0], 1, 1e-6);
    EXPECT_NEAR(ring[1], -1, 1e-6);
    EXPECT_NEAR(ring[2], 0, 1e-6);
    // Float 15 begins vertex 5, a quarter of the way round 20 facets: it stands straight above the
    // point at (1, 0, 1).
    EXPECT_NEAR(ring[15], 1, 1e-6);
    EXPECT_NEAR(ring[16], 0, 1e-6);
    EXPECT_NEAR(ring[17], 1, 1e-6);
    // A vertical line still has a frame: every ring vertex lies at radius 1.
    const float* vertical = d->getLine(1)->ring(0);
    for (int k = 0; k < 20; ++k) {
        // The line runs along z, so the radius is measured in x and y, and z must stay that of the
        // point.
        const float r = std::hypot(vertical[3 * k], vertical[3 * k + 1]);
        EXPECT_NEAR(r, 1.0f, 1e-5) << k;
        EXPECT_NEAR(vertical[3 * k + 2], 0.0f, 1e-5);
    }
    // Flat normals point away from the line.
    const short* n = line->ringNormal(1);
    // Normals are stored as shorts, so the sign of the dot product is tested and not a length. The
    // x part is left out because the line runs along x.
    EXPECT_GT(n[1] * ring[1] + n[2] * ring[2], 0);
}

// lowResSteps() turns a degradation between 0 and 1 into two steps, one along the points and one
// around the facets. Both grow with it, from 1 and 1 up to 20 and 6.
TEST_F(DataLinesFiles, FastPassStepsFollowTheDegradation)
{
    DataLines d;
    struct {
        float detail;
        int points, facets;
    } cases[] = {{0.0f, 1, 1}, {0.5f, 1, 3}, {0.75f, 3, 4}, {1.0f, 20, 6}};
    for (const auto& c : cases) {
        // Left unset on purpose of the call: both are pure outputs, and lowResSteps() must write
        // them on each path.
        int p, f;
        d.lowResSteps(c.detail, p, f);
        EXPECT_EQ(p, c.points) << c.detail;
        EXPECT_EQ(f, c.facets) << c.detail;
    }
    auto off = load<DataLines>("o.gdl", begin + "DEGRADATION OFF\nXYZ\nLOCAL_ORIGIN 0 0 0\n");
    int p, f;
    off->lowResSteps(1.0f, p, f);
    // With DEGRADATION OFF even the full amount keeps both steps at 1.
    EXPECT_EQ(p, 1);
    EXPECT_EQ(f, 1);
}

// The first argument of insertItem() and deleteItem() picks the kind: 0 for a point, 1 for a whole
// line. The second is the point index and the third the line. Sizes, texts, data and colours have
// to move along with what they belong to.
TEST_F(DataLinesFiles, LinesAndPointsAreInsertedAndDeletedInStep)
{
    DataLines empty;
    EXPECT_TRUE(empty.insertLine(0, 0));
    ASSERT_EQ(empty.getNumRecords(), 1);
    // A new line gets at least two points, and point k lies at (k, k, k).
    EXPECT_EQ(empty.getPoints(0), (std::vector<kyrx::Point<double>>{{0, 0, 0}, {1, 1, 1}}));

    auto d = threeLines();
    ASSERT_EQ(d->getNumRecords(), 3);
    EXPECT_TRUE(d->insertItem(1, 1, 0));
    ASSERT_EQ(d->getNumRecords(), 4);
    EXPECT_EQ(d->getNumPoints(0), 2);
    EXPECT_EQ(d->getPoints(1)[0][1], 0);
    // The new line takes over the size 1 of the line it pushed back, and the other sizes move up
    // by one.
    EXPECT_EQ(d->getSizes(), (std::vector<float>{1, 1, 2, 3}));
    EXPECT_EQ(d->getTexts()[1], "line0");
    EXPECT_EQ(d->getDataRepository(0)->store[0].allNumbers()[3], 20.0f);

    EXPECT_TRUE(d->insertItem(1, 3, 7));
    ASSERT_EQ(d->getNumRecords(), 8);
    for (int r = 4; r < 8; ++r) {
        ASSERT_EQ(d->getNumPoints(r), 4) << r;
        EXPECT_EQ(d->getPoints(r)[3], kyrx::Point<double>(3, 3, 3));
    }
    EXPECT_FALSE(d->insertItem(2, 0, 0));
    EXPECT_FALSE(d->deleteItem(1, 0, 9));
    EXPECT_TRUE(d->deleteItem(1, 0, 0));
    EXPECT_EQ(d->getNumRecords(), 7);
    EXPECT_EQ(d->getTexts()[0], "line0");

    // Points: the midpoint inside, the straight continuation at the ends.
    auto p = load<DataLines>("p.gdl", begin + "N_RECORDS 1\nXYZ\nCOLOR RGB_COLUMNS 4 5 6\nLOCAL_ORIGIN 0 0 0\n"
                                              "NEW 3\n0 0 0 1 0 0\n2 0 0 0 1 0\n4 0 0 0 0 1\n");
    const unsigned capacity = p->getLine(0)->capacity();
    EXPECT_TRUE(p->insertItem(0, 1, 0));
    EXPECT_EQ(p->getPoints(0)[1], kyrx::Point<double>(1, 0, 0));
    // The new point takes the colour of the point it pushes back, here green, rather than a mix.
    EXPECT_EQ(p->getLine(0)->colors[1], (kyrx::Vector<float, 3>(0, 1, 0)));
    EXPECT_EQ(p->getLine(0)->capacity(), 4u);
    EXPECT_TRUE(p->insertItem(0, 0, 0));
    // The line now starts at x = 0, 1, so the step is carried on backwards: 0 - (1 - 0) = -1.
    EXPECT_EQ(p->getPoints(0)[0], kyrx::Point<double>(-1, 0, 0));
    // There are five points, at x = -1, 0, 1, 2, 4. Reaching index 7 adds three more at the last
    // step of 2, namely 6, 8 and 10, which repeat the last colour.
    EXPECT_TRUE(p->insertItem(0, 7, 0));
    ASSERT_EQ(p->getNumPoints(0), 8);
    EXPECT_EQ(p->getPoints(0)[7], kyrx::Point<double>(10, 0, 0));
    EXPECT_EQ(p->getLine(0)->colors[7], (kyrx::Vector<float, 3>(0, 0, 1)));
    EXPECT_GE(capacity, 3u);
    const unsigned grown = p->getLine(0)->capacity();
    EXPECT_TRUE(p->deleteItem(0, 3, 0));
    EXPECT_TRUE(p->insertItem(0, 3, 0));
    // Deleting keeps the storage, so putting a point back needs no new allocation.
    EXPECT_EQ(p->getLine(0)->capacity(), grown);
    // An index past the end counts as handled, but removes nothing.
    EXPECT_TRUE(p->deleteItem(0, 99, 0));
    EXPECT_EQ(p->getNumPoints(0), 8);

    auto two = load<DataLines>("two.gdl", begin + "N_RECORDS 1\nXYZ\nLOCAL_ORIGIN 0 0 0\nNEW 2\n0 0 0\n1 1 1\n");
    // A line can't fall below two points, and the last remaining line can't be deleted.
    EXPECT_FALSE(two->deleteItem(0, 0, 0));
    EXPECT_FALSE(two->deleteItem(1, 0, 0));
    EXPECT_EQ(two->getNumPoints(0), 2);
}

TEST_F(DataLinesFiles, TclWordsAndWrapperAttributes)
{
    DataLines d;
    EXPECT_EQ(tell(d, {"init"}), TCL_ERROR);
    EXPECT_EQ(tell(d, {"init", "3"}), TCL_OK);
    ASSERT_EQ(d.getNumRecords(), 3);
    EXPECT_EQ(d.getLine(2)->colors[0], (kyrx::Vector<float, 3>(1, 1, 1)));
    // init works on an empty object only; with lines present it is refused instead of replacing
    // them.
    EXPECT_EQ(tell(d, {"init", "3"}), TCL_ERROR);
    // The line number comes first, then the coordinates of its points 0 and 1.
    EXPECT_EQ(tell(d, {"position", "0", "0", "0", "0", "10", "0", "0"}), TCL_OK);
    EXPECT_EQ(d.getPoints(0)[1], kyrx::Point<double>(10, 0, 0));
    EXPECT_EQ(tell(d, {"position", "3", "0", "0", "0", "10", "0", "0"}), TCL_ERROR);
    EXPECT_EQ(tell(d, {"color", "1", "1", "0", "0"}), TCL_OK);
    EXPECT_EQ(d.getLine(1)->colors[0], (kyrx::Vector<float, 3>(1, 0, 0)));
    EXPECT_EQ(tell(d, {"size", "5", "2"}), TCL_ERROR);
    EXPECT_EQ(tell(d, {"size", "2", "4"}), TCL_OK);
    EXPECT_EQ(d.getSizes()[2], 4);

    auto t = load<DataLines>("a.gdl", begin + "N_RECORDS 1\nTUBE ON\nXYZ\nSIZE CONSTANT 1\nDATA COLUMN 4 time\n"
                                              "LOCAL_ORIGIN 0 0 0\nNEW 3\n0 0 0 10\n1 0 0 20\n2 0 0 30\n");
    TranslatableWrapper w(nullptr, "");
    w.setNumDimensions(3);
    // Dimension 2 of the wrapper is the line number and dimension 0 the place along it, counted in
    // points, where fractions fall between two points.
    w.setIndex(0, 2);
    w.setIndex(1.0f, 0);
    SmartValue v;
    ASSERT_EQ(t->getAttribute(&w, v, 2), 0);
    EXPECT_STREQ(v.asString(), "<none>");
    ASSERT_EQ(t->getAttribute(&w, v, 1), 0);
    EXPECT_STREQ(v.asString(), "<none>");
    SmartValue none;
    none.set("<none>");
    // Writing the placeholder back must not create texts, or reading and storing an attribute
    // would change the data.
    t->setAttribute(&w, none, 1);
    EXPECT_FALSE(t->hasTexts());
    w.setIndex(1.5f, 0);
    ASSERT_EQ(t->getAttribute(&w, v, 3), 0);
    // Halfway between the values 20 and 30 of points 1 and 2.
    EXPECT_FLOAT_EQ(v.asFloat(), 25.0f);
    SmartValue size;
    size.set(2.5f);
    t->setAttribute(&w, size, 0);
    EXPECT_FLOAT_EQ(t->getSizeScale(), 2.5f);
    // A new size must rebuild the rings at once: the constant size 1 times the scale 2.5 puts
    // vertex 0 at y = -2.5.
    EXPECT_NEAR(t->getLine(0)->ring(1)[1], -2.5f, 1e-5);
    EXPECT_EQ(t->getAttribute(&w, v, 4), 1);
    w.setIndex(3, 2);
    EXPECT_EQ(t->getAttribute(&w, v, 0), 1);
    w.setIndex(0, 2);
    t->resetTimeBoundsOnAttribute(&w, 3, 100, 2);
    // The bounds are the base plus the scale times the smallest and largest value: 100 + 2 * 10 =
    // 120 and 100 + 2 * 30 = 160.
    EXPECT_EQ(t->GetBoundingBox().start, 120);
    EXPECT_EQ(t->GetBoundingBox().end, 160);
    EXPECT_FALSE(t->requestAssociativeAttribute(1));
    EXPECT_TRUE(t->requestAssociativeAttribute(3));
    EXPECT_EQ(t->getAttributeValues(0, -1)[2], 30.0f);
    SmartValue roll;
    roll.set(0.5f);
    w.setIndex(1.0f, 0);
    t->setAttribute(&w, roll, 2);
    // The file has no ROLL line; setting the attribute on one point is enough to give the line
    // roll values.
    EXPECT_TRUE(t->getHasRoll());
    ASSERT_EQ(t->getAttribute(&w, v, 2), 0);
    EXPECT_FLOAT_EQ(v.asFloat(), 0.5f);
}

TEST_F(DataLinesFiles, SplineWrappersFollowTheLineAfterItChangedByItself)
{
    auto t = load<DataLines>("s.gdl", begin + "N_RECORDS 1\nXYZ\nDATA COLUMN 4 v\nLOCAL_ORIGIN 0 0 0\n"
                                              "NEW 4\n0 0 0 0\n10 5 0 10\n20 0 0 40\n30 5 0 20\n");
    ASSERT_EQ(t->getNumPoints(0), 4);
    TranslatableWrapper w(nullptr, "");
    w.setNumDimensions(3);
    w.setIndex(0, 2);
    // Dimension 1 names the kind of interpolation between the points.
    w.setIndex("cubic_spline", 1);
    w.attachTo(t.get());
    // Builds a fresh spline from the data as they are at the moment of the call, so the wrapper is
    // compared with the present line and not with a stored answer. NAN compares unequal to
    // everything, so a failed interpolation can't pass.
    auto splineValue = [&](float x) {
        ForwardCubicSpline reference(t->getAttributeValues(0, 3), t->getNumPoints(0));
        float v = NAN;
        EXPECT_TRUE(reference.interpolateAt(x, v));
        return v;
    };
    auto splinePoint = [&](double x) {
        CubicSpline reference(t->getPoints(0));
        kyrx::Point<double> p(0, 0, 0);
        EXPECT_TRUE(reference.interpolateAt(x, p));
        return p;
    };
    SmartValue v;
    w.setIndex(1.5f, 0);
    ASSERT_EQ(t->getAttribute(&w, v, 3), 0);
    EXPECT_FLOAT_EQ(v.asFloat(), splineValue(1.5f));
    const kyrx::Point<double> before = w.getPosition(PoseMask::CurrentPosition);
    EXPECT_EQ(before, splinePoint(1.5));

    // A point put in front by the data set itself moves the values into a
    // new array and the points along: the splines take them again.
    ASSERT_TRUE(t->insertItem(0, 0, 0));
    ASSERT_EQ(t->getNumPoints(0), 5);
    ASSERT_EQ(t->getAttribute(&w, v, 3), 0);
    EXPECT_FLOAT_EQ(v.asFloat(), splineValue(1.5f));
    // 25 is the plain midpoint of the old values 10 and 40, which stood at 1.5 before the
    // insertion.
    EXPECT_NE(v.asFloat(), 25.0f);
    // So do points moved by the line's own Tcl word.
    EXPECT_EQ(tell(*t, {"position", "0", "0", "0", "0", "10", "20", "0"}), TCL_OK);
    w.setIndex(1.25f, 0);
    EXPECT_EQ(w.getPosition(PoseMask::CurrentPosition), splinePoint(1.25));
    EXPECT_NE(w.getPosition(PoseMask::CurrentPosition)[1], before[1]);
}

TEST_F(DataLinesFiles, ApplyTransformsBakesThePoseIntoThePoints)
{
    DataLines d;
    d.Init(1);
    d.getLine(0)->points[0] = kyrx::Point<double>(1, 0, 0);
    // A position-only pose moves the points only.
    d.getPosable()->setPosition(5, 0, 0, PoseMask::CurrentPosition);
    EXPECT_EQ(tell(d, {"applyTransforms"}), TCL_OK);
    EXPECT_EQ(d.getPoints(0)[0], kyrx::Point<double>(6, 0, 0));
    // Put back to its start, so that the second pose is checked from a known point.
    d.getLine(0)->points[0] = kyrx::Point<double>(1, 0, 0);

    // A full pose: heading 90 degrees, scale 2, at (100, 0, 0).
    PosableStateBase* pose = new ObjectPoseState(d.getPosable(), 1);
    ASSERT_EQ(d.getPosable(), pose);
    pose->setPosition(100, 0, 0, PoseMask::CurrentPosition);
    pose->setScale(2, PoseMask::CurrentScale);
    pose->setOrientation(0, 90, PoseMask::CurrentOrientation);
    EXPECT_EQ(tell(d, {"applyTransforms"}), TCL_OK);
    const kyrx::Point<double> p = d.getPoints(0)[0];
    // Scale comes first, then the turn, then the shift: (1, 0, 0) becomes (2, 0, 0), heading 90
    // turns it clockwise to (0, -2, 0), and the position moves it to (100, -2, 0).
    EXPECT_NEAR(p[0], 100, 1e-5);
    EXPECT_NEAR(p[1], -2, 1e-5);
    EXPECT_NEAR(p[2], 0, 1e-5);
    // The pose must return to neutral once it is in the points, or it would be applied twice.
    EXPECT_EQ(pose->getPosition(PoseMask::CurrentPosition), kyrx::Point<double>(0, 0, 0));
    EXPECT_EQ(pose->getScale(PoseMask::CurrentScale), 1);
    EXPECT_EQ(pose->getOrientationAxis(PoseMask::CurrentOrientation)[1], 0);
}

// A fix whose position, depth or value no float holds is left out with its
// file and line; the track goes on with the fixes after it.
TEST_F(DataLinesFiles, ALiveTrackLeavesOutAFixBeyondAFloat)
{
    // The first case spoils the last column, the data value, the second the depth and the third
    // the latitude. -1e400 is too large even for a double.
    struct {
        const char* fix;
        const char* message;
    } cases[] = {
        {"43.0713, -70.7111, 14:03:28.5, 12.6, 0.7, 1e39,",
         "DataLines: fix 2 of track.csv, line 3: 1e39 does not fit a value; the fix is left out."},
        {"43.0713, -70.7111, 14:03:28.5, -1e400, 0.7, 9.9,",
         "DataLines: fix 2 of track.csv, line 3: -1e400 does not fit a coordinate; the fix is left out."},
        {"1e39, -70.7111, 14:03:28.5, 12.6, 0.7, 9.9,",
         "DataLines: fix 2 of track.csv, line 3: 1e39 does not fit a coordinate; the fix is left out."},
    };
    for (const auto& c : cases) {
        Scene3D scene;
        folder.write("track.csv", std::string("43.0712, -70.7110, 14:03:27.5, 12.4, 0.7, 9.8,\nnot a fix\n") + c.fix +
                                      "\n43.0714, -70.7112, 14:03:29.5, 12.8, 0.7, 10.0,\n");
        kyrx::xml::Doc doc;
        doc.Parse("<Object type=\"DataLines\" datafile=\"track.csv\" datatype=\"Remus\"/>");
        DataLines d;
        d.LoadXML(doc.GetFirstNode("Object"), folder.path(), kyrx::netcdf::File());
        ReportCatcher caught;
        // One line is taken per call: four lines, and a fifth call that meets the end.
        for (int i = 0; i < 5; ++i) d.Idle(0);
        err = caught.errors;
        ASSERT_EQ(d.getNumPoints(0), 2) << c.fix;
        // Depths are positive downwards in the file and become negative z.
        EXPECT_NEAR(d.getPoints(0)[1][2], -12.8, 1e-9) << c.fix;
        EXPECT_FLOAT_EQ(d.getLine(0)->values[1], 10.0f) << c.fix;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.fix << "\n" << err;
    }
}

// A scene's size no float holds leaves the line's size as it was.
TEST_F(DataLinesFiles, ASceneSizeBeyondAFloatLeavesTheSizeAsItWas)
{
    for (const char* size : {"1e39", "-1e400"}) {
        kyrx::xml::Doc doc;
        doc.Parse((std::string("<Object type=\"DataLines\" size=\"") + size + "\"/>").c_str());
        DataLines d;
        const float before = d.getSizeScale();
        // Must exist before LoadXML(), which is where the message is raised.
        ReportCatcher caught;
        d.LoadXML(doc.GetFirstNode("Object"), folder.path(), kyrx::netcdf::File());
        EXPECT_EQ(d.getSizeScale(), before) << size;
        EXPECT_NE(caught.errors.find(std::string("DataLines: the size ") + size +
                                     " does not fit a float; the size stays as it was."),
                  std::string::npos)
            << caught.errors;
    }
    kyrx::xml::Doc doc;
    doc.Parse("<Object type=\"DataLines\" size=\"2.5\"/>");
    DataLines d;
    d.LoadXML(doc.GetFirstNode("Object"), folder.path(), kyrx::netcdf::File());
    // 2.5 has an exact float value, so plain equality is right.
    EXPECT_EQ(d.getSizeScale(), 2.5f);
}

TEST_F(DataLinesFiles, ALiveTrackGrowsLineZeroOneFixPerIdle)
{
    Scene3D scene;
    const boost::filesystem::path track = folder.write("track.csv", "43.0712, -70.7110, 14:03:27.5, 12.4, 0.7, 9.8,\n"
                                                                    "not a fix\n"
                                                                    "43.0713, -70.7111, 14:03:28.5, 12.6, 0.7, 9.9,\n"
                                                                    "43.0714, -70.7112, 14:03:29.5, 12.8, 0.7, 10.0,\n");
    kyrx::xml::Doc doc;
    doc.Parse("<Object type=\"DataLines\" datafile=\"track.csv\" datatype=\"Remus\"/>");
    DataLines d;
    d.LoadXML(doc.GetFirstNode("Object"), folder.path(), kyrx::netcdf::File());
    EXPECT_TRUE(d.isFollowingTrack());
    d.Idle(0);
    ASSERT_EQ(d.getNumRecords(), 1);
    EXPECT_EQ(d.getTubeMode(), GeoData::Kw::On);
    EXPECT_EQ(d.getColorMode(), 0x81);
    // The first fix already makes a line of two points, as a line can't have fewer. The second fix
    // then fills the second point, and the third is the first to lengthen the line.
    EXPECT_EQ(d.getNumPoints(0), 2);
    EXPECT_NEAR(d.getPoints(0)[0][2], -12.4, 1e-9);
    d.Idle(0);
    // The line that is no fix uses up a call without adding a point.
    EXPECT_EQ(d.getNumPoints(0), 2);
    d.Idle(0);
    d.Idle(0);
    ASSERT_EQ(d.getNumPoints(0), 3);
    EXPECT_NEAR(d.getPoints(0)[2][2], -12.8, 1e-9);
    EXPECT_FLOAT_EQ(d.getLine(0)->values[2], 10.0f);
    // The fixes are projected: the later ones lie a few metres from the first.
    EXPECT_GT(std::fabs(d.getPoints(0)[2][1] - d.getPoints(0)[0][1]), 5.0);
    // The latitudes differ by 0.0002 degrees, about 22 metres, well inside the bounds of 5 and 50.
    // Unprojected degrees would fail the lower one.
    EXPECT_LT(std::fabs(d.getPoints(0)[2][1] - d.getPoints(0)[0][1]), 50.0);
    // The fifth call finds no more lines, and the following ends.
    d.Idle(0);
    EXPECT_FALSE(d.isFollowingTrack());

    DataLines missing;
    ReportCatcher caught;
    // The same scene node with a folder that doesn't hold the track: the failure is reported by
    // LoadXML() itself, before any Idle().
    missing.LoadXML(doc.GetFirstNode("Object"), folder.path() / "nowhere", kyrx::netcdf::File());
    err = caught.errors;
    EXPECT_NE(err.find("DataLines: error opening datafile: track.csv"), std::string::npos) << err;
}

} // namespace
