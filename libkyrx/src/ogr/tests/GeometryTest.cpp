/*
 * Checks the typed views on a feature's geometry: a general geometry converts to a point, line,
 * ring, polygon or collection view, which is empty where the type does not fit. The fixture turns
 * two GeoJSON texts into files and keeps only the features, so the views are used after the source
 * and layer handles are gone. Coordinates are read through iterators, bulk copies and conversions
 * to the library's own point and polygon types, and the results are compared with each other and
 * with fixed values.
 */
#include "kyrx/ogr/Curve.h"
#include "kyrx/ogr/DataSource.h"
#include "kyrx/ogr/GeometryCollection.h"
#include "kyrx/ogr/LineString.h"
#include "kyrx/ogr/LinearRing.h"
#include "kyrx/ogr/MultiPoint.h"
#include "kyrx/ogr/Point.h"
#include "kyrx/ogr/Polygon.h"
#include "kyrx/ogr/tests/OgrFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ogr = kyrx::ogr;
// The library's plain point value, as opposed to the view ogr::Point, which converts to it.
typedef kyrx::Point<double> P;

namespace {

// Each push converts the dereferenced view to a plain value, so the result needs nothing of the
// line any more. An empty line gives an empty list, since its begin equals its end.
std::vector<P> points(const ogr::LineString& line)
{
    std::vector<P> result;
    for (ogr::LineString::const_iterator it = line.begin(); it != line.end(); ++it)
        result.push_back(*it);
    return result;
}

// The same walk through the reverse iterators, last point first.
std::vector<P> reversePoints(const ogr::LineString& line)
{
    std::vector<P> result;
    for (ogr::LineString::const_reverse_iterator it = line.rbegin(); it != line.rend(); ++it)
        result.push_back(*it);
    return result;
}

// The features of a layer made by ogr2ogr, read once; the data source and
// layer handles are dropped, so only the features keep what they need.
std::vector<ogr::Feature> features(const kyrx_test::OgrFolder& folder, const char* geojson,
                                   const std::string& name, const std::string& format = "GeoJSON",
                                   const std::string& options = "")
{
    std::vector<ogr::Feature> result;
    const std::string path = folder.convert(geojson, name, format, options);
    ogr::DataSource source(path);
    // A failed conversion or opening gives an empty list, so callers must check the size before
    // they index.
    if (!source)
        return result;
    ogr::Layer layer = source[0];
    // The size is asked once and sets the number of reads. If reading ended early, empty features
    // would fill the rest of the list.
    for (int i = layer.size(); i > 0; --i)
        result.push_back(layer.GetNextFeature());
    return result;
}

class OgrGeometry : public testing::Test {
protected:
    void SetUp() override
    {
        // In order: a point, a line and a polygon with one hole.
        things = features(folder, kyrx_test::threeThings, "things.geojson");
        // In order: a multipoint, a feature without a geometry and a mixed collection.
        shapes = features(folder, kyrx_test::otherShapes, "shapes.geojson");
        ASSERT_EQ(things.size(), 3u);
        ASSERT_EQ(shapes.size(), 3u);
    }

    kyrx_test::OgrFolder folder;
    std::vector<ogr::Feature> things, shapes;
};

} // namespace

