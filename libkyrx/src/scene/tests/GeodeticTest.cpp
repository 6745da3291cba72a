/*
 * Tests the conversion of latitude, longitude and height to earth-centred coordinates, and from
 * there to a local east-north-up frame. Expected values come from simple geometry and from stored
 * PROJ results. Where PROJ's command line tools can be run, the same conversions are compared with
 * their live output as well; where they can't, those comparisons are skipped without failing.
 */
#include "kyrx/scene/LocalENU.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>

namespace {

using namespace kyrx::geo;

// Takes degrees with latitude first, whereas the PROJ commands below want longitude first.
GeodeticPoint Geo(double lat, double lon, double h) { return GeodeticPoint(kyrx::Point<double>(lat, lon, h)); }

TEST(Ellipsoid, WGS84ParametersAndRadiusOfCurvature)
{
    Ellipsoid const& e = WGS84::Ellipsoid()();
    // Calling the functor must give the one static ellipsoid, not a copy, hence the comparison of
    // addresses.
    EXPECT_EQ(&e, &WGS84::Ellipsoid::e);
    EXPECT_EQ(e.GetA(), 6378137.0);
    EXPECT_NEAR(e.GetE2(), 0.00669438, 1e-8);
    EXPECT_DOUBLE_EQ(e.N(0.0), 6378137.0);
    // N takes radians, unlike Geo. It is a / sqrt(1 - e2 sin^2), and since 1 - e2 = b^2 / a^2, it
    // becomes a^2 / b at the pole.
    EXPECT_DOUBLE_EQ(e.N(M_PI / 2), e.GetA() * e.GetA() / e.GetB());
    Ellipsoid const sphere(1000.0, 1000.0, 0.0);
    EXPECT_EQ(sphere.GetE2(), 0.0);
    // Without eccentricity the radius is the same at any latitude; 0.7 is an arbitrary one.
    EXPECT_EQ(sphere.N(0.7), 1000.0);
}

TEST(Ellipsoid, GeodeticToEarthCentred)
{
    ECEFPoint const equator(Geo(0, 0, 0));
    EXPECT_DOUBLE_EQ(equator[0], 6378137.0);
    EXPECT_DOUBLE_EQ(equator[1], 0.0);
    EXPECT_DOUBLE_EQ(equator[2], 0.0);

    ECEFPoint const pole(Geo(90, 0, 0));
    // Not exact, because the cosine of 90 degrees comes out near 6e-17 in double, which the
    // earth's radius turns into some 4e-10 m.
    EXPECT_NEAR(pole[0], 0.0, 1e-6);
    EXPECT_NEAR(pole[1], 0.0, 1e-6);
    EXPECT_NEAR(pole[2], 6356752.3142, 1e-6);

    ECEFPoint const east(Geo(0, 90, 100));
    EXPECT_NEAR(east[0], 0.0, 1e-6);
    // At longitude 90 on the equator the normal is the y axis, so the height simply adds up:
    // 6378137 + 100.
    EXPECT_DOUBLE_EQ(east[1], 6378237.0);

    ECEFPoint assigned(1, 2, 3);
    assigned = ECEFPoint(Geo(0, 180, 0));
    EXPECT_DOUBLE_EQ(assigned[0], -6378137.0);
}

// Reference values from PROJ: cs2cs +proj=longlat +ellps=WGS84 +to +proj=cart +ellps=WGS84
// (longitude first on input). Checked again at run time when cs2cs is there.
struct Reference {
    // Degrees, and metres above the ellipsoid.
    double lat, lon, h;
    // The earth-centred result in metres.
    double x, y, z;
};

Reference const references[] = {
    {47.6062, -122.3321, 56.0, -2304133.0831, -3640261.1269, 4687508.0546},
    {-33.8688, 151.2093, 58.0, -4646093.4773, 2553229.5358, -3534404.7109},
    {78.2232, 15.6267, 400.0, 1257777.8540, 351809.7891, 6222461.6257},
    {-89.9, 45.0, -50.0, 7897.8912, 7897.8912, -6356692.5672},
};

// Runs a PROJ command line and reads three numbers from it; false when the
// tool is missing or fails.
bool RunProj(std::string const& command, double& a, double& b, double& c)
{
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr)
        return false;
    int const read = std::fscanf(pipe, "%lf %lf %lf", &a, &b, &c);
    // pclose stands first so that the pipe is closed even when fewer than three numbers were read.
    // The shell reports a missing tool as a nonzero status, which gives false here.
    return pclose(pipe) == 0 && read == 3;
}

TEST(Ellipsoid, AgreesWithProjTo1mm)
{
    for (Reference const& r : references) {
        ECEFPoint const p(Geo(r.lat, r.lon, r.h));
        EXPECT_NEAR(p[0], r.x, 1e-3) << r.lat << ", " << r.lon;
        EXPECT_NEAR(p[1], r.y, 1e-3) << r.lat << ", " << r.lon;
        EXPECT_NEAR(p[2], r.z, 1e-3) << r.lat << ", " << r.lon;
    }
    for (Reference const& r : references) {
        std::ostringstream command;
        // The default of six digits would print -122.3321 as -122.332, an error of several metres
        // on the ground against a tolerance of 1 mm.
        command.precision(12);
        command << "echo " << r.lon << ' ' << r.lat << ' ' << r.h
                << " | cs2cs -f %.4f +proj=longlat +ellps=WGS84 +to +proj=cart +ellps=WGS84";
        double x = 0, y = 0, z = 0;
        if (!RunProj(command.str(), x, y, z))
            continue; // PROJ's tools are not installed: the table above stands
        ECEFPoint const p(Geo(r.lat, r.lon, r.h));
        EXPECT_NEAR(p[0], x, 1e-3) << command.str();
        EXPECT_NEAR(p[1], y, 1e-3) << command.str();
        EXPECT_NEAR(p[2], z, 1e-3) << command.str();
    }
}

