// Drogue tracks read from netCDF files made with ncgen: the step times and
// display time, positions relative to the first drogue, the window of steps
// held for a scene time, the colour groups, the colour ramp and the
// refusal of files that do not hold drogue tracks.
#include "objects/curtains/Flow.h"

#include "objects/ObjectTypes.h"
#include "testsupport/ObjectTestSupport.h"
#include "testsupport/ReportCatcher.h"

#include "kyrx/testsupport/GLTest.h"
#include "kyrx/testsupport/TempFolder.h"
#include "kyrx/XmlDoc.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

// CDL of drogue tracks: drogue d at step s stands at (d + s, 2 d, -s),
// or without z when coordinates is 2.
std::string tracks(int steps, int drogues, int coordinates, const std::string& times,
                   const std::string& extra = "")
{
    std::ostringstream cdl;
    cdl << "netcdf f {\ndimensions: Time = " << steps << " ; Count = " << drogues << " ; Coordinate = " << coordinates
        << " ;\nvariables:\n  double Drogues(Time, Count, Coordinate) ;\n"
        << (times.empty() ? "  Drogues:Timestep = 600. ;\n" : "  double Time(Time) ;\n") << extra << "data:\n  Drogues = ";
    for (int s = 0; s < steps; ++s)
        for (int d = 0; d < drogues; ++d) {
            cdl << (s || d ? ", " : "") << d + s << ", " << 2 * d;
            if (coordinates == 3) cdl << ", " << -s;
        }
    cdl << " ;\n";
    if (!times.empty()) cdl << "  Time = " << times << " ;\n";
    cdl << "}\n";
    return cdl.str();
}

class FlowFiles : public ::testing::Test {
protected:
    void SetUp() override { installObjectTypes(); }

    // The flow of the element over a file made from the CDL (no file when
    // the CDL is empty); null when the flow refused it.
    Flow* flow(const std::string& cdl, const std::string& element = "<Object type='Flow'/>",
               const std::string& kind = "classic")
    {
        kyrx::netcdf::File file;
        if (!cdl.empty()) {
            folder.write("f.cdl", cdl);
            const std::string command = "cd '" + folder.path().string() + "' && ncgen -k " + kind + " -o f.nc f.cdl";
            EXPECT_EQ(std::system(command.c_str()), 0) << cdl;
            file.OpenReadOnly(folder / "f.nc");
        }
        doc.Parse(element);
        Object* made = Object::createFromClassname("Flow");
        Object* answer = made->LoadXML(doc.GetFirstNode(), folder.path(), file);
        kept.reset(dynamic_cast<Flow*>(answer));
        return kept.get();
    }

    static std::vector<double> windowTimes(const Flow& f)
    {
        std::vector<double> times;
        for (std::size_t i = f.getWindow().first; i < f.getWindow().second; ++i) times.push_back(f.getSteps()[i].time);
        return times;
    }

    kyrx::test::TempFolder folder{"kyflow"};
    kyrx::xml::Doc doc;
    std::unique_ptr<Flow> kept;
};

} // namespace

TEST_F(FlowFiles, TheWindowHoldsTheStepsThatTheTrailReaches)
{
    Flow* f = flow(tracks(5, 3, 3, "0, 10, 20, 30, 40"), "<Object type='Flow' displayTime='10'/>");
    ASSERT_TRUE(f);
    EXPECT_DOUBLE_EQ(f->getDisplayTime(), 10);
    EXPECT_EQ(f->getDrogueCount(), 3);
    EXPECT_EQ(f->GetBoundingBox().end, 40);
    // The object stands at drogue 0's first position; positions are relative.
    EXPECT_DOUBLE_EQ(f->GetPosition(0), 0);
    const struct {
        double time;
        std::vector<double> window;
    } cases[] = {
        {25, {10, 20, 30}}, // the last at or before 15 and the first after 25
        {20, {10, 20}},     // a step right at the time ends the window
        {-5, {0}},          // before the first step
        {100, {40}},        // long after the last one
        {15, {0, 10, 20}},
    };
    for (const auto& c : cases) {
        f->load(kyrx::Time(c.time));
        EXPECT_EQ(windowTimes(*f), c.window) << c.time;
        for (std::size_t i = 0; i < f->getSteps().size(); ++i) {
            const bool inside = i >= f->getWindow().first && i < f->getWindow().second;
            EXPECT_EQ(static_cast<bool>(f->getSteps()[i].positions), inside) << c.time << " step " << i;
        }
    }
    f->load(kyrx::Time(25));
    EXPECT_DOUBLE_EQ(f->getWindowSpan(), 20);
    const auto& at30 = *f->getSteps()[3].positions;
    EXPECT_FLOAT_EQ(at30[2][0], 2 + 3);
    EXPECT_FLOAT_EQ(at30[2][1], 4);
    EXPECT_FLOAT_EQ(at30[2][2], -3);
}

