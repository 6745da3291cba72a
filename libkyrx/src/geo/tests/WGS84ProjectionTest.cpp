#include "kyrx/geo/WGS84Projection.h"
#include "kyrx/geo/Projection.h"
#include "kyrx/ogr/GdalMessages.h"
#include "kyrx/ogr/SpatialReference.h"

#include "kyrx/testsupport/ReportLog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

using kyrx::Point;
using kyrx::geo::Projection;
using kyrx::geo::WGS84Projection;
using kyrx::ogr::SpatialReference;

namespace {

SpatialReference utm(int zone, bool north)
{
    SpatialReference reference;
    reference.SetUTM(zone, north);
    return reference;
}

SpatialReference fromUserInput(const std::string& text)
{
    SpatialReference reference;
    reference.SetFromUserInput(text);
    return reference;
}

bool sameBits(const Point<double>& a, const Point<double>& b)
{
    if (a.IsValid() != b.IsValid()) return false;
    if (!a.IsValid()) return true;
    for (int i = 0; i < 3; ++i)
        if (std::memcmp(&a[i], &b[i], sizeof(double)) != 0) return false;
    return true;
}

// Every point of a grid over the whole globe through both, the messages
// of each caught: how many differ, and the first that did.
struct Comparison {
    long points = 0;
    long refused = 0;
    long differing = 0;
    std::string first;
};

void eachPoint(const std::function<void(double, double)>& f)
{
    for (double latitude = -90; latitude <= 90; latitude += 1.3)
        for (double longitude = -180; longitude <= 180; longitude += 1.7) f(latitude, longitude);
    // Near the zone borders and the equator, where the rounding is finest.
    for (double latitude = -1e-7; latitude <= 1e-7; latitude += 2.5e-8)
        for (double longitude = -3.0000001; longitude <= -2.9999999; longitude += 2.5e-8) f(latitude, longitude);
}

Comparison compare(const SpatialReference& target)
{
    // GDAL's messages of the points refused are caught, not shown.
    kyrx::test::ReportLog log;
    SpatialReference wgs84;
    wgs84.SetWellKnownGeogCS("WGS84");
    Comparison c;
    std::vector<Point<double>> expected;
    Projection gdal(wgs84, target);
    eachPoint([&](double latitude, double longitude) { expected.push_back(gdal(latitude, longitude, 0.0)); });
    WGS84Projection ours(target);
    std::size_t i = 0;
    eachPoint([&](double latitude, double longitude) {
        const Point<double> p = ours(latitude, longitude);
        const Point<double>& q = expected[i++];
        ++c.points;
        if (!q.IsValid()) ++c.refused;
        if (!sameBits(p, q)) {
            if (c.differing++ == 0)
                c.first = std::to_string(latitude) + " " + std::to_string(longitude) + ": " +
                    (p.IsValid() ? std::to_string(p[0]) + " " + std::to_string(p[1]) : "invalid") + " for " +
                    (q.IsValid() ? std::to_string(q[0]) + " " + std::to_string(q[1]) : "invalid");
        }
    });
    return c;
}

} // namespace

TEST(WGS84Projection, GivesGdalsNumbersToTheLastBitAndRefusesWhatItRefuses)
{
    const struct {
        const char* name;
        SpatialReference target;
        bool direct;
    } cases[] = {
        {"UTM 1N", utm(1, true), true},
        {"UTM 10N", utm(10, true), true},
        {"UTM 31S", utm(31, false), true},
        {"UTM 60S", utm(60, false), true},
        {"EPSG:32633", fromUserInput("EPSG:32633"), true},
        {"ETRS89 UTM 32N", fromUserInput("EPSG:25832"), false},
        {"UTM 10N on NAD27", fromUserInput("+proj=utm +zone=10 +datum=NAD27 +units=m"), false},
        {"Web Mercator", fromUserInput("EPSG:3857"), false},
        {"UTM 10N in feet", fromUserInput("+proj=utm +zone=10 +datum=WGS84 +units=ft"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.target);
        EXPECT_EQ(c.direct, WGS84Projection(c.target).direct());
        EXPECT_TRUE(WGS84Projection(c.target));
        const Comparison result = compare(c.target);
        EXPECT_EQ(0, result.differing) << "of " << result.points << ", first " << result.first;
        // Far from its zone a UTM refuses points; GDAL reports them alike.
        if (c.direct) {
            EXPECT_LT(0, result.refused);
        }
    }
}

TEST(WGS84Projection, APointItRefusesIsReportedInGdalsWords)
{
    kyrx::ogr::ReportGdalMessages();
    kyrx::test::ReportLog log;
    // Zone 10 by its EPSG code, a definition the other tests do not use:
    // GDAL keeps the transformations it made, and one that has reported its
    // refusals says no more.
    WGS84Projection ours(fromUserInput("EPSG:32610"));
    ASSERT_TRUE(ours.direct());
    EXPECT_FALSE(ours(-6.8, -35.5).IsValid());
    EXPECT_EQ("ERROR 1: Point outside of projection domain\n", log.errors());
    EXPECT_TRUE(ours(47.5, -122.3).IsValid());
}

// Asked quietly, a projection refuses the same points with nothing said,
// through PROJ's pipeline of a zone and through GDAL's transformation.
TEST(WGS84Projection, APointRefusedQuietlyIsNotReported)
{
    kyrx::ogr::ReportGdalMessages();
    kyrx::test::ReportLog log;
    const struct {
        const char* target;
        double latitude, longitude;
    } cases[] = {{"EPSG:32632", 1.3, 103.8}, {"+proj=ortho +lat_0=48 +lon_0=11 +datum=WGS84", -6.8, 120.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        WGS84Projection ours(fromUserInput(c.target));
        EXPECT_FALSE(ours.quietly(c.latitude, c.longitude).IsValid());
        const Point<double> placed = ours.quietly(48.1, 11.5);
        EXPECT_TRUE(sameBits(ours(48.1, 11.5), placed));
    }
    EXPECT_EQ("", log.errors());
    // Asked aloud, GDAL says it.
    EXPECT_FALSE(WGS84Projection(fromUserInput(cases[1].target))(cases[1].latitude, cases[1].longitude).IsValid());
    EXPECT_NE("", log.errors());
}

TEST(WGS84Projection, WithoutATargetEveryPointIsInvalid)
{
    WGS84Projection none;
    EXPECT_FALSE(none);
    EXPECT_FALSE(none(45, 3).IsValid());
    WGS84Projection empty{SpatialReference()};
    EXPECT_FALSE(empty);
    EXPECT_FALSE(empty.direct());
    EXPECT_FALSE(empty(45, 3).IsValid());
}
