/*
 * Turns a landmark's function and category codes into a short text and draws it at the top of a
 * vertical line. SetAttributes reads the two codes after the common attributes and builds
 * landmarkText once; addDrawing reuses that text for each batch, with hasText telling whether
 * there is one. ShowS57ShapeInfo goes back to the codes and writes each name on a line of its own.
 */
#include "objects/charts/S57_landmark.h"

#include "engine/model/ObjectType.h"
#include "objects/charts/ChartBatch.h"
#include "utilities/CLocale.h"

#include "kyrx/ogr/FieldName.h"

namespace {

// The attributes read here, by their S-57 acronyms; each is found in a
// layer's layout once.
const kyrx::ogr::FieldName CATLMK("CATLMK");
const kyrx::ogr::FieldName FUNCTN("FUNCTN");

} // namespace

// The position in the table is the code, so entries must keep their order and a nameless code
// keeps its empty slot: 0 and 1 are blank, 20 is "church", 42 the last.
const char* const S57_landmark::functions[43] = {"",
                                                 "",
                                                 "harbour-master's office",
                                                 "custom office",
                                                 "health office",
                                                 "hospital",
                                                 "post office",
                                                 "hotel",
                                                 "railway station",
                                                 "police station",
                                                 "water-police station",
                                                 "pilot office",
                                                 "pilot lookout",
                                                 "bank office",
                                                 "headquarters for district control",
                                                 "transit shed/warehouse",
                                                 "factory",
                                                 "power station",
                                                 "administrative",
                                                 "educational facility",
                                                 "church",
                                                 "chapel",
                                                 "temple",
                                                 "pagoda",
                                                 "shinto shrine",
                                                 "buddhist temple",
                                                 "mosque",
                                                 "marabout",
                                                 "lookout",
                                                 "communication",
                                                 "television",
                                                 "radio",
                                                 "radar",
                                                 "light support",
                                                 "microwave",
                                                 "cooling",
                                                 "observation",
                                                 "timeball",
                                                 "clock",
                                                 "control",
                                                 "airship mooring",
                                                 "stadium",
                                                 "bus station"};

// Indexed by code in the same way: 3 is "chimney", 17 is "tower", 21 the last.
const char* const S57_landmark::landmarkCategories[22] = {"",
                                                          "cairn",
                                                          "cemetery",
                                                          "chimney",
                                                          "dish Aerial",
                                                          "flagstaff (flagpole)",
                                                          "flare Stack",
                                                          "mast",
                                                          "windsock",
                                                          "monument",
                                                          "column (pillar)",
                                                          "memorial plaque",
                                                          "obelisk",
                                                          "statue",
                                                          "cross",
                                                          "dome",
                                                          "radar scanner",
                                                          "tower",
                                                          "windmill",
                                                          "windmotor",
                                                          "spire/minaret",
                                                          "large rock/boulder"};

const char* S57_landmark::functionName(int code)
{
    // A null from the lookup becomes an empty string, so callers can hand the result straight to a
    // %s format.
    const char* name = lookup(functions, code);
    return name ? name : "";
}

S57_landmark::S57_landmark() : function(0), category(0), textOffset(0), hasText(false)
{
    // Set in the body because pointSize belongs to a base class and cannot stand in the
    // initializer list.
    pointSize = 5.0;
}

S57_landmark::~S57_landmark() = default;

void S57_landmark::registerType() { ObjectType<S57_landmark>::registerAs("S57_landmark", "", defaultContextMenu); }

ObjectRegistrationEntry* S57_landmark::getRegistrationEntry() { return ObjectType<S57_landmark>::entry(); }

void S57_landmark::SetAttributes(kyrx::ogr::Feature feature, const S57_LayerInfo& row, int index)
{
    // A landmark has neither a beacon's shape nor its purposes.
    S57_object::SetAttributes(feature, row, index);
    // A missing attribute leaves its code at the constructor's 0, which counts as not given.
    if (auto f = feature[FUNCTN]) function = f.GetValue<int>();
    if (auto f = feature[CATLMK]) category = f.GetValue<int>();
    // One usable code is enough to go on. With neither, hasText stays false and addDrawing draws
    // the line without a label.
    if (function < 1 && category < 1) return;
    // Reached when the other code is positive: a negative code becomes 0, whose name is empty.
    if (function < 0) function = 0;
    if (category < 0) category = 0;
    // Codes beyond the tables add an empty name.
    const char* categoryName = lookup(landmarkCategories, category);
    // Function 33 with category 17 gives "light support tower". The space between the names is
    // written even if one of them is empty.
    landmarkText = formatC("%s %s", functionName(function), categoryName ? categoryName : "");
    hasText = true;
}

void S57_landmark::addDrawing(ChartBatch& batch)
{
    // Calls S57_object directly, so the drawing of S57_beacon is passed over here just as its
    // attributes are in SetAttributes.
    S57_object::addDrawing(batch);
    // The base drawing makes the same test, but its early return ends only that call; without a
    // second test the line and label would still be added for a hidden feature.
    if (batch.hides(minScale)) return;
    // Coordinates are relative to the feature's position: a height of 20 puts the top at 95, and a
    // height of 0 still gives a line of 75.
    const kyrx::Point<float> top(0.0f, 0.0f, static_cast<float>(height + 75.0));
    batch.segment(kyrx::Point<float>(0.0f, 0.0f, 0.0f), top);
    if (hasText) batch.label(top, landmarkText.c_str(), textOffset);
}

void S57_landmark::ShowS57ShapeInfo(Scene3D* scene)
{
    // The names are looked up one by one rather than taken from landmarkText, and appendNamed
    // leaves out a line whose name is null.
    appendNamed(scene, "Function:\t%s\n", named(functions, function));
    appendNamed(scene, "Category:\t%s\n", named(landmarkCategories, category));
}