TEST_F(FlowFiles, IdlesRedrawTheWindowsWhileTheSceneTimeMoves)
{
    Flow* f = flow(tracks(5, 1, 3, "0, 10, 20, 30, 40"));
    ASSERT_TRUE(f);
    ASSERT_TRUE(globalInputMediator);
    EventRecorder changes(globalInputMediator);
    const unsigned changed = Scene3D::objectChangedEvent();
    f->Idle(25);
    EXPECT_EQ(changes.count(changed), 1);
    f->Idle(25);
    EXPECT_EQ(changes.count(changed), 1) << "the time stands still";
    f->Idle(31);
    EXPECT_EQ(changes.count(changed), 2);
    EXPECT_DOUBLE_EQ(f->getCurrentTime(), 31);
    EXPECT_EQ(windowTimes(*f), (std::vector<double>{20, 30, 40}));
}

// A keyword file of the extension holds no drogue data: its load fails and
// says why, and a flow that failed to load draws nothing.
TEST_F(FlowFiles, AFlowKeywordFileHoldsNoTracksAndFailsItsLoad)
{
    std::unique_ptr<Object> object(Object::createFromExtension(".flow"));
    Flow* f = dynamic_cast<Flow*>(object.get());
    ASSERT_TRUE(f);
    f->SetFilename(folder.write("empty.flow", "LOCAL_ORIGIN 1 2 3\n"));
    {
        ReportCatcher caught;
        EXPECT_EQ(f->Load(), 1);
        EXPECT_EQ(caught.count("has no drogue data"), 1) << caught.all();
    }
    EventRecorder changes(globalInputMediator);
    f->Idle(100);
    f->DrawLowRes(0, DrawContext());
    EXPECT_EQ(changes.count(Scene3D::objectChangedEvent()), 0);
}

