// Chart layers read their features a run at a time and have the runs'
// points projected on a thread of their own: what a layer makes is what
// placing each feature by itself makes, point for point, in the same order,
// and what it says about points that cannot be projected is what placing
// them by itself says.
#include "objects/charts/tests/ChartTestSupport.h"

#include "objects/charts/ChartProjector.h"
#include "objects/charts/S57Layer.h"
#include "utilities/Report.h"

#include "kyrx/ogr/GdalMessages.h"

#include <gtest/gtest.h>

#include <ogr_spatialref.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// What a feature was made as.
struct Placed {
    std::string label;
    kyrx::Point<double> position;
    std::vector<kyrx::Point<float>> vertices;
    std::vector<std::vector<kyrx::Point<float>>> rings;
    bool linear = false, closed = false;
    bool operator==(const Placed& other) const
    {
        return label == other.label && position == other.position && vertices == other.vertices &&
               rings == other.rings && linear == other.linear && closed == other.closed;
    }
};

Placed placedAs(S57_object& feature)
{
    return {feature.GetLabel(),    feature.GetPosition(), feature.getVertices(),
            feature.getInteriorRings(), feature.isLinear(),  feature.isClosed()};
}

std::string ring(double x, double y, double size, int n, double z)
{
    std::string text;
    for (int k = 0; k <= n; ++k) {
        const double a = 6.283185307179586 * (k % n) / n;
        text += (k ? "," : "") + std::to_string(x + size * std::cos(a)) + " " + std::to_string(y + size * std::sin(a)) +
                " " + std::to_string(z);
    }
    return "(" + text + ")";
}

class ChartRuns : public charttest::InfoScene {
protected:
    void SetUp() override
    {
        InfoScene::SetUp();
        if (IsSkipped()) return;
        kyrx::ogr::ReportGdalMessages();
        previous = setReportSink([this](Severity, const std::string& text) {
            // Said once in the process, whichever reading comes first.
            if (text.find("cannot be projected") == std::string::npos) said.push_back(text);
        });
        own.init();
        own.SetWellKnownGeogCS("WGS84");
        // Every kind of geometry, some with holes, one larger than a run
        // holds, some kept by no feature, some with a reference of their
        // own and some beyond the poles.
        for (int i = 0; i < 700; ++i) {
            const double x = -70.6 + 0.0003 * i, y = 41.9 + 0.0002 * (i % 50);
            std::string wkt;
            switch (i % 7) {
            case 0: wkt = "POLYGON Z (" + ring(x, y, 0.001, 8, 0) + "," + ring(x, y, 0.0003, 4, 2) + ")"; break;
            case 1: wkt = "POINT (" + std::to_string(x) + " " + std::to_string(y) + ")"; break;
            case 2: wkt = "LINESTRING Z (" + ring(x, y, 0.002, 3, 4).substr(1); wkt.back() = ')'; break;
            case 3: wkt = "MULTIPOINT Z (" + std::to_string(x) + " " + std::to_string(y) + " 3," + std::to_string(x) +
                          " " + std::to_string(y + 0.0001) + " 7.25)";
                break;
            case 4: wkt = i == 326 ? "POLYGON Z (" + ring(x, y, 0.01, 1500, 0) + ")" : "POLYGON Z (" + ring(x, y, 0.0005, 6, 0) + ")"; break;
            case 5: wkt = i % 35 == 5 ? "" : "MULTILINESTRING ((-70.5 42,-70.4 42))"; break;
            case 6: wkt = i % 49 == 6 ? "POINT (" + std::to_string(x) + " 95)" : "POINT (" + std::to_string(x) + " " + std::to_string(y) + ")"; break;
            }
            kyrx::ogr::Feature feature = cell.feature("LNDARE", {}, wkt);
            if (i % 97 == 3 && !wkt.empty()) {
                OGRLayer* layer = cell.dataset->GetLayerByName("LNDARE");
                OGRFeature* stored = layer->GetFeature(static_cast<GIntBig>(i));
                ASSERT_NE(stored, nullptr);
                stored->GetGeometryRef()->assignSpatialReference(own.get());
                ASSERT_EQ(layer->SetFeature(stored), OGRERR_NONE);
                OGRFeature::DestroyFeature(stored);
            }
        }
    }
    void TearDown() override
    {
        if (!IsSkipped()) setReportSink(previous);
        InfoScene::TearDown();
    }
    // The scene in a reference of its own: the transformation into it is
    // new, and what GDAL says of it starts afresh.
    void newTarget()
    {
        kyrx::ogr::SpatialReference utm;
        utm.init();
        utm.SetUTM(19, true);
        scene->setSpatialReference(utm, true);
    }
    std::vector<Placed> readLayer(bool onThread)
    {
        newTarget();
        said.clear();
        ChartProjector projector(onThread);
        S57Layer layer(cell.handle("LNDARE"), false, projector);
        std::vector<Placed> made;
        if (layer.Reset() == 0)
            for (Object* child = layer.GetObjectPtr(); child; child = layer.Next())
                made.push_back(placedAs(*dynamic_cast<S57_object*>(child)));
        return made;
    }
    // Each feature placed by itself, as a layer once did.
    std::vector<Placed> placeEach()
    {
        newTarget();
        said.clear();
        kyrx::ogr::Layer layer = cell.handle("LNDARE");
        const kyrx::ogr::SpatialReference reference = layer.GetSpatialRef();
        const S57_LayerInfo& row = S57_object::getLayerInfo("LNDARE");
        std::vector<Placed> made;
        layer.ResetReading();
        int index = 0;
        ownReferences = 0;
        for (kyrx::ogr::Feature f = layer.GetNextFeature(); f; f = layer.GetNextFeature()) {
            std::unique_ptr<Object> object(row.sceneClass()->instantiate());
            S57_object& feature = *dynamic_cast<S57_object*>(object.get());
            kyrx::ogr::Geometry geometry = f.GetGeometry();
            if (geometry.getSpatialReferenceHandle() == own.get()) ++ownReferences;
            feature.ProcessGeometry(geometry, reference, layer.SharesReferenceWith(geometry));
            feature.SetAttributes(f, row, index++);
            made.push_back(placedAs(feature));
        }
        return made;
    }

    charttest::MemoryCell cell;
    kyrx::ogr::SpatialReference own;
    int ownReferences = 0;
    std::vector<std::string> said;
    ReportSink previous;
};

TEST_F(ChartRuns, ALayerReadInRunsMakesWhatEachFeatureMakesByItself)
{
    const std::vector<Placed> each = placeEach();
    const std::vector<std::string> eachSaid = said;
    ASSERT_EQ(each.size(), 700u);
    EXPECT_EQ(std::count_if(each.begin(), each.end(), [](const Placed& p) { return !p.vertices.empty(); }), 400);
    EXPECT_EQ(std::count_if(each.begin(), each.end(), [](const Placed& p) { return p.vertices.size() > 1024; }), 1);
    EXPECT_EQ(ownReferences, 8) << "geometries with another reference than the others'";
    EXPECT_FALSE(eachSaid.empty()) << "points beyond the poles are not projected, and GDAL says so";

    for (bool onThread : {true, false}) {
        SCOPED_TRACE(onThread ? "on a thread of its own" : "on the reading thread");
        const std::vector<Placed> runs = readLayer(onThread);
        ASSERT_EQ(runs.size(), each.size());
        for (std::size_t i = 0; i < each.size(); ++i) EXPECT_TRUE(runs[i] == each[i]) << "feature " << i;
        EXPECT_EQ(said, eachSaid);
    }
}

} // namespace
