/*
 * Opens vector files through handle types and checks what comes back: a source gives layers, a
 * layer gives its features in turn, and a feature gives fields that convert to the type asked for.
 * Most tests share a fixture that converts one GeoJSON text to a file and reads its three
 * features, so the layer already stands at its end when a test body starts. Things that are
 * missing show up as empty handles and default values, which is why handles are tested by their
 * truth value. The envelope test needs no file.
 */
#include "kyrx/ogr/DataSource.h"
#include "kyrx/ogr/Envelope.h"
#include "kyrx/ogr/Feature.h"
#include "kyrx/ogr/Layer.h"
#include "kyrx/ogr/tests/OgrFixtures.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using kyrx::ogr::DataSource;
using kyrx::ogr::Envelope;
using kyrx::ogr::Feature;
using kyrx::ogr::Layer;
using kyrx::ogr::SpatialReference;

namespace {

typedef kyrx::Box<double, 2> Box2;
typedef kyrx::Vector<double, 2> Vector2;

// Forces the implicit conversion, so that a test can call box members on an envelope within one
// expression.
Box2 box(const Envelope& envelope)
{
    return envelope;
}

class OgrDataSource : public testing::Test {
protected:
    void SetUp() override
    {
        // An empty path means that the conversion failed. A failed ASSERT in SetUp also keeps the
        // test body from running, so the bodies can use the handles unchecked.
        path = folder.convert(kyrx_test::threeThings, "things.geojson");
        ASSERT_FALSE(path.empty()) << "ogr2ogr failed";
        source = DataSource(path);
        ASSERT_TRUE(source);
        layer = source["things"];
        ASSERT_TRUE(layer);
        // These three reads use up the layer. A test that wants to read again must call
        // ResetReading first.
        first = layer.GetNextFeature();
        second = layer.GetNextFeature();
        third = layer.GetNextFeature();
        ASSERT_TRUE(first && second && third);
    }

    // Declared first and so destroyed last: features, layer and source are released before the
    // folder that holds their file.
    kyrx_test::OgrFolder folder;
    std::string path;
    DataSource source;
    Layer layer;
    Feature first, second, third;
};

} // namespace

TEST(OgrDataSourceOpen, MissingOrUnreadableSourcesAreEmpty)
{
    kyrx_test::OgrFolder folder;
    const std::string junk = folder.file("junk.bin");
    {
        // The inner block closes the stream, so the bytes are on file before the source is opened.
        std::ofstream out(junk, std::ios::binary);
        // A repeatable pattern: the low bytes run 0, 239, 222 and so on. As 7919 is odd, each run
        // of 256 bytes holds every byte value once.
        for (int i = 0; i < 4096; ++i)
            out.put(static_cast<char>((i * 7919) & 0xff));
    }
    const std::string empty = folder.file("empty.000");
    std::ofstream(empty).close();
    const std::string truncatedCell = folder.file("cut.000");
    {
        // The first bytes of a real S-57 cell, cut off in its leader.
        std::ifstream in(std::string(KYRX_TESTDATA) + "/s57/AA500001.000", std::ios::binary);
        std::vector<char> head(300);
        in.read(head.data(), head.size());
        std::ofstream out(truncatedCell, std::ios::binary);
        // Writes just the count that was read, so no unused zeros of the buffer get into the file.
        out.write(head.data(), in.gcount());
    }

    for (const std::string& path : {folder.file("absent.geojson"), junk, empty, truncatedCell,
                                    std::string()}) {
        SCOPED_TRACE(path);
        DataSource source(path);
        EXPECT_FALSE(source);
        // Size, lookups and name are asked of the empty handle on purpose: they must answer
        // without an opened source.
        EXPECT_EQ(source.size(), 0);
        EXPECT_FALSE(source[0]);
        EXPECT_FALSE(source["things"]);
        EXPECT_EQ(source.GetName(), "");
    }

    // An empty layer answers with empty results.
    Layer none;
    // Gives no result to check; it only has to return and leave the calls below working.
    none.ResetReading();
    EXPECT_FALSE(none.GetNextFeature());
    EXPECT_EQ(none.size(), 0);
    EXPECT_FALSE(none.GetSpatialRef());
    EXPECT_FALSE(none.GetExtent(true));
    EXPECT_FALSE(none.GetDefinition());
    EXPECT_EQ(none.GetDefinition().GetName(), "");
}

