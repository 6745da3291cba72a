/*
 * Reads S-57 chart cells through the ogr wrappers and pins what comes back: layer order, feature
 * names, attribute values, soundings and geometry kinds. Each test opens its own data source and
 * goes from layers to features to fields or geometry. A layer keeps a read position that
 * GetNextFeature advances until it returns an empty feature, so the loops depend on starting at
 * the first one. The expected numbers describe the cell files themselves and must change with
 * them.
 */
#include "kyrx/geo/Projection.h"
#include "kyrx/ogr/DataSource.h"
#include "kyrx/ogr/GeometryCollection.h"
#include "kyrx/ogr/LineString.h"
#include "kyrx/ogr/MultiPoint.h"
#include "kyrx/ogr/Point.h"
#include "kyrx/ogr/Polygon.h"
#include "kyrx/ogr/tests/OgrFixtures.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace ogr = kyrx::ogr;
typedef kyrx::Point<double> P;

namespace {

// KYRX_TESTDATA must be defined by the build as the test data folder, without the s57 part.
std::string cell(const char* name)
{
    return std::string(KYRX_TESTDATA) + "/s57/" + name;
}

// GeometriesOfEveryKind sums over this whole list, so adding a cell here changes its expected
// totals.
const char* const cells[] = {"AA400001.000", "AA400002.000", "AA500001.000"};

// Searches one by one and returns the first feature whose LNAM matches, or an empty feature, which
// callers must test before reading fields.
ogr::Feature featureWithName(ogr::Layer layer, const std::string& lnam)
{
    // Without the rewind, a match before the current read position would be missed.
    layer.ResetReading();
    for (ogr::Feature feature = layer.GetNextFeature(); feature; feature = layer.GetNextFeature())
        if (feature["LNAM"].GetValue<std::string>() == lnam)
            return feature;
    return ogr::Feature();
}

} // namespace

TEST(S57Cell, LayersInTheReadersOrder)
{
    ogr::DataSource source(cell("AA500001.000"));
    ASSERT_TRUE(source);
    // The reader's order is not alphabetical: BUISGL precedes BUAARE and the M_ layers close the
    // list. Comparing whole vectors also fixes the count at 33.
    const std::vector<std::string> expected{
        "DSID", "ACHARE", "BERTHS", "BUISGL", "BUAARE", "CANALS", "CAUSWY", "COALNE", "CTRPNT",
        "DEPARE", "DEPCNT", "DRGARE", "FLODOC", "LNDARE", "LNDELV", "LNDRGN", "LNDMRK", "MORFAC",
        "OBSTRN", "PILPNT", "PONTON", "PRDARE", "RIVERS", "SBDARE", "SLCONS", "SILTNK", "SLOTOP",
        "SOUNDG", "UWTROC", "VEGATN", "M_COVR", "M_NSYS", "M_QUAL"};
    std::vector<std::string> names;
    for (int i = 0; i < source.size(); ++i)
        names.push_back(source[i].GetDefinition().GetName());
    EXPECT_EQ(names, expected);
    EXPECT_EQ(source["SOUNDG"].GetDefinition().GetName(), "SOUNDG");

    EXPECT_EQ(ogr::DataSource(cell("AA400001.000")).size(), 21);
    EXPECT_EQ(ogr::DataSource(cell("AA400002.000")).size(), 104);
}

TEST(S57Cell, EveryCountedFeatureReadsWithItsNames)
{
    ogr::SpatialReference wgs84;
    wgs84.SetWellKnownGeogCS("WGS84");
    for (const char* name : cells) {
        SCOPED_TRACE(name);
        ogr::DataSource source(cell(name));
        ASSERT_TRUE(source);
        int objects = 0;
        for (int i = 0; i < source.size(); ++i) {
            ogr::Layer layer = source[i];
            ogr::Feature::Definition layout = layer.GetDefinition();
            const std::string acronym = layout.GetName();
            SCOPED_TRACE(acronym);
            const int count = layer.size();
            EXPECT_GT(count, 0);
            // Reads as many features as size() promised. A count too high fails on an empty
            // feature inside the loop; one too low fails on the extra read after it.
            for (int k = 0; k < count; ++k) {
                ogr::Feature feature = layer.GetNextFeature();
                ASSERT_TRUE(feature);
                EXPECT_EQ(feature.GetDefinition().GetName(), acronym);
                if (acronym == "DSID")
                    continue;
                ++objects;
                ASSERT_TRUE(feature["LNAM"]);
                // Sixteen hexadecimal digits spell eight bytes, as in 0712CC5F29DA0004; only the
                // length is checked here.
                EXPECT_EQ(feature["LNAM"].GetValue<std::string>().size(), 16u);
                EXPECT_EQ(feature["OBJL"].GetValue<int>() > 0, true);
            }
            EXPECT_FALSE(layer.GetNextFeature());
            if (acronym == "DSID")
                continue;
            EXPECT_EQ(layout["LNAM"].GetType(), "String");
            EXPECT_EQ(layout["LNAM_REFS"].GetType(), "String List");
            EXPECT_TRUE(layer.GetSpatialRef().IsSame(wgs84));
            EXPECT_TRUE(layer.GetExtent(true));
        }
        EXPECT_GT(objects, 40);
    }
}

