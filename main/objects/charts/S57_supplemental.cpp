/*
 * Represents the equipment carried by a chart structure, such as lights, fog signals, racons,
 * daymarks and topmarks, with one class serving them all. InitializeFor turns the layer's acronym
 * into a type, and that type then decides which attributes SetAttributes reads and which lines
 * ShowS57Info writes, so it has to run first. An object may have a parent structure: a pick is
 * then answered by the parent, and the equipment is drawn as selected while the parent is. The
 * object also keeps a list of the structures that list it, so that whichever side goes first can
 * clear the other's pointer.
 */
#include "objects/charts/S57_supplemental.h"

#include "engine/model/ObjectType.h"
#include "engine/scene/Scene3D.h"
#include "objects/charts/S57_beacon.h"
#include "utilities/CLocale.h"
#include "utilities/CommandTable.h"
#include "utilities/DottedAddress.h"

#include "kyrx/ogr/FieldName.h"

#include <algorithm>
#include <utility>

namespace {

// The attributes read here, by their S-57 acronyms; each is found in a
// layer's layout once.
const kyrx::ogr::FieldName CATFOG("CATFOG");
const kyrx::ogr::FieldName CATLIT("CATLIT");
const kyrx::ogr::FieldName CATRTB("CATRTB");
const kyrx::ogr::FieldName CATSPM("CATSPM");
const kyrx::ogr::FieldName EXCLIT("EXCLIT");
const kyrx::ogr::FieldName LITCHR("LITCHR");
const kyrx::ogr::FieldName LITVIS("LITVIS");
const kyrx::ogr::FieldName RADWAL("RADWAL");
const kyrx::ogr::FieldName SECTR1("SECTR1");
const kyrx::ogr::FieldName SECTR2("SECTR2");
const kyrx::ogr::FieldName SIGGEN("SIGGEN");
const kyrx::ogr::FieldName SIGGRP("SIGGRP");
const kyrx::ogr::FieldName SIGPER("SIGPER");
const kyrx::ogr::FieldName SIGSEQ("SIGSEQ");
const kyrx::ogr::FieldName TOPSHP("TOPSHP");
const kyrx::ogr::FieldName VALMXR("VALMXR");
const kyrx::ogr::FieldName VALNMR("VALNMR");

// Indexed by the type of the object, so the order must follow the type constants. Row 0 also
// serves as the heading for a type outside the table.
const char* const typeName[] = {"Supplemental", "Daymark", "Fog signal", "Light",
                                "Radar reflector", "Retro-reflector", "Racon", "Topmark"};

// This table and the code tables below are indexed by the attribute's code, so a row may not be
// moved or dropped. Row 0 is a placeholder that is not printed, because named gives null for codes
// below 1; a code past the end gives null too. Here code 5 is "Reed" and code 11 has no name.
const char* const fogCategoryName[] = {"None", "Explosive", "Diaphone", "Siren", "Nautophone", "Reed",
                                       "Tyfon", "Bell", "Whistle", "Gong", "Horn"};

// These phrases complete "(generated ...)" after the fog signal's category, which is why they
// begin in lower case.
const char* const fogSignalGeneration[] = {"None", "automatically", "by wave action", "by hand", "by wind"};

// Used for daymarks as well as topmarks. The last row is code 33; a code of 34 or more writes no
// shape line.
const char* const topMarkShapeName[] = {"None",
                                        "Cone, point up",
                                        "Cone, point down",
                                        "Sphere",
                                        "2 spheres",
                                        "Cylinder (can)",
                                        "Board",
                                        "X-shape (St. Andrew's cross)",
                                        "Upright cross (St. George's cross)",
                                        "Cube, point up",
                                        "2 cones, point to point",
                                        "2 cones, base to base",
                                        "Rhombus (diamond)",
                                        "2 cones (points upward)",
                                        "2 cones (points downward)",
                                        "Besom, point up (broom or perch)",
                                        "Besom, point down (broom or perch)",
                                        "Flag",
                                        "Sphere over rhombus",
                                        "Square",
                                        "Rectangle, horizontal",
                                        "Rectangle, vertical",
                                        "Trapezium, up",
                                        "Trapezium, down",
                                        "Triangle, point up",
                                        "Triangle, point down",
                                        "Circle",
                                        "Two upright crosses (one over the other)",
                                        "T-shape",
                                        "Triangle pointing up over a circle",
                                        "Upright cross over a circle",
                                        "Rhombus over a circle",
                                        "Circle over a triangle pointing up",
                                        "Other shape (see information below)"};

const char* const lightCategoryName[] = {"None",
                                         "directional function",
                                         "rear/upper light",
                                         "front/lower light",
                                         "leading light",
                                         "aero light",
                                         "air obstruction light",
                                         "fog detector light",
                                         "flood light",
                                         "strip light",
                                         "subsidiary",
                                         "spotlight",
                                         "front",
                                         "rear",
                                         "lower",
                                         "upper",
                                         "moire effect",
                                         "emergency",
                                         "bearing light",
                                         "horizontally disposed",
                                         "vertically disposed"};

// These complete "exhibited ..." in the heading of a light.
const char* const lightExhibitionName[] = {"None", "24 hours", "during the day", "during fog", "at night"};

const char* const lightVisibilityName[] = {"None", "high intensity",
                                           "low intensity", "faint",
                                           "intensified", "unintensified",
                                           "visibility deliberately restricted", "obscured",
                                           "partially obscured"};

const char* const lightCharacteristicName[] = {"None",
                                               "fixed",
                                               "flashing",
                                               "long-flashing",
                                               "quick-flashing",
                                               "very quick-flashing",
                                               "ultra quick-flashing",
                                               "isophased",
                                               "occulting",
                                               "interrupted quick-flashing",
                                               "interrupted very quick-flashing",
                                               "interrupted ultra quick-flashing",
                                               "morse",
                                               "fixed/flash",
                                               "flash/long-flash",
                                               "occulting",
                                               "fixed/long-flash",
                                               "occulting",
                                               "long-flash",
                                               "flash",
                                               "group",
                                               "2 fixed (vertical)",
                                               "2 fixed (horizontal)",
                                               "3 fixed (vertical)",
                                               "3 fixed (horizontal)",
                                               "quick-flash",
                                               "very quick-flash",
                                               "ultra quick-flash",
                                               "alternating",
                                               "fixed and alternating flashing"};

const char* const raconCategoryName[] = {"None", "ramark, radar beacon transmitting continuously",
                                         "racon, radar transponder beacon", "leading racon/radar transponder beacon"};

// The degree sign is spelled as its two UTF-8 bytes, so it does not depend on the encoding the
// source is saved in.
const char* const degreeSign = "\xc2\xb0";

// The acronyms of the kinds, in the order they are tried, and whether the
// kind starts hidden.
struct KindOf {
    const char* acronym;
    int type;
    bool hidden;
};

// The acronyms differ from one another, so at most one row matches. Daymarks and lights start
// visible, the other kinds hidden. A new kind needs a row here, a name in typeName and its cases
// in SetAttributes and ShowS57Info.
const KindOf kinds[] = {{"DAYMAR", S57_supplemental::daymark, false},
                        {"FOGSIG", S57_supplemental::fogSignal, true},
                        {"LIGHTS", S57_supplemental::light, false},
                        {"RADRFL", S57_supplemental::radarReflector, true},
                        {"RETRFL", S57_supplemental::retroReflector, true},
                        {"RTPBCN", S57_supplemental::racon, true},
                        {"TOPMAR", S57_supplemental::topmark, true}};

// Answers with the address of the parent structure, or with an empty string when there is no
// parent or the parent has no address, so a script can test for either without an error.
int parentWord(S57_supplemental& equipment, const CommandWords& w)
{
    S57_object* parent = equipment.getParentS57();
    DottedAddress* address = parent ? parent->getAddress() : nullptr;
    return w.answer(address ? address->getAddress() : std::string());
}

const CommandTable<S57_supplemental>& words()
{
    // The table is built on the first call, so it does not depend on the order in which static
    // objects of different files are set up.
    static const CommandTable<S57_supplemental> table{{"getParentS57", 0, -1, "usage: getParentS57", parentWord}};
    return table;
}

// Exists for its initialiser, which enrols the words as the program's static objects are set up;
// nothing reads the value, hence the attribute.
[[maybe_unused]] const bool wordsListed = enrolWords("S57_supplemental", &words);

// Adds text that has no newline of its own, unlike the strings given to append, and does nothing
// without a scene.
void appendLine(Scene3D* scene, const std::string& text)
{
    if (scene) scene->appendInfo(text, true);
}

} // namespace

