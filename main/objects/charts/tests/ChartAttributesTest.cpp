// Chart features read from features made in memory through OGR, with the
// field types of GDAL's S-57 reader: the common attributes, every derived
// class's own, list splitting, labels and text descriptions beside a cell.
#include "objects/charts/tests/ChartTestSupport.h"

#include "objects/charts/S57_area.h"
#include "objects/charts/S57_beacon.h"
#include "objects/charts/S57_bridge.h"
#include "objects/charts/S57_building.h"
#include "objects/charts/S57_buoy.h"
#include "objects/charts/S57_land.h"
#include "objects/charts/S57_landmark.h"
#include "objects/charts/S57_sounding.h"
#include "objects/charts/S57_supplemental.h"
#include "objects/charts/TextDescription.h"
#include "utilities/Report.h"

#include "kyrx/testsupport/TempFolder.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

namespace {

using charttest::made;
using charttest::MemoryCell;
using Attributes = std::map<std::string, std::string>;

// The piece between two commas yields one number even when nothing stands there, so "2,,5" gives
// 2, 0, 5 and later codes keep their position. Leading blanks are skipped and reading stops at the
// first character that is no digit, which makes "12abc" 12.
TEST(ChartAttributes, ListsSplitAtEveryComma)
{
    struct {
        const char* text;
        std::vector<int> codes;
    } cases[] = {{"3", {3}}, {"1,3", {1, 3}}, {"2,,5", {2, 0, 5}}, {"", {0}}, {"12abc", {12}}, {" 7, 8", {7, 8}}};
    for (const auto& c : cases) {
        std::vector<int> list;
        S57_object::parseIntList(c.text, list);
        EXPECT_EQ(list, c.codes) << c.text;
    }
    std::vector<int> kept = {9};
    S57_object::parseIntList("1", kept);
    EXPECT_EQ(kept, (std::vector<int>{9, 1})) << "the list is appended to";
}

// A long name is held as the number its sixteen digits spell where it is
// written as S-57 writes it; whatever the cell holds, it reads back as given.
TEST(ChartAttributes, LongNamesReadBackAsTheCellWroteThem)
{
    // The first four are sixteen upper-case hex digits, the form that fits a number. Later ones
    // break that form by lower case, by fifteen or seventeen digits, by a dash among the digits or
    // by being a word. Lower case matters because a number printed again in upper case would no
    // longer match what the cell wrote.
    const char* const names[] = {"0226FFFFFFFF0001", "0000000000000000", "FFFFFFFFFFFFFFFF", "0123456789ABCDEF",
                                 "0226ffffffff0001", "0226FFFFFFFF000", "0226FFFFFFFF00011", "0226-FFFFFFF0001",
                                 "HARBOUR", ""};
    MemoryCell cell;
    for (const char* name : names) {
        auto buoy = made<S57_object>("BOYLAT", cell.feature("BOYLAT", {{"LNAM", name}}), 0);
        EXPECT_EQ(buoy->getLNAM(), name);
    }
    auto unnamed = made<S57_object>("BOYLAT", cell.feature("BOYLAT", {}), 0);
    EXPECT_EQ(unnamed->getLNAM(), "");
}

// One feature carries the common attributes together, and shorter ones after it take up the edge
// cases of scale, colour and label.
TEST(ChartAttributes, CommonAttributesFillTheFeatureBase)
{
    MemoryCell cell;
    auto buoy = made<S57_object>("BOYLAT", cell.feature("BOYLAT", {{"LNAM", "0226FFFFFFFF0001"}, {"LNAM_REFS", "0226000000020001,0226000000030001"}, {"COLOUR", "3,1"}, {"COLPAT", "1"}, {"SCAMIN", "50000"}, {"HEIGHT", "12.5"}, {"INFORM", "Lit at night"}, {"TXTDSC", "NOTE.TXT"}, {"STATUS", "18,1"}, {"CONVIS", "1"}, {"CONRAD", "3"}, {"CONDTN", "2"}, {"NATCON", "7,9"}, {"PRODCT", "3"}, {"WATLEV", "5"}}),
                                 2);
    EXPECT_EQ(buoy->getLNAM(), "0226FFFFFFFF0001");
    EXPECT_EQ(buoy->getLongNameRefs(), (std::vector<std::string>{"0226000000020001", "0226000000030001"}));
    // COLOUR "3,1" feeds two getters: its first code becomes the feature's one colour, and the
    // whole list is kept for the pattern. The list depends on COLPAT being present, as the buoy
    // with "1,3" and no pattern shows further down.
    EXPECT_EQ(buoy->getColourCode(), 3);
    // The f suffixes matter, since EXPECT_EQ compares exactly and 0.9f is not the same value as
    // the double 0.9.
    EXPECT_EQ(buoy->getColour()[0], 0.9f);
    EXPECT_EQ(buoy->getColour()[1], 0.1f);
    EXPECT_EQ(buoy->getColour()[2], 0.01f);
    EXPECT_EQ(buoy->getColourPattern(), 1);
    EXPECT_EQ(buoy->getColours(), (std::vector<int>{3, 1}));
    // SCAMIN is a scale denominator and is stored as a fraction slightly below its reciprocal:
    // 0.9999 / 50000 is 1.9998e-5, not 2e-5. The first check repeats the float arithmetic to get
    // the identical value, the second pins the number itself within rounding.
    EXPECT_EQ(buoy->getMinScale(), 0.9999f / 50000.0f);
    EXPECT_FLOAT_EQ(buoy->getMinScale(), 1.99980004e-5f);
    EXPECT_EQ(buoy->getHeight(), 12.5);
    EXPECT_EQ(buoy->getInform(), "Lit at night");
    EXPECT_EQ(buoy->getTextDescription(), "NOTE.TXT");
    EXPECT_EQ(buoy->getStatus(), 18) << "the first code of a list";
    EXPECT_EQ(buoy->GetLabel(), "Unnamed_buoy_2") << "the default label and the index in the layer (blanks made underscores)";

    // A denominator of 0 or below gives a scale of 0, the same value as a feature without SCAMIN,
    // so there is no division by zero and no negative scale.
    struct ScaleCase {
        const char* scamin;
        float minScale;
    } scales[] = {{"1", 0.9999f}, {"1000", 0.9999f / 1000.0f}, {"0", 0.0f}, {"-20", 0.0f}};
    for (const auto& c : scales)
        EXPECT_EQ(made<S57_object>("LIGHTS", cell.feature("LIGHTS", {{"SCAMIN", c.scamin}}))->getMinScale(), c.minScale)
            << c.scamin;
    EXPECT_EQ(made<S57_object>("LIGHTS", cell.feature("LIGHTS", {}))->getMinScale(), 0.0f);

    // Colours: several codes without a pattern keep one colour; a code
    // beyond the table is white; code 0 keeps what the class chose.
    auto plain = made<S57_object>("BOYLAT", cell.feature("BOYLAT", {{"COLOUR", "1,3"}}));
    EXPECT_EQ(plain->getColourCode(), 1);
    EXPECT_TRUE(plain->getColours().empty());
    // The code is kept as the chart gave it, 14, even though the colour table has no entry for it;
    // just the drawn colour falls back.
    auto odd = made<S57_object>("BOYLAT", cell.feature("BOYLAT", {{"COLOUR", "14"}}));
    EXPECT_EQ(odd->getColourCode(), 14);
    EXPECT_EQ(odd->getColour()[2], 1.0f);
    // 0.8 and 0.7 are the red and green that InitializeFor gives a CTNARE area, as the style table
    // of the next test lists them, so code 0 has left the class's colour alone.
    auto zero = made<S57_area>("CTNARE", cell.feature("CTNARE", {{"COLOUR", "0"}}));
    EXPECT_EQ(zero->getColour()[0], 0.8f);
    EXPECT_EQ(zero->getColour()[1], 0.7f);
    // A pattern is stored without any colours to go with it, so code that draws patterns has to
    // cope with an empty colour list.
    auto patternOnly = made<S57_object>("BOYLAT", cell.feature("BOYLAT", {{"COLPAT", "2"}}));
    EXPECT_EQ(patternOnly->getColourPattern(), 2);
    EXPECT_TRUE(patternOnly->getColours().empty());

    // Labels: the name; an empty name; the class's default; none.
    EXPECT_EQ(made<S57_object>("LIGHTS", cell.feature("LIGHTS", {}))->GetLabel(), "Light_0");
    // The index is added to a default label but not to a name from the chart: the result is
    // "Harbour_light", without the "_0" that the unnamed light above gets.
    EXPECT_EQ(made<S57_object>("LIGHTS", cell.feature("LIGHTS", {{"OBJNAM", "Harbour light"}}))->GetLabel(),
              "Harbour_light");
    EXPECT_EQ(made<S57_object>("LIGHTS", cell.feature("LIGHTS", {{"OBJNAM", ""}}))->GetLabel(), "");
    // DEPARE brings no default label, and then the index is left out as well: the 4 passed here
    // does not show up in the label.
    S57_object unnamed;
    unnamed.SetAttributes(cell.feature("DEPARE", {}), S57_object::getLayerInfo("DEPARE"), 4);
    EXPECT_EQ(unnamed.GetLabel(), "");
}

TEST(ChartAttributes, AreasTakeTheStyleOfTheirClassAndTheirOwnAttributes)
{
    MemoryCell cell;
    // The kind numbers 1 to 9 belong to the classes with a style of their own. The last two rows
    // get kind 0 and the general style: ACHARE has no entry, and "resare" shows that acronyms are
    // matched with regard to case, as "RESARE" is kind 3.
    struct {
        const char* acronym;
        int kind;
        float r, g, b;
        double point, line;
    } styles[] = {{"BERTHS", 1, 0.4f, 0.4f, 0.1f, 2, 2}, {"CTNARE", 2, 0.8f, 0.7f, 0.5f, 1, 2}, {"RESARE", 3, 0.9f, 0.6f, 0.3f, 1, 2}, {"DRGARE", 4, 0.1f, 0.1f, 0.1f, 1, 2}, {"ISTZNE", 5, 0.7f, 0.9f, 0.7f, 1, 2}, {"OFSPLF", 6, 0.3f, 0.3f, 0.1f, 4, 2}, {"PRCARE", 7, 0.2f, 0.2f, 0.2f, 1, 2}, {"PYLONS", 8, 0.2f, 0.2f, 0.2f, 4, 2}, {"UNSARE", 9, 0.1f, 0.2f, 1.0f, 1, 2}, {"ACHARE", 0, 0.8f, 0.2f, 0.9f, 1, 2}, {"resare", 0, 0.8f, 0.2f, 0.9f, 1, 2}};
    for (const auto& s : styles) {
        S57_area area;
        area.InitializeFor(s.acronym);
        EXPECT_EQ(area.getAreaKind(), s.kind) << s.acronym;
        EXPECT_EQ(area.getColour()[0], s.r) << s.acronym;
        EXPECT_EQ(area.getColour()[1], s.g) << s.acronym;
        EXPECT_EQ(area.getColour()[2], s.b) << s.acronym;
        EXPECT_EQ(area.getPointSize(), s.point) << s.acronym;
        EXPECT_EQ(area.getLineWidth(), s.line) << s.acronym;
    }
    // The ring repeats its first point at the end, because a WKT polygon ring has to be closed.
    const std::string square = "POLYGON ((0 0,1 0,1 1,0 0))";
    // RESTRN "14,7" is a list of which the area keeps the first code, 14.
    auto dredged = made<S57_area>("DRGARE", cell.feature("DRGARE", {{"DRVAL1", "12.3"}, {"RESTRN", "14,7"}}, square));
    EXPECT_EQ(dredged->getShoalestDepth(), 12.3);
    EXPECT_EQ(dredged->getRestriction(), 14);
    auto caution = made<S57_area>("CTNARE", cell.feature("CTNARE", {{"DRVAL1", "4"}}, square));
    EXPECT_EQ(caution->getShoalestDepth(), 0.0) << "only dredged areas and berths have a shoalest depth";
    // Green is the component to look at: the RESARE style sets it to 0.6, so 0.8 can have come
    // only from the chart's colour code 4.
    auto restricted = made<S57_area>("RESARE", cell.feature("RESARE", {{"COLOUR", "4"}}, square));
    EXPECT_EQ(restricted->getColour()[1], 0.8f) << "the chart's colour over the class's";
    // The platform and the pylon carry the same two attributes with different values, so the
    // result tells which one was read: CATOFP gives 8 for OFSPLF, CATPYL gives 2 for PYLONS.
    auto platform = made<S57_area>("OFSPLF", cell.feature("OFSPLF", {{"CATOFP", "8"}, {"CATPYL", "2"}}));
    EXPECT_EQ(platform->getCategory(), 8);
    auto pylon = made<S57_area>("PYLONS", cell.feature("PYLONS", {{"CATOFP", "8"}, {"CATPYL", "2"}}));
    EXPECT_EQ(pylon->getCategory(), 2);
    auto land = made<S57_land>("LNDARE", cell.feature("LNDARE", {}, square));
    EXPECT_EQ(land->getRegistrationEntry()->className, "S57_land");
    EXPECT_EQ(land->GetLabel(), "Land_0");
}

TEST(ChartAttributes, BridgesReadTheClearancesOfTheirCategory)
{
    MemoryCell cell;
    // The category decides which clearances count. Category 1 takes VERCLR for both states, so 10
    // comes back closed and open; categories 2 and 4 take VERCCL closed and VERCOP open. In "4,1"
    // the first code wins, and the missing VERCOP leaves the open clearance at 0. Without CATBRG
    // the VERCLR of 10 is not used.
    struct {
        Attributes attributes;
        int category;
        float closed, open;
    } cases[] = {{{{"CATBRG", "1"}, {"VERCLR", "10"}}, 1, 10, 10},
                 {{{"CATBRG", "2"}, {"VERCCL", "5.1"}, {"VERCOP", "30"}}, 2, 5.1f, 30},
                 {{{"CATBRG", "3"}, {"VERCLR", "8"}}, 3, 0, 0},
                 {{{"CATBRG", "6"}, {"VERCCL", "4"}}, 6, 0, 0},
                 {{{"VERCLR", "10"}}, 0, 0, 0},
                 {{{"CATBRG", "4,1"}, {"VERCCL", "2"}}, 4, 2, 0}};
    for (const auto& c : cases) {
        auto bridge = made<S57_bridge>("BRIDGE", cell.feature("BRIDGE", c.attributes, "LINESTRING (0 0,1 1)"));
        EXPECT_EQ(bridge->getCategory(), c.category);
        EXPECT_EQ(bridge->getClearanceClosed(), c.closed) << c.category;
        EXPECT_EQ(bridge->getClearanceOpen(), c.open) << c.category;
    }
}

TEST(ChartAttributes, LandmarksAndBuildingsNameTheirFunctionAndCategory)
{
    MemoryCell cell;
    // The text is the function's name, a blank and the category's name, and the blank stays when a
    // side has no name: 20 alone gives "church ", category 3 alone " chimney". Codes without a
    // name, such as 99 and 40, are still returned as numbers, whereas a function of -3 becomes 0.
    // Only the row with neither attribute has no text at all.
    struct {
        Attributes attributes;
        int function, category;
        const char* text;
    } cases[] = {{{{"FUNCTN", "20"}, {"CATLMK", "17"}}, 20, 17, "church tower"},
                 {{{"FUNCTN", "1"}}, 1, 0, " "},
                 {{{"CATLMK", "3"}}, 0, 3, " chimney"},
                 {{{"FUNCTN", "20,33"}}, 20, 0, "church "},
                 {{{"FUNCTN", "99"}, {"CATLMK", "40"}}, 99, 40, " "},
                 {{{"FUNCTN", "-3"}, {"CATLMK", "2"}}, 0, 2, " cemetery"},
                 {{}, 0, 0, nullptr}};
    for (const auto& c : cases) {
        auto landmark = made<S57_landmark>("LNDMRK", cell.feature("LNDMRK", c.attributes));
        EXPECT_EQ(landmark->getFunction(), c.function);
        EXPECT_EQ(landmark->getCategory(), c.category);
        EXPECT_EQ(landmark->hasLandmarkText(), c.text != nullptr);
        // A null text marks the row that expects none, so there is nothing to compare.
        if (c.text) {
            EXPECT_EQ(landmark->getLandmarkText(), c.text);
        }
        EXPECT_EQ(landmark->getShape(), 0);
        EXPECT_EQ(landmark->getPointSize(), 5.0);
    }
    auto spire = made<S57_landmark>("LNDMRK", cell.feature("LNDMRK", {{"CATSPM", "27"}, {"BCNSHP", "3"}}));
    EXPECT_TRUE(spire->getCategories().empty()) << "a landmark reads no beacon attributes";

    const std::string block = "POLYGON ((0 0,0.001 0,0.001 0.001,0 0))";
    auto area = made<S57_building>("BUISGL", cell.feature("BUISGL", {{"FUNCTN", "17"}}, block));
    EXPECT_EQ(area->getFunction(), 17);
    EXPECT_EQ(area->getHeight(), 3.0) << "an area building without a height";
    EXPECT_EQ(area->getColour()[0], 0.4f);
    EXPECT_EQ(area->getColour()[1], 0.3f);
    EXPECT_EQ(area->getColour()[2], 0.2f);
    // A HEIGHT of 0 counts as no height, so the area building takes the default of 3, while 20 is
    // kept. The default hangs on the geometry: the same class made without a polygon stays at 0.
    EXPECT_EQ(made<S57_building>("BUISGL", cell.feature("BUISGL", {{"HEIGHT", "0"}}, block))->getHeight(), 3.0);
    EXPECT_EQ(made<S57_building>("BUISGL", cell.feature("BUISGL", {{"HEIGHT", "20"}}, block))->getHeight(), 20.0);
    EXPECT_EQ(made<S57_building>("BUISGL", cell.feature("BUISGL", {}))->getHeight(), 0.0) << "a point building";
    // Colour code 0 keeps the building's own 0.4, as it did for the caution area, and code 3
    // replaces it with the 0.9 that the buoy with colour 3 has.
    EXPECT_EQ(made<S57_building>("BUISGL", cell.feature("BUISGL", {{"COLOUR", "0"}}))->getColour()[0], 0.4f);
    EXPECT_EQ(made<S57_building>("BUISGL", cell.feature("BUISGL", {{"COLOUR", "3"}}))->getColour()[0], 0.9f);
}

TEST(ChartAttributes, BeaconsAndBuoysReadShapesAndPurposes)
{
    MemoryCell cell;
    // A beacon takes its shape from BCNSHP and a buoy from BOYSHP, but both fill the same category
    // list from CATSPM, in the order the chart gives it.
    auto beacon = made<S57_beacon>("BCNSPP", cell.feature("BCNSPP", {{"BCNSHP", "3"}, {"CATSPM", "27,12"}}));
    EXPECT_EQ(beacon->getShape(), 3);
    EXPECT_EQ(beacon->getCategories(), (std::vector<int>{27, 12}));
    EXPECT_EQ(beacon->getPointSize(), 4.0);
    auto buoy = made<S57_buoy>("BOYSPP", cell.feature("BOYSPP", {{"BOYSHP", "6"}, {"CATSPM", "5"}}));
    EXPECT_EQ(buoy->getShape(), 6);
    EXPECT_EQ(buoy->getCategories(), (std::vector<int>{5}));
    EXPECT_EQ(buoy->getPointSize(), 3.0);
    EXPECT_EQ(made<S57_buoy>("BOYLAT", cell.feature("BOYLAT", {}))->getShape(), 0);
    // Every shape code draws a glyph; codes without one draw the cube.
    EXPECT_EQ(S57_buoy::glyphOf(9), S57_buoy::glyphOf(0));
    EXPECT_EQ(S57_buoy::glyphOf(-1), S57_buoy::glyphOf(0));
    // Guards the two checks above, which a glyphOf that returned one glyph for every code would
    // pass as well.
    EXPECT_NE(S57_buoy::glyphOf(6), S57_buoy::glyphOf(0));
}

TEST(ChartAttributes, EquipmentKnowsItsKindAndReadsItsCharacteristics)
{
    // The type column holds the values of S57_supplemental::Kind, so a kind added in the middle of
    // that enum shifts the numbers here. An acronym that is no equipment, such as BOYLAT, gives 0,
    // the plain supplemental. Daymarks, lights and that plain kind start visible, the other kinds
    // hidden, and lights alone get the larger point size.
    struct {
        const char* acronym;
        int type;
        bool visible;
        double pointSize;
    } kinds[] = {{"DAYMAR", 1, true, 1}, {"FOGSIG", 2, false, 1}, {"LIGHTS", 3, true, 6}, {"RADRFL", 4, false, 1}, {"RETRFL", 5, false, 1}, {"RTPBCN", 6, false, 1}, {"TOPMAR", 7, false, 1}, {"BOYLAT", 0, true, 1}};
    for (const auto& k : kinds) {
        S57_supplemental equipment;
        equipment.InitializeFor(k.acronym);
        EXPECT_EQ(equipment.getType(), k.type) << k.acronym;
        EXPECT_EQ(equipment.isVisible(), k.visible) << k.acronym;
        EXPECT_EQ(equipment.getPointSize(), k.pointSize) << k.acronym;
        EXPECT_EQ(equipment.getLineWidth(), 2.0) << k.acronym;
    }

    MemoryCell cell;
    // VALNMR and VALMXR are both given, with different values, so that the range shows which one
    // was read: 10 from VALNMR here, 2 from VALMXR for the fog signal further down.
    auto light = made<S57_supplemental>("LIGHTS", cell.feature("LIGHTS", {{"CATLIT", "1,4"}, {"COLOUR", "3"}, {"LITCHR", "2"}, {"LITVIS", "3,7"}, {"SIGGRP", "(2)"}, {"SIGPER", "2.5"}, {"VALNMR", "10"}, {"VALMXR", "99"}, {"SECTR1", "350"}, {"SECTR2", "10"}}));
    EXPECT_EQ(light->getCategories(), (std::vector<int>{1, 4}));
    EXPECT_EQ(light->getLightVisibility(), (std::vector<int>{3, 7}));
    EXPECT_EQ(light->getSignalPeriod(), 2.5f);
    EXPECT_EQ(light->getRange(), 10.0f) << "a light's range is its nominal range";
    // The sector runs through north, from 350 to 10 degrees. The limits are kept as given, so the
    // second may be the smaller one, and code that measures the sector has to allow for the wrap.
    EXPECT_EQ(light->getSector1(), 350.0f);
    EXPECT_EQ(light->getSector2(), 10.0f);
    // A missing limit reads as -1, which is no bearing, so it stays distinct from a real limit at
    // 0 degrees.
    auto unsectored = made<S57_supplemental>("LIGHTS", cell.feature("LIGHTS", {{"SECTR1", "45"}}));
    EXPECT_EQ(unsectored->getSector1(), 45.0f);
    EXPECT_EQ(unsectored->getSector2(), -1.0f);
    auto fog = made<S57_supplemental>("FOGSIG", cell.feature("FOGSIG", {{"CATFOG", "3"}, {"VALMXR", "2"}, {"VALNMR", "9"}}));
    EXPECT_EQ(fog->getCategories(), (std::vector<int>{3}));
    EXPECT_EQ(fog->getRange(), 2.0f);
    // The attribute behind getCategories depends on the kind: CATLIT for the light, CATFOG for the
    // fog signal and CATSPM for this daymark.
    auto mark = made<S57_supplemental>("DAYMAR", cell.feature("DAYMAR", {{"CATSPM", "27"}, {"SIGPER", "5"}}));
    EXPECT_EQ(mark->getCategories(), (std::vector<int>{27}));
    EXPECT_EQ(mark->getSignalPeriod(), 0.0f) << "a daymark does not signal";
}

TEST(ChartAttributes, SoundingsWriteEveryDepthAsChartFigures)
{
    // Depths are cut to tenths, not rounded: 12.39 gives 12 and 3, and 9.99 does not become 10.
    // 1.4 is there because 1.4 - 1 comes out just under 0.4 in binary, so that plain truncation of
    // ten times the rest would give 3. The sign goes with the whole part, and -0.5 has to give
    // "-0", since an integer 0 would lose it.
    struct {
        double depth;
        const char* whole;
        const char* tenths;
    } cases[] = {{12.34, "12", "3"}, {9.99, "9", "9"}, {0.05, "0", "0"}, {1234.5, "1234", "5"}, {5.0, "5", "0"}, {1.3, "1", "3"}, {1.4, "1", "4"}, {12.39, "12", "3"}, {-1.2, "-1", "2"}, {-0.5, "-0", "5"}, {0.0, "0", "0"}};
    for (const auto& c : cases) {
        std::string whole, tenths;
        S57_sounding::splitDepth(c.depth, whole, tenths);
        EXPECT_EQ(whole, c.whole) << c.depth;
        EXPECT_EQ(tenths, c.tenths) << c.depth;
    }
    // The skip leaves the test at this point, so it comes after the table: the splitting is
    // checked without a display too.
    if (!charttest::fontsAvailable()) GTEST_SKIP() << "the figures' widths need an X display";
    MemoryCell cell;
    // The third coordinate of a point is its depth, so this one feature holds three soundings, and
    // the whole and tenths lists run in the order of the points.
    auto group = made<S57_sounding>("SOUNDG", cell.feature("SOUNDG", {{"SCAMIN", "1000"}}, "MULTIPOINT Z ((0 0 12.34),(0 0.001 1.4),(0 0.002 -1.2))"));
    EXPECT_EQ(group->getWholeParts(), (std::vector<std::string>{"12", "1", "-1"}));
    EXPECT_EQ(group->getFractionParts(), (std::vector<std::string>{"3", "4", "2"}));
    // ASSERT ends the test here if the count is wrong, because the next line indexes the list.
    ASSERT_EQ(group->getWholeWidths().size(), 3u);
    EXPECT_EQ(group->getWholeWidths()[0], 14) << "\"12\" in 12-point Helvetica";
    EXPECT_EQ(group->GetLabel(), "Sounding_group_0");
    EXPECT_EQ(group->getPointSize(), 3.0);
}

// Collects what is reported while a text description is resolved. GoogleTest makes a new fixture
// object for each test, so the folder, the cell and the reports start empty.
class ChartTextDescription : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous = setReportSink([this](Severity, const std::string& text) { reports += text + "\n"; });
    }
    // The sink set above holds a pointer to this fixture, so the earlier one has to be back before
    // the fixture is destroyed; a later report would otherwise append to a string that is gone.
    void TearDown() override { setReportSink(previous); }
    // A feature naming the file, resolved against the folder.
    std::string resolve(const std::string& name)
    {
        auto feature = made<S57_object>("LIGHTS", cell.feature("LIGHTS", {{"TXTDSC", name}}));
        // With no long names to look up, what remains to observe is the text description.
        S57_object::LnamMap none;
        feature->resolveReferences(none, folder.path());
        return feature->getTextDescription();
    }
    kyrx::test::TempFolder folder{"charts-txt"};
    MemoryCell cell;
    std::string reports;
    ReportSink previous;
};