TEST(S57Cell, AttributesOfOneBeacon)
{
    ogr::DataSource source(cell("AA400002.000"));
    ASSERT_TRUE(source);
    ogr::Feature beacon = featureWithName(source["BCNCAR"], "0712CC5F29DA0004");
    ASSERT_TRUE(beacon);
    // List attributes arrive as the comma-separated text of the cell.
    EXPECT_EQ(beacon["COLOUR"].GetValue<std::string>(), "6,2,6");
    EXPECT_EQ(beacon["COLOUR"].GetDefinition().GetType(), "String");
    // Read as one string, a single-entry list gives the bare entry without brackets or a count.
    EXPECT_EQ(beacon["LNAM_REFS"].GetValue<std::string>(), "071248152DC50006");
    EXPECT_EQ(beacon["LNAM_REFS"].GetValue<std::vector<std::string>>(),
              std::vector<std::string>{"071248152DC50006"});
    EXPECT_EQ(beacon["FFPT_RIND"].GetValue<std::vector<int>>(), std::vector<int>{2});
    EXPECT_EQ(beacon["BCNSHP"].GetValue<int>(), 1);
    EXPECT_EQ(beacon["RCID"].GetValue<int>(), 297);
    // An unset field tests false but still converts, to 0 for an int, so a zero alone does not
    // prove that a value was stored.
    EXPECT_FALSE(beacon["CATCAM"]);
    EXPECT_EQ(beacon["CATCAM"].GetValue<int>(), 0);
    EXPECT_FALSE(beacon["DRVAL1"]);

    ogr::Point point = beacon.GetGeometry();
    ASSERT_TRUE(point);
    EXPECT_NEAR(point.getX(), 60.923994, 1e-9);
    EXPECT_NEAR(point.getY(), -32.360762, 1e-9);
}

TEST(S57Cell, SoundingsAreMultipointsWithDepths)
{
    ogr::DataSource source(cell("AA500001.000"));
    ogr::Layer soundings = source["SOUNDG"];
    ASSERT_EQ(soundings.size(), 1);
    ogr::Feature feature = soundings.GetNextFeature();
    ogr::MultiPoint multipoint = feature.GetGeometry();
    ASSERT_TRUE(multipoint);
    ASSERT_EQ(multipoint.size(), 73);
    P first = *multipoint.begin();
    EXPECT_NEAR(first[0], 60.9062005, 1e-9);
    EXPECT_NEAR(first[1], -32.4721856, 1e-9);
    EXPECT_NEAR(first[2], 0.6, 1e-9);

    ogr::SpatialReference reference = multipoint.getSpatialReference();
    ASSERT_TRUE(reference);
    EXPECT_TRUE(reference.IsGeographic());

    // Projected y first into the cell's UTM zone, as the chart loader does.
    const int zone = kyrx::geo::UTMZone(first[0]);
    // Zones are 6 degrees wide, counted from 180 west: (60.906 + 180) / 6 is about 40.15, which
    // falls in the 41st.
    EXPECT_EQ(zone, 41);
    ogr::SpatialReference utm;
    utm.SetWellKnownGeogCS("WGS84");
    // False picks the southern hemisphere, whose northings count down from 10,000,000 at the
    // equator; latitude -32.47 gives about 6,400,000, hence the lower bound below.
    utm.SetUTM(zone, false);
    kyrx::geo::Projection projection(reference, utm);
    kyrx::geo::Projection byText = kyrx::geo::UTMProjection(zone, false);
    for (auto it = multipoint.begin(); it != multipoint.end(); ++it) {
        const P sounding = *it;
        const P projected = projection(sounding[1], sounding[0], sounding[2]);
        ASSERT_TRUE(projected.IsValid());
        // byText takes the sounding x first while projection was given y first, so agreement
        // within a millimetre shows that both get the order they expect.
        EXPECT_NEAR(projected[0], byText(sounding)[0], 1e-3);
        EXPECT_GT(projected[0], 100000);
        EXPECT_LT(projected[0], 900000);
        EXPECT_GT(projected[1], 6000000);
        EXPECT_EQ(projected[2], sounding[2]);
    }
}

