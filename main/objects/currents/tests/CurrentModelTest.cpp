// Current models read from netCDF files made with ncgen: the model and its
// layers, the interpolated field beside SciPy's, heights, time steps, the
// Tcl words, and the drift paths of floaters.
#include "objects/currents/Current.h"
#include "objects/currents/CurrentLayer.h"
#include "objects/currents/Floater.h"

#include "objects/currents/tests/CurrentFixtures.h"
#include "testsupport/ObjectTestSupport.h"
#include "testsupport/ReportCatcher.h"

#include "kyrx/testsupport/CommandOutput.h"
#include "kyrx/testsupport/OffscreenContext.h"
#include "kyrx/XmlDoc.h"
#include "kyrx/image/PictureSizeLimit.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

class CurrentModel : public ObjectFixture {
protected:
    boost::filesystem::path make(const std::string& cdl, const std::string& kind = "classic")
    {
        const boost::filesystem::path source = write("m.cdl", cdl);
        const boost::filesystem::path target = dir / ("m" + std::to_string(++made) + ".nc");
        const std::string command = "ncgen -k " + kind + " -o '" + target.string() + "' '" + source.string() + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return target;
    }

    // The model of the element's text, read with the file; null when it
    // destroyed itself.
    Current* load(const std::string& element, const boost::filesystem::path& file)
    {
        doc.reset(new kyrx::xml::Doc);
        doc->Parse(element);
        Current* model = new Current;
        Object* loaded = model->LoadXML(doc->GetFirstNode("Object"), dir, kyrx::netcdf::File(file));
        if (loaded) owned.emplace_back(model);
        return static_cast<Current*>(loaded);
    }

    static std::vector<CurrentLayer*> layers(Current* model)
    {
        std::vector<CurrentLayer*> found;
        if (model->Reset() != 0) return found;
        for (Object* child = model->GetObjectPtr(); child; child = model->Next())
            found.push_back(dynamic_cast<CurrentLayer*>(child));
        return found;
    }

    std::unique_ptr<kyrx::xml::Doc> doc;
    std::vector<std::unique_ptr<Current>> owned;
    int made = 0;
};

const char* const sigmaElement = "<Object type='Current' hassigma='yes' hastides='true' surface='depth' scale='50'>"
                                 "<Layer index='1' headColor='1 0 0' tailColor='0 0 1'/>"
                                 "<Layer index='2' displayType='Streaks' label='mine'/>"
                                 "<Layer index='3'/></Object>";

TEST_F(CurrentModel, LayersReadTheirLevelWithLabelsHeightsAndMissingCells)
{
    ReportCatcher said;
    Current* model = load(sigmaElement, make(sigmaModel()));
    ASSERT_TRUE(model);
    EXPECT_EQ(model->GetLabel(), "Current");
    EXPECT_EQ(model->getNumSigma(), 3);
    EXPECT_NE(said.all().find("CurrentLayer: index 3 is not below the model's 3 sigma levels"), std::string::npos)
        << said.all();
    std::vector<CurrentLayer*> found = layers(model);
    ASSERT_EQ(found.size(), 2u) << "the layer past the last level is dropped";
    CurrentLayer* quarter = found[0];
    CurrentLayer* bottom = found[1];
    // Labels are address names: the point of "Sigma_0.250000" becomes "_".
    EXPECT_EQ(quarter->GetLabel(), "Sigma_0_250000");
    EXPECT_EQ(bottom->GetLabel(), "Sigma_1_000000") << "the level's label replaces the element's";
    EXPECT_EQ(bottom->getDisplayType(), CurrentLayer::Arrows) << "display types are matched with their case";
    EXPECT_EQ(quarter->getScale(), 50);
    EXPECT_EQ(quarter->GetPosition(0), 1000);
    EXPECT_EQ(quarter->GetPosition(2), 5);
    EXPECT_EQ(quarter->GetBoundingBox().east - quarter->GetBoundingBox().west, 300);
    EXPECT_EQ(quarter->GetBoundingBox().end, 1600);
    // The ramp runs from the tail colour to the head colour.
    EXPECT_EQ(quarter->getRampColor(0)[2], 1);
    EXPECT_EQ(quarter->getRampColor(7)[0], 1);
    EXPECT_NEAR(quarter->getRampColor(3)[0], 3.0 / 7, 1e-6);

    const CurrentField& f = quarter->getField();
    EXPECT_EQ(f.uAt(0, 1, 1), 0) << "-999 marks a cell without data";
    EXPECT_EQ(f.vAt(1, 2, 0), 0);
    EXPECT_EQ(f.uAt(1, 0, 2), -999.5f) << "only exactly -999 is no data";
    EXPECT_FLOAT_EQ(f.uAt(1, 2, 1), uOf(1, 1, 2, 1));
    EXPECT_FLOAT_EQ(bottom->getField().uAt(0, 1, 1), uOf(0, 2, 1, 1));

    // Heights: sigma 0 on the tide, 1 on the bottom, the object's z added.
    struct HeightCase {
        CurrentLayer* layer;
        int row, col, step;
        float z;
    } heights[] = {
        {quarter, 0, 0, 0, 6 + 0.25f * (-5 - 6)},
        {quarter, 1, 1, 1, 9 + 0.25f * (-45 - 9)},
        {bottom, 2, 2, 0, -85},
    };
    for (const HeightCase& h : heights)
        EXPECT_FLOAT_EQ(h.layer->getZ(h.row, h.col, h.step), h.z) << h.row << " " << h.col << " " << h.step;
    // Points: truncated toward zero, so just before the grid is still row 0.
    EXPECT_FLOAT_EQ(quarter->getZ(-50.0f, -50.0f, 0, false), quarter->getZ(0, 0, 0));
    EXPECT_FLOAT_EQ(quarter->getZ(2150.0f, 1250.0f, 1, true), quarter->getZ(1, 2, 1));
    EXPECT_EQ(quarter->getZ(-150.0f, 50.0f, 0, false), 0);
    EXPECT_EQ(quarter->getZ(2000.0f, 1300.0f, 1000.0), 0) << "past the last column";
    float u = 1, v = 1;
    EXPECT_FALSE(quarter->getInterpolatedCurrent(950.0f, 2050.0f, 1000.0, u, v)) << "floor: before the grid";
    EXPECT_EQ(u, 0);
}


