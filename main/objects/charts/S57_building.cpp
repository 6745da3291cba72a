/*
 * Adds a building to its layer's batch as a flat shape, a second copy lifted by its height and a
 * label with its function. SetAttributes settles the colour, height and function that addDrawing
 * later uses.
 */
#include "objects/charts/S57_building.h"

#include "engine/model/ObjectType.h"
#include "objects/charts/ChartBatch.h"
#include "objects/charts/S57_landmark.h"
#include "utilities/CLocale.h"

#include "kyrx/ogr/FieldName.h"
#include "kyrx/ogr/Point.h"

namespace {

// The attributes read here, by their S-57 acronyms; each is found in a
// layer's layout once.
const kyrx::ogr::FieldName FUNCTN("FUNCTN");

} // namespace

S57_building::S57_building() : function(0), textOffset(0)
{
    pointSize = 3.0;
    height = 0.0;
}

S57_building::~S57_building() = default;

void S57_building::registerType() { ObjectType<S57_building>::registerAs("S57_building", "", defaultContextMenu); }

ObjectRegistrationEntry* S57_building::getRegistrationEntry() { return ObjectType<S57_building>::entry(); }

void S57_building::SetAttributes(kyrx::ogr::Feature feature, const S57_LayerInfo& row, int index)
{
    const float brown[3] = {0.4f, 0.3f, 0.2f};
    // Set before the base class reads the feature, so that a colour found there replaces the
    // brown.
    SetColour(brown);
    S57_object::SetAttributes(feature, row, index);
    // Needs the height that the base class may just have read; a positive one is kept.
    if (!kyrx::ogr::Point(feature.GetGeometry()) && !(height > 0.0)) height = 3.0;
    if (auto f = feature[FUNCTN]) function = f.GetValue<int>();
}

void S57_building::addDrawing(ChartBatch& batch)
{
    S57_object::addDrawing(batch);
    if (batch.hides(minScale)) return;
    if (height > 0.0) {
        // The lift lasts as long as this object, so the block must end before the label is placed.
        ChartBatch::Raised raised(batch, height);
        S57_object::addDrawing(batch);
    }
    // Code 0 means that no function was read, and there is nothing to write.
    if (function < 1) return;
    batch.label(kyrx::Point<float>(0.0f, 0.0f, static_cast<float>(height + 10.0)), S57_landmark::functionName(function),
                textOffset);
}

void S57_building::ShowS57Info(Scene3D* scene)
{
    appendNamed(scene, "Function:\t%s\n", named(S57_landmark::functions, function));
}