TEST(S57Cell, GeometriesOfEveryKind)
{
    std::map<std::string, int> kinds;
    for (const char* name : cells) {
        SCOPED_TRACE(name);
        ogr::DataSource source(cell(name));
        for (int i = 0; i < source.size(); ++i) {
            ogr::Layer layer = source[i];
            const kyrx::Box<double, 2> extent = layer.GetExtent(true);
            for (int k = layer.size(); k > 0; --k) {
                ogr::Feature feature = layer.GetNextFeature();
                ogr::Geometry geometry = feature.GetGeometry();
                if (!geometry) {
                    ++kinds["none"];
                    continue;
                }
                const kyrx::Box<double, 2> box = geometry.getEnvelope();
                // Testing two opposite corners is enough to show that one axis-aligned box lies
                // inside the other.
                EXPECT_TRUE(extent.contains(box.getMin()) && extent.contains(box.getMax()));
                // Each conversion in this chain gives an empty handle for another kind of
                // geometry, so the first type that fits takes the feature and an unexpected kind
                // reaches ADD_FAILURE.
                if (ogr::Polygon polygon = geometry) {
                    ++kinds["polygon"];
                    kyrx::Polygon<P> converted = polygon;
                    ASSERT_GE(converted.outer.size(), 3u);
                    // Two areas do not close (the reader fails to assemble them);
                    // every other ring is closed and, converted, counter-clockwise.
                    if (converted.outer.front() != converted.outer.back()) {
                        // These are counted under polygon too, so the 2 unclosed areas are part of
                        // the 236 polygons.
                        ++kinds["unclosed"];
                        continue;
                    }
                    // signedArea returns twice the area with its sign, +2 for a counter-clockwise
                    // unit square; holes must come out positive as well, not wound opposite to the
                    // exterior.
                    EXPECT_GT(kyrx_test::signedArea(converted.outer), 0);
                    // Equal sizes show that the conversion keeps the repeated closing point.
                    EXPECT_EQ(converted.outer.size(), static_cast<size_t>(polygon.getExteriorRing().size()));
                    EXPECT_EQ(converted.inner.size(), static_cast<size_t>(polygon.getNumInteriorRings()));
                    for (const auto& ring : converted.inner)
                        EXPECT_GT(kyrx_test::signedArea(ring), 0);
                } else if (ogr::Point point = geometry) {
                    ++kinds["point"];
                    EXPECT_TRUE(static_cast<P>(point).IsValid());
                } else if (ogr::LineString line = geometry) {
                    ++kinds["line"];
                    EXPECT_GE(line.size(), 2);
                    EXPECT_EQ(line.end() - line.begin(), line.size());
                } else if (ogr::MultiPoint multipoint = geometry) {
                    ++kinds["multipoint"];
                } else if (ogr::GeometryCollection collection = geometry) {
                    ++kinds["collection"];
                    for (auto it = collection.begin(); it != collection.end(); ++it)
                        EXPECT_TRUE(ogr::LineString(*it));
                } else {
                    ADD_FAILURE() << layer.GetDefinition().GetName() << " has another geometry";
                }
            }
        }
    }
    EXPECT_EQ(kinds["polygon"], 35 + 136 + 65);
    EXPECT_EQ(kinds["point"], 5 + 132 + 40);
    EXPECT_EQ(kinds["line"], 11 + 82 + 60);
    EXPECT_EQ(kinds["multipoint"], 2);
    EXPECT_EQ(kinds["collection"], 1);
    EXPECT_EQ(kinds["unclosed"], 2);
}
