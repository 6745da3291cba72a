// Coordinate grids: what each body line compiles to, where fixed and
// view-dependent loops put their values, the label texts, the background
// planes, the messages for bad lines, and a save that keeps the grid.
#include "objects/annotations/CoordinateGrid.h"

#include "objects/data/tests/DataTestSupport.h"

namespace {

// Each file text in these tests starts with this line, and the header lines follow directly after
// it.
const std::string begin = "BEGIN COORD 1.0\n";
// An extent of 1000 in x, 500 in y and 50 in z. The three sizes differ, so an expected value of
// 1000, 500 or 50 shows which axis a loop took its end from.
const std::string box = "DIMENSIONS XYZ 1000 500 50\n";

using Values = std::vector<float>;

class GridFiles : public DataFiles {
protected:
    // The LOCAL_ORIGIN line goes between the two parts because it ends the header: keywords such
    // as DIMENSIONS or BACKGROUND belong in header, drawing lines in body. Both must end in a
    // newline or be empty, as the parts are simply joined. The origin is fixed at 0 0 0, so a test
    // that needs another one calls load itself.
    std::unique_ptr<CoordinateGrid> grid(const std::string& header, const std::string& body, int* result = nullptr)
    {
        return load<CoordinateGrid>("g.cga", begin + header + "LOCAL_ORIGIN 0 0 0\n" + body, result);
    }
};

} // namespace

TEST_F(GridFiles, BodyLinesCompileToTheirAxesAndLoops)
{
    // Axes count as 0 = x, 1 = y, 2 = z. The location words apply to other0 and other1 in that
    // order, which need not be ascending: X-Z MAX MIN runs along x with other0 = 2 and other1 = 1,
    // so MAX gives z = 50 and MIN gives y = 0. Without a spacing, direction holds just the two
    // ends; with one it holds each step, as in 0, 250, 500 for y every 250.
    const struct {
        std::string line;
        int axis, other0, other1;
        Values direction, first, second;
    } cases[] = {
        {"LINES X MIN MIN", 0, 1, 2, {0, 1000}, {0}, {0}},
        {"LINES X MIN_MAX MIN_MAX", 0, 1, 2, {0, 1000}, {0, 500}, {0, 50}},
        {"LINES Z MAX MIN", 2, 0, 1, {0, 50}, {1000}, {0}},
        {"LINES X-Z MAX MIN", 0, 2, 1, {0, 1000}, {50}, {0}},
        {"TICKS X MIN MIN 20 SPACING_EVEN 100", 0, 1, 2, {0, 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000}, {0}, {0}},
        {"LABELS Y MAX MIN SPACING_XYZ 1 250 1", 1, 0, 2, {0, 250, 500}, {1000}, {0}},
        {"GRID Z MIN SPACING_EVEN 250", 2, 0, 1, {0, 50}, {0}, {0}},
    };
    for (const auto& k : cases) {
        auto g = grid(box + "REFERENCE LOCAL\n", k.line + "\n");
        ASSERT_TRUE(g);
        // Stops the test here if the line was dropped, since the next line indexes the first spec.
        ASSERT_EQ(g->getCompiledSpecs().size(), 1u) << k.line << err;
        const CoordinateGrid::CompiledSpec& c = g->getCompiledSpecs()[0];
        EXPECT_EQ(c.axis, k.axis) << k.line;
        EXPECT_EQ(c.other0, k.other0) << k.line;
        EXPECT_EQ(c.other1, k.other1) << k.line;
        EXPECT_EQ(CoordinateGrid::values(c.direction), k.direction) << k.line;
        EXPECT_EQ(CoordinateGrid::values(c.loop0), k.first) << k.line;
        EXPECT_EQ(CoordinateGrid::values(c.loop1), k.second) << k.line;
    }
    // A grid in a face compiles one line set per direction axis.
    auto g = grid(box, "GRID XY MIN SPACING_EVEN 100\n");
    // The first set runs along x and steps in y, the second runs along y and steps in x.
    ASSERT_EQ(g->getCompiledSpecs().size(), 2u);
    EXPECT_EQ(g->getCompiledSpecs()[0].kind, CoordinateGrid::Lines);
    EXPECT_TRUE(g->getCompiledSpecs()[1].firstThrough);
    // Both ends count: 1000 / 100 + 1 = 11 values.
    EXPECT_EQ(CoordinateGrid::values(g->getCompiledSpecs()[1].loop0).size(), 11u) << "x lines every 100";
    // A dimension of 0 gives the single value 0.
    auto flat = grid("DIMENSIONS XY 1000 500\n", "LINES X MIN_MAX MIN_MAX\n");
    // DIMENSIONS XY leaves z at 0, so MIN and MAX coincide there. One value instead of two keeps
    // the same line from being drawn twice.
    EXPECT_EQ(CoordinateGrid::values(flat->getCompiledSpecs()[0].loop1), Values{0});
}