TEST_F(OgrGeometry, TypedViewsConvertOnlyForTheirType)
{
    const ogr::Geometry point = things[0].GetGeometry();
    const ogr::Geometry line = things[1].GetGeometry();
    const ogr::Geometry polygon = things[2].GetGeometry();
    const ogr::Geometry multipoint = shapes[0].GetGeometry();
    const ogr::Geometry missing = shapes[1].GetGeometry();
    const ogr::Geometry ring = ogr::Polygon(polygon).getExteriorRing();
    // The rows hold references to the geometries above, which therefore have to be named variables
    // that live through the loop.
    const struct {
        const char* name;
        const ogr::Geometry& geometry;
        // The flags follow the kinds of view: a ring is also a line and a curve, and a multipoint
        // is also a collection, but a plain line is no ring.
        bool point, curve, line, ring, polygon, collection, multipoint;
    } cases[] = {
        {"point", point, true, false, false, false, false, false, false},
        {"line", line, false, true, true, false, false, false, false},
        {"ring", ring, false, true, true, true, false, false, false},
        {"polygon", polygon, false, false, false, false, true, false, false},
        {"multipoint", multipoint, false, false, false, false, false, true, true},
        {"missing", missing, false, false, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(static_cast<bool>(ogr::Point(c.geometry)), c.point);
        EXPECT_EQ(static_cast<bool>(ogr::Curve(c.geometry)), c.curve);
        EXPECT_EQ(static_cast<bool>(ogr::LineString(c.geometry)), c.line);
        EXPECT_EQ(static_cast<bool>(ogr::LinearRing(c.geometry)), c.ring);
        EXPECT_EQ(static_cast<bool>(ogr::Polygon(c.geometry)), c.polygon);
        EXPECT_EQ(static_cast<bool>(ogr::GeometryCollection(c.geometry)), c.collection);
        EXPECT_EQ(static_cast<bool>(ogr::MultiPoint(c.geometry)), c.multipoint);
    }
    // A view built from a view keeps its bases.
    ogr::LinearRing asRing(ring);
    // Goes from the most special view back to the general ones, where the table starts from a
    // plain geometry.
    EXPECT_TRUE(ogr::Curve(asRing));
    EXPECT_TRUE(ogr::LineString(asRing));
}

TEST_F(OgrGeometry, PointCoordinates)
{
    ogr::Point point = things[0].GetGeometry();
    ASSERT_TRUE(point);
    EXPECT_EQ(point.getX(), 1);
    EXPECT_EQ(point.getY(), 2);
    EXPECT_EQ(point.getZ(), 3);
    EXPECT_EQ(static_cast<P>(point), P(1, 2, 3));

    kyrx::ogr::SpatialReference wgs84;
    wgs84.SetWellKnownGeogCS("WGS84");
    EXPECT_TRUE(point.getSpatialReference().IsSame(wgs84));

    // A point made from nothing is a real point at the origin, unlike the view of a missing
    // geometry below, which is empty.
    ogr::Point own;
    ASSERT_TRUE(own);
    EXPECT_EQ(static_cast<P>(own), P(0, 0, 0));

    ogr::Point none = shapes[1].GetGeometry();
    EXPECT_FALSE(none);
    // An empty view converts to an invalid point and its x is not a number, so it cannot be
    // mistaken for (0, 0, 0).
    EXPECT_FALSE(static_cast<P>(none).IsValid());
    EXPECT_TRUE(kyrx::IsNan(none.getX()));
}

TEST_F(OgrGeometry, LineIterationBothWays)
{
    ogr::LineString line = things[1].GetGeometry();
    ASSERT_TRUE(line);
    ASSERT_EQ(line.size(), 3);
    const std::vector<P> forward{P(0, 0, 0), P(1, 0, 0), P(1, 1, 0)};
    EXPECT_EQ(points(line), forward);
    EXPECT_EQ(reversePoints(line), (std::vector<P>{forward[2], forward[1], forward[0]}));

    ogr::LineString::const_iterator begin = line.begin();
    // Distance and offsets work as for a random access iterator: begin + 2 is the last of the
    // three points and end - 2 the middle one.
    EXPECT_EQ(line.end() - begin, 3);
    EXPECT_EQ(static_cast<P>(*(begin + 2)), forward[2]);
    EXPECT_EQ(static_cast<P>(*(line.end() - 2)), forward[1]);
    EXPECT_EQ(begin->getX(), 0);

    // Copies share nothing visible: moving one leaves the other's point.
    ogr::LineString::const_iterator moved = begin;
    ++moved;
    EXPECT_EQ(static_cast<P>(*begin), forward[0]);
    EXPECT_EQ(static_cast<P>(*moved), forward[1]);

    // Two views of the same line compare equal at the same index.
    ogr::LineString other = things[1].GetGeometry();
    EXPECT_TRUE(other.begin() == line.begin());
    // The increment applies to the temporary that begin returns, so it stands at index 1 like
    // moved, while the next line's fresh begin is still at index 0.
    EXPECT_TRUE(++other.begin() == moved);
    EXPECT_FALSE(other.begin() == moved);
}

TEST_F(OgrGeometry, DereferencedLinePointsAreValuesOfTheirOwn)
{
    ogr::LineString line = things[1].GetGeometry();
    ASSERT_EQ(line.size(), 3);
    const std::vector<P> forward{P(0, 0, 0), P(1, 0, 0), P(1, 1, 0)};

    // Copied out in one go, every point keeps its own coordinates.
    const std::vector<ogr::Point> copied(line.begin(), line.end());
    ASSERT_EQ(copied.size(), 3u);
    for (std::size_t i = 0; i < copied.size(); ++i)
        EXPECT_EQ(static_cast<P>(copied[i]), forward[i]) << i;

    // A stored point does not follow the iterator it came from.
    ogr::LineString::const_iterator it = line.begin();
    const ogr::Point first = *it;
    ++it;
    // One step and then an offset of one lead to index 2, while first must stay at index 0.
    it += 1;
    EXPECT_EQ(static_cast<P>(first), forward[0]);
    EXPECT_EQ(static_cast<P>(*it), forward[2]);

    const std::vector<ogr::Point> backwards(line.rbegin(), line.rend());
    ASSERT_EQ(backwards.size(), 3u);
    EXPECT_EQ(static_cast<P>(backwards[0]), forward[2]);
    EXPECT_EQ(static_cast<P>(backwards[2]), forward[0]);
}

TEST_F(OgrGeometry, ViewsKeepTheirFeatureAlive)
{
    ogr::LineString line = things[1].GetGeometry();
    ogr::LinearRing hole = ogr::Polygon(things[2].GetGeometry()).getInteriorRing(0);
    ogr::MultiPoint multipoint = shapes[0].GetGeometry();
    // Taken through a temporary iterator, so the member can rely neither on that iterator nor,
    // later on, on the multipoint handle.
    ogr::Point member = *multipoint.begin();
    // From here on the views are the test's only hold on the features they came from.
    things.clear();
    shapes.clear();
    multipoint = ogr::MultiPoint();

    EXPECT_EQ(points(line), (std::vector<P>{P(0, 0, 0), P(1, 0, 0), P(1, 1, 0)}));
    ASSERT_TRUE(hole);
    EXPECT_EQ(hole.size(), 5);
    EXPECT_FALSE(hole.isClockwise());
    ASSERT_TRUE(member);
    EXPECT_EQ(static_cast<P>(member), P(10, 20, 1.5));
}

TEST_F(OgrGeometry, PolygonRingsAndConversion)
{
    ogr::Polygon polygon = things[2].GetGeometry();
    ASSERT_TRUE(polygon);
    ASSERT_EQ(polygon.getNumInteriorRings(), 1);
    ogr::LinearRing exterior = polygon.getExteriorRing();
    ASSERT_TRUE(exterior);
    EXPECT_TRUE(exterior.isClockwise());
    EXPECT_FALSE(polygon.getInteriorRing(0).isClockwise());
    // There is one hole, so index 1 is past the end; like -1 it gives an empty ring.
    EXPECT_FALSE(polygon.getInteriorRing(1));
    EXPECT_FALSE(polygon.getInteriorRing(-1));

    kyrx::Box<double, 2> box = polygon.getEnvelope();
    EXPECT_EQ(box.getMax(), (kyrx::Vector<double, 2>(4, 4)));

    kyrx::Polygon<P> converted = polygon;
    const std::vector<P> storedOuter = points(exterior);
    // The stored exterior is clockwise, so the conversion turns its point order round. The hole is
    // already counter-clockwise and keeps its order.
    EXPECT_EQ(converted.outer, reversePoints(exterior));
    EXPECT_EQ(converted.outer.front(), storedOuter.back());
    EXPECT_EQ(converted.outer.size(), 5u);
    ASSERT_EQ(converted.inner.size(), 1u);
    EXPECT_EQ(converted.inner[0], points(polygon.getInteriorRing(0)));
    // A positive signed area means counter-clockwise, for the outer ring and the hole alike.
    EXPECT_GT(kyrx_test::signedArea(converted.outer), 0);
    EXPECT_GT(kyrx_test::signedArea(converted.inner[0]), 0);

    // Shapefiles store exterior rings clockwise and holes counter-clockwise;
    // both come out counter-clockwise all the same.
    std::vector<ogr::Feature> shp = features(folder, kyrx_test::threeThings, "area.shp",
                                             "ESRI Shapefile", "-select name -where \"name='area'\"");
    // The options passed on select the feature named area alone, so the file holds a single
    // polygon.
    ASSERT_EQ(shp.size(), 1u);
    kyrx::Polygon<P> fromShapefile = ogr::Polygon(shp[0].GetGeometry());
    EXPECT_GT(kyrx_test::signedArea(fromShapefile.outer), 0);
    ASSERT_EQ(fromShapefile.inner.size(), 1u);
    EXPECT_GT(kyrx_test::signedArea(fromShapefile.inner[0]), 0);
}

TEST_F(OgrGeometry, MultipointsIterateTheirMembers)
{
    ogr::MultiPoint multipoint = shapes[0].GetGeometry();
    ASSERT_TRUE(multipoint);
    EXPECT_EQ(multipoint.size(), 3);
    std::vector<P> forward, backward;
    for (auto it = multipoint.begin(); it != multipoint.end(); ++it) {
        EXPECT_TRUE(*it);
        // Converts the member view to a plain point, height included.
        forward.push_back(*it);
    }
    for (auto it = multipoint.rbegin(); it != multipoint.rend(); ++it)
        backward.push_back(*it);
    const std::vector<P> expected{P(10, 20, 1.5), P(11, 21, 2.5), P(12, 22, 3.5)};
    EXPECT_EQ(forward, expected);
    EXPECT_EQ(backward, (std::vector<P>{expected[2], expected[1], expected[0]}));
}

// The coordinates copied in one go are those the iterators give, heights
// included (0 where there are none); a view of nothing copies nothing.
TEST_F(OgrGeometry, PointsCopiedInOneGoMatchIteration)
{
    // Takes any view that has size and getPoints, so lines, rings and multipoints go through the
    // same checks.
    auto copied = [](const auto& view) {
        const int n = view.size();
        // One element more than needed, filled with a marker value that would show a write past
        // the end. It also gives an empty view real buffers to be called with.
        std::vector<double> x(n + 1, -7.0), y(n + 1, -7.0), z(n + 1, -7.0);
        // A non-fatal check, since the fatal ones need a function without a return value. The
        // count returned must match the view's size.
        EXPECT_EQ(view.getPoints(x.data(), y.data(), z.data()), n);
        // Nothing is written past the points.
        EXPECT_EQ(x[n], -7.0);
        EXPECT_EQ(z[n], -7.0);
        std::vector<P> result;
        for (int i = 0; i < n; ++i) result.push_back(P(x[i], y[i], z[i]));
        return result;
    };
    ogr::LineString line = things[1].GetGeometry();
    EXPECT_EQ(copied(line), points(line));
    ogr::Polygon polygon = things[2].GetGeometry();
    EXPECT_EQ(copied(polygon.getExteriorRing()), points(polygon.getExteriorRing()));
    EXPECT_EQ(copied(polygon.getInteriorRing(0)), points(polygon.getInteriorRing(0)));

    ogr::MultiPoint multipoint = shapes[0].GetGeometry();
    // Compared with fixed values, because the points helper takes line strings only.
    EXPECT_EQ(copied(multipoint), (std::vector<P>{P(10, 20, 1.5), P(11, 21, 2.5), P(12, 22, 3.5)}));

    // A point's geometry is no line and no multipoint, so both views are empty and the copied
    // count is 0.
    EXPECT_TRUE(copied(ogr::LineString(things[0].GetGeometry())).empty());
    EXPECT_TRUE(copied(ogr::MultiPoint(things[0].GetGeometry())).empty());
}

TEST_F(OgrGeometry, CollectionsIterateGeometryViews)
{
    ogr::GeometryCollection mixed = shapes[2].GetGeometry();
    ASSERT_TRUE(mixed);
    // A collection of mixed members does not pass as a multipoint, although a multipoint passes as
    // a collection.
    EXPECT_FALSE(ogr::MultiPoint(shapes[2].GetGeometry()));
    ASSERT_EQ(mixed.size(), 2);
    ogr::GeometryCollection::const_iterator it = mixed.begin();
    // The members are general geometries, so each has to be converted to its own kind of view. The
    // missing height reads as 0.
    EXPECT_EQ(static_cast<P>(ogr::Point(*it)), P(5, 6, 0));
    ++it;
    EXPECT_EQ(ogr::LineString(*it).size(), 2);
    ++it;
    EXPECT_TRUE(it == mixed.end());
    // Unlike a standard container's end, this one may be dereferenced and gives an empty geometry.
    EXPECT_FALSE(*it);

    // Backwards the line comes first and then the point.
    auto last = mixed.rbegin();
    EXPECT_TRUE(ogr::LineString(*last));
    ++last;
    EXPECT_TRUE(ogr::Point(*last));
    ++last;
    EXPECT_TRUE(last == mixed.rend());
}

TEST_F(OgrGeometry, MissingGeometryReadsEmpty)
{
    const ogr::Geometry missing = shapes[1].GetGeometry();
    EXPECT_FALSE(missing);
    // Asking the empty geometry for its reference or envelope gives empty handles in turn.
    EXPECT_FALSE(missing.getSpatialReference());
    EXPECT_FALSE(missing.getEnvelope());

    ogr::LineString line = missing;
    EXPECT_EQ(line.size(), 0);
    // Equal ends make a loop over an empty view run zero times, so callers need no check
    // beforehand.
    EXPECT_TRUE(line.begin() == line.end());
    EXPECT_TRUE(line.rbegin() == line.rend());
    ogr::Polygon polygon = missing;
    EXPECT_FALSE(polygon.getExteriorRing());
    EXPECT_EQ(polygon.getNumInteriorRings(), 0);
    // The conversion of an empty polygon gives no outer points and no holes.
    kyrx::Polygon<P> converted = polygon;
    EXPECT_TRUE(converted.outer.empty());
    EXPECT_TRUE(converted.inner.empty());
    ogr::MultiPoint multipoint = missing;
    EXPECT_EQ(multipoint.size(), 0);
    EXPECT_TRUE(multipoint.begin() == multipoint.end());
    ogr::GeometryCollection collection = missing;
    EXPECT_TRUE(collection.begin() == collection.end());
    // An empty ring answers false as well, so false alone does not prove that a ring is
    // counter-clockwise.
    EXPECT_FALSE(ogr::LinearRing(missing).isClockwise());

    // A geometry that never came from a feature must behave like the one of a feature without a
    // geometry.
    const ogr::Geometry none;
    EXPECT_FALSE(ogr::Point(none));
    EXPECT_EQ(ogr::LineString(none).size(), 0);
}