TEST_F(OgrDataSource, LayersByIndexAndName)
{
    EXPECT_EQ(source.size(), 1);
    EXPECT_EQ(source.GetName(), path);
    EXPECT_EQ(source[0].GetDefinition().GetName(), "things");
    EXPECT_FALSE(source["nothing"]);
    // With one layer, 1 is the first index past the end and -1 lies before the start; both give an
    // empty layer.
    EXPECT_FALSE(source[1]);
    EXPECT_FALSE(source[-1]);

    SpatialReference wgs84;
    wgs84.SetWellKnownGeogCS("WGS84");
    // IsSame is false if either handle is empty, so this also shows that the layer has a
    // reference.
    EXPECT_TRUE(layer.GetSpatialRef().IsSame(wgs84));

    Envelope extent = layer.GetExtent(true);
    ASSERT_TRUE(extent);
    Box2 b = extent;
    EXPECT_EQ(b.getMin(), (Vector2(0, 0)));
    EXPECT_EQ(b.getMax(), (Vector2(4, 4)));
}

TEST_F(OgrDataSource, FeaturesAreReadInOrderAndThenEnd)
{
    // Counting works at the end of the reading and does not rewind it, as the empty reads below
    // show.
    EXPECT_EQ(layer.size(), 3);
    EXPECT_FALSE(layer.GetNextFeature());
    EXPECT_FALSE(layer.GetNextFeature());
    EXPECT_EQ(first["name"].GetValue<std::string>(), "buoy");
    EXPECT_EQ(third["name"].GetValue<std::string>(), "area");

    layer.ResetReading();
    Feature again = layer.GetNextFeature();
    EXPECT_EQ(again["name"].GetValue<std::string>(), "buoy");
    // The feature comes from a second read, so equality has to hold between features read
    // separately.
    EXPECT_TRUE(again == first);
    EXPECT_FALSE(again == second);
    EXPECT_FALSE(first == Feature());
}

TEST_F(OgrDataSource, FieldTextsAndTypeTexts)
{
    // The rows stand in the layout's field order, because index counts along with them: row 0 is
    // name, row 7 is words. The ratio text is 0.1 written with 17 significant digits, and big is
    // beyond 32 bits yet has the same type text as count.
    const struct {
        const char* name;
        const char* text;
        const char* type;
    } cases[] = {
        {"name", "buoy", "String"},
        {"count", "7", "Integer"},
        {"ints", "1, 2, 3", "Integer List"},
        {"reals", "0.5, 1.25", "List of doubles"},
        {"ratio", "0.10000000000000001", "Double Precision floating point"},
        {"day", "Unknown type", "Date"},
        {"big", "5000000000", "Integer"},
        {"words", "red, green", "String List"},
    };
    Feature::Definition layout = layer.GetDefinition();
    ASSERT_EQ(layout.size(), 8);
    EXPECT_EQ(first.size(), 8);
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Feature::Field field = first[c.name];
        ASSERT_TRUE(field);
        EXPECT_EQ(field.GetValue<std::string>(), c.text);
        EXPECT_EQ(field.GetDefinition().GetName(), c.name);
        EXPECT_EQ(field.GetDefinition().GetType(), c.type);
        EXPECT_EQ(layout[index].GetName(), c.name);
        EXPECT_EQ(layout[c.name].GetType(), c.type);
        EXPECT_EQ(first[index].GetValue<std::string>(), c.text);
        ++index;
    }
    EXPECT_EQ(first.GetDefinition().GetName(), "things");
    // An unknown name or an index outside 0 to 7 gives a definition that still answers, with no
    // name and the type "Unknown".
    EXPECT_EQ(layout["absent"].GetName(), "");
    EXPECT_EQ(layout["absent"].GetType(), "Unknown");
    EXPECT_EQ(layout[99].GetType(), "Unknown");
    EXPECT_EQ(layout[-1].GetName(), "");
}

