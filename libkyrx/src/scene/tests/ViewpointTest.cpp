/*
 * Checks how ViewState turns a plain, orthographic or geographic viewpoint into its modelview
 * matrix and the inverse of it. The matrices are mostly judged by where they send chosen points,
 * so no GL context is needed. A scale has to be set on the state before applyViewpoint, which
 * works it into the matrices for plain viewpoints. The last test covers the modification time by
 * which a change to a viewpoint can be noticed.
 */
#include "kyrx/scene/GeoViewpoint.h"
#include "kyrx/scene/OrthoViewpoint.h"
#include "kyrx/scene/ViewState.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

namespace {

using namespace kyrx;
typedef Matrix<float, 4, 4> M4;

void ExpectNear(M4 const& a, M4 const& b, float tolerance = 1e-5f)
{
    for (unsigned i = 0; i < 16; ++i)
        EXPECT_NEAR(a.front()[i], b.front()[i], tolerance) << "element " << i;
}

// Gives eye coordinates for a point, with w = 1 and no division by w afterwards.
Vector<float, 4> Apply(M4 const& m, float x, float y, float z) { return m * Vector<float, 4>(x, y, z, 1.0f); }

TEST(Viewpoint, PlainViewpointsPlaceTheViewerWithTheViewScale)
{
    ViewState state;
    state.applyViewpoint(boost::make_shared<ViewpointNode>());
    // The default position is (0, 0, 10), so the world moves by -10 along z.
    ExpectNear(state.getModelviewMatrix(), Translation<float>(Vector<float, 3>(0, 0, -10)).GetMatrix());
    ExpectNear(state.getInverseModelviewMatrix(), Translation<float>(Vector<float, 3>(0, 0, 10)).GetMatrix());
    EXPECT_FALSE(state.isOrtho());

    ViewState scaled;
    scaled.setScale(Scale<float>(2.0f));
    scaled.applyViewpoint(boost::make_shared<ViewpointNode>());
    // The projection is still the identity, so project gives eye coordinates. The viewer's own
    // position lands at the origin, and a point one unit to the right lands at 2.
    Point<float> const origin = scaled.project(Point<float>(0, 0, 10));
    Point<float> const right = scaled.project(Point<float>(1, 0, 10));
    EXPECT_NEAR(norm(origin), 0.0f, 1e-5f);
    EXPECT_NEAR(right[0], 2.0f, 1e-5f);
    M4 const identity = scaled.getModelviewMatrix() * scaled.getInverseModelviewMatrix();
    ExpectNear(identity, M4::Identity());

    // Standing at x = 10 turned a quarter to the left (about y), the viewer
    // looks along -x: the origin lies 10 ahead.
    boost::shared_ptr<ViewpointNode> const turned = boost::make_shared<ViewpointNode>();
    turned->set_position(Point<double>(10, 0, 0));
    turned->set_orientation(Rotation<float>(1.5707964f, Point<float>(0, 1, 0)));
    ViewState looking;
    looking.applyViewpoint(turned);
    Vector<float, 4> const ahead = Apply(looking.getModelviewMatrix(), 0, 0, 0);
    EXPECT_NEAR(ahead[0], 0.0f, 1e-4f);
    EXPECT_NEAR(ahead[2], -10.0f, 1e-4f);

    ViewState unchanged;
    // A null viewpoint is accepted and leaves the state as it was.
    unchanged.applyViewpoint(boost::shared_ptr<ViewpointNode>());
    ExpectNear(unchanged.getModelviewMatrix(), M4::Identity());
}

TEST(Viewpoint, OrthographicViewpointsSetTheFlagAndPlainOnesClearIt)
{
    ViewState state;
    state.applyViewpoint(boost::make_shared<OrthoViewpoint>());
    EXPECT_TRUE(state.isOrtho());
    // The same state is used again, so the flag from the orthographic viewpoint has to be cleared,
    // not just left unset.
    state.applyViewpoint(boost::make_shared<ViewpointNode>());
    EXPECT_FALSE(state.isOrtho());
}

TEST(Viewpoint, GeoViewpointsStandInTheLocalFrameOfTheirOrigin)
{
    boost::shared_ptr<GeoViewpoint> const viewpoint = boost::make_shared<GeoViewpoint>();
    // Position and origin coincide, which puts the eye at the origin of the local frame.
    viewpoint->set_position(Point<double>(43.0, -70.5, 0.0));
    viewpoint->set_geoOrigin(boost::make_shared<GeoOrigin>(Point<double>(43.0, -70.5, 0.0)));
    ViewState state;
    state.setScale(Scale<float>(3.0f)); // not used by geo viewpoints
    state.applyViewpoint(viewpoint);
    ASSERT_TRUE(state.getGeoReference());
    // North of the origin lies straight ahead; up stays up.
    Vector<float, 4> const north = Apply(state.getModelviewMatrix(), 0, 100, 0);
    EXPECT_NEAR(north[0], 0.0f, 1e-3f);
    EXPECT_NEAR(north[1], 0.0f, 1e-3f);
    EXPECT_NEAR(north[2], -100.0f, 1e-3f);
    Vector<float, 4> const up = Apply(state.getModelviewMatrix(), 0, 0, 5);
    EXPECT_NEAR(up[1], 5.0f, 1e-3f);
    ExpectNear(state.getModelviewMatrix() * state.getInverseModelviewMatrix(), M4::Identity(), 1e-4f);

    // 100 m above the origin: the origin is 100 m below the eye.
    viewpoint->set_position(Point<double>(43.0, -70.5, 100.0));
    ViewState above;
    above.applyViewpoint(viewpoint);
    Vector<float, 4> const below = Apply(above.getModelviewMatrix(), 0, 0, 0);
    EXPECT_NEAR(below[1], -100.0f, 1e-2f);

    // Without an origin there is no local frame: the default position is applied as a plain
    // translation, still without the scale, and the state gets no geo reference.
    boost::shared_ptr<GeoViewpoint> const loose = boost::make_shared<GeoViewpoint>();
    ViewState noOrigin;
    noOrigin.setScale(Scale<float>(3.0f));
    noOrigin.applyViewpoint(loose);
    EXPECT_FALSE(noOrigin.getGeoReference());
    ExpectNear(noOrigin.getModelviewMatrix(), Translation<float>(Vector<float, 3>(0, 0, -10)).GetMatrix());
}

TEST(Viewpoint, SettersStampTheModificationTime)
{
    GeoViewpoint viewpoint;
    EXPECT_EQ(viewpoint.get_position(), Point<double>(0, 0, 10));
    Time last = viewpoint.getModificationTime();
    // The time must be valid from construction on, as the first comparison below starts from it.
    ASSERT_TRUE(last.IsValid());
    // Moves the remembered time on with each call, so an answer covers only what was set since the
    // call before.
    auto advanced = [&]() {
        Time const now = viewpoint.getModificationTime();
        bool const later = now > last;
        last = now;
        return later;
    };
    viewpoint.set_position(Point<double>(1, 2, 3));
    EXPECT_TRUE(advanced());
    viewpoint.set_orientation(Rotation<float>(1.0f, Point<float>(0, 0, 1)));
    EXPECT_TRUE(advanced());
    viewpoint.set_centerOfRotation(Point<float>(1, 1, 1));
    EXPECT_TRUE(advanced());
    // Replacing the origin does not advance the time, so a comparison of times will not show this
    // change.
    viewpoint.set_geoOrigin(boost::make_shared<GeoOrigin>());
    EXPECT_FALSE(advanced());
}

} // namespace
