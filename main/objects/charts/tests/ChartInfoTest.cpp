// The information texts of picked chart features, piece by piece as the
// interface's panel receives them, and the references that attach
// equipment to its structures.
#include "objects/charts/tests/ChartTestSupport.h"

#include "engine/window/MainWindow.h"
#include "objects/charts/S57_area.h"
#include "objects/charts/S57_beacon.h"
#include "objects/charts/S57_bridge.h"
#include "objects/charts/S57_building.h"
#include "objects/charts/S57_buoy.h"
#include "objects/charts/S57_landmark.h"
#include "objects/charts/S57_supplemental.h"
#include "utilities/CLocale.h"
#include "utilities/DottedAddress.h"
#include "utilities/Report.h"

#include "kyrx/testsupport/TempFolder.h"

#include <gtest/gtest.h>

namespace {

using charttest::made;
using charttest::MemoryCell;
using Pieces = std::vector<std::string>;

// Fixture for the text tests. Features are built from one in-memory cell, and the base scene
// collects the text they write, which a test then compares piece by piece. The order and the
// splitting of the pieces therefore matter as much as the words.
class ChartInfo : public charttest::InfoScene {
protected:
    // T is the type the caller gets back; with the default S57_object the concrete class can still
    // be a more specific one, as the LNDARE check further down shows. The default point lies at
    // 70.25 west and 43.5125 north, and the header test's expected texts depend on those numbers.
    template <class T = S57_object>
    std::unique_ptr<T> feature(const std::string& acronym, const std::map<std::string, std::string>& attributes,
                               const std::string& wkt = "POINT (-70.25 43.5125)")
    {
        return made<T>(acronym, cell.feature(acronym, attributes, wkt));
    }
    // Features are locals of a test body, so they are destroyed before this member is.
    MemoryCell cell;
};

TEST_F(ChartInfo, CommonLinesShowTheAttributesInTheirOrder)
{
    // Codes outside a list are dropped without disturbing their neighbours: "1,30,3" gives White
    // and Red with a single comma, and a lone 14 drops the whole colour line, pattern included. A
    // height of 10 m is about 32.8 ft, shown as 33. The 1e300 height needs hundreds of digits, so
    // its expected text is computed rather than typed. INFORM gets a newline piece only when its
    // own text does not end in one, and characters special to Tcl must come through unchanged.
    struct {
        std::map<std::string, std::string> attributes;
        Pieces pieces;
    } cases[] = {
        {{{"COLOUR", "3"}}, {"Color:\t", "Red", "\n"}},
        {{{"COLOUR", "3"}, {"COLPAT", "7"}}, {"Color:\t", "Red", "\n"}},
        {{{"COLOUR", "1,3"}, {"COLPAT", "1"}}, {"Color:\t", "White", ", Red", " (Horizontal stripes)", "\n"}},
        {{{"COLOUR", "1,30,3"}, {"COLPAT", "2"}}, {"Color:\t", "White", ", Red", " (Vertical stripes)", "\n"}},
        {{{"COLOUR", "14"}, {"COLPAT", "1"}}, {}},
        {{{"HEIGHT", "10"}}, {"Height:\t33 ft (10.0 m)\n"}},
        {{{"HEIGHT", "-2"}}, {}},
        {{{"HEIGHT", "1e300"}}, {"Height:\t" + formatC("%0.0f", 1e300 * S57_object::feetPerMetre) + " ft (" + formatC("%0.1f", 1e300) + " m)\n"}},
        {{{"STATUS", "18"}}, {"Status:\tExistence doubtful\n"}},
        {{{"STATUS", "19"}, {"WATLEV", "8"}, {"PRODCT", "23"}, {"CONDTN", "6"}, {"NATCON", "10"}}, {}},
        {{{"WATLEV", "4"}, {"PRODCT", "22"}}, {"Water level effect:\tCovers and uncovers\n", "Product:\tGrain\n"}},
        {{{"CONVIS", "1"}}, {"Visually conspicuous\n"}},
        {{{"CONVIS", "2"}}, {"Not visually conspicuous\n"}},
        {{{"CONVIS", "3"}}, {"Visually conspicuous\n"}},
        {{{"CONRAD", "1"}}, {"Conspicuous to radar\n"}},
        {{{"CONRAD", "2"}}, {"Not conspicuous to radar\n"}},
        {{{"CONRAD", "3"}}, {"Conspicuous to radar (has radar reflector)\n"}},
        {{{"CONDTN", "2"}, {"NATCON", "8"}}, {"Condition:\tRuined\n", "Construction:\tGlass reinforced plastic (GRP)\n"}},
        {{{"INFORM", "Lit\n"}}, {"Info:\t", "Lit\n"}},
        {{{"INFORM", "Lit"}, {"TXTDSC", "A.TXT"}}, {"Info:\t", "Lit", "\n", "\n", "Description:\n", "A.TXT", "\n"}},
        {{{"INFORM", "[exit] $x {y}\\"}}, {"Info:\t", "[exit] $x {y}\\", "\n"}},
        {{}, {}}};
    for (const auto& c : cases) {
        auto f = feature("LNDARE", c.attributes);
        // The trace labels a failing case by its first piece. The test for empty has to come
        // first, because indexing an empty vector is undefined.
        SCOPED_TRACE(c.pieces.empty() ? std::string("no lines") : c.pieces[0]);
        EXPECT_EQ(s57Pieces(*f), c.pieces);
    }
}

TEST_F(ChartInfo, TheHeaderNamesTypeNameAndPositionOrTheGeographicPosition)
{
    auto buoy = feature<S57_buoy>("BOYLAT", {{"BOYSHP", "2"}, {"COLOUR", "3,1"}, {"COLPAT", "1"}, {"INFORM", "Note"}});
    // Reading the pieces also empties the collection, so this call discards anything written
    // before the output under test.
    pieces();
    buoy->ShowInfo(nullptr, 0);
    EXPECT_EQ(pieces(), (Pieces{"Type:\tS57_buoy\n", "Name:\tUnnamed_buoy_0\n", "Base Position:\t-70.250000, 43.512500, 0.000000\n", "--------------------\n", "Shape:\tCan (cylindrical)\n", "Color:\t", "Red", ", White", " (Horizontal stripes)", "\n", "Info:\t", "Note", "\n"}));

    // With a geographic reference on the scene, the same default point is written as latitude and
    // longitude. 43.5125 is 43 degrees with 0.5125 x 60 = 30.75 minutes left, hence 30'45.00";
    // -70.25 becomes 70 degrees 15 minutes, its sign turned into W.
    kyrx::ogr::SpatialReference geographic;
    geographic.init();
    geographic.SetWellKnownGeogCS("WGS84");
    scene->setSpatialReference(geographic, true);
    auto light = feature<S57_supplemental>("LIGHTS", {});
    auto area = feature<S57_area>("CTNARE", {}, "POLYGON ((0 0,1 0,1 1,0 0))");
    // The interface type is static and outlives this test, so it is saved here and put back before
    // the results are compared.
    const int previous = MainWindow::interfaceType;
    MainWindow::interfaceType = 2;
    pieces();
    light->ShowInfo(nullptr, 0);
    const Pieces hb = pieces();
    area->ShowInfo(nullptr, 0);
    // The light's pieces were already taken by the previous read, so an empty result here means
    // that the area itself wrote nothing.
    const Pieces hbArea = pieces();
    MainWindow::interfaceType = previous;
    // The bytes c2 b0 are the degree sign in UTF-8. The space after them also ends the hex escape;
    // a hex digit placed directly there would be read as part of it.
    EXPECT_EQ(hb, (Pieces{"Lat.:\t43\xc2\xb0 30'45.00\"N     ", "Lon.:  70\xc2\xb0 15'00.00\"W\n"}));
    EXPECT_EQ(hbArea, Pieces{}) << "an area shows no position in the hb interface";
}

TEST_F(ChartInfo, PurposeLinesNameEverySpecialPurposeCategory)
{
    // Categories 1 to 56 have names. Numbers outside that range are skipped, so "0,5" gives just
    // the name for 5. When nothing is left, as with "0,57,-1", the function returns false and must
    // leave the caller's string as it was, which the "untouched" value detects.
    struct {
        const char* codes;
        bool written;
        const char* line;
    } cases[] = {{"1,2", true, "Purpose:\tFiring danger area mark, Target mark\n"},
                 {"0,57,-1", false, "untouched"},
                 {"0,5", true, "Purpose:\tBarge mark\n"},
                 {"56", true, "Purpose:\tArtificial reef mark\n"}};
    for (const auto& c : cases) {
        auto beacon = feature<S57_beacon>("BCNSPP", {{"CATSPM", c.codes}});
        std::string line = "untouched";
        EXPECT_EQ(beacon->generateSpecialPurposeString(line), c.written) << c.codes;
        EXPECT_EQ(line, c.line);
    }
    // However many categories a chart gives, the whole line is written.
    std::string many;
    // Builds "1,2,...,56", with a comma before each number except the first.
    for (int i = 1; i <= 56; ++i) many += (i > 1 ? "," : "") + std::to_string(i);
    auto all = feature<S57_beacon>("BCNSPP", {{"CATSPM", many}});
    std::string line;
    ASSERT_TRUE(all->generateSpecialPurposeString(line));
    // The length rules out a line cut off at 1000 characters, and finding the last two names
    // together with the newline shows that the end is intact.
    EXPECT_GT(line.size(), 1000u);
    EXPECT_NE(line.find("Marine farm mark, Artificial reef mark\n"), std::string::npos);
}

TEST_F(ChartInfo, EachKindOfFeatureWritesItsOwnLines)
{
    // A closed ring with three distinct corners; the first point is repeated at the end to close
    // it.
    const std::string square = "POLYGON ((0 0,1 0,1 1,0 0))";
    struct Case {
        const char* acronym;
        std::map<std::string, std::string> attributes;
        std::string wkt;
        Pieces pieces;
    };
    // An empty wkt stands for the default point. For depths, 12.3 m x 3.2808 is 40.35, shown as
    // 40.4 ft, while a factor shortened to 3.28 would give 40.3. FUNCTN 1 keeps its label with no
    // words after it, but 43 drops the line. Bridge category 1 reads VERCLR, while 2 to 5 read the
    // closed and open clearances, so category 5 with just VERCLR shows none. With no usable
    // category the bridge is Unknown and VERCLR is ignored. A VERCLR of "0" is a given value and
    // is shown.
    const Case cases[] = {
        {"DRGARE", {{"DRVAL1", "5.0"}}, square, {"Depth:\t5.0 m shoalest depth (16.4 ft)\n"}},
        {"DRGARE", {{"DRVAL1", "12.3"}}, square, {"Depth:\t12.3 m shoalest depth (40.4 ft)\n"}},
        {"BERTHS", {{"DRVAL1", "0.0"}}, square, {"Depth:\t0.0 m shoalest depth (0.0 ft)\n"}},
        // A shoalest depth the chart does not give is left out, never shown as 0.
        {"BERTHS", {}, square, {}},
        {"DRGARE", {}, square, {}},
        {"RESARE", {{"RESTRN", "14"}, {"STATUS", "1"}}, square, {"*** Area to be avoided ***\n", "Status:\tPermanent\n"}},
        {"RESARE", {{"RESTRN", "28"}}, square, {}},
        {"RESARE", {{"RESTRN", "-3"}}, square, {}},
        {"OFSPLF", {{"CATOFP", "8"}}, square, {"Category:\tFloating production, storage and off-loading vessel (FPSO)\n"}},
        {"OFSPLF", {{"CATOFP", "11"}}, square, {}},
        {"PYLONS", {{"CATPYL", "5"}}, square, {"Category:\tBridge pier\n"}},
        {"ACHARE", {{"RESTRN", "1"}}, square, {"*** Anchoring prohibited ***\n"}},
        {"BCNSPP", {{"BCNSHP", "3"}, {"CATSPM", "27,12"}}, "", {"Purpose:\tGeneral warning mark, Recreation zone mark\n", "Shape:\tBeacon tower\n"}},
        {"BCNLAT", {{"BCNSHP", "8"}}, "", {}},
        {"BOYLAT", {{"BOYSHP", "8"}}, "", {"Shape:\tIce buoy (shuttle-shaped)\n"}},
        {"BOYLAT", {{"BOYSHP", "0"}}, "", {}},
        {"LNDMRK", {{"FUNCTN", "20"}, {"CATLMK", "17"}, {"CONVIS", "1"}}, "", {"Function:\tchurch\n", "Category:\ttower\n", "Visually conspicuous\n"}},
        {"LNDMRK", {{"FUNCTN", "1"}}, "", {"Function:\t\n"}},
        {"LNDMRK", {{"FUNCTN", "43"}, {"CATLMK", "22"}}, "", {}},
        {"BUISGL", {{"FUNCTN", "17"}, {"COLOUR", "3"}, {"STATUS", "1"}}, square, {"Function:\tpower station\n"}},
        {"BUISGL", {{"FUNCTN", "1"}}, "", {"Function:\t\n"}},
        {"BRIDGE", {{"CATBRG", "1"}, {"VERCLR", "10"}, {"COLOUR", "3"}}, "LINESTRING (0 0,1 1)", {"Category:\tFixed\n", "Clearance:\t10.00m\n"}},
        {"BRIDGE", {{"CATBRG", "2"}, {"VERCCL", "5.1"}, {"VERCOP", "30"}}, "LINESTRING (0 0,1 1)", {"Category:\tOpening\n", "Clearance:\t5.10m(closed) - 30.00m(open)\n"}},
        // A clearance the chart does not give is left out, never shown as 0.
        {"BRIDGE", {}, "LINESTRING (0 0,1 1)", {"Category:\tUnknown\n"}},
        {"BRIDGE", {{"VERCLR", "10"}}, "LINESTRING (0 0,1 1)", {"Category:\tUnknown\n"}},
        {"BRIDGE", {{"CATBRG", "13"}}, "LINESTRING (0 0,1 1)", {"Category:\tUnknown\n"}},
        {"BRIDGE", {{"CATBRG", "1"}}, "LINESTRING (0 0,1 1)", {"Category:\tFixed\n"}},
        {"BRIDGE", {{"CATBRG", "1"}, {"VERCLR", "0"}}, "LINESTRING (0 0,1 1)", {"Category:\tFixed\n", "Clearance:\t0.00m\n"}},
        {"BRIDGE", {{"CATBRG", "3"}, {"VERCCL", "5.1"}}, "LINESTRING (0 0,1 1)", {"Category:\tSwing\n", "Clearance:\t5.10m(closed)\n"}},
        {"BRIDGE", {{"CATBRG", "4"}, {"VERCOP", "30"}}, "LINESTRING (0 0,1 1)", {"Category:\tLifting\n", "Clearance:\t30.00m(open)\n"}},
        {"BRIDGE", {{"CATBRG", "5"}, {"VERCLR", "10"}}, "LINESTRING (0 0,1 1)", {"Category:\tBascule\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.acronym);
        // The geometry is passed explicitly below, so the default argument of feature() does not
        // apply and the point is repeated here.
        const std::string wkt = c.wkt.empty() ? "POINT (-70.25 43.5125)" : c.wkt;
        // Berths, platforms and pylons are areas where a catalogue names
        // the area class for them; this one does not.
        const bool area = !S57_object::getLayerInfo(c.acronym).sceneClass();
        // Both branches store into the base pointer, so the check after them is the same whichever
        // type was requested.
        std::unique_ptr<S57_object> f;
        if (area)
            f = feature<S57_area>(c.acronym, c.attributes, wkt);
        else
            f = feature(c.acronym, c.attributes, wkt);
        EXPECT_EQ(s57Pieces(*f), c.pieces);
    }
    // Requested as a plain S57_object, yet the header names S57_land: the class follows the
    // acronym and not the template argument.
    auto land = feature("LNDARE", {{"STATUS", "1"}}, square);
    pieces();
    land->ShowInfo(nullptr, 0);
    EXPECT_EQ(pieces().at(0), "Type:\tS57_land\n");
}

// A structure with its equipment, attached the way the cell attaches it.
class ChartEquipment : public ChartInfo {
protected:
    // The base scene is set up first, then reports are redirected into a string so that tests can
    // compare the exact messages. The severity is ignored.
    void SetUp() override
    {
        ChartInfo::SetUp();
        previous = setReportSink([this](Severity, const std::string& text) { reports += text + "\n"; });
    }
    // The sink's lambda holds this fixture's address, so the earlier sink must be back in place
    // before the fixture is destroyed. Doing it first also keeps reports made during the base
    // teardown out of the string.
    void TearDown() override
    {
        setReportSink(previous);
        ChartInfo::TearDown();
    }
    // Resolves the structure's LNAM_REFS against a map holding just the objects given here, so a
    // name left out of the call counts as missing. The map stores plain pointers and owns nothing;
    // if two objects shared an LNAM, the later one would replace the earlier.
    void attach(S57_object& structure, std::initializer_list<S57_object*> others)
    {
        S57_object::LnamMap map;
        map[structure.getLNAM()] = &structure;
        for (S57_object* o : others) map[o->getLNAM()] = o;
        structure.resolveReferences(map, folder.path());
    }
    // Collects the report texts in the order they arrive, one per line.
    std::string reports;
    ReportSink previous;
    kyrx::test::TempFolder folder{"charts-refs"};
};

TEST_F(ChartEquipment, StructuresShowTheirEquipmentLastNamedFirst)
{
    // Each list ends in an unknown code (99 in CATLIT, 9 in LITVIS) that must vanish from the
    // text. The sector runs through north: 10 - 350 + 360 = 20 degrees. The range is 10 x 1.852 =
    // 18.52 km, shown as 18.5.
    auto light = feature<S57_supplemental>("LIGHTS", {{"LNAM", "0226000000020001"}, {"CATLIT", "1,4,99"}, {"COLOUR", "3"}, {"LITCHR", "2"}, {"SIGGRP", "(2)"}, {"LITVIS", "3,9"}, {"SIGPER", "2.5"}, {"VALNMR", "10"}, {"SECTR1", "350"}, {"SECTR2", "10"}, {"STATUS", "1"}});
    auto topmark = feature<S57_supplemental>("TOPMAR", {{"LNAM", "0226000000030001"}, {"TOPSHP", "3"}});
    auto other = feature<S57_buoy>("BOYLAT", {{"LNAM", "0226000000040001"}});
    // Four references with three outcomes: the light and the topmark attach, the second name has
    // no object in the map, and the fourth is another buoy, which is found but is not equipment.
    // The two reports follow the order of the references.
    auto buoy = feature<S57_buoy>("BOYLAT", {{"LNAM", "0226000000010001"}, {"LNAM_REFS", "0226000000020001,0226FFFFFFFF0001,0226000000030001,0226000000040001"}, {"BOYSHP", "2"}});
    attach(*buoy, {light.get(), topmark.get(), other.get()});
    EXPECT_EQ(reports, "[Missing object 0226FFFFFFFF0001]\nUnsure how to associate with child " + other->getAddress()->getAddress() + "\n");
    ASSERT_EQ(buoy->getSupplementals().size(), 2u);
    EXPECT_EQ(light->getParentS57(), buoy.get());
    EXPECT_FALSE(topmark->isVisible()) << "a topmark is hidden but still described";

    pieces();
    buoy->ShowS57Info(scene.get());
    std::string all;
    for (const std::string& p : pieces()) all += p;
    // The topmark is named after the light in LNAM_REFS but is described first. The buoy's own
    // shape comes before both.
    EXPECT_EQ(all, "Shape:\tCan (cylindrical)\n"
                   "---Topmark characteristics---\nShape:\tSphere\n"
                   "---Light characteristics---\n"
                   "Category:\tdirectional function, leading light\n"
                   "Color:\tRed, flashing (2), faint\n"
                   "Period:\t2.5 s\n"
                   "Range:\t10.0 naut. mi. (18.5 km) nominal\n"
                   "Sector:\t350.00\xc2\xb0 to 10.00\xc2\xb0 (20.00\xc2\xb0 total)\n"
                   "Status:\tPermanent\n");

    // Picking the light shows the buoy's information.
    light->ShowInfo(nullptr, 0);
    const Pieces picked = pieces();
    ASSERT_FALSE(picked.empty());
    EXPECT_EQ(picked[0], "Type:\tS57_buoy\n");

    // The light's words name its buoy.
    const char* argv[] = {"getParentS57"};
    // The word's answer is left as the interpreter's result, here the buoy's address.
    ASSERT_EQ(light->perform(1, argv, interp), TCL_OK);
    EXPECT_EQ(std::string(Tcl_GetStringResult(interp)), buoy->getAddress()->getAddress());
    // Cleared so that the text checked next comes from list() alone.
    Tcl_ResetResult(interp);
    ASSERT_EQ(topmark->list(interp), TCL_OK);
    // Searching backwards from position 0 can match just at the start, so this tests for a prefix:
    // the parent word has to come first in the list.
    EXPECT_EQ(std::string(Tcl_GetStringResult(interp)).rfind("getParentS57 ", 0), 0u);

    // A buoy that goes takes its links with it, and equipment that goes
    // leaves its structure's list.
    topmark.reset();
    // Destruction has to undo the link from either side. The topmark leaves the buoy's list here,
    // and the buoy's own end then clears the light's parent, so neither side keeps a pointer to a
    // dead object.
    EXPECT_EQ(buoy->getSupplementals().size(), 1u);
    buoy.reset();
    EXPECT_EQ(light->getParentS57(), nullptr);
    // Asking for a missing parent is still a success, with an empty result instead of an error.
    ASSERT_EQ(light->perform(1, argv, interp), TCL_OK);
    EXPECT_EQ(std::string(Tcl_GetStringResult(interp)), "");
}

TEST_F(ChartEquipment, EachKindOfEquipmentDescribesItsCharacteristics)
{
    // One beacon serves as parent for each case in turn, since equipment writes its full
    // characteristics just when it has a structure.
    auto parent = feature<S57_beacon>("BCNSPP", {{"LNAM", "0226000000090001"}});
    struct Case {
        const char* acronym;
        std::map<std::string, std::string> attributes;
        std::string text;
    };
    // SIGGEN without a category still writes its bracketed words, leading space included. For
    // lights, EXCLIT goes into the heading, and an unknown colour drops the colour line along with
    // the flashing character. An unknown character such as 30 leaves the colour standing alone.
    // The racon's sector does not cross north, so it is simply 350 - 10 = 340 degrees.
    const Case cases[] = {
        {"FOGSIG", {{"CATFOG", "3"}}, "---Fog signal characteristics---\nCategory:\tSiren\n"},
        {"FOGSIG", {{"CATFOG", "3"}, {"SIGGEN", "1"}, {"SIGGRP", "(1)"}, {"SIGSEQ", "2.0+(8.0)"}, {"SIGPER", "10"}, {"VALMXR", "2"}}, "---Fog signal characteristics---\nCategory:\tSiren (generated automatically)\nGrouping:\t(1)\n"
                                                                                                                                      "Period:\t10.0 s,    Sequence: 2.0+(8.0)\nRange:\t2.0 naut. mi. (3.7 km) max.\n"},
        {"FOGSIG", {{"SIGGEN", "2"}}, "---Fog signal characteristics---\n (generated by wave action)\n"},
        {"LIGHTS", {{"EXCLIT", "4"}, {"COLOUR", "14"}, {"LITCHR", "2"}, {"CATLIT", "4"}}, "---Light characteristics (exhibited at night)---\nCategory:\tleading light\n"},
        {"LIGHTS", {{"COLOUR", "4"}, {"LITCHR", "30"}}, "---Light characteristics---\nColor:\tGreen\n"},
        {"DAYMAR", {{"CATSPM", "27"}, {"TOPSHP", "24"}}, "---Daymark characteristics---\nPurpose:\tGeneral warning mark\nShape:\tTriangle, point up\n"},
        {"RTPBCN", {{"CATRTB", "2"}, {"RADWAL", "0.03-X,0.10-S"}, {"SECTR1", "10"}, {"SECTR2", "350"}}, "---Racon characteristics---\nCategory:\tracon, radar transponder beacon\nWavelength:\t0.03-X,0.10-S\n"
                                                                                                        "Sector:\t10.00\xc2\xb0 to 350.00\xc2\xb0 (340.00\xc2\xb0 total)\n"},
        {"RADRFL", {{"STATUS", "1"}}, "---Radar reflector characteristics---\nStatus:\tPermanent\n"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.acronym);
        std::map<std::string, std::string> attributes = c.attributes;
        // The counter keeps the names distinct: 11 fixed characters and 5 padded digits make the
        // same 16-character length as the other names here, starting at 0226000000100000.
        const std::string lnam = formatC("02260000001%05d", n++);
        attributes["LNAM"] = lnam;
        auto equipment = feature<S57_supplemental>(c.acronym, attributes);
        equipment->setParentS57(parent.get());
        // Linking to a parent must write nothing. This also shows that the previous case's text
        // was used up, because reading it clears it.
        EXPECT_EQ(text(), "");
        equipment->ShowS57Info(scene.get());
        EXPECT_EQ(text(), c.text);
        // The beacon outlives the equipment, which goes at the end of this pass, so the link is
        // taken off first.
        equipment->setParentS57(nullptr);
    }
    // Without a structure a light shows only its sector and common lines.
    auto lone = feature<S57_supplemental>("LIGHTS", {{"COLOUR", "3"}, {"LITCHR", "2"}, {"SECTR1", "5"}, {"SECTR2", "5"}, {"HEIGHT", "10"}});
    lone->ShowS57Info(scene.get());
    EXPECT_EQ(text(), "Sector:\t5.00\xc2\xb0 to 5.00\xc2\xb0 (0.00\xc2\xb0 total)\nHeight:\t33 ft (10.0 m)\n");
    EXPECT_EQ(lone->getColourCode(), 3) << "the colour comes back after the common lines";
}

// Equipment has one parent but can stand in several structures' lists, and these links have to
// stay consistent as objects are destroyed in either order.
TEST_F(ChartEquipment, SharedEquipmentBelongsToTheLastStructureResolved)
{
    auto light = feature<S57_supplemental>("LIGHTS", {{"LNAM", "0226000000020001"}});
    auto first = feature<S57_beacon>("BCNSPP", {{"LNAM", "0226000000010001"}, {"LNAM_REFS", "0226000000020001,0226000000020001"}});
    auto second = feature<S57_beacon>("BCNSPP", {{"LNAM", "0226000000030001"}, {"LNAM_REFS", "0226000000020001"}});
    attach(*first, {light.get()});
    // The second resolve moves the light's parent pointer but does not take the light out of the
    // first beacon's list.
    attach(*second, {light.get()});
    EXPECT_EQ(first->getSupplementals().size(), 2u) << "a reference named twice attaches twice";
    EXPECT_EQ(second->getSupplementals().size(), 1u);
    EXPECT_EQ(light->getParentS57(), second.get());
    second.reset();
    // The parent becomes null and does not fall back to the first beacon, which still lists the
    // light.
    EXPECT_EQ(light->getParentS57(), nullptr);
    light.reset();
    // Both entries of the doubled reference must go; removing just the first match would leave a
    // dangling pointer.
    EXPECT_TRUE(first->getSupplementals().empty()) << "no structure keeps equipment that has gone";
    // Neither the doubled reference nor the change of parent is reported.
    EXPECT_EQ(reports, "");
}

} // namespace
