// X3D models as scene objects: a GeoLocation in UTM places the object and
// gives it the zone's projection, other geo systems leave it alone, the
// point size answers through Tcl, the information page carries its form,
// and files the loader refuses fail the load with a message.
#include "objects/models/X3D.h"

#include "objects/ObjectTypes.h"
#include "testsupport/ReportCatcher.h"

#include "kyrx/testsupport/TempFolder.h"

#include <gtest/gtest.h>
#include <ogr_spatialref.h>
#include <tcl.h>

#include <memory>
#include <sstream>
#include <string>

namespace {

// Builds a small document with one red box inside a GeoLocation. The attributes stand in single
// quotes because the words of geoSystem carry double quotes of their own.
std::string geoModel(const std::string& geoSystem, const std::string& coords)
{
    return "<?xml version='1.0' encoding='UTF-8'?>\n<X3D profile='Immersive' version='3.3'><Scene>"
           "<GeoLocation geoSystem='" +
        geoSystem + "' geoCoords='" + coords + "'>"
                                               "<Shape><Appearance><Material diffuseColor='1 0 0'/></Appearance><Box size='2 2 2'/></Shape>"
                                               "</GeoLocation></Scene></X3D>\n";
}

// The outcome of one load. The result starts at -1, which Load does not return, so it cannot pass
// for a success or a reported failure.
struct Loaded {
    std::unique_ptr<X3D> model;
    int result = -1;
    std::string err;
};

// Writes the text to the folder and loads it the way a file is opened by extension: the types are
// installed first, since createFromExtension depends on them.
Loaded load(const kyrx::test::TempFolder& folder, const std::string& name, const std::string& text)
{
    installObjectTypes();
    Loaded l;
    l.model.reset(dynamic_cast<X3D*>(Object::createFromExtension(".x3d")));
    EXPECT_TRUE(l.model);
    l.model->SetFilename(folder.write(name, text));
    // The catcher starts just before Load, so err holds what the load reported and nothing from
    // the set-up.
    ReportCatcher caught;
    l.result = l.model->Load();
    l.err = caught.errors;
    return l;
}

} // namespace

TEST(X3DObject, AUtmGeoLocationPlacesTheModelAndGivesItsZone)
{
    kyrx::test::TempFolder folder("kyx3d");
    Loaded l = load(folder, "harbour.x3d", geoModel("\"UTM\" \"Z19\"", "500000 4800000 10"));
    ASSERT_EQ(l.result, 0) << l.err;
    EXPECT_EQ(l.model->GetPosition(0), 500000);
    EXPECT_EQ(l.model->GetPosition(1), 4800000) << "the values in file order";
    EXPECT_EQ(l.model->GetPosition(2), 10);
    kyrx::ogr::SpatialReference ref = l.model->getSpatialReference();
    ASSERT_TRUE(ref);
    // GetUTMZone returns the zone and sets the flag to 1 for north or 0 for south.
    int north = 0;
    EXPECT_EQ(ref.get()->GetUTMZone(&north), 19);
    EXPECT_EQ(north, 1);
    EXPECT_NE(l.model->GetLabel().find("harbour"), std::string::npos);

    // The extra word "S" switches the hemisphere; the flag still holds 1 from the first model, so
    // the 0 below must come from this call.
    Loaded south = load(folder, "south.x3d", geoModel("\"UTM\" \"Z33\" \"S\"", "400000 6000000 0"));
    ASSERT_EQ(south.result, 0) << south.err;
    EXPECT_EQ(south.model->getSpatialReference().get()->GetUTMZone(&north), 33);
    EXPECT_EQ(north, 0);
}

