/*
 * Brackets a test with checks on an OpenGL context shared through OffscreenContext::Default().
 * SetUp makes it current, drops pending errors and records the depths of four stacks; TearDown
 * reads them again and fails the test on a difference or a leftover error.
 */
#include "kyrx/testsupport/GLTest.h"

namespace kyrx {
namespace test {

void GLTest::SetUp()
{
    OffscreenContext& context = OffscreenContext::Default();
    // A missing display or OpenGL driver fails the test with the reason.
    if (!context.valid())
        GTEST_FAIL() << "needs OpenGL (a display and Mesa's libgl1-mesa-dri): " << context.error();
    if (!context.makeCurrent())
        GTEST_FAIL() << "needs OpenGL (a display and Mesa's libgl1-mesa-dri): " << context.error();
    // GTEST_FAIL returns from SetUp, yet GoogleTest still runs TearDown; a context_ left null
    // tells it that nothing was recorded.
    context_ = &context;
    // Errors from before the test must go, or TearDown would blame this test for them.
    takeError();
    glViewport(0, 0, context.width(), context.height());
    // The depths are recorded, not assumed, since an earlier test may have left a stack raised in
    // the shared context.
    glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &attribDepth_);
    glGetIntegerv(GL_CLIENT_ATTRIB_STACK_DEPTH, &clientAttribDepth_);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &modelviewDepth_);
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &projectionDepth_);
}

void GLTest::TearDown()
{
    if (context_ == nullptr)
        return;
    GLenum error = takeError();
    // EXPECT, not ASSERT, lets the stack checks below run as well.
    EXPECT_EQ(error, static_cast<GLenum>(GL_NO_ERROR)) << "GL error left behind: " << errorName(error);
    GLint depth = 0;
    glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, attribDepth_) << "attribute stack not balanced";
    glGetIntegerv(GL_CLIENT_ATTRIB_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, clientAttribDepth_) << "client attribute stack not balanced";
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, modelviewDepth_) << "modelview stack not balanced";
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, projectionDepth_) << "projection stack not balanced";
}

GLenum GLTest::takeError()
{
    GLenum first = GL_NO_ERROR;
    // A lost context reports errors for ever; the bound keeps this finite.
    for (int i = 0; i < 64; ++i) {
        // Each call returns and clears one flag, and several may be set, so the loop reads on
        // after the first error.
        GLenum error = glGetError();
        if (error == GL_NO_ERROR)
            break;
        if (first == GL_NO_ERROR)
            first = error;
    }
    return first;
}

std::string GLTest::errorName(GLenum error)
{
    switch (error) {
    case GL_NO_ERROR:
        return "GL_NO_ERROR";
    case GL_INVALID_ENUM:
        return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE:
        return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION:
        return "GL_INVALID_OPERATION";
    case GL_STACK_OVERFLOW:
        return "GL_STACK_OVERFLOW";
    case GL_STACK_UNDERFLOW:
        return "GL_STACK_UNDERFLOW";
    case GL_OUT_OF_MEMORY:
        return "GL_OUT_OF_MEMORY";
    case GL_INVALID_FRAMEBUFFER_OPERATION:
        return "GL_INVALID_FRAMEBUFFER_OPERATION";
    default:
        return "GL error " + std::to_string(error);
    }
}

} // namespace test
} // namespace kyrx
