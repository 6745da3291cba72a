// The central meridian of the scene's projection and the longitude of a
// scene point, by which an object far from the meridian is told of.
#include "engine/scene/MeridianWatch.h"

#include <cpl_error.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

kyrx::ogr::SpatialReference reference(const std::string& text)
{
    kyrx::ogr::SpatialReference r;
    r.init();
    EXPECT_EQ(r.SetFromUserInput(text), OGRERR_NONE) << text;
    return r;
}

TEST(MeridianWatch, AProjectedReferenceHasItsCentralMeridianAndAGeographicOneNone)
{
    struct Case {
        std::string text;
        bool has;
        double meridian;
    };
    for (const Case& c : {Case{"+proj=utm +zone=20 +datum=WGS84", true, -63},
                          Case{"+proj=utm +zone=30 +south +datum=WGS84", true, -3},
                          Case{"EPSG:32601", true, -177},
                          Case{"EPSG:32760", true, 177},
                          Case{"+proj=utm +zone=20 +ellps=intl", true, -63},
                          Case{"EPSG:2154", true, 3}, // Lambert-93
                          Case{"+proj=longlat +datum=WGS84", false, 0}}) {
        double meridian = 0;
        EXPECT_EQ(MeridianWatch::centralMeridian(reference(c.text), meridian), c.has) << c.text;
        if (c.has) {
            EXPECT_DOUBLE_EQ(meridian, c.meridian) << c.text;
        }
    }
    double meridian = 0;
    EXPECT_FALSE(MeridianWatch::centralMeridian(kyrx::ogr::SpatialReference(), meridian));
}

TEST(MeridianWatch, AScenePointFarOutInTheZoneLiesAtItsLongitude)
{
    MeridianWatch watch;
    EXPECT_TRUE(std::isnan(watch.longitudeAt(500000, 4900000)));
    watch.watch(reference("+proj=utm +zone=20 +datum=WGS84"));
    // cs2cs +proj=longlat +datum=WGS84 +to +proj=utm +zone=20: -5.3 44.6 at
    // 4944608.49 6828964.16, 58 degrees east of the meridian.
    EXPECT_NEAR(watch.longitudeAt(500000, 4900000), -63, 1e-9);
    EXPECT_NEAR(watch.longitudeAt(4944608.49, 6828964.16), -5.3, 1e-4);
    watch.watch(reference("+proj=longlat +datum=WGS84"));
    EXPECT_TRUE(std::isnan(watch.longitudeAt(500000, 4900000)));
}

int gdalSaid = 0;
void CPL_STDCALL countSaid(CPLErr, CPLErrorNum, const char*) { ++gdalSaid; }

// A scene point that the projection cannot take back (beyond the disc of an
// orthographic view) has no longitude, and GDAL says nothing of it: the
// watch looks at every object.
TEST(MeridianWatch, APointTheProjectionCannotTakeBackHasNoLongitudeAndIsNotTold)
{
    MeridianWatch watch;
    watch.watch(reference("+proj=ortho +lat_0=0 +lon_0=-63 +datum=WGS84"));
    EXPECT_NEAR(watch.longitudeAt(0, 0), -63, 1e-9);
    gdalSaid = 0;
    CPLPushErrorHandler(countSaid);
    const double outside = watch.longitudeAt(1e8, 0);
    CPLPopErrorHandler();
    EXPECT_TRUE(std::isnan(outside)) << outside;
    EXPECT_EQ(gdalSaid, 0);
}

// How far a longitude lies from the meridian counts the short way round:
// across the antimeridian, and for longitudes counted from 0 to 360.
TEST(MeridianWatch, LongitudesAreFarByTheShorterWayRound)
{
    MeridianWatch watch;
    EXPECT_FALSE(watch.isFar(100)) << "no projection, no meridian to be far from";
    watch.watch(reference("EPSG:32660")); // meridian 177
    struct Case {
        double longitude;
        double away;
        bool far;
    };
    for (const Case& c : {Case{-178, 5, false}, Case{182, 5, false}, Case{-165, 18, true}, Case{160, -17, true},
                          Case{162, -15, false}}) {
        EXPECT_NEAR(watch.away(c.longitude), c.away, 1e-9) << c.longitude;
        EXPECT_EQ(watch.isFar(c.longitude), c.far) << c.longitude;
    }
    EXPECT_EQ(watch.distanceText(-165), "18 degrees of longitude east");
    EXPECT_EQ(watch.distanceText(160), "17 degrees of longitude west");
}

} // namespace
