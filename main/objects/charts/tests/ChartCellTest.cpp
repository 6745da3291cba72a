// Chart features placed in the scene, chart layers made from layers in
// memory, and chart cells written by GDAL's S-57 writer and read back:
// their messages, layers, references, brightness word, HTML and scene XML.
#include "objects/charts/tests/ChartTestSupport.h"

#include "objects/charts/S57.h"
#include "objects/charts/S57Layer.h"
#include "objects/charts/S57_buoy.h"
#include "objects/charts/S57_sounding.h"
#include "objects/charts/S57_supplemental.h"
#include "testsupport/S57CellWriter.h"
#include "utilities/DottedAddress.h"
#include "utilities/Report.h"

#include "kyrx/testsupport/TempFolder.h"
#include "kyrx/XmlDoc.h"
#include "kyrx/geo/Projection.h"
#include "kyrx/ogr/DataSource.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

using charttest::made;
using charttest::MemoryCell;

// Expected positions are computed with a projection of the fixture's own, beside the one the
// feature goes through, so the two results can be compared.
class ChartPlacement : public charttest::InfoScene {
protected:
    void useUTM(int zone, bool north)
    {
        kyrx::ogr::SpatialReference utm;
        utm.init();
        utm.SetUTM(zone, north);
        scene->setSpatialReference(utm, true);
        // The source comes first and the scene's reference second. The projection takes latitude
        // before longitude, which is why at() swaps its arguments; the geometry texts in the tests
        // give longitude first.
        projection = kyrx::geo::Projection(cell.wgs84, utm);
    }
    // The projected point (longitude, latitude, z).
    kyrx::Point<double> at(double lon, double lat, double z) { return projection(lat, lon, z); }
    // The class name plays no part here: ProcessGeometry is called directly on a plain S57_object,
    // so any kind of geometry can be tried without a layer.
    std::unique_ptr<S57_object> placed(const std::string& wkt)
    {
        auto f = std::unique_ptr<S57_object>(new S57_object);
        f->ProcessGeometry(cell.feature("LNDARE", {}, wkt).GetGeometry(), cell.wgs84);
        return f;
    }
    MemoryCell cell;
    // Until useUTM is called this is a default projection, so a test without a scene reference
    // must not call at().
    kyrx::geo::Projection projection;
};

// The default tolerance suits projected metres. Coordinates left in degrees need a much smaller
// one, since 0.001 degree of latitude is over 100 metres.
void expectNear(const kyrx::Point<double>& a, const kyrx::Point<double>& b, double tolerance = 1e-3)
{
    EXPECT_NEAR(a[0], b[0], tolerance);
    EXPECT_NEAR(a[1], b[1], tolerance);
    EXPECT_NEAR(a[2], b[2], tolerance);
}

