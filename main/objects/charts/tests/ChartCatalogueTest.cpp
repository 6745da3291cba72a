// The S-57 object-class catalogue against GDAL's own tables, the registry
// entries of the chart types, colour decoding and a new feature's defaults.
#include "objects/charts/tests/ChartTestSupport.h"

#include "objects/charts/S57_LayerMap.h"
#include "objects/charts/S57_object.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using charttest::gdalTable;

// The object classes that have a scene class: acronym, scene class, default label.
struct SceneRow {
    const char* acronym;
    const char* sceneClass;
    const char* defaultLabel;
};

// The 27 rows here and the count of 27 at the end of the next test belong together: giving another
// class a scene class means changing both.
const SceneRow sceneRows[] = {
    {"ACHARE", "S57_area", "Anchor"},
    {"BCNCAR", "S57_beacon", "Cardinal beacon"},
    {"BCNISD", "S57_beacon", "Isolated danger beacon"},
    {"BCNLAT", "S57_beacon", "Lateral beacon"},
    {"BCNSAW", "S57_beacon", "Safewater beacon"},
    {"BCNSPP", "S57_beacon", "Special purpose beacon"},
    {"BRIDGE", "S57_bridge", "Bridge"},
    {"BUISGL", "S57_building", "Building"},
    {"BOYCAR", "S57_buoy", "Unnamed buoy"},
    {"BOYINB", "S57_buoy", "Unnamed buoy"},
    {"BOYISD", "S57_buoy", "Unnamed buoy"},
    {"BOYLAT", "S57_buoy", "Unnamed buoy"},
    {"BOYSAW", "S57_buoy", "Unnamed buoy"},
    {"BOYSPP", "S57_buoy", "Unnamed buoy"},
    {"CBLARE", "S57_area", "Cable area"},
    {"CTNARE", "S57_area", "Caution Area"},
    {"DAYMAR", "S57_supplemental", "Daymark"},
    {"DRGARE", "S57_area", "Dredged Area"},
    {"FOGSIG", "S57_supplemental", "Fog signal"},
    {"ISTZNE", "S57_area", "Inshore traffic"},
    {"LNDARE", "S57_land", "Land"},
    {"LNDMRK", "S57_landmark", "Landmark"},
    {"LIGHTS", "S57_supplemental", "Light"},
    {"PIPARE", "S57_area", "Pipeline area"},
    {"RESARE", "S57_area", "Restricted Area"},
    {"SOUNDG", "S57_sounding", "Sounding group"},
    {"TOPMAR", "S57_supplemental", "Topmark"},
};

// GDAL's table knows three classes of the catalogue's code range that the
// S-57 edition the charts follow does not: their layers make nothing.
const std::set<std::string> newerClasses = {"ARCSLN", "ASLXIS", "NEWOBJ"};

// GDAL's table drives the loop, so a class missing from the catalogue shows up under its own
// acronym. The counts after the loop work the other way and catch catalogue rows that the table
// does not account for.
TEST(ChartCatalogue, AnswersEveryObjectClassOfGdalsTableRowByRow)
{
    // The registry must be filled before the rows are compared with its entries.
    installObjectTypes();
    std::string where;
    const auto rows = gdalTable("s57objectclasses.csv", &where);
    ASSERT_FALSE(rows.empty()) << "GDAL's object-class table " << where
                               << " is missing (Debian package gdal-data)";
    std::map<std::string, const SceneRow*> scene;
    for (const SceneRow& r : sceneRows) scene[r.acronym] = &r;

    const S57_LayerMap& catalogue = S57_object::catalogue();
    int checked = 0;
    for (const auto& row : rows) {
        // The size is tested first because row[2] may only be read when the row has three columns.
        if (row.size() < 3 || row[2].empty()) continue;
        // atoi gives 0 for text that does not start with a number, so a heading line falls out
        // through the code <= 0 test below.
        const int code = std::atoi(row[0].c_str());
        // Codes 1 to 599 are compared. The newer classes are left out here because looking them up
        // gives the empty row, whose acronym would not match.
        if (code <= 0 || code >= 600 || newerClasses.count(row[2])) continue;
        const std::string& acronym = row[2];
        SCOPED_TRACE(acronym);
        const S57_LayerInfo& info = S57_object::getLayerInfo(acronym);
        EXPECT_EQ(info.acronym, acronym);
        EXPECT_EQ(info.className, row[1]) << "the class name is GDAL's, character for character";
        auto s = scene.find(acronym);
        if (s != scene.end()) {
            // This has to be an ASSERT, since the next line dereferences the entry.
            ASSERT_TRUE(info.sceneClass());
            EXPECT_EQ(info.sceneClass()->className, s->second->sceneClass);
            // Comparing pointers shows that the row leads to the registry's own entry and not to
            // an equal copy.
            EXPECT_EQ(info.sceneClass(), Object::getRegistryEntry(s->second->sceneClass));
            EXPECT_EQ(info.defaultLabel, s->second->defaultLabel);
        } else {
            // A row holds the address of a pointer to the entry. Without a scene class that
            // address is still set, but the pointer it leads to is null, so sceneClass() gives
            // null.
            EXPECT_NE(info.registrationEntry, nullptr);
            EXPECT_EQ(info.sceneClass(), nullptr);
            EXPECT_EQ(info.defaultLabel, "");
        }
        ++checked;
    }
    EXPECT_EQ(checked, 181);
    EXPECT_EQ(catalogue.size(), 182u) << "the 181 classes and the empty key";
    int withScene = 0;
    // The comparison adds 0 or 1 for each row. It runs over the catalogue itself, so a scene class
    // on a row that the loop above skipped would be counted too.
    for (const auto& entry : catalogue.all()) withScene += entry.second.sceneClass() != nullptr;
    EXPECT_EQ(withScene, 27);
}

