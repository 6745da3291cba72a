/*
 * Styles a chart area by its object class and keeps the few attributes that its information text
 * shows. InitializeFor looks the class up in the style table and stores a kind number, which
 * SetAttributes then uses to choose the attributes to read and ShowS57Info to choose the lines to
 * write. InitializeFor therefore has to run before SetAttributes: with areaKind still 0, the depth
 * and category would be skipped. The text is built from the stored fields alone, so the feature is
 * not needed again.
 */
#include "objects/charts/S57_area.h"

#include "engine/model/ObjectType.h"
#include "utilities/CLocale.h"

#include "kyrx/ogr/FieldName.h"

namespace {

// The attributes read here, by their S-57 acronyms; each is found in a
// layer's layout once.
const kyrx::ogr::FieldName CATOFP("CATOFP");
const kyrx::ogr::FieldName CATPYL("CATPYL");
const kyrx::ogr::FieldName DRVAL1("DRVAL1");
const kyrx::ogr::FieldName RESTRN("RESTRN");

// The row number is the RESTRN code, so rows must keep their order and new ones go at the end.
// Code 7, for example, gives "Entry prohibited".
const char* const restrictionName[] = {"<none>",
                                       "Anchoring prohibited",
                                       "Anchoring restricted",
                                       "Fishing prohibited",
                                       "Fishing restricted",
                                       "Trawling prohibited",
                                       "Trawling restricted",
                                       "Entry prohibited",
                                       "Entry restricted",
                                       "Dredging prohibited",
                                       "Dredging restricted",
                                       "Diving prohibited",
                                       "Diving restricted",
                                       "No wake",
                                       "Area to be avoided",
                                       "Construction prohibited",
                                       "Discharging prohibited",
                                       "Discharging restricted",
                                       "Industrial or mineral exploration/development prohibited",
                                       "Industrial or mineral exploration/development restricted",
                                       "Drilling prohibited",
                                       "Drilling restricted",
                                       "Removal of historical artifacts prohibited",
                                       "Cargo transhipment (lightering) prohibited",
                                       "Dragging prohibited",
                                       "Stopping prohibited",
                                       "Landing prohibited",
                                       "Speed restricted"};

// Indexed by the CATOFP code in the same way: code 6 gives "Artificial island". Row 0 stands for
// no category.
const char* const platformCategoryName[] = {"<none>",
                                            "Oil derrick/rig",
                                            "Production platform",
                                            "Observation/research platform",
                                            "Articulated loading platform",
                                            "Single anchor leg mooring (SALM)",
                                            "Mooring tower",
                                            "Artificial island",
                                            "Floating production, storage and off-loading vessel (FPSO)",
                                            "Accommodation platform",
                                            "Navigation, communication and control buoy (NCCB)"};

// Indexed by the CATPYL code; code 5 gives "Bridge pier".
const char* const pylonCategoryName[] = {"<none>",
                                         "Power transmission pylon/pole",
                                         "Telephone/telegraph pylon/pole",
                                         "Aerial cableway/sky pylon",
                                         "Bridge pylon/tower",
                                         "Bridge pier"};

// The style of each kind of area; a negative value leaves that setting alone.
struct Style {
    const char* acronym;
    // Stored as areaKind; 0 is left free for a class without a row.
    int kind;
    // Each channel is judged on its own. CTNARE gives -1 for red, so it keeps the constructor's
    // 0.8 and takes 0.7 green and 0.5 blue.
    float red, green, blue;
    double pointSize, lineWidth;
};

// The kind numbers here must agree with the enum Kind below, since the attribute and text code
// compares areaKind with those names.
const Style styles[] = {
    {"BERTHS", 1, 0.4f, 0.4f, 0.1f, 2.0, -1},
    {"CTNARE", 2, -1, 0.7f, 0.5f, -1, -1},
    {"RESARE", 3, 0.9f, 0.6f, 0.3f, -1, -1},
    {"DRGARE", 4, 0.1f, 0.1f, 0.1f, -1, 2.0},
    {"ISTZNE", 5, 0.7f, 0.9f, 0.7f, -1, -1},
    {"OFSPLF", 6, 0.3f, 0.3f, 0.1f, 4.0, 2.0},
    {"PRCARE", 7, 0.2f, 0.2f, 0.2f, -1, 2.0},
    {"PYLONS", 8, 0.2f, 0.2f, 0.2f, 4.0, 2.0},
    {"UNSARE", 9, 0.1f, 0.2f, 1.0f, -1, -1},
};

// Names just the kinds that have attributes or text lines of their own. The other kinds differ in
// style alone.
enum Kind { berths = 1,
            dredged = 4,
            platform = 6,
            pylons = 8 };

} // namespace