TEST_F(ChartPlacement, GeometriesGoIntoTheScenesReferenceAsOffsetsFromTheFirstVertex)
{
    useUTM(19, true);
    // The outer ring has height 7 and the hole height 3, so the checks can tell their treatment
    // apart: the first is flattened to 0, the second becomes -3.
    auto area = placed("POLYGON Z ((-70.5 42 7,-70.4 42 7,-70.4 42.1 7,-70.5 42 7),(-70.45 42.01 3,-70.44 42.01 3,-70.44 42.02 3,-70.45 42.01 3))");
    EXPECT_TRUE(area->isClosed());
    EXPECT_TRUE(area->isLinear());
    const kyrx::Point<double> origin = at(-70.5, 42, 0);
    expectNear(area->GetPosition(), origin);
    ASSERT_EQ(area->getVertices().size(), 4u);
    // Vertices are offsets from the position, which is the first vertex. The first offset is
    // therefore exactly zero, and so is that of the closing vertex, which repeats it.
    EXPECT_EQ(area->getVertices()[0][0], 0.0f);
    EXPECT_EQ(area->getVertices()[3][1], 0.0f) << "the closing vertex";
    const kyrx::Point<double> second = at(-70.4, 42, 0);
    // Offsets are floats while the position is a double. A tenth of a degree of longitude is about
    // 8.3 km here, where neighbouring floats lie about a millimetre apart, so a centimetre is
    // allowed.
    EXPECT_NEAR(area->getVertices()[1][0], second[0] - origin[0], 0.01);
    EXPECT_EQ(area->getVertices()[1][2], 0.0f) << "the outer ring lies at height 0";
    ASSERT_EQ(area->getInteriorRings().size(), 1u);
    ASSERT_EQ(area->getInteriorRings()[0].size(), 4u);
    EXPECT_NEAR(area->getInteriorRings()[0][0][2], -3.0f, 1e-4) << "inner rings keep their negated heights";
    // The feature keeps the reference its geometry came in, not the UTM reference of the scene.
    EXPECT_EQ(area->getSpatialReference().get(), cell.wgs84.get());

    // A point has only a position: no vertices are stored, and its height of 12 does not reach the
    // position.
    auto point = placed("POINT Z (-70.25 43.5125 12)");
    EXPECT_FALSE(point->isLinear());
    EXPECT_TRUE(point->getVertices().empty());
    expectNear(point->GetPosition(), at(-70.25, 43.5125, 0));
    // These fixed numbers do not depend on at(), so they also catch an axis swap made both there
    // and in the placing code.
    EXPECT_NEAR(point->GetPosition()[0], 398965, 2) << "the traditional axis order: easting first";
    EXPECT_NEAR(point->GetPosition()[1], 4818488, 2);

    // Unlike an area's outer ring, a line keeps its heights, negated: 2 and 4 become -2 and -4,
    // while the position itself stays at height 0.
    auto line = placed("LINESTRING Z (-70.5 42 2,-70.49 42 4)");
    EXPECT_FALSE(line->isClosed());
    EXPECT_TRUE(line->isLinear());
    EXPECT_NEAR(line->GetPosition()[2], 0.0, 1e-6);
    ASSERT_EQ(line->getVertices().size(), 2u);
    EXPECT_NEAR(line->getVertices()[0][2], -2.0f, 1e-4);
    EXPECT_NEAR(line->getVertices()[1][2], -4.0f, 1e-4);

    // A group of points has vertices as a line does, yet does not count as linear, so the presence
    // of vertices alone does not tell the two apart.
    auto group = placed("MULTIPOINT Z ((-70.5 42 5),(-70.5 42.001 7),(-70.5 42.002 9))");
    EXPECT_FALSE(group->isLinear());
    ASSERT_EQ(group->getVertices().size(), 3u);
    EXPECT_NEAR(group->getVertices()[0][2], -5.0f, 1e-4);
    EXPECT_NEAR(group->getVertices()[2][2], -9.0f, 1e-4);
    expectNear(group->GetPosition(), origin);

    // A kind derived from one of these is placed as it.
    auto triangle = placed("TRIANGLE Z ((-70.5 42 1,-70.4 42 1,-70.4 42.1 1,-70.5 42 1))");
    EXPECT_TRUE(triangle->isClosed());
    EXPECT_TRUE(triangle->isLinear());
    EXPECT_EQ(triangle->getVertices().size(), 4u);
    expectNear(triangle->GetPosition(), origin);

    // Other kinds, and empty geometries, are not placed.
    for (const char* wkt : {"MULTILINESTRING ((-70.5 42,-70.4 42))", "POLYGON EMPTY", "LINESTRING EMPTY",
                            "MULTIPOINT EMPTY", ""}) {
        // What cannot be placed leaves the feature as it was made: no vertices, not linear, and
        // positioned at the origin.
        auto other = placed(wkt);
        EXPECT_TRUE(other->getVertices().empty()) << wkt;
        EXPECT_FALSE(other->isLinear()) << wkt;
        expectNear(other->GetPosition(), kyrx::Point<double>(0, 0, 0));
    }
}

TEST_F(ChartPlacement, WithoutAReferenceTheCoordinatesStayAsTheyAre)
{
    // useUTM is not called, so longitude and latitude come through unprojected and in that order.
    auto point = placed("POINT (-70.25 43.5125)");
    expectNear(point->GetPosition(), kyrx::Point<double>(-70.25, 43.5125, 0), 1e-9);
}

