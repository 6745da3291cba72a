/*
 * Checks framebuffer objects against a live OpenGL context: attachments, read-back, error texts,
 * rendering into textures and resolving multisampled buffers. Offscreen leaves a complete
 * framebuffer bound, the tests draw and query through that binding, and its destructor unbinds it.
 * Thrown turns an exception into its text so that messages can be compared.
 */
#include "kyrx/glo/Framebuffer.h"
#include "kyrx/glo/Exception.h"
#include "kyrx/glo/PixelTransfer.h"
#include "kyrx/glo/Renderbuffer.h"
#include "kyrx/glo/Texture.h"

#include "kyrx/testsupport/GLTest.h"
#include "kyrx/image/Raster.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace kyrx::glo;
// Three bytes per pixel, so a row of 101 pixels takes 303 bytes.
typedef kyrx::Raster<kyrx::Pixel<kyrx::RGB8>> RGBRaster;

class FramebufferTest : public kyrx::test::GLTest {
protected:
    // An off-screen framebuffer with colour and depth renderbuffers, bound.
    struct Offscreen {
        Offscreen(int width, int height, unsigned depthFormat = GL_DEPTH_COMPONENT32)
            : framebuffer(GL_FRAMEBUFFER_EXT), colour(GL_RGBA8), depth(depthFormat)
        {
            // OpenGL sets storage and attachments on whatever is bound, so the framebuffer is
            // bound before Attach and each renderbuffer before its Storage.
            framebuffer.Bind();
            colour.Bind();
            colour.Storage(width, height);
            framebuffer.Attach(colour);
            depth.Bind();
            depth.Storage(width, height);
            framebuffer.Attach(depth);
        }
        // The body runs before the members are destroyed, so the framebuffer is unbound while its
        // name and both renderbuffers still exist.
        ~Offscreen() { framebuffer.Unbind(); }
        Framebuffer framebuffer;
        Renderbuffer colour;
        Renderbuffer depth;
    };

    // When nothing is thrown, the placeholder text appears in the failed comparison. Only the
    // library's own exception is caught; others pass through to the test framework.
    static std::string Thrown(std::function<void()> const& action)
    {
        try {
            action();
        } catch (kyrx::glo::Exception const& e) {
            return e.what();
        }
        return "(nothing thrown)";
    }
};

TEST_F(FramebufferTest, ColourAndDepthAttachmentsAreComplete)
{
    for (unsigned depthFormat : {GL_DEPTH_COMPONENT32, GL_DEPTH_COMPONENT24, GL_DEPTH24_STENCIL8_EXT}) {
        Offscreen offscreen(64, 32, depthFormat);
        EXPECT_TRUE(offscreen.framebuffer.IsBound());
        EXPECT_NO_THROW(offscreen.framebuffer.CheckStatus()) << std::hex << depthFormat;
        GLint attached = 0;
        // The attachment queries read the framebuffer that is bound at the moment, which is the
        // one Offscreen left bound.
        glGetFramebufferAttachmentParameterivEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT,
                                                 GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME_EXT, &attached);
        EXPECT_EQ(static_cast<unsigned>(attached), offscreen.depth.GetId());
        glGetFramebufferAttachmentParameterivEXT(GL_FRAMEBUFFER_EXT, GL_STENCIL_ATTACHMENT_EXT,
                                                 GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME_EXT, &attached);
        // Only a depth-stencil buffer goes to the stencil attachment as well.
        EXPECT_EQ(static_cast<unsigned>(attached),
                  depthFormat == GL_DEPTH24_STENCIL8_EXT ? offscreen.depth.GetId() : 0u);
        glGetFramebufferAttachmentParameterivEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT,
                                                 GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME_EXT, &attached);
        EXPECT_EQ(static_cast<unsigned>(attached), offscreen.colour.GetId());
    }
    // Each Offscreen has gone out of scope by now, so its destructor must have left binding 0.
    // Starting from -1 keeps a failed query from passing as 0.
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
    EXPECT_EQ(bound, 0);
    EXPECT_GE(Renderbuffer::GetMaxSize(), 1024);
}

