/*
 * Checks how the texture factory picks a kind by file extension, and what TextureMap does by
 * itself, without loading a picture. StandIn fills in the virtual methods with empty bodies and
 * fixed results. The factory test registers a maker of it for kind 2 and compares the kinds that
 * CreateTexture returns; the other tests make a StandIn directly and check its colour formats,
 * reloading and the OpenGL texture matrix.
 */
#include "engine/texture/TextureMap.h"
#include "engine/texture/Clut.h"

#include "kyrx/testsupport/GLTest.h"

#include <gtest/gtest.h>

#include <GL/glew.h>

#include <string>

namespace {

// A texture of the image kind, standing in for the kinds that register
// their makers with the factory.
class StandIn : public TextureMap {
public:
    StandIn() { kind = 2; }
    int Load() override { return 1; }
    void Init() override {}
    int Save(const boost::filesystem::path&) override { return 1; }
    bool Enable(const double*) override { return false; }
    bool Enable() override { return false; }
    void Disable() override {}
    // Build and Destroy only flip the flag, so isBuilt tells a test whether Destroy ran.
    void Build() override { built = 1; }
    void Destroy() override { built = 0; }
    void CreateDefault() override {}
    void Print() const override {}
    void Draw(bool) override {}
    void Display(Tcl_Interp*, float, float, char*) override {}
    void InitDims() override {}
    void setRepeats(float x, float y)
    {
        repeatX = x;
        repeatY = y;
    }
};

TEST(TextureFactory, ExtensionsNameTheKindWithTheirCase)
{
    setTextureMaker(2, [] { return static_cast<TextureMap*>(new StandIn()); });
    struct {
        const char* name;
        int kind; // -1: no texture
    } cases[] = {{"terrain.clut", 0}, {"terrain.CLUT", -1}, {"picture.JPG", -1}, {"picture.jpg", 2}, {"picture.jpeg", 2}, {"scan.tif", 2}, {"scan.tiff", 2}, {"scan.TIFF", -1}, {"readme", -1}, {"", -1}, {"site.tfw", 2}, {"site.wld", 2}, {"stack.nc", 2}, {"a/b.png", 2}, {"clip.mpg", -1}, {"song.mp3", -1}, {"lines.grid", 1}, {"dots.lat", 3}, {"x.mgw", -1}, {"x.gif", -1}};
    for (const auto& c : cases) {
        boost::shared_ptr<TextureMap> t = CreateTexture(c.name);
        if (c.kind < 0) {
            EXPECT_FALSE(t) << c.name;
        } else {
            // A null pointer has to end the test here, as the next lines dereference it.
            ASSERT_TRUE(t) << c.name;
            EXPECT_EQ(t->Type(), c.kind) << c.name;
            EXPECT_TRUE(t->GetFilename().empty());
        }
    }
    // With the maker cleared, site.tfw must still give a texture of kind 2.
    setTextureMaker(2, nullptr);
    ASSERT_TRUE(CreateTexture("site.tfw"));
    EXPECT_EQ(CreateTexture("site.tfw")->Type(), 2);
}

TEST(TextureMap, FreshTextureAndColourFormats)
{
    StandIn t;
    EXPECT_EQ(t.isLoaded(), 0);
    EXPECT_FLOAT_EQ(t.GetTexT(0.25f), 0.25f);
    // Formats outside 0 to 3 fall back to 0: both 7 and -1 are stored as 0 and give GL_RGBA16.
    struct {
        int format;
        int stored;
        unsigned internal;
    } cases[] = {{0, 0, GL_RGBA16}, {1, 1, GL_RGBA4}, {2, 2, GL_RGB5_A1}, {3, 3, GL_R3_G3_B2}, {7, 0, GL_RGBA16}, {-1, 0, GL_RGBA16}};
    for (const auto& c : cases) {
        t.setColorFormat(c.format);
        EXPECT_EQ(t.getColorFormat(), c.stored);
        EXPECT_EQ(t.getInternalFormat(), c.internal);
    }
    t.Build();
    EXPECT_EQ(t.Reload(), 1); // Load's failure; the data is destroyed
    EXPECT_EQ(t.isBuilt(), 0);
}

class TextureOffset : public kyrx::test::GLTest {};

TEST_F(TextureOffset, FollowsTheGlyphAndRestoresTheMatrixMode)
{
    StandIn t;
    t.setRepeats(100, 100);
    // A mode other than GL_TEXTURE, so that a call leaving the texture matrix selected fails the
    // check below.
    glMatrixMode(GL_MODELVIEW);
    t.beginTextureOffset(50, 25, 0, 2);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    GLfloat m[16];
    glGetFloatv(GL_TEXTURE_MATRIX, m);
    // OpenGL stores matrices by column, so m[12] to m[14] hold the translation: 50 / 100 = 0.5 and
    // 25 / 100 = 0.25, not multiplied by the scale of 2.
    EXPECT_FLOAT_EQ(m[0], 2);
    EXPECT_FLOAT_EQ(m[12], 0.5f);
    EXPECT_FLOAT_EQ(m[13], 0.25f);
    EXPECT_FLOAT_EQ(m[14], 0);
    t.endTextureOffset();
    glGetFloatv(GL_TEXTURE_MATRIX, m);
    EXPECT_FLOAT_EQ(m[0], 1);
    EXPECT_FLOAT_EQ(m[12], 0);
}

} // namespace