TEST_F(FlowFiles, WithoutTimesTheStepIntervalGivesThemAndTheDisplayTime)
{
    Flow* f = flow(tracks(5, 2, 2, ""));
    ASSERT_TRUE(f);
    ASSERT_EQ(f->getSteps().size(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_DOUBLE_EQ(f->getSteps()[i].time, 600.0 * i);
    EXPECT_DOUBLE_EQ(f->getDisplayTime(), 600);
    EXPECT_EQ(f->getCoordinateCount(), 2);
    f->load(kyrx::Time(0));
    EXPECT_FLOAT_EQ((*f->getSteps()[0].positions)[1][2], 0) << "two coordinates: z 0 in the scene";
}

TEST_F(FlowFiles, GroupsTakeEveryNthDrogueAndThoseInsideBoxes)
{
    // Drogue d starts at (d, 2 d); the last group that selects a drogue wins.
    Flow* f = flow(tracks(2, 10, 2, "0, 5"),
                   "<Object type='Flow' headcolor='1 0 0 1' tailcolor='0 0 1 0.5'>"
                   "<Highlight/><Highlight step='3' headcolor='0 1 0 1'/>"
                   "<BBox name='one' west='2.5' east='3.5' south='5' north='7' headcolor='1 1 0'/>"
                   "<Highlight step='9'/><Other/></Object>");
    ASSERT_TRUE(f);
    // The first highlight without a step takes every tenth drogue.
    const std::vector<unsigned> expected = {4, 0, 0, 3, 0, 0, 2, 0, 0, 4};
    EXPECT_EQ(f->getGroupOfDrogue(), expected);
    ASSERT_EQ(f->getColorGroups().size(), 5u);
    EXPECT_FLOAT_EQ(f->getColorGroups()[0].tailColor[2], 1);
    EXPECT_FLOAT_EQ(f->getColorGroups()[0].tailColor[3], 0.5f);
    EXPECT_FLOAT_EQ(f->getColorGroups()[2].headColor[0], 0);
    // An incomplete colour keeps what it read before the fault.
    EXPECT_FLOAT_EQ(f->getColorGroups()[3].headColor[1], 1);
    EXPECT_FLOAT_EQ(f->getColorGroups()[3].headColor[2], 0);
    EXPECT_FLOAT_EQ(f->getColorGroups()[3].headColor[3], 1);
}

TEST_F(FlowFiles, AStepTooLargeForAWholeNumberIsRefused)
{
    ReportCatcher caught;
    Flow* f = flow(tracks(2, 10, 2, "0, 5"), "<Object type='Flow'><Highlight step='99999999999'/></Object>");
    ASSERT_TRUE(f);
    // The highlight keeps the default step: every tenth drogue.
    const std::vector<unsigned> expected = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(f->getGroupOfDrogue(), expected);
    EXPECT_EQ(caught.count("Flow: step=\"99999999999\" is not a whole number from -2147483648 to 2147483647"), 1)
        << caught.all();
}

TEST_F(FlowFiles, TheRampRunsFromHeadToTailOverTheDisplayTime)
{
    Flow* f = flow(tracks(3, 1, 3, "0, 1024, 2048"),
                   "<Object type='Flow' displayTime='512' headcolor='1 0 0 1' tailcolor='0 0 1 0.2'/>");
    ASSERT_TRUE(f);
    f->load(kyrx::Time(2048));
    ASSERT_DOUBLE_EQ(f->getWindowSpan(), 1024);
    Flow::ColorGroup group;
    group.headColor = f->getColorGroups()[0].headColor;
    group.tailColor = f->getColorGroups()[0].tailColor;
    // Texel k stands for 1024 + k / 2; now is 1800.
    f->fillRamp(group, 1800);
    const auto* texel = group.ramp.GetRow(0);
    const struct {
        int k, r, g, b, a;
    } cases[] = {
        {1552, 255, 0, 0, 255}, // now: the head colour
        {528, 0, 0, 255, 51},   // one display time back: the tail colour
        {1040, 127, 0, 127, 153},
        {526, 0, 0, 0, 0},  // older
        {1554, 0, 0, 0, 0}, // newer
    };
    for (const auto& c : cases) {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(&texel[c.k]);
        EXPECT_NEAR(p[0], c.r, 1) << c.k;
        EXPECT_NEAR(p[1], c.g, 1) << c.k;
        EXPECT_NEAR(p[2], c.b, 1) << c.k;
        EXPECT_NEAR(p[3], c.a, 1) << c.k;
    }
}

TEST_F(FlowFiles, FilesWithoutDrogueTracksAreRefusedWithAMessage)
{
    const struct {
        std::string cdl, element, message, kind = "classic";
    } cases[] = {
        {tracks(2, 1, 3, "0, 1"), "<Object type='Flow' variable='Floats'/>", "Flow: problem with variable"},
        {"", "<Object type='Flow'/>", "Flow: "},
        {tracks(2, 1, 4, "0, 1"), "<Object type='Flow'/>", "Flow: dimension Coordinate must be 2 or 3, not 4"},
        {"netcdf f {\ndimensions: Time = 2 ; Count = 1 ;\nvariables: double Drogues(Time, Count) ;\n"
         "double Time(Time) ;\ndata: Drogues = 1, 2 ; Time = 0, 1 ;\n}\n",
         "<Object type='Flow'/>", "Flow: Invalid Dimension"},
        {"netcdf f {\ndimensions: Time = 2 ; Count = 1 ; Coordinate = 2 ; Other = 3 ;\n"
         "variables: double Drogues(Time, Other, Coordinate) ;\ndouble Time(Time) ;\n"
         "data: Drogues = 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 ; Time = 0, 1 ;\n}\n",
         "<Object type='Flow'/>", "Flow: variable Drogues is not shaped (Time, Count, Coordinate)"},
        {tracks(2, 1, 2, ""), "<Object type='Flow'/>", ""}, // with Timestep: accepted
        {"netcdf f {\ndimensions: Time = 2 ; Count = 1 ; Coordinate = 2 ;\n"
         "variables: double Drogues(Time, Count, Coordinate) ;\n"
         "data: Drogues = 1, 2, 3, 4 ;\n}\n",
         "<Object type='Flow'/>", "Flow: Invalid Component"},
        {tracks(3, 1, 2, "0, 20, 10"), "<Object type='Flow'/>", "Flow: the step times do not increase"},
        // Text would read as the code of its first character.
        {"netcdf f {\ndimensions: Time = 2 ; Count = 1 ; Coordinate = 2 ;\n"
         "variables: double Drogues(Time, Count, Coordinate) ; Drogues:Timestep = \"600\" ;\n"
         "data: Drogues = 1, 2, 3, 4 ;\n}\n",
         "<Object type='Flow'/>", "Flow: the attribute Timestep of variable Drogues is text, not a number"},
        // A few kilobytes of netCDF-4 declaring two billion steps.
        {"netcdf f {\ndimensions: Time = 2000000000 ; Count = 1 ; Coordinate = 2 ;\n"
         "variables: double Drogues(Time, Count, Coordinate) ; double Time(Time) ;\n}\n",
         "<Object type='Flow'/>", "Flow: 2000000000 time steps of 1 drogues do not fit in memory", "nc4"},
    };
    for (const auto& c : cases) {
        ReportCatcher messages;
        Flow* f = flow(c.cdl, c.element, c.kind);
        if (c.message.empty()) {
            EXPECT_TRUE(f) << c.cdl << messages.all();
            continue;
        }
        EXPECT_FALSE(f) << c.cdl;
        EXPECT_EQ(messages.count(c.message), 1) << c.cdl << "\n--- " << messages.all();
    }
}

namespace {

class FlowDrawing : public kyrx::test::GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        installObjectTypes();
    }
    // The flow of the element over a file made from the CDL; null when the
    // flow refused it.
    std::unique_ptr<Flow> load(const std::string& cdl, const std::string& element)
    {
        folder.write("f.cdl", cdl);
        const std::string command = "cd '" + folder.path().string() + "' && ncgen -o f.nc f.cdl";
        EXPECT_EQ(std::system(command.c_str()), 0);
        kyrx::netcdf::File file(folder / "f.nc");
        kyrx::xml::Doc doc;
        doc.Parse(element);
        std::unique_ptr<Flow> flow(dynamic_cast<Flow*>(Object::createFromClassname("Flow")));
        if (!flow->LoadXML(doc.GetFirstNode(), folder.path(), file)) flow.release();
        return flow;
    }

    kyrx::test::TempFolder folder{"kyflowgl"};
};

// The line segments drawn, as pairs of window points (x, y).
std::vector<std::vector<float>> segments(Flow& flow)
{
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(-10, 90, -10, 90, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glViewport(0, 0, 100, 100);
    std::vector<GLfloat> buffer(1 << 16);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_2D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    flow.DrawLowRes(0, DrawContext());
    const int n = glRenderMode(GL_RENDER);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    std::vector<std::vector<float>> out;
    for (int i = 0; i < n;) {
        const int token = static_cast<int>(buffer[i++]);
        if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
            out.push_back({buffer[i], buffer[i + 1], buffer[i + 2], buffer[i + 3]});
            i += 4;
        } else if (token == GL_PASS_THROUGH_TOKEN) {
            ++i;
        } else {
            ADD_FAILURE() << "token " << token;
            break;
        }
    }
    return out;
}

} // namespace

