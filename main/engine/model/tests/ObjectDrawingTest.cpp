// What objects draw before their own geometry: the spheroid, the marker
// disc of an acoustic signature and the history path.
#include "testsupport/ObjectTestSupport.h"

#include "engine/model/MarkerDisc.h"
#include "engine/model/ObjectHistory.h"

#include "kyrx/testsupport/GLTest.h"
#include "kyrx/XmlDoc.h"

#include <GL/gl.h>

#include <vector>

namespace {

// The 64 by 64 viewport shows x and y from -10 to 10, so one unit is 3.2 pixels and the origin
// falls at pixel 32, 32. The tests rely on this to pick the pixels they read.
class ObjectDrawing : public kyrx::test::GLTest {
protected:
    void SetUp() override
    {
        kyrx::test::GLTest::SetUp();
        registerTestTypes();
        glViewport(0, 0, 64, 64);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-10, 10, -10, 10, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    void TearDown() override
    {
        // SetUp's projection would otherwise stay in the context; the matrix mode goes back to
        // modelview last, since matrix calls act on the current mode.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        kyrx::test::GLTest::TearDown();
    }
    std::vector<unsigned char> pixel(int x, int y)
    {
        std::vector<unsigned char> rgba(4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return rgba;
    }
};

TEST_F(ObjectDrawing, AcousticSignatureDrawsItsDiscAndRestoresState)
{
    Marker m;
    kyrx::xml::Doc doc;
    doc.Parse("<Object acoustic_signature='5'/>");
    m.LoadXML(doc.GetFirstNode(), "", kyrx::netcdf::File());
    ASSERT_NE(nullptr, m.getSurroundings().getAcousticDisc());
    EXPECT_EQ(5.0f, m.getSurroundings().getAcousticDisc()->getRadius());
    // Texturing on and lighting off are the opposite of what is checked after the drawing, so
    // those checks can pass only if drawObjectExtras sets both.
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    m.drawObjectExtras(0, DrawContext());
    // Pixel 32, 34 is less than one unit from the origin, inside radius 5. Pixel 2, 2 lies near
    // -9.2, -9.2, about 13 units away.
    std::vector<unsigned char> inside = pixel(32, 34), outside = pixel(2, 2);
    EXPECT_GT(inside[0] + inside[1] + inside[2], 0) << "the disc covers its centre";
    EXPECT_EQ(0, outside[0] + outside[1] + outside[2]) << "and not the corner beyond its radius";
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    // One drawing advances the phase by one step, and MarkerDisc::nextPhase takes 0 to 0.10001.
    EXPECT_NEAR(0.10001f, m.getSurroundings().getAcousticDisc()->getPhase(), 1e-6);

    doc.Parse("<Object acoustic_signature='yes'/>");
    m.LoadXML(doc.GetFirstNode(), "", kyrx::netcdf::File());
    EXPECT_EQ(1000.0f, m.getSurroundings().getAcousticDiscRadius()) << "a true word gives the default radius";
}

TEST_F(ObjectDrawing, SpheroidAndPathAreDrawn)
{
    Marker m;
    kyrx::xml::Doc doc;
    doc.Parse("<Object spheroid='1' spheroidx='6' spheroidy='6' spheroidz='6' spheroidcolor='0 1 0' "
              "path='true' pathColor='1 0 0'/>");
    m.LoadXML(doc.GetFirstNode(), "", kyrx::netcdf::File());
    // Two samples at different times give the path a stretch to draw, from x -8 to 8 within the
    // view.
    m.SetPosition(-8, -9, 0, 0.0, -1.0f);
    m.SetPosition(8, -9, 0, 1.0, -1.0f);
    m.drawObjectExtras(0, DrawContext());
    glDisable(GL_LIGHTING);
    bool green = false, red = false;
    // The whole frame is searched because thin lines may miss a given pixel. A strong wanted
    // channel with a weak other one tells green from red.
    std::vector<unsigned char> row(64 * 64 * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, row.data());
    for (size_t i = 0; i < row.size(); i += 4) {
        green = green || (row[i + 1] > 128 && row[i] < 64);
        red = red || (row[i] > 128 && row[i + 1] < 64);
    }
    EXPECT_TRUE(green) << "the wire spheroid";
    EXPECT_TRUE(red) << "the history path";
}

} // namespace