// A category or restriction of 0 means that none was read. Depth needs a separate flag, because
// 0.0 is a possible depth.
S57_area::S57_area() : areaKind(0), shoalestDepth(0.0), hasShoalestDepth(false), restriction(0), category(0)
{
    // The colour of a class without a row in the style table, and of a channel that its row leaves
    // negative.
    colour[0] = 0.8f;
    colour[1] = 0.2f;
    colour[2] = 0.9f;
}

S57_area::~S57_area() = default;

void S57_area::registerType() { ObjectType<S57_area>::registerAs("S57_area", "", defaultContextMenu); }

ObjectRegistrationEntry* S57_area::getRegistrationEntry() { return ObjectType<S57_area>::entry(); }

void S57_area::InitializeFor(const std::string& acronym)
{
    // Acronyms are compared whole and the search ends at the match. With no match the colour,
    // sizes and areaKind stay as they were.
    for (const Style& style : styles) {
        if (acronym != style.acronym) continue;
        const float rgb[3] = {style.red, style.green, style.blue};
        // Zero passes this test and counts as a real channel value; just negative ones are
        // skipped.
        for (int i = 0; i < 3; ++i)
            if (rgb[i] >= 0) colour[i] = rgb[i];
        if (style.pointSize >= 0) pointSize = style.pointSize;
        if (style.lineWidth >= 0) lineWidth = style.lineWidth;
        areaKind = style.kind;
        return;
    }
}

void S57_area::SetAttributes(kyrx::ogr::Feature feature, const S57_LayerInfo& row, int index)
{
    S57_object::SetAttributes(feature, row, index);
    // areaKind picks the attribute, so a depth on, say, a restricted area (kind 3) is not read.
    if (areaKind == dredged || areaKind == berths) {
        if (auto f = feature[DRVAL1]) {
            shoalestDepth = f.GetValue<double>();
            // Set only when the field holds something, so that a charted depth of 0 is still shown
            // while a lacking one is not.
            hasShoalestDepth = true;
        }
    } else if (areaKind == platform) {
        // Platforms and pylons share the category field. The number means nothing without
        // areaKind, which tells the two name tables apart.
        if (auto f = feature[CATOFP]) category = f.GetValue<int>();
    } else if (areaKind == pylons) {
        if (auto f = feature[CATPYL]) category = f.GetValue<int>();
    }
    // Outside the chain above, so a restriction is read whatever the kind, also for areas without
    // a style row.
    if (auto f = feature[RESTRN]) restriction = f.GetValue<int>();
}

void S57_area::ShowS57Info(Scene3D* scene)
{
    // An area that charts no shoalest depth shows no depth line, not 0.
    if ((areaKind == dredged || areaKind == berths) && hasShoalestDepth)
        append(scene, formatC("Depth:\t%.1f m shoalest depth (%.1f ft)\n", shoalestDepth, shoalestDepth * feetPerMetre));
    // Codes outside the tables (the charts' own or newer values) are left out.
    if (areaKind == platform && category != 0)
        appendNamed(scene, "Category:\t%s\n", named(platformCategoryName, category));
    if (areaKind == pylons && category != 0)
        appendNamed(scene, "Category:\t%s\n", named(pylonCategoryName, category));
    // Written for areas of any kind, after their own depth or category line and before the lines
    // of the base class.
    appendNamed(scene, "*** %s ***\n", named(restrictionName, restriction));
    S57_object::ShowS57Info(scene);
}