TEST_F(CurrentModel, ALayerIndexTooLargeForAWholeNumberIsRefused)
{
    ReportCatcher said;
    load("<Object type='Current' hassigma='yes' hastides='true' surface='depth'>"
         "<Layer index='99999999999' label='big'/></Object>",
         make(sigmaModel()));
    EXPECT_NE(said.all().find("CurrentLayer index \"99999999999\" is not a whole number from -2147483648 to "
                              "2147483647; ignored\n"),
              std::string::npos)
        << said.all();
    // No level is read for the number: the layer keeps its default index.
    EXPECT_EQ(said.all().find("is not below the model's"), std::string::npos) << said.all();
}
TEST_F(CurrentModel, TheFieldAgreesWithSciPysRegularGridInterpolator)
{
    const boost::filesystem::path file = make(sigmaModel());
    Current* model = load(sigmaElement, file);
    ASSERT_TRUE(model);
    CurrentLayer* layer = layers(model)[0];
    std::vector<std::array<double, 3>> points = {
        {1000, 2000, 1000}, // the first corner at the first time
        {1200, 2200, 1600}, // the last corner: the last row and column start no cell
        {1199.999, 2199.999, 1600},
        {1100, 2100, 1300},  // the -999 cell
        {1150, 2050, 1601},  // a second after the last time
        {1150, 2050, 999.5}, // before the first
        {1050, 2200, 1200},  // on the last row
    };
    std::mt19937 random(7);
    std::uniform_real_distribution<double> x(940, 1260), y(1940, 2260), t(990, 1610);
    for (int i = 0; i < 300; ++i) points.push_back({x(random), y(random), t(random)});
    const boost::filesystem::path input = write("points.txt", [&] {
        std::ostringstream out;
        out.precision(17);
        for (const auto& p : points) out << p[0] << " " << p[1] << " " << p[2] << "\n";
        return out.str();
    }());
    const std::string python = access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
    int status = 0;
    const std::string text = kyrx::test::commandOutput(python + " " KYRX_TEST_SOURCE_DIR "/current_interpolation.py '" +
                                                           file.string() + "' 1 1000 2000 < '" + input.string() + "' 2>&1",
                                                       &status);
    ASSERT_EQ(status, 0) << "the reference needs python3 with SciPy (Debian package python3-scipy): " << text;
    std::istringstream lines(text);
    int inside = 0, onEdge = 0;
    for (const auto& p : points) {
        std::string line;
        ASSERT_TRUE(std::getline(lines, line)) << text;
        double u = 7, v = 7;
        const bool ours = layer->getInterpolatedCurrent(p[0], p[1], p[2], u, v);
        const bool lastRowOrColumn = p[0] == 1200 || p[1] == 2200;
        if (line == "none" || lastRowOrColumn) {
            EXPECT_FALSE(ours) << p[0] << " " << p[1] << " " << p[2];
            EXPECT_EQ(u, 0);
            EXPECT_EQ(v, 0);
            onEdge += line != "none";
            continue;
        }
        ASSERT_TRUE(ours) << p[0] << " " << p[1] << " " << p[2];
        double ru = 0, rv = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "%lf %lf", &ru, &rv), 2) << line;
        EXPECT_NEAR(u, ru, 1e-9) << p[0] << " " << p[1] << " " << p[2];
        EXPECT_NEAR(v, rv, 1e-9) << p[0] << " " << p[1] << " " << p[2];
        ++inside;
    }
    EXPECT_GT(inside, 100);
    EXPECT_EQ(onEdge, 2) << "SciPy's grid is closed at its far edges, the layer's is not";
    // The float form rounds the same answer.
    float fu = 0, fv = 0;
    double du = 0, dv = 0;
    ASSERT_TRUE(layer->getInterpolatedCurrent(1123.5f, 2077.25f, 1234.5, fu, fv));
    layer->getInterpolatedCurrent(1123.5, 2077.25, 1234.5, du, dv);
    EXPECT_EQ(fu, static_cast<float>(du));
    EXPECT_EQ(fv, static_cast<float>(dv));
}