// The sector limits start at -1 to mean "not given", because 0 is a valid bearing. The type stays
// supplemental until InitializeFor recognises an acronym.
S57_supplemental::S57_supplemental()
    : type(supplemental), topMarkShape(0), signalGeneration(0), signalPeriod(0.0f), range(0.0f), lightExhibition(0),
      lightCharacteristic(0), sector1(-1.0f), sector2(-1.0f), parentS57(nullptr)
{
}

// Tells the structures that list this object to drop it, so none keeps a pointer to freed memory.
// detachSupplemental must not call unlistedBy in return: that would erase from the vector while
// this loop walks it.
S57_supplemental::~S57_supplemental()
{
    for (S57_beacon* structure : structures) structure->detachSupplemental(this);
}

// Listing the same structure twice has no effect, so the destructor detaches from it once.
void S57_supplemental::listedBy(S57_beacon* structure)
{
    if (std::find(structures.begin(), structures.end(), structure) == structures.end())
        structures.push_back(structure);
}

// Forgets the structure both in the list and as parent, after which this object holds no pointer
// to it. A parent other than the given structure is kept.
void S57_supplemental::unlistedBy(S57_beacon* structure)
{
    structures.erase(std::remove(structures.begin(), structures.end(), structure), structures.end());
    if (parentS57 == structure) parentS57 = nullptr;
}