TEST(LocalENU, OriginNormalAndEastAxis)
{
    // At latitude and longitude 0, up is the earth-centred x axis, east is y and north is z, so
    // the offsets below can be read off directly.
    LocalENU<WGS84::Ellipsoid> const frame(Geo(0, 0, 0));
    kyrx::Point<double> const origin = frame(ECEFPoint(6378137.0, 0, 0));
    EXPECT_NEAR(origin[0], 0.0, 1e-9);
    EXPECT_NEAR(origin[1], 0.0, 1e-9);
    EXPECT_NEAR(origin[2], 0.0, 1e-9);
    kyrx::Point<double> const east = frame(ECEFPoint(6378137.0, 1, 0));
    EXPECT_NEAR(east[0], 1.0, 1e-9);
    EXPECT_NEAR(east[1], 0.0, 1e-9);
    EXPECT_NEAR(east[2], 0.0, 1e-9);
    kyrx::Point<double> const north = frame(ECEFPoint(6378137.0, 0, 1));
    EXPECT_NEAR(north[1], 1.0, 1e-9);

    // Away from the equator: the origin maps to zero and one metre up the
    // ellipsoid normal is (0, 0, 1); a point due north has no east part.
    for (Reference const& r : references) {
        LocalENU<WGS84::Ellipsoid> const local(Geo(r.lat, r.lon, r.h));
        kyrx::Point<double> const o = local(ECEFPoint(Geo(r.lat, r.lon, r.h)));
        EXPECT_NEAR(std::fabs(o[0]) + std::fabs(o[1]) + std::fabs(o[2]), 0.0, 1e-6);
        // Raising only the height moves along the ellipsoid normal, which must be the frame's
        // third axis.
        kyrx::Point<double> const up = local(ECEFPoint(Geo(r.lat, r.lon, r.h + 1)));
        EXPECT_NEAR(up[0], 0.0, 1e-6);
        EXPECT_NEAR(up[1], 0.0, 1e-6);
        EXPECT_NEAR(up[2], 1.0, 1e-6);
        // The meridian's radius of curvature runs from about 6335 km at the equator to 6400 km at
        // the poles. Times 1.745e-6 rad this gives 11.06 to 11.17 m, inside the bounds below for
        // any latitude.
        kyrx::Point<double> const n = local(ECEFPoint(Geo(r.lat + 1e-4, r.lon, r.h)));
        EXPECT_NEAR(n[0], 0.0, 1e-6);
        EXPECT_GT(n[1], 11.0); // about 11.1 m per 1e-4 degree of latitude
        EXPECT_LT(n[1], 11.2);
    }
}

TEST(LocalENU, AgreesWithProjTopocentric)
{
    // cct +proj=pipeline +step +proj=cart +ellps=WGS84 +step +proj=topocentric
    //     +ellps=WGS84 +lon_0=-122.3321 +lat_0=47.6062 +h_0=56, for (-122.3, 47.62, 10)
    LocalENU<WGS84::Ellipsoid> const frame(Geo(47.6062, -122.3321, 56.0));
    kyrx::Point<double> const p = frame(ECEFPoint(Geo(47.62, -122.3, 10.0)));
    EXPECT_NEAR(p[0], 2413.0159, 1e-3);
    EXPECT_NEAR(p[1], 1534.8241, 1e-3);
    // The height difference is -46 m. The other 0.64 m is the earth curving away over the 2.86 km
    // between the points: d^2 / 2R.
    EXPECT_NEAR(p[2], -46.6405, 1e-3);

    struct Case {
        double lat, lon, h;
    };
    // A point nearby, one far off and high up, and one straight below the origin, where east and
    // north vanish and up is -20 - 56 = -76.
    Case const cases[] = {{47.62, -122.3, 10.0}, {47.0, -123.0, 3000.0}, {47.6062, -122.3321, -20.0}};
    for (Case const& c : cases) {
        std::ostringstream command;
        command.precision(12);
        command << "echo " << c.lon << ' ' << c.lat << ' ' << c.h
                << " | cct -d 4 +proj=pipeline +step +proj=cart +ellps=WGS84 +step +proj=topocentric"
                   " +ellps=WGS84 +lon_0=-122.3321 +lat_0=47.6062 +h_0=56";
        double e = 0, n = 0, u = 0;
        if (!RunProj(command.str(), e, n, u))
            continue;
        kyrx::Point<double> const q = frame(ECEFPoint(Geo(c.lat, c.lon, c.h)));
        EXPECT_NEAR(q[0], e, 1e-3) << command.str();
        EXPECT_NEAR(q[1], n, 1e-3) << command.str();
        EXPECT_NEAR(q[2], u, 1e-3) << command.str();
    }
}

} // namespace