TEST(ChartCatalogue, UnknownAcronymsGetTheEmptyRowAndNothingIsAdded)
{
    // A wrong case, a trailing blank, a newer class and an invented name all miss, as the match is
    // exact. M_COVR is different: it has a row of its own, only without a scene class or label.
    for (const char* acronym : {"", "boylat", "BOYLAT ", "ARCSLN", "XYZABC", "M_COVR"}) {
        SCOPED_TRACE(acronym);
        const S57_LayerInfo& row = S57_object::getLayerInfo(acronym);
        EXPECT_EQ(row.sceneClass(), nullptr);
        EXPECT_EQ(row.defaultLabel, "");
        if (std::string(acronym) != "M_COVR") {
            // The addresses are compared: misses share the one row stored under the empty key.
            EXPECT_EQ(&row, &S57_object::getLayerInfo(""));
            EXPECT_EQ(row.acronym, "");
            EXPECT_EQ(row.className, "");
        }
    }
    // The size is still 182 after the misses, so a lookup does not insert the way operator[] of a
    // std::map would.
    EXPECT_EQ(S57_object::catalogue().size(), 182u);
    EXPECT_EQ(S57_object::getLayerInfo("T_TIMS").className, "Tidal stream - time series");
    // The two blanks before "Boundary" are part of the expected name and must not be tidied,
    // because names are compared with GDAL's character for character.
    EXPECT_EQ(S57_object::getLayerInfo("TSSBND").className, "Traffic Separation Scheme  Boundary");

    // A copied row keeps where the entry is, not the entry.
    ObjectRegistrationEntry* target = nullptr;
    // Both rows are made while target is still null, and both hold &target. Setting target
    // afterwards is therefore seen through the copy, so a row may be built before its type has an
    // entry.
    S57_LayerInfo copy("X", "Y", &target, "Z");
    S57_LayerInfo again = copy;
    EXPECT_EQ(again.sceneClass(), nullptr);
    ObjectRegistrationEntry entry;
    target = &entry;
    EXPECT_EQ(again.sceneClass(), &entry);
}

TEST(ChartCatalogue, TheAttributesTheChartsReadHaveTheTypesTheReadingAssumes)
{
    std::string where;
    ASSERT_FALSE(gdalTable("s57attributes.csv", &where).empty())
        << "GDAL's attribute table " << where << " is missing (Debian package gdal-data)";
    // "L": a list of codes, read as its first code or split into all of them
    // (an enumeration splits into its one code);
    // "E" and "I": one integer; "F": a real; "S" and "A": text.
    const std::map<std::string, std::string> read = {
        {"COLOUR", "L"}, {"COLPAT", "L"}, {"OBJNAM", "S"}, {"HEIGHT", "F"}, {"INFORM", "S"}, {"TXTDSC", "S"}, {"SCAMIN", "I"}, {"STATUS", "L"}, {"CONVIS", "E"}, {"CONRAD", "E"}, {"CONDTN", "E"}, {"NATCON", "L"}, {"PRODCT", "L"}, {"WATLEV", "E"}, {"DRVAL1", "F"}, {"CATOFP", "L"}, {"CATPYL", "E"}, {"RESTRN", "L"}, {"BCNSHP", "E"}, {"BOYSHP", "E"}, {"CATSPM", "L"}, {"FUNCTN", "L"}, {"CATLMK", "L"}, {"CATBRG", "L"}, {"VERCCL", "F"}, {"VERCOP", "F"}, {"VERCLR", "F"}, {"TOPSHP", "E"}, {"CATFOG", "E"}, {"SIGGEN", "E"}, {"CATLIT", "L"}, {"EXCLIT", "E"}, {"LITCHR", "E"}, {"LITVIS", "L"}, {"CATRTB", "E"}, {"RADWAL", "A"}, {"SECTR1", "F"}, {"SECTR2", "F"}, {"SIGGRP", "A"}, {"SIGSEQ", "A"}, {"SIGPER", "F"}, {"VALMXR", "F"}, {"VALNMR", "F"}};
    const auto& types = charttest::attributeTypes();
    for (const auto& a : read) {
        auto t = types.find(a.first);
        // A missing attribute ends the test, as t could not be dereferenced. A wrong type is only
        // recorded, so the remaining attributes are still checked.
        ASSERT_NE(t, types.end()) << a.first << " is not in " << where;
        EXPECT_EQ(t->second, a.second) << a.first;
    }
}

