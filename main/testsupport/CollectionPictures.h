#ifndef KYRX_TESTSUPPORT_COLLECTIONPICTURES_H
#define KYRX_TESTSUPPORT_COLLECTIONPICTURES_H

#include "engine/draw/DrawContext.h"
#include "engine/model/ObjectCollection.h"

#include "kyrx/testsupport/GLTest.h"

#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cstddef>
#include <vector>

/// A test of a collection's children drawn together against each drawn
/// alone: the pictures (colours and depths) of drawings, how many pixels
/// one lights and how many values two differ in, and the children drawn
/// one by one as a collection draws a child of no batch.
class CollectionPictures : public kyrx::test::GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        if (IsSkipped()) return;
        glGetIntegerv(GL_VIEWPORT, viewport);
        // A perspective view from the south over a scene some 100 units
        // across, kept in the projection as a window keeps its view.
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
        glDisable(GL_DEPTH_TEST);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        GLTest::TearDown();
    }
    /// The colour buffer after a drawing, then its depths.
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
    /// Each child under its own transform, in the pass (-1 the
    /// low-resolution one).
    static void oneByOne(ObjectCollection& collection, int pass, const DrawContext& context)
    {
        std::vector<Object*> children;
        if (!collection.Reset())
            for (Object* o = collection.GetObjectPtr(); o; o = collection.Next()) children.push_back(o);
        for (Object* child : children) {
            if (pass < 0)
                collection.DrawObjectLowRes(child, 0.0f, context);
            else
                collection.DrawObjectHighRes(child, pass, context);
        }
    }
    /// The collection drawn together in the low-resolution pass and in the
    /// refining pass 2 (which finishes it) gives the pictures of its
    /// children drawn alone, that one lighting more than `least` pixels.
    void expectDrawnAsAlone(ObjectCollection& collection, const DrawContext& context, std::size_t least)
    {
        const std::vector<GLfloat> alone = picture([&] { oneByOne(collection, -1, context); });
        const std::vector<GLfloat> together = picture([&] { collection.DrawLowRes(0.0f, context); });
        EXPECT_GT(lit(alone), least);
        EXPECT_EQ(differing(together, alone), 0u);

        collection.ResetHighRes();
        const std::vector<GLfloat> aloneHigh = picture([&] { oneByOne(collection, 2, context); });
        collection.ResetHighRes();
        int done = 0;
        const std::vector<GLfloat> togetherHigh = picture([&] { done = collection.DrawHighRes(2, context); });
        EXPECT_EQ(done, 1);
        EXPECT_EQ(differing(togetherHigh, aloneHigh), 0u);
    }
    /// The current colour is the one given, and lighting is on.
    static void expectColourAndLighting(const GLfloat colour[4])
    {
        GLfloat now[4];
        glGetFloatv(GL_CURRENT_COLOR, now);
        EXPECT_EQ(std::vector<GLfloat>(now, now + 4), std::vector<GLfloat>(colour, colour + 4));
        EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    }
    GLint viewport[4] = {0, 0, 1, 1};
};

#endif
