/*
 * Uploads small textures through Texture and reads them back with plain GL calls to check pixels,
 * sizes and parameters. The tests follow a texture's name from first bind through a move to
 * destruction, and check that the current target decides which image calls are accepted. Image and
 * parameter calls act on the bound texture, so each test binds before it uploads. Pixel store
 * settings are shared context state, so they are put back to 4 after each use.
 */
#include "kyrx/glo/Texture.h"
#include "kyrx/glo/Exception.h"
#include "kyrx/glo/PixelTransfer.h"

#include "kyrx/testsupport/GLTest.h"
#include "kyrx/image/Raster.h"

#include <vector>

namespace {

using namespace kyrx::glo;

// Each pair is the pixel format, then the component type; the four layouts differ only in the
// format. No GL context is needed.
TEST(PixelFormatMapping, FormatsAndTypes)
{
    EXPECT_EQ(PixelFormat<kyrx::RGB8>(), std::make_pair(0x1907u, 0x1401u));
    EXPECT_EQ(PixelFormat<kyrx::RGBA8>(), std::make_pair(0x1908u, 0x1401u));
    EXPECT_EQ(PixelFormat<kyrx::L8>(), std::make_pair(0x1909u, 0x1401u));
    EXPECT_EQ(PixelFormat<kyrx::LA8>(), std::make_pair(0x190Au, 0x1401u));
}

class TextureTest : public kyrx::test::GLTest {
protected:
    // Fills a raster with bytes i * 7 + 1, cut to 8 bits. As 7 and 256 have no common factor, no
    // value repeats within 256 bytes, so a shifted row or swapped channel shows up in a
    // comparison.
    template <class F>
    static kyrx::Raster<kyrx::Pixel<F>> Ramp(unsigned columns, unsigned rows)
    {
        kyrx::Raster<kyrx::Pixel<F>> raster;
        raster.Resize(columns, rows);
        unsigned char* bytes = static_cast<unsigned char*>(raster.raw());
        for (unsigned i = 0; i < columns * rows * sizeof(kyrx::Pixel<F>); ++i)
            bytes[i] = static_cast<unsigned char>(i * 7 + 1);
        return raster;
    }
};

TEST_F(TextureTest, NamesAreMadeOnFirstBindAndFreedByTheDestructor)
{
    // Declared outside the blocks so that the name can still be looked up after its texture is
    // destroyed.
    unsigned name = 0;
    {
        Texture unbound(GL_TEXTURE_2D, GL_RGBA8);
        EXPECT_FALSE(static_cast<bool>(unbound));
    }
    {
        Texture texture(GL_TEXTURE_2D, GL_RGBA8);
        texture.Bind();
        name = texture.GetId();
        EXPECT_NE(name, 0u);
        EXPECT_TRUE(glIsTexture(name));
        texture.Bind();
        EXPECT_EQ(texture.GetId(), name);
        // The move hands over the name and leaves the source empty, so only one of the two
        // destructors has a name to free.
        Texture moved(std::move(texture));
        EXPECT_EQ(moved.GetId(), name);
        EXPECT_FALSE(static_cast<bool>(texture));
        moved.Unbind();
    }
    EXPECT_FALSE(glIsTexture(name));
}

TEST_F(TextureTest, RasterUploadsKeepRowsAndPixelStore)
{
    // A row of three RGB pixels is 9 bytes, which GL would step over as 16 at this alignment. The
    // upload must therefore set its own alignment for the rows to arrive intact, and afterwards
    // restore the 8.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
    Texture texture(GL_TEXTURE_2D, GL_RGB8);
    texture.Bind();
    auto const raster = Ramp<kyrx::RGB8>(3, 3);
    texture.Image(raster, 0);
    GLint alignment = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 8);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);

    std::vector<unsigned char> back(27, 0);
    // At the default alignment of 4 each 9-byte row would be padded to 12, and the read would run
    // past the 27 bytes of the vector.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, back.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    unsigned char const* bytes = static_cast<unsigned char const*>(raster.raw());
    EXPECT_EQ(back, std::vector<unsigned char>(bytes, bytes + 27));
    GLint width = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, 3);

    // A patch replaces the top right pixel only.
    kyrx::Raster<kyrx::Pixel<kyrx::RGB8>> patch;
    // The patch is never filled, so the 255 expected below is the red of a pixel as Resize leaves
    // it; the ramp had 24 * 7 + 1 = 169 there.
    patch.Resize(1, 1);
    // Column 2 of row 2 starts at byte (2 * 3 + 2) * 3 = 24, so byte 23 belongs to its left
    // neighbour and must not change.
    texture.SubImage(patch, 0, 2, 2);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, back.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    EXPECT_EQ(back[24], 255);
    EXPECT_EQ(back[23], bytes[23]);

    // Luminance rasters take one byte per pixel.
    Texture grey(GL_TEXTURE_2D, GL_LUMINANCE8);
    grey.Bind();
    auto const l8 = Ramp<kyrx::L8>(5, 1);
    grey.Image(l8);
    std::vector<unsigned char> greyBack(5, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, greyBack.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    EXPECT_EQ(greyBack[4], static_cast<unsigned char const*>(l8.raw())[4]);
    grey.Unbind();
}