TEST_F(ChartTextDescription, FilesBesideTheCellReplaceTheirNames)
{
    folder.write("NOTE.TXT", "First line\r\nSecond line\r\n");
    // \xe9 is an e with an acute accent in ISO 8859-1 but cannot stand before a blank in UTF-8, so
    // the whole text is converted and the letter comes back as the two bytes \xc3\xa9.
    folder.write("latin.txt", std::string("Caf\xe9 du port\n"));
    folder.write("empty.txt", "");
    folder.write("utf8.txt", "Caf\xc3\xa9\n");
    EXPECT_EQ(resolve("NOTE.TXT"), "First line\nSecond line\n") << "Windows line ends read as plain ones";
    EXPECT_EQ(resolve("note.txt"), "First line\nSecond line\n") << "a name that differs only in case";
    EXPECT_EQ(resolve("latin.txt"), "Caf\xc3\xa9 du port\n") << "text that is not UTF-8 is read as ISO 8859-1";
    EXPECT_EQ(resolve("utf8.txt"), "Caf\xc3\xa9\n");
    // An empty file is a successful read: its empty text replaces the name and nothing is
    // reported.
    EXPECT_EQ(resolve("empty.txt"), "");
    EXPECT_EQ(reports, "");

    // read gives no reason for a file that is not there, so the report ends right after the path,
    // and the feature goes on showing the name.
    EXPECT_EQ(resolve("MISSING.TXT"), "MISSING.TXT");
    EXPECT_EQ(reports, "Unable to open " + (folder.path() / "MISSING.TXT").string() + "\n");
}