TEST_F(GridFiles, GlobalSpacingFallsOnWholeMultiplesInTheScene)
{
    // The start is a local offset, and origin plus offset must be a multiple of 100: 1050 + 50 =
    // 1100, and -30 + 30 = 0. An origin already on a multiple starts one full step on, at 100 and
    // not at 0, so the start lies above 0 and at most at the step.
    const struct {
        const char* origin;
        float first;
    } cases[] = {{"1050 0 0", 50}, {"1000 0 0", 100}, {"-30 0 0", 30}, {"0 0 0", 100}};
    for (const auto& k : cases) {
        auto g = load<CoordinateGrid>("g.cga", begin + box + "REFERENCE GLOBAL\nLOCAL_ORIGIN " + k.origin + "\nTICKS X MIN MIN 20 SPACING_EVEN 100\n");
        ASSERT_TRUE(g);
        ASSERT_EQ(g->getCompiledSpecs().size(), 1u) << err;
        EXPECT_FLOAT_EQ(g->getCompiledSpecs()[0].direction.start, k.first) << k.origin;
    }
}

TEST_F(GridFiles, LabelsShowMetresOrKilometresByTheirStep)
{
    // The step between labels picks the unit and the decimals, not the value itself: 150 with a
    // step of 50 reads "150 m", while 100 with a step of 100 reads "0.1 km". All labels of one
    // axis thus share a format.
    const struct {
        float step, value;
        const char* text;
    } cases[] = {{2.5f, 2.5f, "2.50 m"}, {50, 150, "150 m"}, {100, 100, "0.1 km"}, {1000, 1000, "1 km"}, {1500, 1500, "1.5 km"}, {200000, 400000, "400 km"}};
    for (const auto& k : cases)
        EXPECT_EQ(CoordinateGrid::labelText(k.value, CoordinateGrid::formatIndexOf(k.step)), k.text) << k.step;
}

TEST_F(GridFiles, DynamicSpacingDrawsLevelsAroundTheView)
{
    auto g = grid("DIMENSIONS XYZ 50000 50000 10\nREFERENCE LOCAL\n", "GRID XY MIN SPACING_DYNAMIC 10\n");
    ASSERT_TRUE(g);
    ASSERT_EQ(g->getCompiledSpecs().size(), 2u) << err;
    // A copy, because generateLoops writes the loops of one level into the spec it is given. Until
    // then direction.step holds the base of the spacing, here 10, so the levels are asked for
    // before the loops are generated.
    CoordinateGrid::CompiledSpec spec = g->getCompiledSpecs()[0];
    EXPECT_TRUE(spec.dynamic);
    EXPECT_EQ(spec.direction.step, 10);
    CoordinateGrid::ViewSpec view;
    view.reference[0] = view.reference[1] = 25000;
    view.pixelSize = 2;
    view.centerToScreen = 1000;
    view.distanceToScreen = 2000;
    // The levels are powers of the base. A pixel size of 2 leaves out 1 and 10 as too fine; at
    // 0.01 both come back. The top level is 10000 either way, the largest power of 10 within the
    // extent of 50000.
    EXPECT_EQ(g->dynamicLevels(spec, view), (Values{100, 1000, 10000}));
    view.pixelSize = 0.01f;
    EXPECT_EQ(g->dynamicLevels(spec, view), (Values{1, 10, 100, 1000, 10000}));
    view.pixelSize = 2;

    // Each level covers the half extent around the view's reference point,
    // on whole multiples of its spacing.
    g->generateLoops(spec, 100, view);
    EXPECT_EQ(spec.direction.step, 100);
    // The lines themselves are shortened too: they end inside the box instead of running from 0 to
    // 50000.
    EXPECT_GT(spec.direction.start, 0);
    EXPECT_LT(spec.direction.end, 50000);
    EXPECT_FLOAT_EQ(std::fmod(spec.loop0.start, 100.0f), 0);
    EXPECT_LE(spec.loop0.start, 25000);
    EXPECT_GE(spec.loop0.end, 25000);
    // A view far outside the box collapses the loop to the value 0.
    view.reference[1] = -1e6;
    g->generateLoops(spec, 100, view);
    EXPECT_EQ(spec.loop0.start, 0);
    EXPECT_EQ(spec.loop0.end, 0);
    // A base of 1 or less means 10; a zero pixel size never loops.
    auto one = grid(box, "GRID XY MIN SPACING_DYNAMIC 1\n");
    // Powers of 1 stay at 1 and would never climb to a coarser level, hence the replacement base.
    EXPECT_EQ(one->getCompiledSpecs()[0].direction.step, 10);
    view.pixelSize = 0;
    EXPECT_FALSE(one->dynamicLevels(one->getCompiledSpecs()[0], view).empty());
}