TEST_F(TextureTest, TargetDispatch)
{
    Texture texture(GL_TEXTURE_2D, GL_RGBA8);
    // A GL texture name takes its kind from its first bind, so the 1-D target must be given here,
    // before the name exists. It also replaces the constructor's target for the calls that follow.
    texture.Bind(GL_TEXTURE_1D);
    EXPECT_EQ(texture.GetTarget(), static_cast<unsigned>(GL_TEXTURE_1D));
    texture.Image(4, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE);
    GLint width = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_1D, 0, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, 4);
    texture.WrapS(GL_CLAMP_TO_EDGE);
    GLint wrap = 0;
    glGetTexParameteriv(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S, &wrap);
    EXPECT_EQ(wrap, GL_CLAMP_TO_EDGE);
    texture.Parameter(GL_TEXTURE_BORDER_COLOR, std::vector<float>{0, 0, 1, 1});
    // GL reads four floats for a border colour and one value for a filter, so shorter lists must
    // be refused before GL reads past their end.
    EXPECT_THROW(texture.Parameter(GL_TEXTURE_BORDER_COLOR, std::vector<float>{0}), Exception);
    EXPECT_THROW(texture.Parameter(GL_TEXTURE_MIN_FILTER, std::vector<int>()), Exception);
    texture.Unbind();

    Texture cube(GL_TEXTURE_CUBE_MAP, GL_RGBA8);
    cube.Bind();
    try {
        // A cube map takes images through its six faces, not through the cube target itself.
        cube.Image(4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE);
        ADD_FAILURE() << "no exception";
    } catch (Exception const& e) {
        EXPECT_STREQ(e.what(), "Unsupported texture target");
    }
    EXPECT_THROW(cube.SubImage(0, 0, 0, 0, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr), Exception);
    // The internal format is kept even when the target is refused.
    EXPECT_THROW(cube.Image(0, GL_RGB8, 4, 4, 0, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr), Exception);
    EXPECT_EQ(cube.GetInternalFormat(), static_cast<unsigned>(GL_RGB8));
    // A face of the bound cube map takes a 2-D image.
    cube.SetTarget(GL_TEXTURE_CUBE_MAP_POSITIVE_X);
    cube.Image(4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE);
    glGetTexLevelParameteriv(GL_TEXTURE_CUBE_MAP_POSITIVE_X, 0, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, 4);
    // The texture's target is now a face, which GL cannot bind or unbind, so the cube map target
    // is named explicitly.
    cube.Unbind(GL_TEXTURE_CUBE_MAP);

    Texture volume(GL_TEXTURE_3D, GL_RGBA8);
    volume.Bind();
    volume.Image(2, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE);
    GLint depth = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_3D, 0, GL_TEXTURE_DEPTH, &depth);
    EXPECT_EQ(depth, 2);
    volume.Unbind();
}

} // namespace
