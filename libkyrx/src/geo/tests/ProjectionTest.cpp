/*
 * Checks projections against known coordinates, and the reference handles they are built from. The
 * projection tests convert points forward and back, from usable and unusable definitions; the
 * reference tests cover empty, shared, cloned and wrapped handles and the texts they read and
 * write. Several of them project latitude 0, longitude 3, which lies on the central meridian of
 * UTM zone 31 and so has easting 500000 and northing 0; exchanged axes would miss those numbers.
 */
#include "kyrx/geo/Projection.h"
#include "kyrx/ogr/SpatialReference.h"

#include "kyrx/testsupport/TempFolder.h"

#include <cpl_conv.h>
#include <ogr_spatialref.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using kyrx::Point;
using kyrx::geo::Position;
using kyrx::geo::Projection;
using kyrx::ogr::SpatialReference;

namespace {

const char* const utm31 = "+proj=utm +ellps=WGS84 +zone=31";
// Projected coordinates are in metres, so this tolerance is one millimetre.
const double mm = 1e-3;

// The result of SetFromUserInput is dropped, so a text that is not understood shows only in the
// checks made on the returned reference.
SpatialReference fromUserInput(const std::string& text)
{
    SpatialReference reference;
    reference.SetFromUserInput(text);
    return reference;
}

} // namespace