TEST_F(FlowDrawing, EveryDrogueOfEveryGroupDrawsItsTrailThroughTheWindow)
{
    // Four drogues 10 apart in y moving 10 east per step; drogue 1 in a
    // group of its own.
    std::unique_ptr<Flow> flow = load(tracks(5, 4, 2, "0, 10, 20, 30, 40"),
                                      "<Object type='Flow' displayTime='10'><BBox west='0' east='2' south='1' "
                                      "north='3'/></Object>");
    ASSERT_TRUE(flow);
    flow->Idle(25);
    // Steps 10, 20 and 30: two segments a drogue, drawn in colour and then
    // once more for depth.
    const auto drawn = segments(*flow);
    ASSERT_EQ(drawn.size(), 4u * 2 * 2);
    std::vector<float> heights;
    for (const auto& s : drawn) heights.push_back(s[1]);
    std::sort(heights.begin(), heights.end());
    heights.erase(std::unique(heights.begin(), heights.end()), heights.end());
    ASSERT_EQ(heights.size(), 4u) << "one trail a drogue";
    for (int d = 0; d < 4; ++d) EXPECT_NEAR(heights[d], 10 + 2 * d * 1, 0.01) << d;

    // A window of one step draws nothing.
    flow->Idle(-100);
    EXPECT_TRUE(segments(*flow).empty());
}