TEST_F(ChartPlacement, LayersMakeTheirClassesFeaturesInOrderAndIndexThem)
{
    // The names for 0 and 1 end in 00001 and 10001, and the third buoy repeats the second one's
    // name. Three features thus give two index entries, and the later feature, labelled with _2,
    // wins.
    for (int i = 0; i < 3; ++i)
        cell.feature("BOYLAT", {{"LNAM", i == 2 ? "0226000000010001" : "02260000000" + std::to_string(i) + "0001"}},
                     "POINT (-70.5 42)");
    // The sounding group reuses the long name of the second and third buoys, for the check on
    // replacement across layers below.
    cell.feature("SOUNDG", {{"LNAM", "0226000000010001"}}, "MULTIPOINT Z ((-70.5 42 5))");
    cell.feature("M_COVR", {}, "POLYGON ((0 0,1 0,1 1,0 0))");
    // One index is passed to the layers in turn. It is declared before them, so it outlives them.
    S57_object::LnamMap map;
    std::unique_ptr<S57Layer> buoys(new S57Layer(cell.handle("BOYLAT"), true, map));
    EXPECT_EQ(buoys->GetObjectCount(), 3);
    EXPECT_EQ(buoys->GetLabel(), "Buoy,_lateral");
    EXPECT_TRUE(buoys->isVisible());
    EXPECT_EQ(map.size(), 2u);
    ASSERT_EQ(buoys->Reset(), 0);
    std::vector<std::string> labels;
    for (Object* o = buoys->GetObjectPtr(); o; o = buoys->Next()) labels.push_back(o->GetLabel());
    // Labels are the class's default label with blanks made into underscores, followed by a number
    // counted from 0.
    EXPECT_EQ(labels, (std::vector<std::string>{"Unnamed_buoy_0", "Unnamed_buoy_1", "Unnamed_buoy_2"}));
    EXPECT_EQ(map["0226000000010001"]->GetLabel(), "Unnamed_buoy_2");
    EXPECT_NE(dynamic_cast<S57_buoy*>(map["0226000000010001"]), nullptr);

    // The scene took the UTM zone of the layer's extent.
    kyrx::ogr::SpatialReference expected;
    // The zone follows from the longitude: (-70.5 + 180) / 6 is 18.25, which lies in the 19th
    // zone.
    expected.init();
    expected.SetUTM(19, true);
    EXPECT_TRUE(scene->getSpatialReference().IsSame(expected));

    // A later layer with the same long name replaces the index entry.
    std::unique_ptr<S57Layer> soundings(new S57Layer(cell.handle("SOUNDG"), false, map));
    EXPECT_EQ(soundings->GetObjectCount(), 1);
    EXPECT_FALSE(soundings->isVisible()) << "sounding layers start hidden";
    EXPECT_NE(dynamic_cast<S57_sounding*>(map["0226000000010001"]), nullptr);
    ASSERT_EQ(soundings->Reset(), 0);
    EXPECT_EQ(soundings->GetObjectPtr()->getPublished(), -1) << "features of an unpublished cell stay unannounced";

    std::unique_ptr<S57Layer> meta(new S57Layer(cell.handle("M_COVR"), true, map));
    // M_COVR is in the catalogue without a scene class, so its one feature makes no object and the
    // layer is given no label.
    EXPECT_EQ(meta->GetObjectCount(), 0);
    EXPECT_EQ(meta->GetLabel(), "");
}

TEST_F(ChartPlacement, SouthernCellsGetTheSouthernZone)
{
    // (60.98 + 180) / 6 is about 40.2, hence zone 41, and the negative latitude selects the
    // southern half.
    cell.feature("BOYLAT", {}, "POINT (60.98 -32.49)");
    S57_object::LnamMap map;
    S57Layer layer(cell.handle("BOYLAT"), true, map);
    kyrx::ogr::SpatialReference expected;
    expected.init();
    expected.SetUTM(41, false);
    EXPECT_TRUE(scene->getSpatialReference().IsSame(expected));
}