// Points and times far off, huge, infinite or not numbers give no
// velocity and no height, along either axis; the last row and column keep
// their heights but are no base of a velocity cell.
TEST_F(CurrentModel, FarHugeAndNonNumericPointsHaveNoVelocityOrHeight)
{
    Current* model = load(sigmaElement, make(sigmaModel()));
    ASSERT_TRUE(model);
    CurrentLayer* layer = layers(model).at(0);
    const float inf = INFINITY, nan = NAN;
    // The grid: 3 x 3 cells of 100 from (1000, 2000); v is the distance
    // from the origin along one axis, the other stays at 50.
    struct Case {
        float v;
        int cell; // the row or column of the height, -1 for none
        bool velocity;
    } cases[] = {
        {1e20f, -1, false}, {-1e20f, -1, false}, {inf, -1, false}, {-inf, -1, false},
        {nan, -1, false},   {3e10f, -1, false},  {300.5f, -1, false}, // past the last cell
        {250, 2, false},    {200, 2, false},                         // in the last cell, on the last node
        {150, 1, true},
    };
    for (const Case& c : cases)
        for (int axis = 0; axis < 2; ++axis) {
            const float x = 1000 + (axis == 0 ? c.v : 50), y = 2000 + (axis == 0 ? 50 : c.v);
            const float want = c.cell < 0 ? 0 : layer->getZ(axis == 0 ? 0 : c.cell, axis == 0 ? c.cell : 0, 0);
            EXPECT_EQ(layer->getZ(y, x, 0, true), want) << x << " " << y;
            float u = 1, v = 1;
            EXPECT_EQ(layer->getInterpolatedCurrent(x, y, 1000.0, u, v), c.velocity) << x << " " << y;
            if (!c.velocity) {
                EXPECT_EQ(u, 0) << x << " " << y;
            }
        }
    float u = 1, v = 1;
    for (double t : {1e20, -1e20, static_cast<double>(inf), static_cast<double>(-inf), static_cast<double>(nan)})
        EXPECT_FALSE(layer->getInterpolatedCurrent(1050.0f, 2050.0f, t, u, v)) << t;
}

// Velocities that are no numbers, written as NaN or left at a _FillValue
// of NaN, count as cells without data, with one message for the file.
TEST_F(CurrentModel, VelocitiesThatAreNoNumbersAreCellsWithoutDataWithOneMessage)
{
    ReportCatcher said;
    const boost::filesystem::path file = make(nanModel());
    Current* model = load("<Object type='Current'><Layer/><Layer/></Object>", file);
    ASSERT_TRUE(model);
    const std::string message = "Current: 68 of the 128 velocity values of " + file.filename().string() +
        " are not numbers: they count as cells without data";
    EXPECT_EQ(said.count(message), 1) << said.all();
    std::vector<CurrentLayer*> found = layers(model);
    ASSERT_EQ(found.size(), 2u);
    const CurrentField& f = found[0]->getField();
    EXPECT_EQ(f.uAt(0, 1, 1), 0);
    EXPECT_EQ(f.vAt(1, 3, 3), 0);
    EXPECT_FLOAT_EQ(f.uAt(0, 1, 0), 0.1f);
    // Beside a cell without data the field blends towards 0, never NaN.
    double u = NAN, v = NAN;
    ASSERT_TRUE(f.velocityAt(150, 150, 0, u, v));
    EXPECT_NEAR(u, 0.075, 1e-6);
    EXPECT_EQ(v, 0);

    ReportCatcher quiet;
    ASSERT_TRUE(load("<Object type='Current'><Layer/></Object>", make(flatModel())));
    EXPECT_EQ(quiet.all().find("are not numbers"), std::string::npos) << quiet.all();
}

