// A cell's layers read ahead on a thread of their own yield what reading
// each feature when it is taken yields: each layer's features in GDAL's
// order, up to the layer's count, what GDAL says said again on the thread
// that takes the features, and a reader left with features read ahead
// stops.
#include "objects/charts/ChartReader.h"
#include "utilities/Report.h"

#include <gtest/gtest.h>

#include <cpl_error.h>
#include <ogrsf_frmts.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// A layer of numbered features without geometry that yields so many
// features, counts another number, and says a warning with every so many.
class NumberedLayer : public OGRLayer {
public:
    NumberedLayer(const std::string& name, int yields, int counts, int talkEvery = 0)
        : name_(name), yields_(yields), counts_(counts), talkEvery_(talkEvery), definition_(new OGRFeatureDefn(name.c_str()))
    {
        definition_->Reference();
        definition_->SetGeomType(wkbNone);
        OGRFieldDefn number("N", OFTInteger);
        definition_->AddFieldDefn(&number);
    }
    ~NumberedLayer() override { definition_->Release(); }

    OGRFeatureDefn* GetLayerDefn() override { return definition_; }
    void ResetReading() override { next_ = 0; }
    OGRFeature* GetNextFeature() override
    {
        if (next_ >= yields_) return nullptr;
        OGRFeature* feature = new OGRFeature(definition_);
        feature->SetField("N", next_);
        if (talkEvery_ && next_ % talkEvery_ == 0)
            CPLError(CE_Warning, CPLE_AppDefined, "%s feature %d", name_.c_str(), next_);
        ++next_;
        return feature;
    }
    GIntBig GetFeatureCount(int) override { return counts_; }
    using OGRLayer::GetExtent;
    OGRErr GetExtent(OGREnvelope*, int) override { return OGRERR_FAILURE; }
    int TestCapability(const char*) override { return FALSE; }

private:
    std::string name_;
    int yields_, counts_, talkEvery_;
    int next_ = 0;
    OGRFeatureDefn* definition_;
};

// The same, lying from (0, 0) to (the features it yields, 1).
class PlacedLayer : public NumberedLayer {
public:
    PlacedLayer(const std::string& name, int yields) : NumberedLayer(name, yields, yields), yields_(yields) {}
    using OGRLayer::GetExtent;
    OGRErr GetExtent(OGREnvelope* extent, int) override
    {
        extent->MinX = 0;
        extent->MinY = 0;
        extent->MaxX = yields_;
        extent->MaxY = 1;
        return OGRERR_NONE;
    }

private:
    int yields_;
};

std::vector<kyrx::ogr::Layer> layers(std::initializer_list<OGRLayer*> given)
{
    std::vector<kyrx::ogr::Layer> all;
    for (OGRLayer* layer : given) all.emplace_back(layer);
    return all;
}

int numberOf(const kyrx::ogr::Feature& feature) { return feature["N"].GetValue<int>(); }

// Every feature of each layer, by number, taking them in the layers' order.
std::vector<std::vector<int>> takeAll(ChartReader& reader)
{
    std::vector<std::vector<int>> taken(reader.size());
    for (std::size_t i = 0; i < reader.size(); ++i)
        for (kyrx::ogr::Feature f = reader.next(i); f; f = reader.next(i)) {
            taken[i].push_back(numberOf(f));
            reader.giveBack(std::move(f));
        }
    return taken;
}

std::vector<int> upTo(int n)
{
    std::vector<int> numbers;
    for (int i = 0; i < n; ++i) numbers.push_back(i);
    return numbers;
}

TEST(ChartReader, EachLayerYieldsItsFeaturesInOrderUpToItsCount)
{
    for (bool onThread : {true, false}) {
        SCOPED_TRACE(onThread ? "read ahead on a thread" : "read when taken");
        // Many features (more than are read ahead), none, more than counted,
        // fewer than counted.
        NumberedLayer many("MANY", 1000, 1000), none("NONE", 0, 0), more("MORE", 10, 5), fewer("FEWER", 3, 10);
        ChartReader reader(layers({&many, &none, &more, &fewer}), onThread);
        ASSERT_EQ(reader.size(), 4u);
        EXPECT_EQ(reader.start(0).count, 1000);
        EXPECT_FALSE(reader.start(0).extent);
        const std::vector<std::vector<int>> taken = takeAll(reader);
        EXPECT_EQ(taken[0], upTo(1000));
        EXPECT_TRUE(taken[1].empty());
        EXPECT_EQ(taken[2], upTo(5));
        EXPECT_EQ(taken[3], upTo(3));
        // A layer that has ended stays ended.
        EXPECT_FALSE(reader.next(3));
        EXPECT_FALSE(reader.next(7));
    }
}

TEST(ChartReader, TakingALayerPassesOverWhatTheOnesBeforeLeft)
{
    for (bool onThread : {true, false}) {
        SCOPED_TRACE(onThread ? "read ahead on a thread" : "read when taken");
        // More features left in the first than are read ahead: the second's
        // start, with its extent, does not wait on them.
        PlacedLayer first("FIRST", 500), second("SECOND", 200);
        ChartReader reader(layers({&first, &second}), onThread);
        for (int i = 0; i < 7; ++i) EXPECT_EQ(numberOf(reader.next(0)), i);
        const kyrx::ogr::Envelope extent = reader.start(1).extent;
        ASSERT_TRUE(extent);
        EXPECT_EQ(extent.get().MaxX, 200);
        std::vector<int> seconds;
        for (kyrx::ogr::Feature f = reader.next(1); f; f = reader.next(1)) seconds.push_back(numberOf(f));
        EXPECT_EQ(seconds, upTo(200));
        EXPECT_FALSE(reader.next(0)) << "the layer passed over is done";
    }
}

TEST(ChartReader, WhatGdalSaysWhileReadingIsSaidOnTheThreadThatTakesTheFeatures)
{
    std::vector<std::string> said;
    std::vector<std::thread::id> saidOn;
    const ReportSink previous = setReportSink([&](Severity, const std::string& text) {
        said.push_back(text);
        saidOn.push_back(std::this_thread::get_id());
    });
    std::vector<std::string> expected;
    for (int i = 0; i < 300; i += 40) expected.push_back("Warning 1: TALK feature " + std::to_string(i));
    for (bool onThread : {true, false}) {
        SCOPED_TRACE(onThread ? "read ahead on a thread" : "read when taken");
        said.clear();
        saidOn.clear();
        NumberedLayer talking("TALK", 300, 300, 40);
        ChartReader reader(layers({&talking}), onThread);
        // Each warning is said by the time its feature is taken.
        for (kyrx::ogr::Feature f = reader.next(0); f; f = reader.next(0)) {
            const int n = numberOf(f);
            if (n % 40 == 0) {
                const std::string mine = "Warning 1: TALK feature " + std::to_string(n);
                EXPECT_NE(std::find(said.begin(), said.end(), mine), said.end()) << mine;
            }
        }
        EXPECT_EQ(said, expected);
        for (const std::thread::id& on : saidOn) EXPECT_EQ(on, std::this_thread::get_id());
    }
    setReportSink(previous);
}

TEST(ChartReader, AReaderLeftWithFeaturesReadAheadStops)
{
    NumberedLayer endless("LONG", 100000, 100000);
    {
        ChartReader reader(layers({&endless}), true);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(numberOf(reader.next(0)), i);
        reader.giveBack(reader.next(0));
        // Going out of scope here stops the thread, which is waiting to
        // hand over more; the features it read ahead are freed.
    }
    {
        ChartReader untouched(layers({&endless}), true);
    }
    SUCCEED();
}

} // namespace
