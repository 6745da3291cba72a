// The point handle's tools where survey data lies and at scales that are
// not finite.
#include "engine/input/PlanarPointHandle.h"
#include "engine/draw/DrawContext.h"

#include "kyrx/testsupport/GLTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The unit of a scale whose ratio is no finite float was halved or doubled
// for ever; it is the plain unit.
TEST(PointHandleTools, TheToolUnitOfAnyScaleIsAPositivePowerOfTwo)
{
    EXPECT_FLOAT_EQ(PlanarPointHandle::toolUnitFor(1.0), 1.0f / 64);
    EXPECT_FLOAT_EQ(PlanarPointHandle::toolUnitFor(0.03), 1.0f);
    for (double scale : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(), 1e300,
                         1e-300, -1.0, std::nan("")})
        EXPECT_FLOAT_EQ(PlanarPointHandle::toolUnitFor(scale), 1.0f) << scale;
}

class PointHandleDrawing : public kyrx::test::GLTest {};

// At a UTM northing a float stepped by the grid's unit (1/64 at scale 1)
// did not move: drawing the tools of a point there never ended.
TEST_F(PointHandleDrawing, TheGridIsDrawnAtAPointFarFromTheOrigin)
{
    PlanarPointHandle handle;
    const kyrx::Point<double> far(500000.0, 5000000.0, -20.0);
    handle.drawSupportTools(DrawContext(), far);
    ASSERT_FLOAT_EQ(handle.getToolUnit(), 1.0f / 64);
    handle.drawPickableTools(DrawContext(), far);
    EXPECT_EQ(takeError(), 0u);
}

} // namespace
