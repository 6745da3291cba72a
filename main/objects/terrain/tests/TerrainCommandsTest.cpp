// The terrain family's ky subcommands: the base colour of terrain
// surfaces and the default tide look-up.
#include "testsupport/KyTestSupport.h"

#include "objects/terrain/DynamicTides.h"
#include "objects/terrain/Tarn.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A tide object that draws nothing and borrows ScenePiece's registration entry, so that it can be
// added by label alone.
class Tides : public DynamicTides {
public:
    ObjectRegistrationEntry* getRegistrationEntry() override { return ScenePiece::entry; }
    void DrawLowRes(float, const DrawContext&) override {}
};

class Ky : public KyFixture {
protected:
    // The base colour and the default tides are static and would outlast the test; the colour
    // test, for one, ends on 0.1 0.2 0.3 0.4 but needs four ones at its start.
    void TearDown() override
    {
        for (float& c : Tarn::surfaceColor)
            c = 1.0f;
        DynamicTides::setDefault(nullptr);
        KyFixture::TearDown();
    }
};

TEST_F(Ky, TarnBaseColorSetsTheLeadingComponentsAndRedraws)
{
    Counter changed(Scene3D::objectChangedEvent());
    EXPECT_EQ(run("ky tarnBaseColor"), TCL_OK);
    EXPECT_EQ(result, "1.000000 1.000000 1.000000 1.000000");
    // Asking without a value raises the event too.
    EXPECT_EQ(changed.count, 1);
    EXPECT_EQ(run("ky tarnBaseColor 0.5"), TCL_OK);
    EXPECT_EQ(result, "0.500000 1.000000 1.000000 1.000000");
    // The fifth number has no component to go to and is dropped.
    EXPECT_EQ(run("ky tarnBaseColor 0.1 0.2 0.3 0.4 0.9"), TCL_OK);
    EXPECT_EQ(result, "0.100000 0.200000 0.300000 0.400000");
}

TEST_F(Ky, DefaultTidesMustBeATideObject)
{
    Tides* tides = add<Tides>("tides");
    add("buoy");
    EXPECT_EQ(run("ky defaultTides"), TCL_OK);
    EXPECT_EQ(result, "{}");
    EXPECT_EQ(run("ky defaultTides tides"), TCL_OK);
    EXPECT_EQ(result, ".Posable.Object.tides");
    EXPECT_EQ(DynamicTides::getDefault(), tides);
    EXPECT_EQ(run("ky defaultTides buoy"), TCL_ERROR);
    EXPECT_EQ(result, "buoy is not of type DynamicTides.  Discarding.");
    EXPECT_EQ(run("ky defaultTides Window.kyview"), TCL_ERROR);
    EXPECT_EQ(result, "Invalid object: Window.kyview");
    // A refused object leaves the earlier default in place.
    EXPECT_EQ(DynamicTides::getDefault(), tides);
    // Tcl strips the outer braces, so the command gets the two characters {}, which clear the
    // default.
    EXPECT_EQ(run("ky defaultTides {{}}"), TCL_OK);
    EXPECT_EQ(result, "{}");
    EXPECT_EQ(DynamicTides::getDefault(), nullptr);
    // Set again first, so that the last check sees the deletion itself clear the default.
    run("ky defaultTides tides");
    delete tides;
    EXPECT_EQ(DynamicTides::getDefault(), nullptr);
}

TEST_F(Ky, TerrainSubcommandsAnswerAnyWordsWithoutACrash)
{
    add("buoy");
    // Each entry brings its own leading space, as it is appended straight to the name.
    const char* words[] = {"", " {}", " abc", " -1", " 99999999999999999999", " abc def", " 1 2 3 4 5 6 7 8"};
    for (const char* name : {"tarnBaseColor", "defaultTides"})
        for (const char* w : words) {
            std::string script = std::string("ky ") + name + w;
            int code = run(script);
            EXPECT_TRUE(code == TCL_OK || code == TCL_ERROR) << script;
        }
}

} // namespace