// A model packed into shorts as CF writers pack them (tests/data/netcdf,
// made with ncgen from the CDL beside it): its velocities are those GDAL
// unpacks (gdal_translate -unscale), and the cells its _FillValue and
// missing_value mark are without data, as are the unwritten cells of v,
// which has no _FillValue and so holds the library's fill of shorts there
// (GDAL, which knows only the missing_value, reads those as -16.6335).
TEST_F(CurrentModel, PackedVelocitiesUnpackAndTheirFillsAreCellsWithoutData)
{
    ReportCatcher said;
    Current* model = load("<Object type='Current'><Layer/></Object>",
                          boost::filesystem::path(KYRX_TESTDATA) / "netcdf" / "packed_current.kyn");
    ASSERT_TRUE(model) << said.all();
    std::vector<CurrentLayer*> found = layers(model);
    ASSERT_EQ(found.size(), 1u);
    const CurrentField& f = found[0]->getField();
    // [step][row][column]; 0 where the cell has no data.
    const double u[2][3][4] = {{{0.25, 0.25, 0.25, 0.25}, {0.25, 0.25, 0, 0}, {0, 0, 0, 0}},
                               {{0.3, -0.125, 1.5, 0}, {0.3, -0.125, 0, 0}, {0, 0, 0, 0}}};
    const double v[2][3][4] = {{{0.1, 0.1, 0.1, 0.1}, {0.1, 0.1, 0, 0}, {0, 0, 0, 0}},
                               {{1.19e-8, -0.25, 0.25, 0.05}, {1.19e-8, -0.25, 0, 0}, {0, 0, 0, 0}}};
    for (int t = 0; t < 2; ++t)
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c) {
                EXPECT_NEAR(f.uAt(t, r, c), u[t][r][c], 1e-6) << "u " << t << " " << r << " " << c;
                EXPECT_NEAR(f.vAt(t, r, c), v[t][r][c], 1e-6) << "v " << t << " " << r << " " << c;
            }
    EXPECT_EQ(said.all().find("are not numbers"), std::string::npos) << said.all();
}

// Tides and a bottom grid packed into shorts place the levels at their
// unpacked heights; their filled and unwritten cells lie at the model's
// height (0).
TEST_F(CurrentModel, PackedTidesAndBottomsGiveTheLevelsTheirHeights)
{
    Current* model = load("<Object type='Current' hassigma='yes' hastides='yes' surface='depth'>"
                          "<Layer index='0'/><Layer index='1'/></Object>",
                          make(R"(netcdf levels {
dimensions: time = 2 ; sigma = 2 ; row = 2 ; col = 2 ;
variables:
  double time(time) ;
  float sigma(sigma) ;
  short tides(time, row, col) ; tides:scale_factor = 0.01 ; tides:_FillValue = -32767s ;
  short depth(row, col) ; depth:scale_factor = 0.1 ; depth:add_offset = -100. ;
  float u(time, sigma, row, col) ;
  float v(time, sigma, row, col) ;
:localx = 0. ; :localy = 0. ; :localz = 0. ; :cellsize = 10.f ;
data:
  time = 0, 600 ;
  sigma = 0, 1 ;
  tides = 150, -25, _, 100, 200, -50, _, 0 ;
  depth = 500, 250, _, 0 ;
  u = 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1 ;
  v = 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 ;
}
)"));
    ASSERT_TRUE(model);
    std::vector<CurrentLayer*> found = layers(model);
    ASSERT_EQ(found.size(), 2u);
    struct {
        int layer, row, col, step;
        float z;
    } cases[] = {
        {0, 0, 0, 0, 1.5f}, {0, 0, 1, 0, -0.25f}, {0, 1, 0, 0, 0}, {0, 1, 1, 0, 1}, {0, 0, 0, 1, 2},
        {1, 0, 0, 0, -50},  {1, 0, 1, 1, -75},    {1, 1, 0, 0, 0}, {1, 1, 1, 0, -100},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(found[c.layer]->getZ(c.row, c.col, c.step), c.z, 1e-5)
            << "level " << c.layer << ", " << c.row << " " << c.col << " " << c.step;
}

// A model whose time axis is packed into ints (minutes after an epoch in
// seconds) and whose sigma levels are packed into shorts: the model and
// its layers have the unpacked times to the second, the levels their
// unpacked sigma values, and a level whose value is a fill loads no layer.
// A time step whose time is a fill fails the model.
TEST_F(CurrentModel, PackedTimesAndSigmaLevelsUnpack)
{
    const std::string cdl = R"(netcdf packed {
dimensions: time = 3 ; sigma = 3 ; row = 2 ; col = 2 ;
variables:
  int time(time) ; time:scale_factor = 60. ; time:add_offset = 1767225600. ; time:_FillValue = -1 ;
  short sigma(sigma) ; sigma:scale_factor = 0.001f ; sigma:_FillValue = -32767s ;
  float tides(time, row, col) ;
  float depth(row, col) ;
  float u(time, sigma, row, col) ;
  float v(time, sigma, row, col) ;
:localx = 0. ; :localy = 0. ; :localz = 0. ; :cellsize = 10.f ;
data:
  time = 0, 10, 25 ;
  sigma = 0, 250, _ ;
  tides = 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2 ;
  depth = -18, -18, -18, -18 ;
}
)";
    ReportCatcher said;
    Current* model = load("<Object type='Current' hassigma='yes' hastides='yes' surface='depth'>"
                          "<Layer index='0'/><Layer index='1'/><Layer index='2'/></Object>",
                          make(cdl));
    ASSERT_TRUE(model) << said.all();
    const std::vector<double> times{1767225600, 1767226200, 1767227100};
    EXPECT_EQ(model->getTimes(), times);
    EXPECT_EQ(model->GetBoundingBox().start, times.front());
    EXPECT_EQ(model->GetBoundingBox().end, times.back());
    EXPECT_FLOAT_EQ(model->getSigma(1), 0.25f);
    EXPECT_NE(said.errors.find("CurrentLayer: sigma level 2 of the model has no value"), std::string::npos)
        << said.all();
    std::vector<CurrentLayer*> found = layers(model);
    ASSERT_EQ(found.size(), 2u) << "the level without a value loads no layer";
    EXPECT_EQ(found[1]->GetLabel(), "Sigma_0_250000");
    EXPECT_EQ(found[1]->getField().getTimes(), times);
    EXPECT_FLOAT_EQ(found[1]->getZ(0, 0, 1), 2 + 0.25f * (-18 - 2));
    EXPECT_EQ(found[1]->getTimestep(1767226799), 1);

    const std::size_t at = cdl.find("0, 10, 25");
    ASSERT_NE(at, std::string::npos);
    said.clear();
    EXPECT_FALSE(load("<Object type='Current'/>", make(std::string(cdl).replace(at, 9, "0, _, 25"))));
    EXPECT_NE(said.errors.find("Current: time step 1 of the model has no time"), std::string::npos) << said.all();
}

