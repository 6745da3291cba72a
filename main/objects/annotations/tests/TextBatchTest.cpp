// The texts of a collection drawn together: the same pixels, depths and
// colours as each text drawn under its own transform, in both passes,
// whatever the texts' justification, lines, turn, scale and colour, with
// texts that draw themselves among them; and the state left as found.
#include "objects/annotations/Text.h"

#include "engine/model/ObjectCollection.h"
#include "objects/ObjectTypes.h"
#include "testsupport/CollectionPictures.h"
#include "testsupport/ReportCatcher.h"

#include "kyrx/XmlDoc.h"
#include "kyrx/testsupport/GLTest.h"
#include "kyrx/testsupport/TempFolder.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

class TextsTogether : public CollectionPictures {
protected:
    void SetUp() override
    {
        CollectionPictures::SetUp();
        if (IsSkipped()) return;
        installObjectTypes();
        Text::loadLetters(KYRONAX_APPDIR_DEFAULT);
    }
    void TearDown() override
    {
        Object::setSelectedObject(nullptr, 1);
        glDisable(GL_LIGHTING);
        CollectionPictures::TearDown();
    }
};

TEST_F(TextsTogether, DrawTheirLettersAsEachTextDrawnAloneDoes)
{
    ReportCatcher messages;
    ObjectCollection texts(1, 0);
    std::mt19937 random(5);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const char* justifications[] = {"left", "center", "right"};
    const char* colours[] = {"1 1 0", "0 1 1", "1 0.5 0.25"};
    std::vector<Text*> made;
    for (int i = 0; i < 90; ++i) {
        char element[512];
        // Runs of texts of one colour, and texts of another between them;
        // some turned, some scaled up; some crossing the sides of the view.
        std::snprintf(element, sizeof element,
                      "<Object type=\"Text\" label=\"t%d\" color=\"%s\" justification=\"%s\" "
                      "local_origin=\"%.3f %.3f %.3f\" scale=\"%.3f\" yaw=\"%.1f\" pitch=\"%.1f\" roll=\"%.1f\"/>",
                      i, colours[i / 7 % 2 ? 2 : i % 13 == 5], justifications[i % 3], 130 * unit(random) - 15,
                      140 * unit(random) - 20, 6 * unit(random), 0.5 + 6 * unit(random), i % 4 ? 0.0 : 360 * unit(random),
                      i % 5 ? 0.0 : 90 * unit(random), i % 6 ? 0.0 : 30 * unit(random));
        kyrx::xml::Doc doc;
        doc.Parse(element);
        Text* text = new Text;
        text->LoadXML(doc.GetFirstNode(), KYRONAX_APPDIR_DEFAULT, kyrx::netcdf::File());
        text->setText(i % 9 == 4 ? "Two lines\nand a third, ~!@#$%^&*()" : "Harbour " + std::to_string(i * 37));
        texts.AddObject(text, 0);
        made.push_back(text);
    }
    // One hidden, one selected (it draws itself, between the others).
    made[20]->SetInvisible(-1);
    Object::setSelectedObject(made[40], 1);
    DrawContext context;
    DrawContext::View view;
    view.referencePoint = kyrx::Point<double>(50.0, 40.0, 1.0);
    view.heightExaggeration = 2.0f;
    context.setView(view);
    GLfloat colour[4] = {0.2f, 0.3f, 0.4f, 1.0f};
    glColor4fv(colour);
    glEnable(GL_LIGHTING);

    expectDrawnAsAlone(texts, context, 3000);
    // Done, they draw nothing more.
    const std::vector<GLfloat> again = picture([&] { texts.DrawHighRes(2, context); });
    EXPECT_EQ(lit(again), 0u);

    // The colour and the lighting as they were.
    expectColourAndLighting(colour);
    EXPECT_EQ(messages.lines.size(), 0u) << messages.all();
}

TEST_F(TextsTogether, ATextThatDrawsItselfFirstLeavesNoBatchOpenForTheNextDrawing)
{
    // Letters of a font of one's own: "a" drawn in a colour of its own (so
    // a text of it draws itself), "b" a segment.
    kyrx::test::TempFolder font("kyrx-letters");
    boost::filesystem::create_directories(font.path() / "dxf");
    auto letter = [&](const char* name, const char* colour) {
        std::ofstream(font.path() / "dxf" / name)
            << "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n" << colour
            << "10\n0\n20\n0\n30\n0\n11\n0.8\n21\n1\n31\n0\n0\nENDSEC\n0\nEOF\n";
    };
    letter("a.dxf", "62\n1\n");
    letter("b.dxf", "");
    {
        // The letters it has not are missing, and said so.
        ReportCatcher missing;
        Text::loadLetters(font.path());
    }
    ReportCatcher messages;
    auto textOf = [](const char* letters, double x, double y) {
        kyrx::xml::Doc doc;
        char element[256];
        std::snprintf(element, sizeof element,
                      "<Object type=\"Text\" color=\"1 1 0\" local_origin=\"%.1f %.1f 0\" scale=\"8\"/>", x, y);
        doc.Parse(element);
        Text* text = new Text;
        text->LoadXML(doc.GetFirstNode(), KYRONAX_APPDIR_DEFAULT, kyrx::netcdf::File());
        text->setText(letters);
        return text;
    };
    ObjectCollection first(1, 0), next(1, 0);
    first.AddObject(textOf("a", 50, 40), 0);
    for (int i = 0; i < 4; ++i) next.AddObject(textOf("bbb", 20.0 + 15 * i, 30.0 + 10 * i), 0);
    DrawContext context;
    EXPECT_GT(lit(picture([&] { first.DrawLowRes(0.0f, context); })), 0u);
    // The next drawing is of another view.
    glMatrixMode(GL_PROJECTION);
    glRotated(25, 0, 0, 1);
    glMatrixMode(GL_MODELVIEW);
    const std::vector<GLfloat> alone = picture([&] { oneByOne(next, -1, context); });
    const std::vector<GLfloat> together = picture([&] { next.DrawLowRes(0.0f, context); });
    EXPECT_GT(lit(alone), 20u);
    EXPECT_EQ(differing(together, alone), 0u);
    EXPECT_EQ(messages.lines.size(), 0u) << messages.all();
    Text::loadLetters(KYRONAX_APPDIR_DEFAULT);
}

} // namespace