// Cells written by GDAL's S-57 writer in a folder of their own.
class ChartCell : public charttest::InfoScene {
protected:
    void SetUp() override
    {
        InfoScene::SetUp();
        // Notices go to out and every other severity to err, each with a line end added, so the
        // expected texts below end in one. The sink holds this fixture's address and must be taken
        // out again before the fixture goes.
        previous = setReportSink([this](Severity s, const std::string& text) {
            (s == Severity::Notice ? out : err) += text + "\n";
        });
        // The brightness is one static value for all charts. It is set back before and after each
        // test so that none depends on the order in which they run.
        S57::dim = 1.0f;
    }
    void TearDown() override
    {
        // The earlier sink returns first, so nothing reported during the base class's teardown
        // reaches this fixture.
        setReportSink(previous);
        S57::dim = 1.0f;
        InfoScene::TearDown();
    }
    // A harbour cell: a lateral buoy with a light, a missing reference and
    // a text description, two sounding groups and an island.
    boost::filesystem::path writeCell(const std::string& name = "HARBOUR.000")
    {
        S57CellWriter w(folder.file(name));
        EXPECT_TRUE(w.valid());
        // The light is written before the buoy because the buoy's list of references needs the
        // long name returned here. The second name in that list belongs to no feature in the cell.
        light = w.point("LIGHTS", -70.5, 42.0, {{"COLOUR", "3"}, {"LITCHR", "2"}});
        buoy = w.point("BOYLAT", -70.5, 42.0, {{"BOYSHP", "2"}, {"TXTDSC", "BUOY.TXT"}},
                       {light, "0226FFFFFFFF0001"});
        // The depths are picked for their digits: one with more decimals than are shown, one below
        // ten, one negative, and a whole number in a group of its own.
        w.soundings({{{-70.51, 42.0, 12.34}, {-70.512, 42.0, 1.4}, {-70.513, 42.001, -1.2}}});
        w.soundings({{{-70.52, 42.0, 5.0}}});
        w.area("LNDARE", {{-70.53, 42.0}, {-70.52, 42.01}, {-70.51, 42.0}}, {{"OBJNAM", "Round Island"}});
        w.close();
        // The text lies beside the cell under the name in the buoy's TXTDSC. Its line ends in CR
        // LF so that the reading back can be seen to reduce this to a plain line end.
        folder.write("BUOY.TXT", "A red can.\r\n");
        return folder / name;
    }
    std::vector<std::string> layerLabels(S57& chart)
    {
        std::vector<std::string> labels;
        // Reset gives a nonzero value when there is nothing to walk through, so a chart that
        // loaded nothing yields an empty list.
        if (chart.Reset()) return labels;
        for (Object* o = chart.GetObjectPtr(); o; o = chart.Next()) labels.push_back(o->GetLabel());
        return labels;
    }
    int tell(S57& chart, std::vector<const char*> words)
    {
        // The interpreter's result is cleared first, so that result() cannot return what an
        // earlier word left behind.
        Tcl_ResetResult(interp);
        return chart.perform(static_cast<int>(words.size()), words.data(), interp);
    }
    std::string result() { return Tcl_GetStringResult(interp); }

    kyrx::test::TempFolder folder{"charts-cell"};
    std::string out, err, light, buoy;
    ReportSink previous;
};

TEST_F(ChartCell, ACellLoadsItsLayersResolvesItsReferencesAndSaysSo)
{
    const boost::filesystem::path path = writeCell();
    S57 chart;
    chart.SetFilename(path);
    ASSERT_EQ(chart.Load(), 0) << err;
    // The message counts the reader's layers, including DSID, which has no scene class. That is
    // why it says 5 while the chart holds 4.
    EXPECT_EQ(out, "HARBOUR.000\n5 layers\n") << "DSID, LNDARE, BOYLAT, LIGHTS and SOUNDG";
    // The layers with a scene class, in the reader's order.
    std::vector<std::string> expected;
    // The same file is opened a second time, apart from the chart, to learn the order in which the
    // reader gives the layers. DSID falls out at the scene class test.
    kyrx::ogr::DataSource source(path);
    for (int i = 0; i < source.size(); ++i) {
        const S57_LayerInfo& row = S57_object::getLayerInfo(source[i].GetDefinition().GetName());
        if (row.sceneClass()) expected.push_back(row.className);
    }
    for (std::string& label : expected) std::replace(label.begin(), label.end(), ' ', '_');
    EXPECT_EQ(expected.size(), 4u);
    EXPECT_EQ(layerLabels(chart), expected);
    // A reference that cannot be resolved is reported, but Load still returns 0 and the other
    // features stay.
    EXPECT_EQ(err, "[Missing object 0226FFFFFFFF0001]\n");
    // The features of the shown layers, in the cell's order.
    std::vector<S57_object*> features;
    // The walk has two levels, layers and then their features. Whatever is not a collection, or is
    // an empty one, is passed over.
    if (!chart.Reset())
        for (Object* layer = chart.GetObjectPtr(); layer; layer = chart.Next())
            if (auto* c = dynamic_cast<ObjectCollection*>(layer); c && !c->Reset())
                for (Object* o = c->GetObjectPtr(); o; o = c->Next())
                    if (auto* feature = dynamic_cast<S57_object*>(o)) features.push_back(feature);
    S57_buoy* can = nullptr;
    for (S57_object* feature : features)
        if (feature->getLNAM() == buoy) can = dynamic_cast<S57_buoy*>(feature);
    ASSERT_NE(can, nullptr);
    // The buoy has two references but one supplemental: the light was found, the other name was
    // not.
    ASSERT_EQ(can->getSupplementals().size(), 1u);
    EXPECT_EQ(can->getTextDescription(), "A red can.\n");
    std::vector<std::string> figures;
    for (S57_object* feature : features)
        if (S57_sounding* group = dynamic_cast<S57_sounding*>(feature))
            for (std::size_t i = 0; i < group->getWholeParts().size(); ++i)
                figures.push_back(group->getWholeParts()[i] + "." + group->getFractionParts()[i]);
    // A depth is kept as two texts, whole part and one decimal: 12.34 gives 12 and 3, -1.2 carries
    // its sign in the whole part, and 5 keeps its zero. The order is that of writing, across both
    // groups.
    EXPECT_EQ(figures, (std::vector<std::string>{"12.3", "1.4", "-1.2", "5.0"}));

    // Saved, the cell is one element that reads it back.
    const std::string saved = folder.file("saved.kyx");
    std::FILE* f = std::fopen(saved.c_str(), "w");
    chart.SaveXML(f, folder.path());
    // Output is buffered, so the file must be closed before it is read back.
    std::fclose(f);
    std::ifstream in(saved);
    std::string line;
    std::getline(in, line);
    // The dot of the file name becomes an underscore in the label, while encfile keeps the path as
    // it was given.
    EXPECT_EQ(line, "<Object type=\"S57\" encfile=\"" + path.string() + "\" publishObjects=\"true\" dim=\"1\" label=\"HARBOUR_000\" />");
}

