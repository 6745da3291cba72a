#include "kyrx/glo/KeepColour.h"

#include "kyrx/testsupport/GLTest.h"

#include <array>
#include <functional>
#include <string>

namespace {

class KeepColourTest : public kyrx::test::GLTest {
protected:
    // Lit, with colours tracked by the material, as a window draws.
    void SetUp() override
    {
        GLTest::SetUp();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
        glEnable(GL_COLOR_MATERIAL);
        glColor4f(1, 1, 1, 1);
    }
    void TearDown() override
    {
        glDisable(GL_LIGHTING);
        glDisable(GL_LIGHT0);
        glDisable(GL_COLOR_MATERIAL);
        glColor4f(1, 1, 1, 1);
        GLTest::TearDown();
    }

    // A lit square over the whole view, facing the light.
    static void square()
    {
        glBegin(GL_QUADS);
        glNormal3f(0, 0, 1);
        glVertex2f(-1, -1);
        glVertex2f(1, -1);
        glVertex2f(1, 1);
        glVertex2f(-1, 1);
        glEnd();
    }

    // The red, green and blue of the middle of the view after the square is
    // drawn, with the colour it finds or with white set first.
    static std::string drawn(bool setWhite)
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        if (setWhite) glColor3f(1, 1, 1);
        square();
        std::array<unsigned char, 4> p{};
        glReadPixels(128, 128, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
        return std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]);
    }
};

// Whatever the guarded drawing does to the colour, what is drawn after it
// takes the colour found before as its material: also where the drawing
// pushed and popped attributes of its own.
TEST_F(KeepColourTest, WhatIsDrawnNextKeepsTheMaterialOfTheColourFound)
{
    const std::string white = drawn(false);
    ASSERT_EQ(white, drawn(true));
    ASSERT_NE(white.substr(0, 4), "0 0 ") << "the light reaches the square";
    const struct {
        const char* name;
        std::function<void()> draw;
    } cases[] = {
        {"a red square", [] {
             glColor3f(1, 0, 0);
             square();
         }},
        {"a red square in lighting attributes of its own", [] {
             glPushAttrib(GL_LIGHTING_BIT);
             glColor3f(1, 0, 0);
             square();
             glPopAttrib();
         }},
        {"a red square, then white set in current attributes of its own", [] {
             glColor3f(1, 0, 0);
             square();
             glPushAttrib(GL_CURRENT_BIT);
             glColor3f(1, 1, 1);
             glPopAttrib();
         }},
        {"a red square and its colour taken back by a guard of its own", [] {
             kyrx::glo::KeepColour inner;
             glColor3f(1, 0, 0);
             square();
         }},
        {"a red square unlit", [] {
             glDisable(GL_LIGHTING);
             glColor3f(1, 0, 0);
             square();
             glEnable(GL_LIGHTING);
         }},
    };
    for (const auto& c : cases)
        for (bool setWhite : {false, true}) {
            {
                kyrx::glo::KeepColour colour;
                c.draw();
            }
            GLfloat current[4];
            glGetFloatv(GL_CURRENT_COLOR, current);
            EXPECT_EQ(std::to_string(current[1]), std::to_string(1.0f)) << c.name;
            EXPECT_EQ(drawn(setWhite), white) << c.name << (setWhite ? ", white set after it" : "");
        }
}

} // namespace