// Velocities packed with a scale or an offset that is text or no finite
// number would all read as nothing: the model is refused, and the message
// names the variable.
TEST_F(CurrentModel, APackingThatIsNoNumberRefusesTheModel)
{
    const std::string head = R"(netcdf p {
dimensions: time = 1 ; row = 2 ; col = 2 ;
variables:
  double time(time) ;
  short u(time, row, col) ;
  short v(time, row, col) ;
)";
    const std::string data = R"(:localx = 0. ; :localy = 0. ; :localz = 0. ; :cellsize = 10.f ;
data:
  time = 0 ; u = 1, 2, 3, 4 ; v = 1, 2, 3, 4 ;
}
)";
    const struct {
        const char* attributes;
        const char* message;
    } cases[] = {
        {"u:scale_factor = NaN ;", "Current: the scale_factor of the variable \"u\" is nan, not a finite number"},
        {"v:scale_factor = \"0.01\" ;", "Current: the scale_factor of the variable \"v\" is text (\"0.01\"), not a number"},
        {"u:add_offset = Infinity ;", "Current: the add_offset of the variable \"u\" is inf, not a finite number"},
    };
    for (const auto& c : cases) {
        ReportCatcher said;
        EXPECT_FALSE(load("<Object type='Current'><Layer/></Object>", make(head + "  " + c.attributes + "\n" + data)))
            << c.attributes;
        EXPECT_NE(said.errors.find(c.message), std::string::npos) << said.all();
    }
    ReportCatcher said;
    Current* model = load("<Object type='Current'><Layer/></Object>",
                          make(head + "  u:scale_factor = 0.5 ; u:add_offset = 1. ;\n" + data));
    ASSERT_TRUE(model) << said.all();
    ASSERT_EQ(layers(model).size(), 1u);
    EXPECT_FLOAT_EQ(layers(model)[0]->getField().uAt(0, 1, 1), 3) << "4 x 0.5 + 1";
}

TEST(CurrentFieldSteps, TimeStepsAndBracketsFollowTheTimeAxis)
{
    CurrentField field;
    field.assign({10, 20, 20, 30}, 2, 2, 1, std::vector<float>(16, 1), std::vector<float>(16, 2));
    struct Case {
        double time;
        int step, bracket;
    } cases[] = {{5, 0, 0}, {10, 0, 0}, {15, 0, 0}, {20, 2, 0}, {25, 2, 2}, {30, 3, 2}, {99, 3, 2}};
    for (const Case& c : cases) {
        EXPECT_EQ(field.timestep(c.time), c.step) << c.time;
        if (c.time >= 10 && c.time <= 30) {
            EXPECT_EQ(field.bracket(c.time), c.bracket) << c.time;
        }
    }
    double u = 0, v = 0;
    EXPECT_TRUE(field.velocityAt(0.5, 0.5, 20, u, v)) << "equal times blend nothing, divide by nothing";
    EXPECT_EQ(u, 1);
    EXPECT_EQ(v, 2);
    CurrentField single;
    single.assign({10}, 2, 2, 1, {1, 2, 3, 4}, {0, 0, 0, 0});
    EXPECT_TRUE(single.velocityAt(0.5, 0.5, 10, u, v)) << "one step: its own velocity";
    EXPECT_EQ(u, 2.5);
    EXPECT_FALSE(single.velocityAt(0.5, 0.5, 10.5, u, v));
}