// The S-57 options of GDAL that programs such as QGIS ask their users to
// set in the environment change what the reader gives (soundings split
// into single points, references and updates left out): a cell reads the
// same whatever they say.
TEST_F(ChartCell, ACellReadsTheSameWhateverTheEnvironmentsS57OptionsSay)
{
    const boost::filesystem::path path = writeCell();
    const char* const before = std::getenv("OGR_S57_OPTIONS");
    // The value is copied because the pointer from getenv may no longer hold it once setenv has
    // changed the variable.
    const std::string kept = before ? before : "";
    ::setenv("OGR_S57_OPTIONS", "SPLIT_MULTIPOINT=ON,ADD_SOUNDG_DEPTH=ON,LNAM_REFS=OFF,UPDATES=IGNORE", 1);
    S57 chart;
    chart.SetFilename(path);
    const int loaded = chart.Load();
    // The environment is put back before the first ASSERT. A failed ASSERT leaves the test at
    // once, and the options would otherwise stay set for the tests that follow.
    if (before)
        ::setenv("OGR_S57_OPTIONS", kept.c_str(), 1);
    else
        ::unsetenv("OGR_S57_OPTIONS");
    ASSERT_EQ(loaded, 0) << err;
    std::vector<std::string> figures;
    S57_buoy* can = nullptr;
    if (!chart.Reset())
        for (Object* layer = chart.GetObjectPtr(); layer; layer = chart.Next())
            if (auto* c = dynamic_cast<ObjectCollection*>(layer); c && !c->Reset())
                for (Object* o = c->GetObjectPtr(); o; o = c->Next()) {
                    if (S57_sounding* group = dynamic_cast<S57_sounding*>(o))
                        for (std::size_t i = 0; i < group->getWholeParts().size(); ++i)
                            figures.push_back(group->getWholeParts()[i] + "." + group->getFractionParts()[i]);
                    if (auto* feature = dynamic_cast<S57_buoy*>(o)) can = feature;
                }
    // Split soundings would come as single points instead of two groups, and without references
    // the buoy would have no light. These two checks therefore cover the options that matter most
    // to the scene.
    EXPECT_EQ(figures, (std::vector<std::string>{"12.3", "1.4", "-1.2", "5.0"}));
    ASSERT_NE(can, nullptr);
    EXPECT_EQ(can->getSupplementals().size(), 1u) << "the buoy's light, by its long name";
}

TEST_F(ChartCell, WhatIsNotACellLoadsNothing)
{
    folder.write("junk.000", "This is not a chart.\n");
    S57 chart;
    chart.SetFilename(folder / "junk.000");
    EXPECT_EQ(chart.Load(), 1);
    EXPECT_EQ(err, "Error opening: junk.000\n");
    EXPECT_EQ(out, "");
    S57 unnamed;
    EXPECT_EQ(unnamed.Load(), 1);
    // err is not cleared between the two loads, so finding the same text again shows that the
    // second failure added nothing.
    EXPECT_EQ(err, "Error opening: junk.000\n") << "no file name: nothing to say";
}