TEST(X3DObject, OtherGeoSystemsAndMissingZonesKeepThePlaceOrProjection)
{
    kyrx::test::TempFolder folder("kyx3d");
    // Without the word UTM the coordinates are not used: the position stays at 0 although the file
    // says 42 and -70.
    Loaded gd = load(folder, "gd.x3d", geoModel("\"GD\"", "42 -70 0"));
    ASSERT_EQ(gd.result, 0) << gd.err;
    EXPECT_EQ(gd.model->GetPosition(0), 0);
    EXPECT_EQ(gd.model->GetPosition(1), 0);
    EXPECT_FALSE(gd.model->getSpatialReference());

    // UTM without a zone moves the object but gives it no projection. The warning is looked for in
    // err, so the catcher's errors include warnings.
    Loaded nozone = load(folder, "nozone.x3d", geoModel("\"UTM\"", "100 200 3"));
    ASSERT_EQ(nozone.result, 0) << nozone.err;
    EXPECT_EQ(nozone.model->GetPosition(1), 200);
    EXPECT_FALSE(nozone.model->getSpatialReference()) << "zone 0 is no UTM zone";
    EXPECT_NE(nozone.err.find("names no UTM zone between 1 and 60 (zone 0)"), std::string::npos) << nozone.err;
}

TEST(X3DObject, BadFilesFailTheLoadWithAMessage)
{
    kyrx::test::TempFolder folder("kyx3d");
    // In each case, said is what must follow the file's path in the message; an empty one checks
    // only the start, leaving the parser's wording open.
    struct Case {
        const char* name;
        std::string text;
        std::string said;
    } cases[] = {{"none.x3d", "<?xml version='1.0'?><Scene/>", ""},
                 {"broken.x3d", "<X3D><Scene><Shape><Box size='1 1'/></Shape></Scene", ""},
                 {"empty.x3d", "", ""},
                 // A field that does not read is said with its element and
                 // attribute.
                 {"short.x3d", "<X3D><Scene><Group><Transform translation='1 2'/></Group></Scene></X3D>",
                  ": Transform translation=\"1 2\": Incomplete vector extraction\n"},
                 {"letters.x3d", "<X3D><Scene><Shape><Box size='a b c'/></Shape></Scene></X3D>",
                  ": Box size=\"a b c\": Extraction exception.\n"}};
    for (const Case& c : cases) {
        Loaded l = load(folder, c.name, c.text);
        EXPECT_EQ(l.result, 1) << c.name;
        // The message names the full path, so the expected start is built from the folder.
        const std::string start = "Could not load X3D file " + (folder.path() / c.name).string();
        EXPECT_NE(l.err.find(start + c.said), std::string::npos) << c.name << ": " << l.err;
    }
}

TEST(X3DObject, ThePointSizeAnswersThroughTclAndTheInformationPage)
{
    kyrx::test::TempFolder folder("kyx3d");
    Loaded l = load(folder, "p.x3d", geoModel("\"GD\"", "0 0 0"));
    ASSERT_EQ(l.result, 0) << l.err;
    Tcl_Interp* interp = Tcl_CreateInterp();
    // The cases share one object and depend on their order: the third passes two sizes, which sets
    // nothing, so its answer 3 is left from the second. The last leaves the size at 0.1 for the
    // page check.
    struct Case {
        std::vector<const char*> words;
        const char* answer;
    } cases[] = {{{"pointSize"}, "1"},
                 {{"pointSize", "3"}, "3"},
                 {{"pointSize", "3", "4"}, "3"},
                 {{"pointSize", "0.1"}, "0.100000001"}};
    for (const Case& c : cases) {
        std::vector<const char*> argv = c.words;
        // The count includes the command word itself, so "pointSize 3" passes 2.
        EXPECT_EQ(l.model->perform(static_cast<int>(argv.size()), argv.data(), interp), TCL_OK);
        EXPECT_STREQ(Tcl_GetStringResult(interp), c.answer) << c.words.size();
    }
    // A word that is no number is refused before the size is touched, so 0.1 stays in force.
    const char* bad[] = {"pointSize", "big"};
    EXPECT_EQ(l.model->perform(2, bad, interp), TCL_ERROR);
    Tcl_DeleteInterp(interp);
    std::stringstream html;
    l.model->getHtmlInfo(html, 2);
    // Searching backwards from position 0 can match only at the start, so a result of 0 means the
    // page begins with this form; what the base class adds after it is left unchecked.
    EXPECT_EQ(html.str().rfind("<h2>X3D</h2><form action=\"/command/ky/tellObject/" + std::to_string(l.model->GetId()) +
                                   "/pointSize/value\">Point Size:<input type=\"text\" name=\"value\" value=\"0.1\"/>"
                                   "<input type=\"submit\" value=\"Modify\"/></form><br>",
                               0),
              0u)
        << html.str();
}