TEST_F(FramebufferTest, ClearedFramebufferReadsBackIntoRasters)
{
    struct Size {
        unsigned columns, rows;
    };
    // Most of these widths give rows that are no multiple of 4 or 8 bytes, where padding would
    // show: 101 columns take 303 bytes and 3 take 9. The 64 columns take 192, which fits both.
    for (Size const size : {Size{101, 10}, Size{1, 1}, Size{3, 7}, Size{255, 3}, Size{64, 64}}) {
        Offscreen offscreen(static_cast<int>(size.columns), static_cast<int>(size.rows));
        offscreen.framebuffer.CheckStatus();
        glReadBuffer(GL_COLOR_ATTACHMENT0_EXT);
        glViewport(0, 0, static_cast<GLsizei>(size.columns), static_cast<GLsizei>(size.rows));
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // Mark the top row so that the row order shows.
        glEnable(GL_SCISSOR_TEST);
        // The scissor box limits glClear, which the viewport does not. OpenGL counts rows from the
        // bottom, so of 10 rows this is row 9, the last one in the raster. With a single row the
        // whole image turns blue.
        glScissor(0, static_cast<GLint>(size.rows) - 1, static_cast<GLsizei>(size.columns), 1);
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);

        RGBRaster raster;
        raster.Resize(size.columns, size.rows);
        GLint alignment = 0;
        // With 8 in force, a row of 303 bytes would be padded to 304. The value also differs from
        // OpenGL's initial 4, so the check below shows that ReadPixels puts back what it found.
        glPixelStorei(GL_PACK_ALIGNMENT, 8);
        ReadPixels(raster, 0, 0);
        glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
        EXPECT_EQ(alignment, 8) << "pack alignment restored";
        glPixelStorei(GL_PACK_ALIGNMENT, 4);

        // Tightly packed rows: byte by byte red, then the blue top row.
        unsigned char const* bytes = static_cast<unsigned char const*>(raster.raw());
        unsigned const rowBytes = size.columns * 3;
        unsigned mismatches = 0;
        for (unsigned row = 0; row < size.rows; ++row) {
            bool const top = row + 1 == size.rows;
            for (unsigned i = 0; i < rowBytes; ++i) {
                unsigned const channel = i % 3;
                // Red is full below the top row and blue is full in it. For 3 x 7 the top row
                // starts at byte 6 * 9 = 54: byte 54 is red and must be 0, byte 56 is blue and
                // must be 255.
                unsigned char const expected = (channel == 0 && !top) || (channel == 2 && top) ? 255 : 0;
                // Mismatches are counted so that a wrong image gives one failure per size instead
                // of one per byte.
                mismatches += bytes[row * rowBytes + i] != expected;
            }
        }
        EXPECT_EQ(mismatches, 0u) << size.columns << " x " << size.rows;
    }
}

TEST_F(FramebufferTest, IncompleteFramebuffersAndUnsupportedTargetsAreReported)
{
    Framebuffer empty(GL_FRAMEBUFFER_EXT);
    EXPECT_FALSE(static_cast<bool>(empty));
    empty.Bind();
    EXPECT_TRUE(static_cast<bool>(empty));
    // The texts are compared letter for letter, so a change of wording in the library has to be
    // made here too.
    EXPECT_EQ(Thrown([&] { empty.CheckStatus(); }), "Framebuffer: Incomplete Missing Attachement");
    EXPECT_TRUE(empty.IsBound()); // stays bound

    // A colour buffer without storage is an incomplete attachment.
    Renderbuffer unsized(GL_RGBA8);
    unsized.Bind();
    empty.Attach(unsized);
    EXPECT_EQ(Thrown([&] { empty.CheckStatus(); }), "Framebuffer: Incomplete Attachement");

    // A proxy target only answers whether an image would fit and holds no image, so there is
    // nothing to attach.
    Texture proxy(GL_PROXY_TEXTURE_2D, GL_RGBA8);
    EXPECT_EQ(Thrown([&] { empty.Attach(proxy); }), "Unsupported texture target");
    empty.Unbind();
    EXPECT_FALSE(empty.IsBound());

    // A missing entry point is reported instead of being called.
    PFNGLGENFRAMEBUFFERSEXTPROC const saved = __glewGenFramebuffersEXT;
    // GLEW calls the function through this pointer, so a null here imitates a driver without the
    // extension. Thrown catches the library's exception, so the pointer is restored before any
    // check, and later calls find it intact.
    __glewGenFramebuffersEXT = nullptr;
    Framebuffer orphan(GL_FRAMEBUFFER_EXT);
    std::string const missing = Thrown([&] { orphan.Bind(); });
    __glewGenFramebuffersEXT = saved;
    EXPECT_EQ(missing, "OpenGL entry point glGenFramebuffersEXT (GL_EXT_framebuffer_object) is not available");
    EXPECT_FALSE(static_cast<bool>(orphan));

    // StatusMessage is called without an object, so statuses can be tested that are hard to
    // provoke. Complete gives an empty text, and codes without a text of their own, 0 among them,
    // give the undefined one.
    struct Case {
        unsigned status;
        char const* message;
    };
    Case const cases[] = {
        {GL_FRAMEBUFFER_COMPLETE_EXT, ""},
        {GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER_EXT, "Framebuffer: Incomplete Draw Buffer"},
        {GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER_EXT, "Framebuffer: Incomplete Read Buffer"},
        {GL_FRAMEBUFFER_UNSUPPORTED_EXT, "Framebuffer: Unsupported"},
        {GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE_EXT, "Framebuffer: Incomplete Multisample"},
        {GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT, "Framebuffer: Undefined"},
        {GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT, "Framebuffer: Undefined"},
        {0, "Framebuffer: Undefined"},
    };
    for (Case const& c : cases)
        EXPECT_STREQ(Framebuffer::StatusMessage(c.status), c.message) << std::hex << c.status;
}