TEST_F(ChartCell, SceneElementsReadPublishingTheCellAndTheBrightness)
{
    writeCell();
    // The order of the rows matters. The first sets the brightness to 0.5, and the others expect
    // it to stay so: with no dim, with a dim that is no number, and with a missing cell. Leaving
    // out publishObjects, as the last row does, means true.
    struct {
        const char* attributes;
        bool publish;
        float dim;
        int layers;
    } cases[] = {{"encfile=\"HARBOUR.000\" publishObjects=\" Yes \" dim=\"0.5\"", true, 0.5f, 4},
                 {"encfile=\"HARBOUR.000\" publishObjects=\"No\"", false, 0.5f, 4},
                 {"encfile=\"HARBOUR.000\" publishObjects=\"t\" dim=\"dark\"", true, 0.5f, 4},
                 {"encfile=\"MISSING.000\"", true, 0.5f, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes);
        err.clear();
        kyrx::xml::Doc doc;
        doc.Parse(std::string("<Object type=\"S57\" ") + c.attributes + "/>");
        S57 chart;
        // LoadXML returns the chart even when the cell is missing, and the plain file name is
        // looked up in the folder passed to it.
        EXPECT_EQ(chart.LoadXML(doc.GetFirstNode("Object"), folder.path(), kyrx::netcdf::File()), &chart);
        EXPECT_EQ(chart.publishesObjects(), c.publish);
        EXPECT_EQ(S57::dim, c.dim);
        EXPECT_EQ(static_cast<int>(layerLabels(chart).size()), c.layers);
        if (std::string(c.attributes).find("dark") != std::string::npos) {
            // The cell's own message comes before the one about the brightness, so this text also
            // fixes the order of the two.
            EXPECT_EQ(err, "[Missing object 0226FFFFFFFF0001]\nThe chart brightness dark is not a number; it stays 0.5\n");
        }
        if (c.layers == 0) {
            EXPECT_EQ(err, "Error opening: MISSING.000\n");
        }
    }
}

TEST_F(ChartCell, TheBrightnessWordAndForm)
{
    // Two charts are needed to show that a value set through one is read through the other.
    S57 first, second;
    ASSERT_EQ(tell(first, {"dim"}), TCL_OK);
    EXPECT_EQ(result(), "1");
    ASSERT_EQ(tell(first, {"dim", "0.5"}), TCL_OK);
    EXPECT_EQ(result(), "0.5");
    ASSERT_EQ(tell(second, {"dim"}), TCL_OK);
    EXPECT_EQ(result(), "0.5") << "one factor for every chart";
    ASSERT_EQ(tell(first, {"dim", "0.3"}), TCL_OK);
    // The factor is a float, and 0.3 has no exact float value, so widening it for the answer shows
    // the difference. 0.5 is exact and comes back as it was typed.
    EXPECT_EQ(result(), "0.300000012");
    EXPECT_EQ(tell(first, {"dim", "1", "2"}), TCL_ERROR);
    EXPECT_EQ(result(), "usage: dim [value]");
    EXPECT_EQ(tell(first, {"dim", "bright"}), TCL_ERROR) << "text that is no number changes nothing";
    EXPECT_EQ(result(), "expected floating-point number but got \"bright\"");
    // Neither the wrong number of words nor the text changed the factor, which is still the 0.3
    // set before them.
    EXPECT_EQ(S57::dimFactor(), 0.3f);
    EXPECT_EQ(tell(first, {"hide"}), TCL_OK) << "other words are the collection's";
    EXPECT_FALSE(first.isVisible());

    std::stringstream html;
    first.getHtmlInfo(html, 2);
    const std::string page = html.str();
    // The form's address carries the object's own number, so it has to be built from GetId(). The
    // value is written here as 0.3, shorter than the answer to the dim word.
    const std::string form = "<h2>S57</h2><form action=\"/command/ky/tellObject/" + std::to_string(first.GetId()) +
        "/dim/dimVal\">Dim <input type=\"text\" name=\"dimVal\" value=\"0.3\"/>"
        "<input type=\"submit\" value=\"Modify\"/></form><br>";
    // Only the start of the page is compared in full; the collection's own part follows and is
    // merely looked for.
    EXPECT_EQ(page.substr(0, form.size()), form);
    EXPECT_NE(page.find("ObjectCollection:"), std::string::npos);
}

} // namespace
