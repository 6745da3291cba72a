// The texts of a collection drawn together: the same pixels, depths and
// colours as each text drawn under its own transform, in both passes,
// whatever the texts' justification, lines, turn, scale and colour, with
// texts that draw themselves among them; and the state left as found.
#include "objects/annotations/Text.h"

#include "engine/model/ObjectCollection.h"
#include "objects/ObjectTypes.h"
#include "testsupport/ReportCatcher.h"

#include "kyrx/XmlDoc.h"
#include "kyrx/testsupport/GLTest.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

class TextsTogether : public kyrx::test::GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        if (IsSkipped()) return;
        installObjectTypes();
        Text::loadLetters(KYRONAX_APPDIR_DEFAULT);
        glGetIntegerv(GL_VIEWPORT, viewport);
        // A perspective view over the texts from the south, as a window's.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glFrustum(-0.4, 0.4, -0.4, 0.4, 1.0, 5000.0);
        glTranslated(0, 0, -160);
        glRotated(-55, 1, 0, 0);
        glRotated(12, 0, 0, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glClearColor(0, 0, 0, 1);
    }
    void TearDown() override
    {
        Object::setSelectedObject(nullptr, 1);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        GLTest::TearDown();
    }
    // The colour buffer after a drawing, and its depths.
    template <class Draw>
    std::vector<GLfloat> picture(Draw draw)
    {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        draw();
        const std::size_t n = static_cast<std::size_t>(viewport[2]) * viewport[3];
        std::vector<GLfloat> pixels(5 * n);
        glReadPixels(viewport[0], viewport[1], viewport[2], viewport[3], GL_RGBA, GL_FLOAT, pixels.data());
        glReadPixels(viewport[0], viewport[1], viewport[2], viewport[3], GL_DEPTH_COMPONENT, GL_FLOAT, &pixels[4 * n]);
        return pixels;
    }
    static std::size_t lit(const std::vector<GLfloat>& pixels)
    {
        std::size_t n = 0;
        for (std::size_t i = 0; i < pixels.size() / 5 * 4; i += 4) n += pixels[i] + pixels[i + 1] + pixels[i + 2] > 0;
        return n;
    }
    static std::size_t differing(const std::vector<GLfloat>& a, const std::vector<GLfloat>& b)
    {
        std::size_t n = 0;
        for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
        return n + (a.size() > b.size() ? a.size() - b.size() : b.size() - a.size());
    }
    // Each child under its own transform, as the collection draws a child
    // of no batch.
    static void oneByOne(ObjectCollection& texts, int pass, const DrawContext& context)
    {
        std::vector<Object*> children;
        if (!texts.Reset())
            for (Object* o = texts.GetObjectPtr(); o; o = texts.Next()) children.push_back(o);
        for (Object* child : children) {
            if (pass < 0)
                texts.DrawObjectLowRes(child, 0.0f, context);
            else
                texts.DrawObjectHighRes(child, pass, context);
        }
    }
    GLint viewport[4] = {0, 0, 1, 1};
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

    const std::vector<GLfloat> alone = picture([&] { oneByOne(texts, -1, context); });
    const std::vector<GLfloat> together = picture([&] { texts.DrawLowRes(0.0f, context); });
    EXPECT_GT(lit(alone), 3000u);
    EXPECT_EQ(differing(together, alone), 0u);

    texts.ResetHighRes();
    const std::vector<GLfloat> aloneHigh = picture([&] { oneByOne(texts, 2, context); });
    texts.ResetHighRes();
    int done = 0;
    const std::vector<GLfloat> togetherHigh = picture([&] { done = texts.DrawHighRes(2, context); });
    EXPECT_EQ(done, 1);
    EXPECT_EQ(differing(togetherHigh, aloneHigh), 0u);
    // Done, they draw nothing more.
    const std::vector<GLfloat> again = picture([&] { texts.DrawHighRes(2, context); });
    EXPECT_EQ(lit(again), 0u);

    // The colour and the lighting as they were.
    GLfloat now[4];
    glGetFloatv(GL_CURRENT_COLOR, now);
    EXPECT_EQ(std::vector<GLfloat>(now, now + 4), std::vector<GLfloat>(colour, colour + 4));
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_EQ(messages.lines.size(), 0u) << messages.all();
}

} // namespace