TEST_F(GridFiles, BackgroundPlanesLieOnTheFacesOutsideTheBox)
{
    auto g = grid(box + "BACKGROUND_OFFSET 2\nBACKGROUND 2 XYMIN XZMAX\n", "");
    ASSERT_TRUE(g);
    ASSERT_EQ(g->getPlaneCount(), 2);
    // Four corners of three floats for each plane, in the order of the BACKGROUND line. The offset
    // moves a plane only along its normal: XYMIN goes to z = 0 - 2 = -2, XZMAX to y = 500 + 2 =
    // 502, and the other coordinates keep the box's own range.
    const Values expected = {0, 0, -2, 0, 500, -2, 1000, 500, -2, 1000, 0, -2,
                             0, 502, 0, 0, 502, 50, 1000, 502, 50, 1000, 502, 0};
    EXPECT_EQ(g->getPlaneVertices(), expected);
    auto few = grid(box + "BACKGROUND 3 XYMIN\n", "");
    // The count follows the faces that were read, not the number announced.
    EXPECT_EQ(few->getPlaneCount(), 1);
    EXPECT_NE(err.find("Not enough plane specifications.  3 expected, but only 1 found."), std::string::npos) << err;
}

TEST_F(GridFiles, BadLinesAreReportedAndTheRestDrawn)
{
    // Starts at 1 so that the 0 expected below must have been set by the load. Bad locations,
    // missing spacings and unknown keywords give messages but do not fail it.
    int result = 1;
    auto g = grid(box, "LINES X MIN MIN\nLINES Y MIDDLE MIN\nGRID XY THROUGH\nTICKS X MIN MIN 5\nPOINTS X MIN MIN\nLINES Z MIN MIN\n",
                  &result);
    EXPECT_EQ(result, 0);
    ASSERT_EQ(g->getCompiledSpecs().size(), 2u) << "the line before the bad specifier and the one without location";
    EXPECT_NE(err.find("Invalid location MIDDLE.  Must be one of MIN, MAX, MIN_MAX, or THROUGH"), std::string::npos) << err;
    EXPECT_NE(err.find("THROUGH specified for GRID without SPACING_EVEN, SPACING_XYZ, or SPACING_DYNAMIC.\n"
                       "This GRID will not be displayed."),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("This TICKS will not be displayed."), std::string::npos) << err;
    EXPECT_NE(err.find("Invalid keyword POINTS"), std::string::npos) << err;

    // These do fail the load. An unknown letter in the direction is one of them, unlike the
    // unknown location above.
    const struct {
        std::string header, body, message;
    } failing[] = {
        {box, "LINES XQ MIN MIN\n", "Invalid character 'Q' in direction specification XQ"},
        {"PROJECT UTM\n", "", "PROJECT is not yet supported by CoordinateGrid."},
        {"BACKGROUND -2\n", "", "BACKGROUND -2: the number of planes is negative."},
    };
    for (const auto& k : failing) {
        // Reset for each case, so a 1 left by the case before can't pass for this one's result.
        result = 0;
        grid(k.header, k.body, &result);
        EXPECT_EQ(result, 1) << k.message;
        EXPECT_NE(err.find(k.message), std::string::npos) << err;
    }
    // A kind with nothing after it draws nothing.
    auto stops = grid(box, "LABELS\n");
    EXPECT_TRUE(stops->getCompiledSpecs().empty());
}

TEST_F(GridFiles, SavedGridsReadBackAsTheSameGrid)
{
    auto g = load<CoordinateGrid>("g.cga", begin + box + "REFERENCE GLOBAL\nLINECOLOR 1 0.5 0\nBGCOLOR 0 0 0.25\n"
                                                         "BACKGROUND_OFFSET 1.5\nBACKGROUND 1 YZMAX\nLOCAL_ORIGIN 10 20 30\n"
                                                         "LINES X MIN_MAX MIN_MAX\nFRAGILE TICKS_LABELS Y MIN MIN 20 SPACING_EVEN 50\n"
                                                         "TRANSIENT GRID XZ MAX SPACING_DYNAMIC 10\n");
    ASSERT_TRUE(g);
    // One spec each from LINES and TICKS_LABELS, two from the GRID in a face.
    ASSERT_EQ(g->getCompiledSpecs().size(), 4u) << err;
    int result = 1;
    const std::string saved = save(*g, "saved.cga", &result);
    EXPECT_EQ(result, 0) << err;
    auto again = load<CoordinateGrid>("again.cga", saved);
    ASSERT_TRUE(again);
    // Guards the indexing up to 3 in the loop below.
    ASSERT_EQ(again->getCompiledSpecs().size(), 4u) << saved << err;
    for (int i = 0; i < 4; ++i) {
        const auto &a = g->getCompiledSpecs()[i], &b = again->getCompiledSpecs()[i];
        EXPECT_EQ(a.kind, b.kind);
        EXPECT_EQ(a.robustness, b.robustness);
        EXPECT_EQ(a.axis, b.axis);
        // With a global reference these values depend on the origin as well: y starts at 20, so
        // ticks every 50 begin at offset 30. An origin lost in saving would shift them.
        EXPECT_EQ(CoordinateGrid::values(a.direction), CoordinateGrid::values(b.direction)) << i;
        EXPECT_EQ(CoordinateGrid::values(a.loop0), CoordinateGrid::values(b.loop0)) << i;
    }
    EXPECT_EQ(again->getPlaneVertices(), g->getPlaneVertices());
    EXPECT_EQ(again->getReference(), CoordinateGrid::Global);
    EXPECT_EQ(again->GetPosition(1), 20);
}