void S57_supplemental::registerType()
{
    ObjectType<S57_supplemental>::registerAs("S57_supplemental", "", defaultContextMenu);
}

ObjectRegistrationEntry* S57_supplemental::getRegistrationEntry() { return ObjectType<S57_supplemental>::entry(); }

int S57_supplemental::perform(int argc, const char** argv, Tcl_Interp* interp)
{
    int code = TCL_OK;
    // The class's own words are tried first; code is the result when one of them ran, and anything
    // else goes on to the base class.
    if (words().run(*this, argc, argv, 0, interp, code)) return code;
    return S57_object::perform(argc, argv, interp);
}

int S57_supplemental::list(Tcl_Interp* interp)
{
    // Tcl_AppendResult takes a variable number of strings and stops at a null pointer, so the cast
    // is needed to pass the terminator with pointer type.
    Tcl_AppendResult(interp, words().list().c_str(), static_cast<char*>(nullptr));
    return Object::list(interp);
}

// Sets the type from the acronym, and with it the starting visibility and, for a light, a larger
// point and wider line. An acronym outside the table changes nothing and leaves the object a plain
// supplemental.
void S57_supplemental::InitializeFor(const std::string& acronym)
{
    for (const KindOf& kind : kinds) {
        if (acronym != kind.acronym) continue;
        if (kind.hidden) SetInvisible(-1);
        if (kind.type == light) {
            pointSize = 6.0;
            lineWidth = 2.0;
        }
        type = kind.type;
        return;
    }
}

// Lets readers use the texts without testing for null: objects that have none share one empty
// instance. Write through setText, which makes the object's own.
const S57_supplemental::Texts& S57_supplemental::textsOrNone() const
{
    static const Texts none;
    return texts ? *texts : none;
}

void S57_supplemental::setText(std::string Texts::*field, std::string text)
{
    // An empty text makes no allocation for an object that has no texts yet. Once texts exist, an
    // empty value is stored, so it does clear an earlier one.
    if (text.empty() && !texts) return;
    if (!texts) texts.reset(new Texts);
    (*texts).*field = std::move(text);
}