// Drogue tracks as netCDF writers pack them: positions stored as shorts
// with scale_factor and add_offset, a drogue not yet released (or lost)
// marked by the _FillValue, and step times packed as integers. The
// positions and times unpack; a trail breaks where its drogue has no
// position, instead of running out to the stored mark.
TEST_F(FlowDrawing, PackedTracksUnpackAndTrailsBreakWhereADrogueHasNoPosition)
{
    std::unique_ptr<Flow> flow =
        load("netcdf f {\ndimensions: Time = 4 ; Count = 2 ; Coordinate = 2 ;\nvariables:\n"
             "  short Drogues(Time, Count, Coordinate) ;\n"
             "    Drogues:scale_factor = 0.5 ; Drogues:add_offset = 100. ; Drogues:_FillValue = -32767s ;\n"
             "  int Time(Time) ; Time:scale_factor = 10. ;\n"
             "data:\n  Drogues = 0, 0, 0, 20,  20, 0, _, _,  40, 0, 40, 20,  60, 0, 60, 20 ;\n"
             "  Time = 0, 1, 2, 3 ;\n}\n",
             "<Object type='Flow' displayTime='30'/>");
    ASSERT_TRUE(flow);
    ASSERT_EQ(flow->getSteps().size(), 4u);
    EXPECT_DOUBLE_EQ(flow->getSteps()[3].time, 30);
    // Drogue 0 starts at (100, 100), drogue 1 10 north of it.
    EXPECT_DOUBLE_EQ(flow->GetPosition(0), 100);
    EXPECT_DOUBLE_EQ(flow->GetPosition(1), 100);
    flow->Idle(30);
    ASSERT_EQ(flow->getWindow().second - flow->getWindow().first, 4u);
    const auto& second = *flow->getSteps()[1].positions;
    EXPECT_FLOAT_EQ(second[0][0], 10);
    EXPECT_TRUE(std::isnan(second[1][0])) << "drogue 1 has no position at the second step";
    // Drogue 0: three segments along y = 0; drogue 1: only the one between
    // its last two positions along y = 10; each drawn in colour and for depth.
    const auto drawn = segments(*flow);
    ASSERT_EQ(drawn.size(), 4u * 2);
    int south = 0, north = 0;
    for (const auto& s : drawn) {
        EXPECT_EQ(s[1], s[3]) << "segments run east";
        if (std::fabs(s[1] - 10) < 0.01) ++south;
        if (std::fabs(s[1] - 20) < 0.01) {
            ++north;
            EXPECT_NEAR(std::min(s[0], s[2]), 30, 0.01);
            EXPECT_NEAR(std::max(s[0], s[2]), 40, 0.01);
        }
    }
    EXPECT_EQ(south, 6);
    EXPECT_EQ(north, 2);
}

// A first drogue without a position at the first step (an unwritten value)
// leaves the object at the next drogue's position, not at the library's
// fill, which would leave no precision for the relative positions.
TEST_F(FlowFiles, TheObjectStandsAtTheFirstDrogueThatHasAPosition)
{
    Flow* f = flow("netcdf f {\ndimensions: Time = 2 ; Count = 2 ; Coordinate = 3 ;\n"
                   "variables: double Drogues(Time, Count, Coordinate) ; double Time(Time) ;\n"
                   "data: Drogues = _, _, _, 500, 600, -5, 1, 2, 3, 510, 600, -5 ; Time = 0, 10 ;\n}\n");
    ASSERT_TRUE(f);
    EXPECT_DOUBLE_EQ(f->GetPosition(0), 500);
    EXPECT_DOUBLE_EQ(f->GetPosition(1), 600);
    EXPECT_DOUBLE_EQ(f->GetPosition(2), -5);
}
