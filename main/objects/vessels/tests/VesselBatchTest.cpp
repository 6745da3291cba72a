// The vessels of a collection drawn together: the same pixels and depths
// as each vessel drawn under its own transform, in both passes, where
// their markers and hulls cover each other and where they lie apart, in
// their colours, sizes, polygon modes and headings, with vessels that
// draw themselves among them; and the state left as found.
#include "objects/vessels/BasicVessel.h"

#include "engine/draw/DrawContext.h"
#include "engine/model/ObjectCollection.h"
#include "engine/pose/PosableStateBase.h"
#include "objects/ObjectTypes.h"
#include "testsupport/CollectionPictures.h"
#include "testsupport/ReportCatcher.h"

#include "kyrx/XmlDoc.h"
#include "kyrx/testsupport/GLTest.h"

#include <GL/glew.h>
#include <gtest/gtest.h>
#include <tcl.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

class VesselsTogether : public CollectionPictures {
protected:
    void SetUp() override
    {
        CollectionPictures::SetUp();
        if (IsSkipped()) return;
        installObjectTypes();
        interp = Tcl_CreateInterp();
        // Lit as a window lights.
        glEnable(GL_NORMALIZE);
        glEnable(GL_COLOR_MATERIAL);
        glEnable(GL_LIGHT0);
        const GLfloat specular[4] = {0.6f, 0.6f, 0.6f, 1}, from[4] = {0.3f, -0.4f, 0.9f, 0};
        glMaterialfv(GL_FRONT, GL_SPECULAR, specular);
        glMaterialf(GL_FRONT, GL_SHININESS, 30);
        glLightfv(GL_LIGHT0, GL_POSITION, from);
    }
    void TearDown() override
    {
        Object::setSelectedObject(nullptr, 1);
        for (GLenum mode : {GL_LIGHTING, GL_LIGHT0, GL_COLOR_MATERIAL, GL_NORMALIZE}) glDisable(mode);
        if (interp) Tcl_DeleteInterp(interp);
        CollectionPictures::TearDown();
    }
    void word(BasicVessel* v, std::vector<const char*> words)
    {
        v->perform(static_cast<int>(words.size()), words.data(), interp);
    }
    Tcl_Interp* interp = nullptr;
};

TEST_F(VesselsTogether, DrawTheirMarkersAndHullsAsEachVesselDrawnAloneDoes)
{
    ReportCatcher messages;
    ObjectCollection vessels(1, 0);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<BasicVessel*> made;
    for (int i = 0; i < 120; ++i) {
        char element[512];
        // A crowd whose markers and hulls cover each other, then vessels
        // far apart; some turned about more than the vertical, a few not
        // turned at all; some crossing the sides of the view.
        const bool crowd = i < 60;
        const double x = crowd ? 40 + 12 * unit(random) : 150 * unit(random) - 25;
        const double y = crowd ? 50 + 12 * unit(random) : 160 * unit(random) - 30;
        std::snprintf(element, sizeof element,
                      "<Object type=\"BasicVessel\" label=\"v%d\" target_outer_size=\"%d\" "
                      "target_inner_color=\"%s\"%s/>",
                      i, i % 17 == 5 ? 9 : 5, i % 5 == 1 ? "1 0 1" : "0 1 0", i == 30 ? " show_depth=\"1\"" : "");
        kyrx::xml::Doc doc;
        doc.Parse(element);
        BasicVessel* vessel = new BasicVessel;
        vessel->LoadXML(doc.GetFirstNode(), KYRONAX_APPDIR_DEFAULT, kyrx::netcdf::File());
        PosableStateBase* pose = vessel->getPosable();
        pose->setPosition(x, y, 3 * unit(random), PoseMask::CurrentPosition);
        pose->setScale(0.02 + 0.06 * unit(random), PoseMask::CurrentScale);
        pose->setOrientation(i % 7 == 2 ? 20 * unit(random) : 0.0, i % 11 == 3 ? 0.0 : 360 * unit(random),
                             PoseMask::CurrentOrientation);
        if (i % 4 == 1) word(vessel, {"color", "0.2", "0.5", "0.9"});
        // A colour a script may give, that no number orders.
        if (i % 9 == 7) word(vessel, {"color", "NaN", "0.5", "0.9"});
        if (i % 6 == 2) word(vessel, {"opaque", "1"});
        vessels.AddObject(vessel, 0);
        made.push_back(vessel);
    }
    // One hidden, one selected and one showing its depth (these draw
    // themselves, between the others), one in wire frame.
    made[20]->SetInvisible(-1);
    Object::setSelectedObject(made[40], 1);
    made[50]->setWireframe(true);
    DrawContext context;
    GLfloat colour[4] = {0.2f, 0.3f, 0.4f, 1.0f};
    glColor4fv(colour);
    glEnable(GL_LIGHTING);

    expectDrawnAsAlone(vessels, context, 1500);
    // In line mode, as a window draws vessels.
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    expectDrawnAsAlone(vessels, context, 1000);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);

    // The colour and the lighting as they were.
    expectColourAndLighting(colour);
    EXPECT_EQ(messages.lines.size(), 0u) << messages.all();
}

TEST_F(VesselsTogether, AVesselThatDrawsItselfFirstLeavesNoBatchOpenForTheNextDrawing)
{
    ReportCatcher messages;
    // Not turned, the first vessel draws itself, the batch having opened
    // for it; the next drawing, of another view, draws its vessels in that
    // view.
    auto vesselAt = [](double x, double y, double heading) {
        kyrx::xml::Doc doc;
        doc.Parse("<Object type=\"BasicVessel\"/>");
        BasicVessel* vessel = new BasicVessel;
        vessel->LoadXML(doc.GetFirstNode(), KYRONAX_APPDIR_DEFAULT, kyrx::netcdf::File());
        vessel->getPosable()->setPosition(x, y, 0.0, PoseMask::CurrentPosition);
        vessel->getPosable()->setScale(0.1, PoseMask::CurrentScale);
        vessel->getPosable()->setOrientation(0.0, heading, PoseMask::CurrentOrientation);
        return vessel;
    };
    ObjectCollection first(1, 0), next(1, 0);
    first.AddObject(vesselAt(50, 50, 0), 0);
    for (int i = 0; i < 4; ++i) next.AddObject(vesselAt(30.0 + 12 * i, 40.0 + 9 * i, 30.0 + 50 * i), 0);
    DrawContext context;
    glEnable(GL_LIGHTING);
    EXPECT_GT(lit(picture([&] { first.DrawLowRes(0.0f, context); })), 20u);
    glMatrixMode(GL_PROJECTION);
    glRotated(25, 0, 0, 1);
    glMatrixMode(GL_MODELVIEW);
    const std::vector<GLfloat> alone = picture([&] { oneByOne(next, -1, context); });
    const std::vector<GLfloat> together = picture([&] { next.DrawLowRes(0.0f, context); });
    EXPECT_GT(lit(alone), 100u);
    EXPECT_EQ(differing(together, alone), 0u);
    EXPECT_EQ(messages.lines.size(), 0u) << messages.all();
}

} // namespace