// Reads the common attributes first, then those belonging to the type. An attribute the feature
// lacks leaves the member as it was, so the constructor's values stand for "not given".
void S57_supplemental::SetAttributes(kyrx::ogr::Feature feature, const S57_LayerInfo& row, int index)
{
    S57_object::SetAttributes(feature, row, index);
    const kyrx::ogr::FieldName* categoryAttribute = nullptr;
    bool sectors = false;
    switch (type) {
    case daymark:
        // The special-purpose categories end up in the common category list, from which
        // generateSpecialPurposeString makes the purpose line.
        categoryAttribute = &CATSPM;
        if (auto f = feature[TOPSHP]) topMarkShape = f.GetValue<int>();
        break;
    case topmark:
        if (auto f = feature[TOPSHP]) topMarkShape = f.GetValue<int>();
        break;
    case fogSignal:
        categoryAttribute = &CATFOG;
        if (auto f = feature[SIGGEN]) signalGeneration = f.GetValue<int>();
        break;
    case light:
        categoryAttribute = &CATLIT;
        if (auto f = feature[EXCLIT]) lightExhibition = f.GetValue<int>();
        if (auto f = feature[LITCHR]) lightCharacteristic = f.GetValue<int>();
        if (auto f = feature[LITVIS]) {
            // parseIntList appends, so without clearing, a second reading would repeat the codes.
            lightVisibility.clear();
            parseIntList(f.GetValue<std::string>(), lightVisibility);
        }
        sectors = true;
        break;
    case racon:
        categoryAttribute = &CATRTB;
        if (auto f = feature[RADWAL]) setText(&Texts::radarWavelength, f.GetValue<std::string>());
        sectors = true;
        break;
    default:
        break;
    }
    if (sectors) {
        // An empty text is skipped so that the limit stays at -1; a number stored for it could
        // pass for a real bearing.
        if (auto f = feature[SECTR1])
            if (!f.GetValue<std::string>().empty()) sector1 = static_cast<float>(f.GetValue<double>());
        if (auto f = feature[SECTR2])
            if (!f.GetValue<std::string>().empty()) sector2 = static_cast<float>(f.GetValue<double>());
    }
    if (categoryAttribute)
        if (auto f = feature[*categoryAttribute]) {
            setCategories(f.GetValue<std::string>());
        }
    if (type == fogSignal || type == light || type == racon) {
        if (auto f = feature[SIGGRP]) setText(&Texts::signalGroup, f.GetValue<std::string>());
        if (auto f = feature[SIGSEQ]) setText(&Texts::signalSequence, f.GetValue<std::string>());
        if (auto f = feature[SIGPER]) signalPeriod = static_cast<float>(f.GetValue<double>());
        // A light's range comes from a different attribute than that of a fog signal or racon;
        // ShowS57Info labels the first "nominal" and the others "max." to match.
        if (auto f = feature[type == light ? VALNMR : VALMXR]) range = static_cast<float>(f.GetValue<double>());
    }
}

// Picking a piece of equipment shows the information of the whole structure when there is a
// parent; an object on its own answers for itself.
void S57_supplemental::ShowInfo(unsigned* names, int count)
{
    if (parentS57)
        parentS57->ShowInfo(names, count);
    else
        S57_object::ShowInfo(names, count);
}