TEST_F(CurrentModel, TheModelsTimeIndexAndWordsAskForRedrawsOnlyOnChange)
{
    Current* model = load("<Object type='Current' hassigma='on'/>", make(sigmaModel()));
    ASSERT_TRUE(model);
    EXPECT_TRUE(model->IsEmpty()) << "no Layer children, no layers";
    EventRecorder changes(globalInputMediator);
    const unsigned changed = Scene3D::objectChangedEvent();
    struct Step {
        double time;
        int index, events;
    } steps[] = {{0, 0, 0}, {1000, 0, 0}, {1599, 0, 0}, {1600, 1, 1}, {1700, 1, 1}, {999, 0, 2}, {2000, 1, 3}};
    for (const Step& s : steps) {
        model->Idle(s.time);
        EXPECT_EQ(model->getTimeIndex(), s.index) << s.time;
        EXPECT_EQ(changes.count(changed), s.events) << s.time;
    }
    struct Word {
        std::vector<const char*> words;
        const char* answer;
        int events;
    } words[] = {
        {{"currentDensity"}, "1.500000", 0},
        {{"currentDensity", "0"}, "1.500000", 0},
        {{"currentDensity", "2.25"}, "2.250000", 1},
        {{"lengthType", "1"}, "1", 0},
        {{"lengthType", "0"}, "0", 1},
        {{"showLabels", "258"}, "2", 0},
        {{"showLabels"}, "2", 0},
    };
    for (const Word& w : words) {
        changes.codes.clear();
        ASSERT_EQ(model->perform(static_cast<int>(w.words.size()), const_cast<const char**>(w.words.data()), interp), TCL_OK);
        EXPECT_STREQ(Tcl_GetStringResult(interp), w.answer) << w.words[0];
        EXPECT_EQ(changes.count(changed), w.events) << w.words[0];
    }
    Tcl_ResetResult(interp);
    model->list(interp);
    EXPECT_EQ(std::string(Tcl_GetStringResult(interp)).rfind("currentDensity lengthType showLabels ", 0), 0u);
}

// The longest line a layer draws, in pixels of a 256-pixel view of 2000 by
// 2000 scene units about the origin (a line past the view ends at its edge).
double longestArrow(CurrentLayer& layer)
{
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(-1000, 1000, -1000, 1000, -1000, 1000);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    std::vector<GLfloat> buffer(1 << 16);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    layer.DrawLowRes(1, DrawContext());
    const GLint n = glRenderMode(GL_RENDER);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    double longest = 0;
    for (GLint i = 0; i < n;) {
        const int token = static_cast<int>(buffer[i++]);
        if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
            longest = std::max(longest, static_cast<double>(std::hypot(buffer[i + 3] - buffer[i], buffer[i + 4] - buffer[i + 1])));
            i += 6;
        } else if (token == GL_POINT_TOKEN) {
            i += 3;
        } else if (token == GL_POLYGON_TOKEN) {
            i += 1 + 3 * static_cast<int>(buffer[i]);
        } else if (token == GL_PASS_THROUGH_TOKEN) {
            ++i;
        } else {
            break;
        }
    }
    return longest;
}