TEST_F(OgrDataSource, TypedReads)
{
    EXPECT_EQ(first["count"].GetValue<int>(), 7);
    EXPECT_EQ(third["count"].GetValue<int>(), -4);
    EXPECT_EQ(first["ratio"].GetValue<double>(), 0.1);
    EXPECT_EQ(first["ints"].GetValue<std::vector<int>>(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(first["reals"].GetValue<std::vector<double>>(), (std::vector<double>{0.5, 1.25}));
    EXPECT_EQ(first["words"].GetValue<std::vector<std::string>>(),
              (std::vector<std::string>{"red", "green"}));
    EXPECT_EQ(first["name"].GetValue<std::string>(), "buoy");
}

TEST_F(OgrDataSource, MissingUnsetAndNullFieldsReadEmpty)
{
    // "absent" is no field, "count" is null, "reals" was never set.
    for (const char* name : {"absent", "count", "reals", "day"}) {
        SCOPED_TRACE(name);
        Feature::Field field = second[name];
        EXPECT_FALSE(field);
        // Numbers read as 0 here, so only the field's truth value tells a missing number from a
        // stored zero.
        EXPECT_EQ(field.GetValue<int>(), 0);
        EXPECT_EQ(field.GetValue<double>(), 0.0);
        EXPECT_EQ(field.GetValue<std::string>(), "");
        EXPECT_TRUE(field.GetValue<std::vector<int>>().empty());
        EXPECT_TRUE(field.GetValue<std::vector<double>>().empty());
        EXPECT_TRUE(field.GetValue<std::vector<std::string>>().empty());
    }
    EXPECT_EQ(second["absent"].GetIndex(), -1);
    EXPECT_EQ(second["absent"].GetDefinition().GetType(), "Unknown");
    EXPECT_FALSE(second[-1]);
    // The layout has 8 fields, so 8 is the first index past the last one.
    EXPECT_FALSE(second[8]);
    EXPECT_FALSE(second[std::string("absent")]);

    // A set empty list reads as empty text.
    ASSERT_TRUE(second["ints"]);
    // The field itself is true, so its empty text alone would not tell it from a missing field.
    EXPECT_EQ(second["ints"].GetValue<std::string>(), "");

    Feature none;
    EXPECT_FALSE(none);
    EXPECT_EQ(none.size(), 0);
    EXPECT_FALSE(none["name"]);
    EXPECT_EQ(none["name"].GetValue<std::string>(), "");
    EXPECT_FALSE(none.GetDefinition());
    EXPECT_FALSE(none.GetGeometry());
}

TEST_F(OgrDataSource, FieldRebindsToAnotherFeature)
{
    Feature::Field count = first["count"];
    EXPECT_EQ(count.GetValue<int>(), 7);
    // Calling a field with another feature gives the same field there: 7 in first becomes -4 in
    // third, and it is empty in second, where count is null.
    EXPECT_EQ(count(third).GetValue<int>(), -4);
    EXPECT_FALSE(count(second));
    EXPECT_FALSE(count(Feature()));
}

TEST_F(OgrDataSource, LayersAndDefinitionsOutliveTheirHandleOnTheSource)
{
    Feature::Definition layout = layer.GetDefinition();
    SpatialReference reference = layer.GetSpatialRef();
    // The fixture's handles go one by one. Once layer has been copied and emptied, other is the
    // test's only handle on the layer.
    source = DataSource();
    Layer other = layer;
    layer = Layer();

    EXPECT_EQ(layout.GetName(), "things");
    EXPECT_EQ(other.size(), 3);
    other.ResetReading();
    EXPECT_EQ(other.GetNextFeature()["count"].GetValue<int>(), 7);
    EXPECT_TRUE(reference.IsGeographic());
    // Drops the last layer handle; the definition must still answer by itself.
    other = Layer();
    EXPECT_EQ(layout[0].GetName(), "name");
    // Features belong to their reader and outlive everything else.
    EXPECT_EQ(third["name"].GetValue<std::string>(), "area");
}

TEST(OgrEnvelope, BoundsCopiesAndTests)
{
    Envelope empty;
    EXPECT_FALSE(empty);
    EXPECT_TRUE(box(empty).empty());

    Envelope e;
    // The first point makes the box (1, 2) to (1, 2), and the second widens it to (3, 5).
    e.Merge(1, 2);
    e.Merge(3, 5);
    ASSERT_TRUE(e);
    Box2 b = e;
    EXPECT_EQ(b.getMin(), (Vector2(1, 2)));
    EXPECT_EQ(b.getMax(), (Vector2(3, 5)));

    Envelope copy(e);
    Envelope assigned;
    assigned = e;
    // Widens the original after both copies were made; neither may follow it.
    e.Merge(10, 10);
    EXPECT_EQ(box(copy).getMax(), Vector2(3, 5));
    EXPECT_EQ(box(assigned).getMax(), Vector2(3, 5));

    // The box (2, 3) to (2.5, 4) lies inside (1, 2) to (3, 5), so containment holds one way only
    // while the two still intersect.
    Envelope fromBox(Box2(Vector2(2, 3), Vector2(2.5, 4)));
    EXPECT_TRUE(copy.Contains(fromBox));
    EXPECT_FALSE(fromBox.Contains(copy));
    EXPECT_TRUE(fromBox.Intersects(copy));
    Envelope far;
    far.Merge(20, 20);
    EXPECT_FALSE(far.Intersects(copy));
    // Merging an envelope covers both: the point (20, 20) grows to the box (1, 2) to (20, 20).
    far.Merge(copy);
    EXPECT_TRUE(far.Contains(copy));
}
