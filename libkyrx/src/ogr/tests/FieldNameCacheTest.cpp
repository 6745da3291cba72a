#include "kyrx/ogr/DataSource.h"
#include "kyrx/ogr/FieldName.h"
#include "kyrx/ogr/FieldNameCache.h"

#include <gtest/gtest.h>

#include <ogr_feature.h>

#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace ogr = kyrx::ogr;

namespace {

std::string cell(const char* name)
{
    return std::string(KYRX_TESTDATA) + "/s57/" + name;
}

// What a feature answers for a field: its index, whether it is set and its text.
struct Answer {
    int index;
    bool set;
    std::string text;
    bool operator==(const Answer& other) const
    {
        return index == other.index && set == other.set && text == other.text;
    }
};

Answer answer(const ogr::Feature::Field& field)
{
    return {field.GetIndex(), static_cast<bool>(field), field.GetValue<std::string>()};
}

Answer answer(const ogr::Feature& feature, const std::string& name)
{
    return answer(feature[name]);
}

// Names made ahead of the texts (which must outlive them).
std::vector<std::unique_ptr<ogr::FieldName>> madeAhead(const std::vector<std::string>& texts)
{
    std::vector<std::unique_ptr<ogr::FieldName>> names;
    for (const std::string& text : texts) names.emplace_back(new ogr::FieldName(text.c_str()));
    return names;
}

std::string lower(std::string text)
{
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The names a reader may ask for: every field of the layout as it is
// written and in lower case, the names of another layout's fields, names
// of no field and the empty name.
std::vector<std::string> namesFor(const ogr::Feature::Definition& layout, const ogr::Feature::Definition& other)
{
    std::vector<std::string> names{"", "NOSUCH", "LNAM ", " LNAM", "LNA", "LNAM_REFSX"};
    for (const ogr::Feature::Definition* d : {&layout, &other})
        for (int i = 0; i < d->size(); ++i) {
            names.push_back((*d)[i].GetName());
            names.push_back(lower((*d)[i].GetName()));
        }
    return names;
}

TEST(FieldNameCache, EveryLayerOfACellReadsAsWithoutTheCache)
{
    // Every layer is read twice, without and with its cache, each name
    // asked of every feature (several times with the cache, so that the
    // stored answers are used as well as the first ones), by its text and
    // as a name made ahead.
    ogr::DataSource source(cell("AA500001.000"));
    ASSERT_TRUE(source);
    ASSERT_GT(source.size(), 2);
    const ogr::Feature::Definition other = source[0].GetDefinition();
    int compared = 0;
    for (int i = 1; i < source.size(); ++i) {
        ogr::Layer layer = source[i];
        const ogr::Feature::Definition layout = layer.GetDefinition();
        SCOPED_TRACE(layout.GetName());
        const std::vector<std::string> names = namesFor(layout, other);
        const std::vector<std::unique_ptr<ogr::FieldName>> ahead = madeAhead(names);
        std::vector<Answer> plain;
        layer.ResetReading();
        for (ogr::Feature f = layer.GetNextFeature(); f; f = layer.GetNextFeature())
            for (std::size_t n = 0; n < names.size(); ++n) {
                plain.push_back(answer(f, names[n]));
                EXPECT_EQ(answer(f[*ahead[n]]), plain.back()) << "'" << names[n] << "' without a cache";
            }

        ogr::FieldNameCache cache(layout);
        ASSERT_EQ(ogr::FieldNameCache::of(layout.get()), &cache);
        layer.ResetReading();
        std::size_t k = 0;
        for (ogr::Feature f = layer.GetNextFeature(); f; f = layer.GetNextFeature()) {
            for (int pass = 0; pass < 2; ++pass)
                for (std::size_t n = 0; n < names.size(); ++n) {
                    ASSERT_LT(k + n, plain.size());
                    EXPECT_EQ(answer(f, names[n]), plain[k + n]) << "'" << names[n] << "'";
                    EXPECT_EQ(answer(f[*ahead[n]]), plain[k + n]) << "'" << names[n] << "' made ahead";
                    ++compared;
                }
            k += names.size();
        }
        // The cache knows its layout's field names only from OGR's answers.
        for (std::size_t n = 0; n < names.size(); ++n) {
            const int index = const_cast<OGRFeatureDefn*>(layout.get())->GetFieldIndex(names[n].c_str());
            EXPECT_EQ(cache.indexOf(names[n].c_str()), index);
            EXPECT_EQ(cache.indexOf(*ahead[n]), index);
        }
        EXPECT_EQ(cache.indexOf(nullptr), -1);
    }
    EXPECT_GT(compared, 10000);
    EXPECT_EQ(ogr::FieldNameCache::of(other.get()), nullptr) << "every cache has ended";
}

TEST(FieldNameCache, ACacheServesItsOwnLayoutWhileItLivesAndSeesNewFields)
{
    ogr::DataSource source(cell("AA400002.000"));
    ASSERT_TRUE(source);
    ogr::Layer beacons = source["BCNCAR"];
    ogr::Layer lights = source["LIGHTS"];
    ASSERT_TRUE(beacons);
    ASSERT_TRUE(lights);
    const ogr::Feature beacon = beacons.GetNextFeature();
    const ogr::Feature light = lights.GetNextFeature();
    const int shape = beacon["BCNSHP"].GetIndex();
    ASSERT_GE(shape, 0);
    ASSERT_EQ(light["BCNSHP"].GetIndex(), -1);
    {
        ogr::FieldNameCache outer(beacons.GetDefinition());
        {
            ogr::FieldNameCache inner(lights.GetDefinition());
            EXPECT_EQ(ogr::FieldNameCache::of(beacons.GetDefinition().get()), &outer);
            EXPECT_EQ(ogr::FieldNameCache::of(lights.GetDefinition().get()), &inner);
            EXPECT_EQ(beacon["BCNSHP"].GetIndex(), shape) << "a name of one layout";
            EXPECT_EQ(light["BCNSHP"].GetIndex(), -1) << "is none of the other's";
            EXPECT_EQ(light["bcnshp"].GetIndex(), -1);
            EXPECT_EQ(beacon["bcnshp"].GetIndex(), shape) << "OGR ignores case";
        }
        EXPECT_EQ(ogr::FieldNameCache::of(lights.GetDefinition().get()), nullptr);
        EXPECT_EQ(ogr::FieldNameCache::of(beacons.GetDefinition().get()), &outer);
    }
    EXPECT_EQ(ogr::FieldNameCache::of(beacons.GetDefinition().get()), nullptr);
    EXPECT_EQ(ogr::FieldNameCache::of(nullptr), nullptr);

    // A field added to a layout while its cache lives: asked before and
    // after, the name is first no field and then the new one.
    OGRFeatureDefn* made = new OGRFeatureDefn("made");
    made->Reference();
    OGRFieldDefn first("FIRST", OFTInteger);
    made->AddFieldDefn(&first);
    {
        ogr::FieldNameCache cache(ogr::Feature::Definition(
            boost::shared_ptr<OGRFeatureDefn>(made, [](OGRFeatureDefn* d) { d->Release(); })));
        const ogr::FieldName laterAhead("LATER"), firstAhead("FIRST");
        EXPECT_EQ(cache.indexOf("FIRST"), 0);
        EXPECT_EQ(cache.indexOf("LATER"), -1);
        EXPECT_EQ(cache.indexOf(laterAhead), -1);
        OGRFieldDefn later("LATER", OFTString);
        made->AddFieldDefn(&later);
        EXPECT_EQ(cache.indexOf("LATER"), 1);
        EXPECT_EQ(cache.indexOf(laterAhead), 1) << "a name made ahead is found anew too";
        EXPECT_EQ(cache.indexOf("FIRST"), 0);
        EXPECT_EQ(cache.indexOf(firstAhead), 0);
    }

    // One buffer asked with one name after another: each answer is that
    // name's, whatever the buffer held before.
    {
        const ogr::Feature::Definition layout = beacons.GetDefinition();
        ogr::FieldNameCache cache(layout);
        char asked[16];
        for (const char* name : {"BCNSHP", "NOSUCH", "bcnshp", "", "COLOUR", "BCNSHP", "LNAM"}) {
            std::strcpy(asked, name);
            EXPECT_EQ(cache.indexOf(asked), const_cast<OGRFeatureDefn*>(layout.get())->GetFieldIndex(name)) << name;
        }
    }

    // An empty handle or a null name never reaches the cache.
    ogr::FieldNameCache none{ogr::Feature::Definition()};
    EXPECT_EQ(none.indexOf("LNAM"), -1);
    const ogr::FieldName lnam("LNAM");
    EXPECT_EQ(none.indexOf(lnam), -1);
    EXPECT_EQ(ogr::Feature()["LNAM"].GetIndex(), -1);
    EXPECT_EQ(ogr::Feature()[lnam].GetIndex(), -1);
    EXPECT_EQ(beacon[static_cast<const char*>(nullptr)].GetIndex(), -1);
}

} // namespace