TEST(ChartCatalogue, ColourCodesDecodeAndANewFeatureHasItsDefaults)
{
    // Codes 1 to 13 have colours. Anything outside, such as 0, -1, 14 or 1000, decodes to white,
    // the same as code 1.
    struct {
        int code;
        float r, g, b;
    } cases[] = {{0, 1, 1, 1}, {-1, 1, 1, 1}, {14, 1, 1, 1}, {1000, 1, 1, 1}, {1, 1, 1, 1}, {2, 0, 0, 0}, {3, 0.9f, 0.1f, 0.01f}, {4, 0.1f, 0.8f, 0.1f}, {5, 0.2f, 0.2f, 0.9f}, {6, 0.9f, 0.8f, 0.1f}, {7, 0.5f, 0.5f, 0.5f}, {8, 0.4f, 0.3f, 0}, {9, 0.7f, 0.6f, 1}, {10, 0.3f, 0, 0.5f}, {11, 1, 0.5f, 0.1f}, {12, 0.9f, 0.1f, 0.9f}, {13, 1, 0.5f, 0.7f}};
    for (const auto& c : cases) {
        // No colour has a component of -1, so one that DecodeColour leaves unwritten fails the
        // comparison.
        float rgb[3] = {-1, -1, -1};
        S57_object::DecodeColour(c.code, rgb);
        EXPECT_EQ(rgb[0], c.r) << c.code;
        EXPECT_EQ(rgb[1], c.g) << c.code;
        EXPECT_EQ(rgb[2], c.b) << c.code;
    }
    // The names are indexed by the colour code itself, with no shift by one.
    EXPECT_STREQ(S57_object::colorName[9], "Amber");

    // The default colour code 0 and the default white agree with the first row of the cases above.
    S57_object fresh;
    EXPECT_EQ(fresh.getColour()[0], 1.0f);
    EXPECT_EQ(fresh.getColour()[2], 1.0f);
    EXPECT_TRUE(fresh.usesColour());
    EXPECT_EQ(fresh.getPointSize(), 1.0);
    EXPECT_EQ(fresh.getLineWidth(), 2.0);
    EXPECT_EQ(fresh.getMinScale(), 0.0f);
    EXPECT_EQ(fresh.getHeight(), 0.0);
    EXPECT_EQ(fresh.getColourCode(), 0);
    EXPECT_TRUE(fresh.getColours().empty());
    EXPECT_TRUE(fresh.getCategories().empty());
    EXPECT_TRUE(fresh.getLNAM().empty());
    EXPECT_FALSE(fresh.isLinear());
}

TEST(ChartCatalogue, ChartTypesRegisterInTheRegistrysOrder)
{
    installObjectTypes();
    const char* order[] = {"S57_sounding", "S57_landmark", "S57_land", "S57_supplemental",
                           "S57_buoy", "S57_building", "S57_bridge", "S57_beacon",
                           "S57_area", "S57_object", "S57"};
    ObjectRegistrationEntry** registry = Object::getObjectRegistry();
    // While at is -1 there is no predecessor, so the first chart type may stand at any index. From
    // then on each name must come exactly one place after the last, so a type registered in
    // between breaks the test.
    int at = -1;
    for (const char* name : order) {
        int found = -1;
        for (int i = 0; i < Object::getObjectRegistrySize(); ++i)
            if (registry[i]->className == name) found = i;
        // found is used as an index below, so a name that is not registered has to stop the test
        // here.
        ASSERT_GE(found, 0) << name;
        if (at >= 0) {
            EXPECT_EQ(found, at + 1) << name << " follows the one before it";
        }
        at = found;
        EXPECT_EQ(registry[found]->extension, std::string(name) == "S57" ? "000" : "");
    }
    // The entry stores "000" without the dot, while the lookup is given the extension with it.
    EXPECT_EQ(Object::getRegistryEntryFromExt(".000"), Object::getRegistryEntry("S57"));
}

} // namespace