// Between two steps the arrows blend them; before the model's first time
// they show the first step and after its last the last, however far the
// scene's time lies outside the model's.
TEST_F(CurrentModel, ArrowsOutsideTheModelsTimesShowItsFirstOrLastStep)
{
    kyrx::test::OffscreenContext& context = kyrx::test::OffscreenContext::Default();
    ASSERT_TRUE(context.valid() && context.makeCurrent()) << context.error();
    Current* model = load("<Object type='Current'><Layer scale='1000'/></Object>", make(flatModel()));
    ASSERT_TRUE(model);
    const std::vector<CurrentLayer*> found = layers(model);
    ASSERT_EQ(found.size(), 1u);
    // A pixel is 7.8125 scene units; u is 0 then 0.2, v 0.05 throughout.
    const double pixels = 1000 / 7.8125;
    const struct {
        double time;
        double u;
    } cases[] = {{-1e9, 0}, {-1, 0}, {0, 0}, {500, 0.1}, {1000, 0.2}, {1e9, 0.2}};
    for (const auto& c : cases) {
        model->Idle(c.time);
        EXPECT_NEAR(longestArrow(*found[0]), std::hypot(c.u, 0.05) * pixels, 0.5) << "at " << c.time;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(CurrentModel, TruthWordsSwitchLevelsOnAndAMissingNameFailsTheModel)
{
    const boost::filesystem::path file = make(sigmaModel());
    struct Case {
        const char* attribute;
        int levels;
    } cases[] = {{"hassigma='YES'", 3}, {"hassigma='t'", 3}, {"hassigma='1'", 3}, {"hassigma='y'", 3}, {"hassigma='nope'", 0}, {"", 0}};
    for (const Case& c : cases) {
        Current* model = load(std::string("<Object type='Current' ") + c.attribute + "/>", file);
        ASSERT_TRUE(model) << c.attribute;
        EXPECT_EQ(model->getNumSigma(), c.levels) << c.attribute;
        EXPECT_FALSE(model->hasTides());
    }
    ReportCatcher said;
    EXPECT_FALSE(load(sigmaElement, make(sigmaModel("v"))));
    EXPECT_NE(said.all().find("Current: "), std::string::npos) << said.all();
    EXPECT_FALSE(load("<Object type='Current' surface='nothing'/>", file));
    EXPECT_FALSE(load("<Object type='Current' hastides='yes'/>", make(flatModel()))) << "no tides variable";
}

// Files of other programs lack what a model reads, or hold it in another
// form: the message starts with the netCDF library's words and names what
// is missing or wrong.
TEST_F(CurrentModel, AFileWithoutAModelNamesWhatIsMissingOrWrong)
{
    auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    const std::string model = sigmaModel();
    std::string thousandSteps = "0";
    for (int i = 1; i < 1000; ++i) thousandSteps += ", " + std::to_string(60 * i);
    const struct {
        const char* what;
        std::string cdl;
        const char* element;
        const char* message;
        const char* kind = "classic"; // of file (ncgen -k)
    } cases[] = {
        {"no time dimension", "netcdf g {\ndimensions: n = 1 ;\nvariables: int n(n) ;\ndata: n = 1 ;\n}\n",
         "<Object type='Current'/>", "Current: Invalid Dimension: the model file has no dimension \"time\""},
        {"no sigma dimension", flatModel(), "<Object type='Current' hassigma='yes'/>",
         "Current: Invalid Dimension: the model file has no dimension \"sigma\""},
        {"no localx", replaced(model, ":localx = 1000. ; ", ""), "<Object type='Current'/>",
         "Current: Invalid Component: the model file has no global attribute \"localx\""},
        {"no cellsize", replaced(model, ":cellsize = 100.f ;", ""), "<Object type='Current'/>",
         "Current: Invalid Component: the model file has no global attribute \"cellsize\""},
        {"text cellsize", replaced(model, ":cellsize = 100.f ;", ":cellsize = \"100\" ;"), "<Object type='Current'/>",
         "Current: Get failed: the global attribute \"cellsize\" of the model file is text, not a number"},
        {"string cellsize", replaced(model, ":cellsize = 100.f ;", "string :cellsize = \"100\" ;"),
         "<Object type='Current'/>",
         "Current: Get failed: the global attribute \"cellsize\" of the model file is text, not a number", "nc4"},
        {"text localz of u", replaced(flatModel(), "u:localz = 0. ;", "u:localz = \"20\" ;"),
         "<Object type='Current'><Layer/></Object>",
         "Current: Get failed: the attribute \"localz\" of \"u\" of the model file is text, not a number"},
        // A few kilobytes of netCDF-4 declaring 8e13 bytes of velocities.
        {"too many cells",
         "netcdf m {\ndimensions: time = 1000 ; row = 100000 ; col = 100000 ;\nvariables:\n"
         "  double time(time) ;\n  float u(time, row, col) ;\n  float v(time, row, col) ;\n"
         ":localx = 0. ; :localy = 0. ; :localz = 0. ; :cellsize = 100.f ;\ndata:\n  time = " + thousandSteps +
             " ;\n}\n",
         "<Object type='Current'><Layer/></Object>",
         "Current: the model's 1000 time steps of 100000 x 100000 cells do not fit in memory", "nc4"},
        {"no v", sigmaModel("v"), sigmaElement, "Current: Invalid variable: the model file has no variable \"v\""},
        {"no surface", model, "<Object type='Current' surface='nothing'/>",
         "Current: Invalid variable: the model file has no variable \"nothing\""},
        {"no tides", flatModel(), "<Object type='Current' hastides='yes'/>",
         "Current: Invalid variable: the model file has no variable \"tides\""},
    };
    for (const auto& c : cases) {
        ReportCatcher said;
        EXPECT_FALSE(load(c.element, make(c.cdl, c.kind))) << c.what;
        EXPECT_NE(said.errors.find(c.message), std::string::npos) << c.what << ": " << said.all();
    }
}

// A netCDF-4 model of a few kilobytes whose grids are never written: its
// tides and surface, and the velocities of a layer, are refused before they
// are allocated when they pass the share of memory that grids read from
// netCDF may take, and load (their cells empty) within it.
TEST_F(CurrentModel, GridsBeyondTheirShareOfMemoryAreRefusedBeforeAllocating)
{
    std::string steps = "0";
    for (int i = 1; i < 10; ++i) steps += ", " + std::to_string(60 * i);
    const boost::filesystem::path file = make("netcdf m {\ndimensions: time = 10 ; row = 100 ; col = 100 ;\nvariables:\n"
                                              "  double time(time) ;\n  float u(time, row, col) ;\n"
                                              "  float v(time, row, col) ;\n  float tides(time, row, col) ;\n"
                                              "  float depth(row, col) ;\n"
                                              ":localx = 0. ; :localy = 0. ; :localz = 0. ; :cellsize = 100.f ;\n"
                                              "data:\n  time = " + steps + " ;\n}\n",
                                              "nc4");
    const char* const tidal = "<Object type='Current' hastides='yes' surface='depth'/>";
    const char* const layered = "<Object type='Current'><Layer/></Object>";
    const struct {
        const char* element;
        std::uint64_t limit;
        const char* message; // empty: it loads
    } cases[] = {
        // Tides and surface: 11 planes of 40000 bytes.
        {tidal, 439999, "Current: the model's tides and surface of 100 x 100 cells do not fit in memory"},
        {tidal, 440000, ""},
        // Both velocities of every step, and its time: 800080 bytes.
        {layered, 800079, "the model's 10 time steps of 100 x 100 cells do not fit in memory"},
        {layered, 800080, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.element) + " " + std::to_string(c.limit));
        kyrx::image::PictureSizeLimit::Set(c.limit);
        ReportCatcher said;
        Current* model = load(c.element, file);
        if (*c.message) {
            EXPECT_FALSE(model);
            EXPECT_NE(said.errors.find(c.message), std::string::npos) << said.all();
        } else {
            EXPECT_TRUE(model) << said.all();
        }
    }
    kyrx::image::PictureSizeLimit::Set(kyrx::image::PictureSizeLimit::Default());
}

TEST_F(CurrentModel, FloatersDriftByForwardEulerStepsThroughTheField)
{
    Current* model = load("<Object type='Current'><Layer/></Object>", make(flatModel()));
    ASSERT_TRUE(model);
    CurrentLayer* layer = layers(model)[0];
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->GetLabel(), "Layer");
    Floater drifter;
    drifter.SetPosition(50, 60, 0);
    drifter.setCurrent(layer, 0);
    ASSERT_EQ(drifter.getTrack().size(), 1000u);
    EXPECT_EQ(drifter.getDt(), 1);
    // u = 0.2 t / 1000 (0.2 as the file's float holds it): the sum of
    // dt × u(i dt) for i = 1 … 999; exact integration would give 99.8.
    const double top = 0.2f, across = 0.05f;
    EXPECT_NEAR(drifter.getTrack()[999][0], top * 499.5, 1e-9);
    EXPECT_NEAR(drifter.getTrack()[999][1], across * 999, 1e-9);
    EXPECT_NEAR(drifter.getTrack()[1][0], top / 1000, 1e-15);
    // Half-way between track points the floater is half-way between them.
    drifter.Idle(500.5);
    Floater::TrackPoint place;
    ASSERT_TRUE(drifter.placeNow(place));
    EXPECT_NEAR(place[0], (drifter.getTrack()[500][0] + drifter.getTrack()[501][0]) / 2, 1e-12);
    drifter.Idle(1000);
    ASSERT_TRUE(drifter.placeNow(place)) << "shown at its end time, inside its track";
    EXPECT_EQ(place[0], drifter.getTrack()[999][0]);
    drifter.Idle(1000.5);
    EXPECT_FALSE(drifter.isShowing());

    Floater outside;
    outside.SetPosition(-500, 60, 0);
    outside.setCurrent(layer, 100);
    EXPECT_EQ(outside.getTrack()[999][0], 0) << "off the grid it stays where it is";
    EXPECT_EQ(outside.getTrack()[999][2], 0);
    Floater late;
    late.SetPosition(50, 60, 0);
    late.setCurrent(layer, 1500);
    EXPECT_LT(late.getDt(), 0);
    late.Idle(1500);
    EXPECT_FALSE(late.isShowing()) << "released after the last time it never shows";
    Floater atEnd;
    atEnd.SetPosition(50, 60, 0);
    atEnd.setCurrent(layer, 1000);
    atEnd.Idle(1000);
    ASSERT_TRUE(atEnd.placeNow(place)) << "released at the last time it rests where it was released";
    EXPECT_EQ(place[0], 0);
    Floater bare;
    bare.Idle(0);
    EXPECT_FALSE(bare.isShowing()) << "a floater without a track shows nothing";
}

} // namespace