TEST_F(ChartTextDescription, NamesThatLeaveTheCellsFolderAreRefused)
{
    // The files lie where the names below would lead from the folder "cell", one above it and one
    // beneath. If such a path were followed, the file's text would replace the name and the test
    // would fail.
    boost::filesystem::create_directories(folder.path() / "cell" / "sub");
    folder.write("secret.txt", "not for the chart\n");
    folder.write("cell/sub/inner.txt", "inner\n");
    boost::filesystem::create_directories(folder.path() / "cell" / "folder.txt");
    // The first five are turned down by their spelling, before the folder is looked at.
    // "folder.txt" is a well-formed name that is found, but it is a directory and fails the check
    // for a regular file.
    for (const char* name : {"../secret.txt", "sub/inner.txt", "/etc/passwd", "..", ".", "folder.txt"}) {
        // Emptied for each name, so that the check on the report cannot pass on one left by the
        // name before.
        reports.clear();
        auto feature = made<S57_object>("LIGHTS", cell.feature("LIGHTS", {{"TXTDSC", name}}));
        S57_object::LnamMap none;
        feature->resolveReferences(none, folder.path() / "cell");
        EXPECT_EQ(feature->getTextDescription(), name) << "the name stays";
        // rfind with position 0 can match only at the very start, so this asks whether the report
        // begins with the words.
        EXPECT_EQ(reports.rfind("Unable to open ", 0), 0u) << name << ": " << reports;
    }
    // One byte over the limit, 1048577 in all; a file of exactly maxBytes would still be read. The
    // call goes straight to read so that the reason can be compared by itself.
    std::string big(TextDescription::maxBytes + 1, 'x');
    folder.write("cell/big.txt", big);
    reports.clear();
    std::string text, problem;
    EXPECT_FALSE(TextDescription::read(folder.path() / "cell", "big.txt", text, problem));
    EXPECT_EQ(problem, ": larger than 1 MiB");
}

} // namespace
