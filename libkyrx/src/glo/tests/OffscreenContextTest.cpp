/*
 * Clears the current context's drawable and reads it back, then queries its depth and stencil
 * sizes and the framebuffer-object entry points. A second test compiles a display list in the
 * fixture's context and looks it up from two further contexts, one created to share with the
 * fixture's and one on its own.
 */
#include "kyrx/testsupport/GLTest.h"

#include <vector>

namespace {

class OffscreenContextTest : public kyrx::test::GLTest {};

TEST_F(OffscreenContextTest, ClearsAndReadsBackTheDrawable)
{
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // Every byte starts as 7, so a read that stores nothing fails the 0 and 255 checks below.
    std::vector<unsigned char> pixels(4 * 3 * 2, 7);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 3, 2, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        EXPECT_EQ(pixels[i], 0);
        EXPECT_EQ(pixels[i + 1], 255);
        EXPECT_EQ(pixels[i + 2], 0);
    }
    GLint depthBits = 0, stencilBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    EXPECT_GE(depthBits, 24);
    EXPECT_GE(stencilBits, 8);
    // GLEW found the framebuffer-object entry points.
    EXPECT_NE(glewGetExtension("GL_EXT_framebuffer_object"), GL_FALSE);
    EXPECT_NE(reinterpret_cast<void*>(glGenFramebuffersEXT), nullptr);
}

TEST_F(OffscreenContextTest, SecondContextSharesDisplayLists)
{
    GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glEndList();
    {
        kyrx::test::OffscreenContext other(16, 16, &context());
        ASSERT_TRUE(other.valid()) << other.error();
        ASSERT_TRUE(other.makeCurrent()) << other.error();
        EXPECT_TRUE(glIsList(list));
        kyrx::test::OffscreenContext alone(16, 16);
        ASSERT_TRUE(alone.makeCurrent()) << alone.error();
        EXPECT_FALSE(glIsList(list));
        // Display list calls act on the current context, so the fixture's must be current again
        // before glDeleteLists.
        ASSERT_TRUE(context().makeCurrent());
    }
    glDeleteLists(list, 1);
}

} // namespace