TEST_F(FramebufferTest, TextureAttachmentRendersAndMultisampleResolves)
{
    Texture target(GL_TEXTURE_2D, GL_RGBA8);
    target.Bind();
    target.Image(16, 8, 0, GL_RGBA, GL_UNSIGNED_BYTE);
    // The initial minifying filter uses mipmaps, and with level 0 alone the texture would not be
    // complete.
    target.MinFilter(GL_NEAREST);
    target.MagFilter(GL_NEAREST);
    Framebuffer framebuffer(GL_FRAMEBUFFER_EXT);
    framebuffer.Bind();
    framebuffer.Attach(target);
    framebuffer.CheckStatus();
    glViewport(0, 0, 16, 8);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    framebuffer.Unbind();
    std::vector<unsigned char> pixels(16 * 8 * 4);
    // Reads the texture still bound by target.Bind() above, and so shows that the clear went into
    // it.
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    target.Unbind();
    // Index 1 is the green of the first pixel. The buffer holds 512 bytes, so index 509 is the
    // green of the last pixel.
    EXPECT_EQ(pixels[1], 255);
    EXPECT_EQ(pixels[pixels.size() - 3], 255);

    // A cube-map face attaches as a 2-D image.
    Texture cube(GL_TEXTURE_CUBE_MAP, GL_RGBA8);
    cube.Bind();
    cube.MinFilter(GL_NEAREST);
    // Binding and filters take the cube target, but images take a face. SetTarget changes only the
    // stored value, so the cube stays bound while Image and Attach address the face.
    cube.SetTarget(GL_TEXTURE_CUBE_MAP_NEGATIVE_Z);
    cube.Image(8, 8, 0, GL_RGBA, GL_UNSIGNED_BYTE);
    framebuffer.Bind();
    framebuffer.Attach(cube);
    EXPECT_NO_THROW(framebuffer.CheckStatus());
    framebuffer.Unbind();
    // The stored target is now a face, which is no binding target, so the cube target is named
    // here.
    cube.Unbind(GL_TEXTURE_CUBE_MAP);

    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES_EXT, &maxSamples);
    // The texture checks above have already run; only the multisample part is skipped.
    if (maxSamples < 2)
        GTEST_SKIP() << "no multisampling";
    int const samples = maxSamples >= 4 ? 4 : maxSamples;
    Framebuffer multi(GL_FRAMEBUFFER_EXT);
    multi.Bind();
    Renderbuffer colour(GL_RGBA8);
    colour.Bind();
    colour.Storage(samples, 16, 8);
    multi.Attach(colour);
    Renderbuffer depth(GL_DEPTH_COMPONENT24);
    depth.Bind();
    depth.Storage(samples, 16, 8);
    multi.Attach(depth);
    multi.CheckStatus();
    GLint stored = 0;
    // The query reads the bound renderbuffer, and depth was the last one bound.
    colour.Bind();
    glGetRenderbufferParameterivEXT(GL_RENDERBUFFER_EXT, GL_RENDERBUFFER_SAMPLES_EXT, &stored);
    // OpenGL may give more samples than were asked for, but not fewer.
    EXPECT_GE(stored, samples);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);

    Offscreen single(16, 8);
    multi.Bind(GL_READ_FRAMEBUFFER_EXT);
    single.framebuffer.Bind(GL_DRAW_FRAMEBUFFER_EXT);
    // glReadPixels cannot read a multisampled framebuffer, so the blit first resolves it into the
    // single-sample one. Such a blit needs source and destination rectangles of equal size.
    glBlitFramebufferEXT(0, 0, 16, 8, 0, 0, 16, 8, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    multi.Unbind(GL_READ_FRAMEBUFFER_EXT);
    // Binds for drawing and reading alike, so that ReadPixels takes the resolved image.
    single.framebuffer.Bind(GL_FRAMEBUFFER_EXT);
    glReadBuffer(GL_COLOR_ATTACHMENT0_EXT);
    RGBRaster raster;
    raster.Resize(16, 8);
    ReadPixels(raster, 0, 0);
    // The last pixel starts at byte 127 * 3 = 381; its red must be 0 and its blue 255.
    unsigned char const* last = static_cast<unsigned char const*>(raster.raw()) + (16 * 8 - 1) * 3;
    EXPECT_EQ(last[0], 0);
    EXPECT_EQ(last[2], 255);
}

} // namespace