TEST(UTMZone, CeilingAndClamping)
{
    // The zone is the ceiling of (longitude + 180) / 6: -174 gives exactly 1 and stays in the
    // western zone, -173.5 gives 1.08 and so 2. Outside 1 to 60 the result is clamped: -180 gives
    // 0 and -200 gives -3, both raised to 1, while 200 gives 64, lowered to 60.
    const struct {
        double longitude;
        int zone;
    } cases[] = {{-180, 1}, {-174, 1}, {-173.5, 2}, {-0.5, 30}, {0, 30}, {0.5, 31}, {3, 31}, {177, 60}, {180, 60}, {200, 60}, {-200, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(kyrx::geo::UTMZone(c.longitude), c.zone) << c.longitude;
}

TEST(Projection, UTMIsCalledLatitudeFirst)
{
    Projection projection(utm31);
    ASSERT_TRUE(projection);
    Point<double> p = projection(0, 3, 0);
    EXPECT_NEAR(p[0], 500000, mm);
    EXPECT_NEAR(p[1], 0, mm);
    EXPECT_NEAR(p[2], 0, mm);

    Position<double> back = projection.inverse(500000, 0);
    EXPECT_NEAR(back.latitude(), 0, 1e-9);
    EXPECT_NEAR(back.longitude(), 3, 1e-9);
    // Component 0 of a Position is the latitude, whereas component 0 of a projected Point is the
    // easting.
    EXPECT_EQ(back[0], back.latitude());

    // The point overload takes (x, y, z) = (longitude, latitude, height).
    Point<double> q = projection(Point<double>(3, 0, 0));
    EXPECT_NEAR(q[0], p[0], 1e-9);
    EXPECT_NEAR(q[1], p[1], 1e-9);
}

// Reference values computed with PROJ's cs2cs from "+proj=longlat +datum=WGS84".
TEST(Projection, AgreesWithCs2cs)
{
    // Without +south a southern latitude has a negative northing, as in the zone 60 row; with it
    // 10000000 is added, as in the zone 33 row. In the geocentric row the three results are metres
    // from the Earth's centre, so z is not the height passed in.
    const struct {
        const char* definition;
        double latitude, longitude, height;
        double x, y, z;
    } cases[] = {
        {"+proj=utm +ellps=WGS84 +zone=33 +south", -34.5, 16.2, 0, 610166.805512, 6181749.252253, 0},
        {"+proj=utm +ellps=WGS84 +zone=10", 49.3, -123.1, 0, 492729.777625, 5460811.038490, 0},
        {"+proj=utm +ellps=WGS84 +zone=60", -10, 179.5, 0, 774071.053387, -1106451.278254, 0},
        {"+proj=merc +ellps=WGS84 +lon_0=0", 60, 10, 0, 1113194.907933, 8362698.548501, 0},
        {"+proj=lcc +lat_1=45 +lat_2=55 +lat_0=50 +lon_0=10 +ellps=WGS84 +x_0=0 +y_0=0", 52.5, 13.4,
         0, 230145.020970, 282394.266040, 0},
        {"+proj=stere +lat_0=90 +lat_ts=70 +lon_0=-45 +k=1 +x_0=0 +y_0=0 +ellps=WGS84", 75, -40, 0,
         142401.981162, -1627662.092701, 0},
        {"+proj=geocent +ellps=WGS84", 45, 10, 100, 4449028.158852, 784483.702337, 4487419.119544},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.definition);
        Projection projection(c.definition);
        ASSERT_TRUE(projection);
        Point<double> p = projection(c.latitude, c.longitude, c.height);
        EXPECT_NEAR(p[0], c.x, mm);
        EXPECT_NEAR(p[1], c.y, mm);
        EXPECT_NEAR(p[2], c.z, mm);
        if (c.z != 0)
            continue; // the inverse takes no height: geocentric points need one
        Position<double> back = projection.inverse(c.x, c.y);
        // 1e-8 degrees of latitude is about 1.1 mm on the ground, in keeping with the forward
        // tolerance.
        EXPECT_NEAR(back.latitude(), c.latitude, 1e-8);
        EXPECT_NEAR(back.longitude(), c.longitude, 1e-8);
    }
}

TEST(Projection, UTMProjectionBuildsTheUsualText)
{
    Projection south = kyrx::geo::UTMProjection(33, false);
    EXPECT_EQ(south.GetDefinition(), "+proj=utm +ellps=WGS84 +zone=33 +south");
    EXPECT_EQ(kyrx::geo::UTMProjection(31, true).GetDefinition(), utm31);
    // The same point as the zone 33 row of AgreesWithCs2cs, so the built text is shown to project
    // correctly as well as to read correctly.
    Point<double> p = south(-34.5, 16.2, 0);
    EXPECT_NEAR(p[0], 610166.805512, mm);
    EXPECT_NEAR(p[1], 6181749.252253, mm);
}

TEST(Projection, UnusableDefinitionsGiveInvalidPoints)
{
    // Whatever is wrong with a text, from an unknown projection to a zone above 60, the
    // constructor still returns. The failure shows in the object, which converts to false and
    // gives invalid results from both call forms and from the inverse.
    const char* const texts[] = {"", "garbage", "+proj=nonexistent", "+proj=utm +zone=99",
                                 "+proj=utm +ellps=nosuchellipsoid +zone=31", "+init=epsg:nope"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        Projection projection(text);
        EXPECT_FALSE(projection);
        EXPECT_FALSE(projection(0, 3, 0).IsValid());
        EXPECT_FALSE(projection(Point<double>(3, 0, 0)).IsValid());
        EXPECT_FALSE(projection.inverse(500000, 0).IsValid());
    }
    // A default-constructed projection must behave like one whose text was refused.
    Projection none;
    EXPECT_FALSE(none);
    EXPECT_FALSE(none(0, 3, 0).IsValid());
    EXPECT_FALSE(none.inverse(500000, 0).IsValid());
}

TEST(Projection, PointsOutsideTheProjectionAreInvalid)
{
    // The far side of the globe has no orthographic image: OGR fails these
    // points, and that failure must show.
    Projection ortho("+proj=ortho +lat_0=0 +lon_0=0 +ellps=WGS84");
    ASSERT_TRUE(ortho);
    // Seen from above latitude 0, longitude 0, the point (10, 10) is on the near side and
    // longitude 180 is directly opposite.
    EXPECT_TRUE(ortho(10, 10, 0).IsValid());
    EXPECT_FALSE(ortho(0, 180, 0).IsValid());
    // The orthographic image is a disc with the Earth's radius, about 6.4e6 m, so 1e8 lies far
    // outside it and has no inverse.
    EXPECT_FALSE(ortho.inverse(1e8, 1e8).IsValid());
}

TEST(Projection, ReferencesAreLongitudeFirstWhateverTheirAuthoritySays)
{
    // EPSG:4326 is latitude-first by its authority; the projection must
    // still read (latitude, longitude) as its first two arguments.
    Projection projection(fromUserInput("EPSG:4326"), fromUserInput("EPSG:32631"));
    ASSERT_TRUE(projection);
    // EPSG:32631 is UTM zone 31 north on WGS84. Were the source read latitude first, this call
    // would project latitude 3, longitude 0 and miss the expected numbers.
    Point<double> p = projection(0, 3, 0);
    EXPECT_NEAR(p[0], 500000, mm);
    EXPECT_NEAR(p[1], 0, mm);
    Position<double> back = projection.inverse(500000, 0);
    EXPECT_NEAR(back.latitude(), 0, 1e-9);
    EXPECT_NEAR(back.longitude(), 3, 1e-9);
}

TEST(SpatialReference, EmptyHandles)
{
    SpatialReference empty;
    SpatialReference wgs84;
    wgs84.SetWellKnownGeogCS("WGS84");
    EXPECT_FALSE(empty);
    EXPECT_FALSE(SpatialReference(nullptr));
    EXPECT_EQ(empty.exportToProj4(), "");
    EXPECT_FALSE(empty.IsGeographic());
    EXPECT_FALSE(empty.IsSame(wgs84));
    EXPECT_FALSE(wgs84.IsSame(empty));
    // IsSame needs a reference on both sides, so an empty handle does not even equal itself.
    EXPECT_FALSE(empty.IsSame(empty));

    EXPECT_TRUE(empty.init());
    wgs84.reset();
    EXPECT_FALSE(wgs84);
}

TEST(SpatialReference, CopiesShareTheDefinition)
{
    SpatialReference a;
    a.SetWellKnownGeogCS("WGS84");
    SpatialReference b = a;
    ASSERT_TRUE(a.IsGeographic());
    const std::string before = a.exportToProj4();

    // Both handles hold one object, so the change made through b must show in a, which the next
    // checks read.
    b.SetUTM(31, true);
    EXPECT_FALSE(a.IsGeographic());
    EXPECT_NE(a.exportToProj4(), before);
    EXPECT_TRUE(a.IsSame(fromUserInput("EPSG:32631")));
    Point<double> p = Projection(fromUserInput("WGS84"), a)(0, 3, 0);
    EXPECT_NEAR(p[0], 500000, mm);

    // init() on a held reference keeps it.
    b.init();
    EXPECT_TRUE(b.IsSame(a));
}

TEST(SpatialReference, ClonesAreReferencesOfTheirOwn)
{
    // Cloning an empty handle gives another empty handle.
    EXPECT_FALSE(SpatialReference().clone());
    SpatialReference a;
    a.SetWellKnownGeogCS("WGS84");
    SpatialReference b = a.clone();
    ASSERT_TRUE(b);
    EXPECT_NE(b.get(), a.get());
    EXPECT_TRUE(b.IsSame(a));
    // The clone is its only holder, so it goes with its last handle.
    EXPECT_EQ(b.get()->GetReferenceCount(), 1);
    // Projection passes longitude as x, so a clone must keep the longitude-first axis order or its
    // points would be read swapped.
    EXPECT_EQ(b.get()->GetAxisMappingStrategy(), OAMS_TRADITIONAL_GIS_ORDER);

    // Unlike the copy in CopiesShareTheDefinition, a changed clone must leave its source
    // geographic.
    b.SetUTM(31, true);
    EXPECT_TRUE(a.IsGeographic());
    EXPECT_FALSE(b.IsGeographic());
}

TEST(SpatialReference, UserInputForms)
{
    SpatialReference wgs84;
    wgs84.SetWellKnownGeogCS("WGS84");
    // A well-known name, an authority code, PROJ.4 text and WKT must all lead to the same
    // longitude-first reference.
    const char* const geographic[] = {"WGS84", "EPSG:4326", "+proj=longlat +datum=WGS84 +no_defs",
                                      "GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\","
                                      "6378137,298.257223563]],PRIMEM[\"Greenwich\",0],"
                                      "UNIT[\"degree\",0.0174532925199433]]"};
    SpatialReference utm;
    utm.importFromProj4(utm31);
    for (const char* text : geographic) {
        SCOPED_TRACE(text);
        SpatialReference reference;
        EXPECT_EQ(reference.SetFromUserInput(text), OGRERR_NONE);
        EXPECT_TRUE(reference.IsGeographic());
        Point<double> p = Projection(reference, utm)(0, 3, 0);
        EXPECT_NEAR(p[0], 500000, mm);
        EXPECT_NEAR(p[1], 0, mm);
    }
    EXPECT_TRUE(fromUserInput("EPSG:4326").IsSame(wgs84));
    EXPECT_TRUE(fromUserInput("WGS84").IsSame(wgs84));

    SpatialReference proj4;
    EXPECT_EQ(proj4.importFromProj4(utm31), OGRERR_NONE);
    SpatialReference roundTrip;
    roundTrip.importFromProj4(proj4.exportToProj4());
    EXPECT_TRUE(roundTrip.IsSame(proj4));
}

// The text a reference is written as reads back as the same reference: a
// code where it has one, PROJ.4 text where that says all, else WKT.
TEST(SpatialReference, ExportedUserInputReadsBackTheSame)
{
    EXPECT_EQ("", SpatialReference().exportToUserInput());
    SpatialReference zone;
    zone.SetUTM(41, false);
    // Only the start of each text is fixed; reading the whole text back shows that the rest is
    // complete. The transverse Mercator case is written as UTM zone 32 because its meridian, scale
    // and false easting are those of that zone: 32 * 6 - 183 = 9.
    struct Case {
        SpatialReference reference;
        std::string starts;
    } const cases[] = {
        {fromUserInput("EPSG:32740"), "EPSG:32740"},
        {zone, "+proj=utm +zone=41 +south +datum=WGS84 +units=m"},
        {fromUserInput("+proj=tmerc +lon_0=9 +k=0.9996 +x_0=500000 +ellps=intl +towgs84=-87,-98,-121,0,0,0,0 +units=m"),
         "+proj=utm +zone=32 +ellps=intl +towgs84=-87,-98,-121,0,0,0,0 "},
        // A height datum beside the plane, which PROJ.4 text names by a grid file.
        {fromUserInput("EPSG:32632+5773"), "COMPOUNDCRS["},
    };
    for (const Case& c : cases) {
        const std::string text = c.reference.exportToUserInput();
        SCOPED_TRACE(text);
        EXPECT_EQ(0u, text.find(c.starts));
        SpatialReference read;
        EXPECT_EQ(OGRERR_NONE, read.SetFromUserInput(text));
        EXPECT_TRUE(read.IsSame(c.reference));
    }
}

TEST(SpatialReference, UserInputNeverReadsFiles)
{
    SpatialReference utm;
    utm.SetUTM(31, true);
    ASSERT_TRUE(utm);
    // exportToWkt allocates this text for the caller, who must free it with CPLFree, here once the
    // file has been written from it.
    char* wkt = nullptr;
    ASSERT_EQ(utm.get()->exportToWkt(&wkt), OGRERR_NONE);
    kyrx::test::TempFolder folder("kyrx-geo");
    const std::string path = folder.write("utm31.wkt", wkt).string();
    CPLFree(wkt);

    // The file holds WKT of a valid reference, so a handle that opened the path would succeed and
    // equal utm. Both checks fail in that case.
    SpatialReference fromFile;
    EXPECT_NE(fromFile.SetFromUserInput(path), OGRERR_NONE);
    EXPECT_FALSE(fromFile.IsSame(utm));
}

TEST(SpatialReference, WrappedReferencesAreSharedByCount)
{
    // A new OGRSpatialReference starts with a count of 1, which belongs to this test until the
    // Release at the end.
    OGRSpatialReference* owned = new OGRSpatialReference();
    owned->SetWellKnownGeogCS("WGS84");
    owned->SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    {
        SpatialReference a(owned);
        SpatialReference b = a;
        // The count is 2 and not 3: one for the test and one that a and b share between them.
        EXPECT_EQ(owned->GetReferenceCount(), 2);
        EXPECT_EQ(a.get(), owned);
    }
    EXPECT_EQ(owned->GetReferenceCount(), 1);
    // Gives back the test's own count, the last one, which deletes the object.
    owned->Release();
}

TEST(SpatialReference, WrappedAuthorityOrderIsReadLongitudeFirst)
{
    // A reference in the authority's latitude-first order, as some drivers
    // hand out: the handle works on a longitude-first copy and leaves the
    // driver's object as it was.
    OGRSpatialReference authority;
    ASSERT_EQ(authority.importFromEPSG(4326), OGRERR_NONE);
    authority.SetAxisMappingStrategy(OAMS_AUTHORITY_COMPLIANT);
    SpatialReference wrapped(&authority);
    ASSERT_TRUE(wrapped);
    EXPECT_EQ(authority.GetAxisMappingStrategy(), OAMS_AUTHORITY_COMPLIANT);
    // The object lives on the stack; an unchanged count shows that the handle took no share in it.
    EXPECT_EQ(authority.GetReferenceCount(), 1);

    Point<double> p = Projection(wrapped, fromUserInput(utm31))(0, 3, 0);
    EXPECT_NEAR(p[0], 500000, mm);
    EXPECT_NEAR(p[1], 0, mm);
}