// Writes the heading and the lines of the kind when there is a parent, then the sector of a light
// or racon, and last the common lines of the base class. Without a parent the heading and kind
// lines are left out.
void S57_supplemental::ShowS57Info(Scene3D* scene)
{
    const std::string& signalGroup = textsOrNone().signalGroup;
    const std::string& signalSequence = textsOrNone().signalSequence;
    const std::string& radarWavelength = textsOrNone().radarWavelength;
    const char* kindName = lookup(typeName, type);
    if (!kindName) kindName = typeName[0];
    const bool signals = type == fogSignal || type == light || type == racon;
    if (parentS57) {
        const char* exhibited = type == light ? named(lightExhibitionName, lightExhibition) : nullptr;
        if (exhibited)
            append(scene, formatC("---%s characteristics (exhibited %s)---\n", kindName, exhibited));
        else
            append(scene, formatC("---%s characteristics---\n", kindName));
        switch (type) {
        case daymark: {
            std::string purpose;
            if (generateSpecialPurposeString(purpose)) append(scene, purpose);
        }
            // A daymark's shape is a topmark's shape.
            // fall through
        case topmark:
            if (const char* shape = named(topMarkShapeName, topMarkShape))
                append(scene, formatC("Shape:\t%s\n", shape));
            break;
        case fogSignal: {
            const char* category =
                getCategories().empty() ? nullptr : named(fogCategoryName, getCategories()[0]);
            // The line is left open here and closed by the generation text or a bare newline
            // below: category 5 with generation 1 gives "Category: Reed (generated
            // automatically)".
            if (category) append(scene, formatC("Category:\t%s", category));
            if (const char* how = named(fogSignalGeneration, signalGeneration))
                append(scene, formatC(" (generated %s)\n", how));
            else
                append(scene, "\n");
            break;
        }
        case light: {
            std::string line;
            // Codes without a name are skipped, and the label is written before the first name
            // found, so no empty category line appears. Codes 4 and 17 give "Category: leading
            // light, emergency".
            for (int code : getCategories()) {
                const char* name = named(lightCategoryName, code);
                if (!name) continue;
                line += line.empty() ? "Category:\t" : ", ";
                line += name;
            }
            if (!line.empty()) appendLine(scene, line);
            // The characteristic, signal group and visibility are continuations of the colour
            // line, so they are written just when the colour code is in 1..13, the range that has
            // names.
            if (colourCode >= 1 && colourCode <= 13) {
                append(scene, formatC("Color:\t%s", colorName[colourCode]));
                if (const char* character = named(lightCharacteristicName, lightCharacteristic))
                    append(scene, formatC(", %s%s%s", character, signalGroup.empty() ? "" : " ", signalGroup.c_str()));
                for (int code : lightVisibility)
                    appendNamed(scene, ", %s", named(lightVisibilityName, code));
                append(scene, "\n");
            }
            break;
        }
        case racon: {
            const char* category =
                getCategories().empty() ? nullptr : named(raconCategoryName, getCategories()[0]);
            if (category) append(scene, formatC("Category:\t%s\n", category));
            if (!radarWavelength.empty()) append(scene, formatC("Wavelength:\t%s\n", radarWavelength.c_str()));
            break;
        }
        default:
            break;
        }
        if (signals) {
            // A light's group is already part of its colour line, so it is not repeated here.
            if (type != light && !signalGroup.empty()) append(scene, formatC("Grouping:\t%s\n", signalGroup.c_str()));
            // A period of 0 means none was given. When a sequence follows, the line stays open so
            // that both share it: "Period: 10.0 s,    Sequence: ...".
            if (signalPeriod != 0.0f)
                append(scene, formatC("Period:\t%.1f s%s", signalPeriod, signalSequence.empty() ? "\n" : ",    "));
            if (!signalSequence.empty()) append(scene, formatC("Sequence: %s\n", signalSequence.c_str()));
            // The range is in nautical miles of 1.852 km, so 10.0 is shown with 18.5 km beside it.
            if (range > 0.0f)
                append(scene, formatC("Range:\t%.1f naut. mi. (%.1f km) %s\n", range, range * 1.852, type == light ? "nominal" : "max."));
        }
    }
    if (type == light || type == racon) {
        // Both limits are needed, and 0 counts as given because the mark for a missing limit is
        // -1.
        if (sector1 >= 0.0f && sector2 >= 0.0f) {
            float total = sector2 - sector1;
            // A sector that passes through north has a first limit greater than its second: from
            // 350 to 20 the difference is -330, and adding 360 gives 30 degrees.
            if (sector1 > sector2) total += 360.0f;
            append(scene, formatC("Sector:\t%.2f%s to %.2f%s (%.2f%s total)\n", sector1, degreeSign, sector2, degreeSign, total, degreeSign));
        }
        // The light's colour is on its characteristics line, not here.
        const int code = colourCode;
        colourCode = 0;
        S57_object::ShowS57Info(scene);
        // The code must be put back, since it was cleared just for the base class's text and is
        // still needed by later calls.
        colourCode = code;
    } else {
        S57_object::ShowS57Info(scene);
    }
}

// While the parent is selected the equipment has to go through DrawLowRes, which raises the
// selected flag for it; a batch would take it with its own flag, and so at its normal size.
bool S57_supplemental::drawsItself(const ChartBatch&)
{
    return parentS57 && parentS57->isSelected();
}

// Raises the selected flag for the length of the base class's drawing, so the equipment appears
// wider or larger together with its selected parent although it was not picked itself.
void S57_supplemental::DrawLowRes(float detail, const DrawContext& context)
{
    if (parentS57 && parentS57->isSelected()) {
        setSelectedFlag(true);
        S57_object::DrawLowRes(detail, context);
        setSelectedFlag(false);
    } else {
        S57_object::DrawLowRes(detail, context);
    }
}
