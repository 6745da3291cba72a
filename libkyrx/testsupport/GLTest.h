#ifndef KYRX_TESTSUPPORT_GLTEST_H
#define KYRX_TESTSUPPORT_GLTEST_H

#include "kyrx/testsupport/OffscreenContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kyrx {
namespace test {

/// GoogleTest fixture for tests that need a current OpenGL context: before
/// each test the process-wide off-screen context is made current (GLEW
/// initialised) and pending GL errors are cleared; with no X display the
/// test is skipped. After each test the fixture fails it if the test left
/// a GL error behind or unbalanced the attribute or matrix stacks.
///
///     class MyTest : public kyrx::test::GLTest {};
///     TEST_F(MyTest, Draws) { glClear(GL_COLOR_BUFFER_BIT); ... }
class GLTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// The current context.
    OffscreenContext& context() { return *context_; }

    /// Clears and returns the pending GL errors (the first one seen, or
    /// GL_NO_ERROR), for tests that provoke errors on purpose.
    static GLenum takeError();

    /// Names a GL error code ("GL_INVALID_ENUM"...).
    static std::string errorName(GLenum error);

    /// What a drawing sends, as feedback of the type (GL_3D, GL_3D_COLOR,
    /// ...) reports it; the test fails if it overflows the buffer.
    template <class Draw>
    static std::vector<GLfloat> feedbackOf(GLenum type, Draw draw)
    {
        std::vector<GLfloat> buffer(1 << 20);
        glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), type, buffer.data());
        glRenderMode(GL_FEEDBACK);
        draw();
        const int n = glRenderMode(GL_RENDER);
        EXPECT_GE(n, 0) << "the feedback buffer overflowed";
        buffer.resize(static_cast<std::size_t>(n > 0 ? n : 0));
        return buffer;
    }

private:
    OffscreenContext* context_ = nullptr;
    GLint attribDepth_ = 0;
    GLint clientAttribDepth_ = 0;
    GLint modelviewDepth_ = 0;
    GLint projectionDepth_ = 0;
};

} // namespace test
} // namespace kyrx

#endif
