/*
 * Gives chart features their common behaviour: placing geometry in the scene, reading attributes,
 * drawing and writing the information text. Geometry goes through gatherGeometry into a
 * ChartProjector::Run, from which placeGeometry sets the pose and stores vertices relative to it.
 * SetAttributes fills plain fields, while less common values go into Extras and Rare, allocated on
 * demand and read through extrasOrNone and rareOrNone. resolveReferences must follow
 * SetAttributes, since it replaces a file name with the file's text. Several functions work in
 * static buffers, so their calls must not overlap.
 */
#include "objects/charts/S57_object.h"

#include "engine/draw/DrawContext.h"
#include "engine/model/ObjectType.h"
#include "engine/model/ObjectViews.h"
#include "engine/pose/PosableStateBase.h"
#include "engine/pose/PosableStateInfo.h"
#include "engine/pose/TranslatableState.h"
#include "engine/scene/Scene3D.h"
#include "engine/scene/SceneWindows.h"
#include "objects/charts/ChartBatch.h"
#include "objects/charts/ChartProjector.h"
#include "objects/charts/S57.h"
#include "objects/charts/S57_LayerMap.h"
#include "objects/charts/TextDescription.h"
#include "utilities/CLocale.h"
#include "utilities/DecimalDegrees.h"
#include "utilities/Report.h"

#include "kyrx/geo/Projection.h"
#include "kyrx/ogr/CoordinateTransformation.h"
#include "kyrx/ogr/FieldName.h"
#include "kyrx/ogr/LineString.h"
#include "kyrx/ogr/LinearRing.h"
#include "kyrx/ogr/MultiPoint.h"
#include "kyrx/ogr/Point.h"
#include "kyrx/ogr/Polygon.h"

#include <GL/glew.h>

#include <cmath>
#include <cstdlib>
#include <typeinfo>

// The position is the colour code, in step with colourTable below; a change to one table needs the
// same change to the other.
const char* const S57_object::colorName[14] = {"<none>", "White", "Black", "Red", "Green",
                                               "Blue", "Yellow", "Grey", "Brown", "Amber",
                                               "Violet", "Orange", "Magenta", "Pink"};

const double S57_object::feetPerMetre = 3.2808399;

namespace {

// The attributes read here, by their S-57 acronyms; each is found in a
// layer's layout once.
const kyrx::ogr::FieldName COLOUR("COLOUR");
const kyrx::ogr::FieldName COLPAT("COLPAT");
const kyrx::ogr::FieldName CONDTN("CONDTN");
const kyrx::ogr::FieldName CONRAD("CONRAD");
const kyrx::ogr::FieldName CONVIS("CONVIS");
const kyrx::ogr::FieldName HEIGHT("HEIGHT");
const kyrx::ogr::FieldName INFORM("INFORM");
const kyrx::ogr::FieldName LNAM("LNAM");
const kyrx::ogr::FieldName LNAM_REFS("LNAM_REFS");
const kyrx::ogr::FieldName NATCON("NATCON");
const kyrx::ogr::FieldName OBJNAM("OBJNAM");
const kyrx::ogr::FieldName PRODCT("PRODCT");
const kyrx::ogr::FieldName SCAMIN("SCAMIN");
const kyrx::ogr::FieldName STATUS("STATUS");
const kyrx::ogr::FieldName TXTDSC("TXTDSC");
const kyrx::ogr::FieldName WATLEV("WATLEV");

// In this and the following name tables the position is the attribute's code and slot 0 stands for
// no value. Inserting a name in the middle would shift the meaning of each code after it.
const char* const colorPatternName[] = {"<none>", "Horizontal stripes", "Vertical stripes",
                                        "Diagonal stripes", "Squared", "Stripes (direction unknown)",
                                        "Border stripe"};

const char* const statusName[] = {"<none>", "Permanent", "Occasional", "Recommended",
                                  "Not in use", "Periodic/intermittent", "Reserved", "Temporary",
                                  "Private", "Mandatory", "Destroyed/ruined", "Extinguished",
                                  "Illuminated", "Historic", "Public", "Synchronized",
                                  "Watched", "Un-watched", "Existence doubtful"};

const char* const conditionName[] = {"<none>", "Under construction", "Ruined", "Under reclamation",
                                     "Wingless", "Planned construction"};

const char* const constructionName[] = {"<none>", "Masonry", "Concreted", "Loose boulders",
                                        "Hard surfaced", "Unsurfaced", "Wooden", "Metal",
                                        "Glass reinforced plastic (GRP)", "Painted"};

const char* const productName[] = {"<none>", "Oil", "Gas", "Water", "Stone",
                                   "Coal", "Ore", "Chemicals", "Drinking water", "Milk",
                                   "Bauxite", "Coke", "Iron ingots", "Salt", "Sand",
                                   "Timber", "Sawdust/wood chips", "Scrap metal",
                                   "Liquified natural gas (LNG)", "Liquified petroleum gas (LPG)", "Wine",
                                   "Cement", "Grain"};

const char* const waterLevelName[] = {"<none>",
                                      "Partly submerged at high water",
                                      "Always dry",
                                      "Always under water/submerged",
                                      "Covers and uncovers",
                                      "Awash",
                                      "Subject to inundation or flooding",
                                      "Floating"};

// Read by generateSpecialPurposeString with the codes of the category list, so a feature may use
// several entries at once.
const char* const specialPurposeMarkName[] = {"<none>",
                                              "Firing danger area mark",
                                              "Target mark",
                                              "Marker ship mark",
                                              "Degaussing range mark",
                                              "Barge mark",
                                              "Cable mark",
                                              "Spoil ground mark",
                                              "Outfall mark",
                                              "ODAS (Ocean-Data-Acquisition-System)",
                                              "Recording mark",
                                              "Seaplane anchorage mark",
                                              "Recreation zone mark",
                                              "Private mark",
                                              "Mooring mark",
                                              "LANBY (Large Automatic Navigational Buoy)",
                                              "Leading mark",
                                              "Measured distance mark",
                                              "Notice mark",
                                              "TSS mark (Traffic Separation Scheme)",
                                              "Anchoring prohibited mark",
                                              "Berthing prohibited mark",
                                              "Overtaking prohibited mark",
                                              "Two-way traffic prohibited mark",
                                              "'Reduced wake' mark",
                                              "Speed limit mark",
                                              "Stop mark",
                                              "General warning mark",
                                              "'Sound ship's siren' mark",
                                              "Restricted vertical clearance mark",
                                              "Maximum vessel's draught mark",
                                              "Restricted horizontal clearance mark",
                                              "Strong current warning mark",
                                              "Berthing permitted mark",
                                              "Overhead power cable mark",
                                              "'Channel edge gradient' mark",
                                              "Telephone mark",
                                              "Ferry crossing mark",
                                              "Marine traffic lights",
                                              "Pipeline mark",
                                              "Anchorage mark",
                                              "Clearing mark",
                                              "Control mark",
                                              "Diving mark",
                                              "Refuge beacon",
                                              "Foul ground mark",
                                              "Yachting mark",
                                              "Heliport mark",
                                              "GPS mark",
                                              "Seaplane landing mark",
                                              "Entry prohibited mark",
                                              "Work in progress mark",
                                              "Mark with unknown purpose",
                                              "Wellhead mark",
                                              "Channel separation mark",
                                              "Marine farm mark",
                                              "Artificial reef mark"};

// Red, green and blue from 0 to 1 by colour code. Entry 0 is the white that DecodeColour falls
// back to.
const float colourTable[14][3] = {{1, 1, 1}, {1, 1, 1}, {0, 0, 0}, {0.9f, 0.1f, 0.01f}, {0.1f, 0.8f, 0.1f}, {0.2f, 0.2f, 0.9f}, {0.9f, 0.8f, 0.1f}, {0.5f, 0.5f, 0.5f}, {0.4f, 0.3f, 0}, {0.7f, 0.6f, 1}, {0.3f, 0, 0.5f}, {1, 0.5f, 0.1f}, {0.9f, 0.1f, 0.9f}, {1, 0.5f, 0.7f}};

// The degree sign in the interpreter's encoding.
const char* const degreeSign = "\xc2\xb0";

// The transformation from a feature's reference into the scene's, kept for
// the next feature: a cell's features share their layer's reference, and
// making a transformation costs far more than using one. The handles keep
// both references alive, so their addresses stay theirs while cached.
struct CachedTransformation {
    kyrx::ogr::SpatialReference source;
    kyrx::ogr::SpatialReference target;
    kyrx::ogr::CoordinateTransformation transformation;
};

// The result refers to the static cache and is replaced by the next call with other references, so
// a caller that needs it longer must copy the handle, as routeInto does.
const kyrx::ogr::CoordinateTransformation& transformationBetween(const kyrx::ogr::SpatialReference& source,
                                                                 const kyrx::ogr::SpatialReference& target)
{
    static CachedTransformation cache;
    // The handles are compared by address, not by the system they describe: two equal references
    // held separately just cost a new transformation. The last condition tries again when both
    // references exist but the cached transformation is empty, so one failure is not kept.
    if (cache.source.get() != source.get() || cache.target.get() != target.get() ||
        (!cache.transformation && source && target)) {
        cache.source = source;
        cache.target = target;
        cache.transformation = kyrx::ogr::CoordinateTransformation(source, target);
    }
    return cache.transformation;
}

using Points = ChartProjector::Points;
using Shape = ChartProjector::Shape;
using Route = ChartProjector::Route;

// Appends the points of a line with the height rule: z = 0, or -Z of the point.
void gatherLine(const kyrx::ogr::LineString& line, bool flat, Points& points)
{
    // The arrays are enlarged before their data pointers are taken, because growing can move them.
    // The new points start at index start, behind what earlier rings left there.
    const std::size_t start = points.grow(static_cast<std::size_t>(line.size()));
    line.getPoints(points.x.data() + start, points.y.data() + start, points.z.data() + start);
    // A source Z counts downwards here: 12.5 becomes -12.5, below the chart's zero level. With
    // flat set the source Z is discarded.
    for (std::size_t i = start; i < points.size(); ++i) points.z[i] = flat ? 0.0 : -points.z[i];
}

ReportOnce unprojectable;

// Says, once, that features whose points cannot be projected are left out.
void sayLeftOut()
{
    unprojectable.report("geometry", Severity::Warning,
                         "Chart features whose coordinates cannot be projected into the scene are left out");
}

} // namespace

// With linear false and no vertices, a feature that never gets a geometry is drawn as a single
// point at its pose.
S57_object::S57_object()
    : Object(1, 0x201), height(0.0), colour{1.0f, 1.0f, 1.0f}, colourCode(0), colourPattern(0), pointSize(1.0f),
      lineWidth(2.0f), minScale(0.0f), useColour(true), closed(false), linear(false)
{
}

S57_object::~S57_object() = default;

void S57_object::registerType() { ObjectType<S57_object>::registerAs("S57_object", "", defaultContextMenu); }

ObjectRegistrationEntry* S57_object::getRegistrationEntry() { return ObjectType<S57_object>::entry(); }

const S57_LayerMap& S57_object::catalogue()
{
    // Built on the first call and shared by all features afterwards, which also keeps it
    // independent of the order in which static objects are initialized.
    static const S57_LayerMap layerInfo;
    return layerInfo;
}

const S57_LayerInfo& S57_object::getLayerInfo(const std::string& acronym)
{
    return catalogue()[acronym];
}

// Copies the values, so rgb may be a temporary array; it must hold at least three floats.
void S57_object::SetColour(const float* rgb)
{
    colour[0] = rgb[0];
    colour[1] = rgb[1];
    colour[2] = rgb[2];
}

void S57_object::DecodeColour(int code, float* rgb)
{
    // The range test guards the table index. Code 3 gives the red entry, while 0, 14 or a negative
    // code gives white.
    const float* c = code >= 1 && code <= 13 ? colourTable[code] : colourTable[0];
    rgb[0] = c[0];
    rgb[1] = c[1];
    rgb[2] = c[2];
}

void S57_object::InitializeFor(const std::string&) {}

// ---------------------------------------------------------------------------
// Geometry

kyrx::ogr::SpatialReference S57_object::referenceOf(const kyrx::ogr::Geometry& geometry,
                                                   const kyrx::ogr::SpatialReference& reference,
                                                   bool sharesLayerReference)
{
    // A caller that knows the geometry shares its layer's reference saves the query. Otherwise the
    // geometry's own reference wins, and the one passed in serves when it has none.
    if (!sharesLayerReference)
        if (kyrx::ogr::SpatialReference own = geometry.getSpatialReference()) return own;
    return reference;
}

// Whenever a shape is returned, the last point is the feature's position and those before it are
// its vertices, a rule placeGeometry depends on. A line of 3 points therefore yields 4, a single
// point just 1. With Shape::none the points are empty.
ChartProjector::Shape S57_object::gatherGeometry(const kyrx::ogr::Geometry& geometry, ChartProjector::Points& points)
{
    // The points in the source's order, then the position (always at
    // height 0).
    points.clear();
    // The usual kinds are told by their type; any other is tried as each
    // kind in turn (a kind derived from one of these is taken as it).
    const OGRwkbGeometryType type = geometry.flatType();
    const bool other = type != wkbPolygon && type != wkbPoint && type != wkbLineString && type != wkbMultiPoint;
    if (other || type == wkbPolygon)
        if (kyrx::ogr::Polygon area = geometry) {
            kyrx::ogr::LinearRing outer = area.getExteriorRing();
            // Must come before anything reads points.x[0], which does not exist for an empty ring.
            if (outer.size() == 0) return Shape::none;
            gatherLine(outer, true, points);
            // Each entry is the index just past a ring, counted from this feature's first point.
            // An outer ring of 5 points and a hole of 4 give 5 and 9, and the position then sits
            // at index 9.
            points.ringEnds.push_back(static_cast<std::uint32_t>(points.size()));
            for (int i = 0; i < area.getNumInteriorRings(); ++i) {
                // Holes are gathered with flat off, so they keep their negated Z, unlike the outer
                // ring.
                gatherLine(area.getInteriorRing(i), false, points);
                points.ringEnds.push_back(static_cast<std::uint32_t>(points.size()));
            }
            points.add(points.x[0], points.y[0], 0.0);
            return Shape::polygon;
        }
    if (other || type == wkbPoint)
        if (kyrx::ogr::Point single = geometry) {
            // The point is the position itself, at height 0; its own Z is not read.
            points.add(single.getX(), single.getY(), 0.0);
            return Shape::point;
        }
    if (other || type == wkbLineString)
        if (kyrx::ogr::LineString path = geometry) {
            if (path.size() == 0) return Shape::none;
            gatherLine(path, false, points);
            // The position repeats the first point with height 0, so the depth stays in the
            // vertices: a first point of depth 8 has the position at 0 and its own z at -8.
            points.add(points.x[0], points.y[0], 0.0);
            return Shape::line;
        }
    if (other || type == wkbMultiPoint)
        if (kyrx::ogr::MultiPoint group = geometry) {
            if (group.size() == 0) return Shape::none;
            // Same steps as in gatherLine, written out because a multipoint is not a line string.
            const std::size_t start = points.grow(static_cast<std::size_t>(group.size()));
            group.getPoints(points.x.data() + start, points.y.data() + start, points.z.data() + start);
            for (std::size_t i = start; i < points.size(); ++i) points.z[i] = -points.z[i];
            points.add(points.x[0], points.y[0], 0.0);
            return Shape::multipoint;
        }
    // Anything else (multi-line strings, multipolygons, collections, empty or
    // missing geometries) is not stored: the feature stays a point at its
    // pose's first position.
    points.clear();
    return Shape::none;
}

// Decides how coordinates reach the scene. The argument through is filled just when both
// references exist; if no transformation can be made between them the route is unrelated, and
// placeGeometry leaves the feature out.
ChartProjector::Route S57_object::routeInto(const kyrx::ogr::SpatialReference& reference,
                                            kyrx::ogr::CoordinateTransformation& through)
{
    // Without a main scene the target is an empty reference, which leads to asRead below.
    Scene3D* scene = Scene3D::mainScene;
    kyrx::ogr::SpatialReference target = scene ? scene->getSpatialReference() : kyrx::ogr::SpatialReference();
    // Without a reference on either side the coordinates are taken as they are.
    if (!reference || !target) return Route::asRead;
    // Copied out of the cache, because a later call may replace what is stored there.
    through = transformationBetween(reference, target);
    return through ? Route::projected : Route::unrelated;
}

// The way for a single feature; it uses the same placeGeometry that can also take one part out of
// a run of many.
void S57_object::ProcessGeometry(kyrx::ogr::Geometry geometry, kyrx::ogr::SpatialReference reference,
                                 bool sharesLayerReference)
{
    // One run of one feature, converted by the transformation itself.
    static ChartProjector::Run run;
    // Static so that successive features reuse the buffers; gatherGeometry clears the points
    // itself before filling them.
    static Points points;
    run.clear();
    ChartProjector::Part part;
    part.reference = referenceOf(geometry, reference, sharesLayerReference);
    part.shape = gatherGeometry(geometry, points);
    kyrx::ogr::CoordinateTransformation through;
    // A feature without a shape has no points to convert, so no transformation is looked up for
    // it.
    if (part.shape != Shape::none) part.route = routeInto(part.reference, through);
    run.add(std::move(part), points, through);
    // The run was cleared above, so the part just added is number 0.
    placeGeometry(run, 0);
    run.clear();
}

// Expects a feature that has not been placed yet: points are appended to vertices, so placing
// twice would join both outlines.
void S57_object::placeGeometry(const ChartProjector::Run& run, std::size_t index)
{
    const ChartProjector::Part& part = run.parts[index];
    // Stored before the early returns, so that the reference is known even for a feature whose
    // geometry is not placed.
    spatialReference = part.reference;
    if (part.shape == Shape::none) return;
    if (part.route == Route::unrelated) {
        sayLeftOut();
        return;
    }
    // The parts of a run lie one behind another in shared arrays; first and count cut out this
    // feature's share.
    const std::size_t first = part.first, count = part.count;
    const double *x = run.read.x.data() + first, *y = run.read.y.data() + first, *z = run.read.z.data() + first;
    static Points converted;
    if (part.route == Route::projected) {
        // The projected arrays are laid out like those read, so the same first index applies to
        // both.
        if (run.converted()) {
            x = run.projected().x.data() + first;
            y = run.projected().y.data() + first;
            z = run.projected().z.data() + first;
        } else {
            // Converted again here, through the transformation that says
            // why a point does not convert.
            converted.clear();
            // Transform overwrites its input. The copy keeps the points as read, which placedFrom
            // still receives at the end.
            converted.x.assign(x, x + count);
            converted.y.assign(y, y + count);
            converted.z.assign(z, z + count);
            // On failure the feature is left out as a whole, before its position or vertices have
            // been touched.
            if (!run.transformation.Transform(static_cast<int>(count), converted.x.data(), converted.y.data(),
                                              converted.z.data())) {
                sayLeftOut();
                return;
            }
            x = converted.x.data();
            y = converted.y.data();
            z = converted.z.data();
        }
    }

    // The position was added last and converted along with the rest, so it is in scene coordinates
    // like them. The vertices are the count - 1 points before it.
    const std::size_t last = count - 1;
    const kyrx::Point<double> origin(x[last], y[last], z[last]);
    SetPosition(origin);
    // The subtraction is done in double and only the small difference is narrowed. Near 5000000 a
    // float moves in steps of 0.5, so casting first would turn an offset of 0.3 into 0.5.
    auto offset = [&](std::size_t i) {
        return kyrx::Point<float>(static_cast<float>(x[i] - origin[0]), static_cast<float>(y[i] - origin[1]),
                                  static_cast<float>(z[i] - origin[2]));
    };
    switch (part.shape) {
    case Shape::polygon: {
        closed = true;
        linear = true;
        // The ring ends count from this feature's first point, which x, y and z already point to,
        // so they index those pointers directly.
        const std::uint32_t* ringEnds = run.read.ringEnds.data() + part.firstRing;
        vertices.reserve(ringEnds[0]);
        for (std::size_t i = 0; i < ringEnds[0]; ++i) vertices.push_back(offset(i));
        // Rare is created for holes only when there are some; a plain area does without it.
        if (part.rings > 1) {
            std::vector<std::vector<kyrx::Point<float>>>& interiorRings = ensureRare().interiorRings;
            interiorRings.resize(part.rings - 1);
            // Ring 0 is the outline, so hole r goes to slot r - 1. With ends 5 and 9, hole 1 takes
            // points 5 to 8.
            for (std::size_t r = 1; r < part.rings; ++r) {
                interiorRings[r - 1].reserve(ringEnds[r] - ringEnds[r - 1]);
                for (std::size_t i = ringEnds[r - 1]; i < ringEnds[r]; ++i) interiorRings[r - 1].push_back(offset(i));
            }
        }
        break;
    }
    // No vertices are stored, as the pose alone says where the point is.
    case Shape::point:
        linear = false;
        break;
    case Shape::line:
        closed = false;
        linear = true;
        vertices.reserve(last);
        for (std::size_t i = 0; i < last; ++i) vertices.push_back(offset(i));
        break;
    case Shape::multipoint:
        closed = false;
        linear = false;
        vertices.reserve(last);
        for (std::size_t i = 0; i < last; ++i) vertices.push_back(offset(i));
        break;
    case Shape::none:
        break;
    }
    // The extent, with the lift at which features are drawn.
    bbox.set(origin);
    // Vertices are offsets, so the origin is added back to get the extent in scene coordinates.
    for (const kyrx::Point<float>& v : vertices)
        bbox.expand(kyrx::Point<double>(origin[0] + v[0], origin[1] + v[1], origin[2] + v[2]));
    bbox.top += lift;
    placedFrom(run.read, first, count);
}

// Called as the last step of placeGeometry, when pose, vertices and extent are set. It receives
// the points as read, before any projection; this class has no use for them.
void S57_object::placedFrom(const ChartProjector::Points&, std::size_t, std::size_t) {}

// ---------------------------------------------------------------------------
// Drawing

bool S57_object::hiddenByScale(const DrawContext& context) const
{
    if (!context.window()) return false;
    // Smaller scales than minScale hide the feature, equality included. A minScale of 0 hides
    // nothing as long as the view has a positive scale, but in a window without a view the scale
    // counts as 0 and the feature is hidden.
    return static_cast<double>(minScale) >= (context.hasView() ? context.viewScale() : 0.0);
}

// Sets OpenGL's current colour at once and so needs a current context; the version below hands the
// colour to a batch instead.
void S57_object::applyDimmed(const float* rgb)
{
    // Scales all three parts alike, which keeps the hue: a factor of 0.5 would turn a red of 0.9
    // into 0.45.
    const float d = S57::dimFactor();
    glColor3f(rgb[0] * d, rgb[1] * d, rgb[2] * d);
}

void S57_object::applyDimmed(ChartBatch& batch, const float* rgb)
{
    const float d = S57::dimFactor();
    batch.colour(rgb[0] * d, rgb[1] * d, rgb[2] * d);
}

void S57_object::DrawLowRes(float, const DrawContext& context)
{
    // A batch of one: drawn alone, the feature draws as it does in its
    // layer's batch. Gathering draws nothing, so no drawing nests in it.
    static ChartBatch alone;
    alone.start(context);
    addDrawing(alone);
    alone.draw();
    alone.clear();
}

// A class that answers true is refused by gatherable and so stays out of its layer's batch.
bool S57_object::drawsItself(const ChartBatch&)
{
    return false;
}

bool S57_object::gatherable(const ChartBatch& batch)
{
    // What the layer's drawing of a child adds beyond its translation stays
    // with the child's own drawing.
    if (selected || wireframe || transparencyLevel > 0 || picking || hasExtras()) return false;
    // The exact type is compared, because a state derived from TranslatableState could carry more
    // than a translation. The null test comes first, since typeid of a dereferenced null pointer
    // throws.
    if (!posable || typeid(*posable) != typeid(TranslatableState)) return false;
    return !drawsItself(batch);
}

// Makes no checks, so gatherable must have agreed first. The pose has to be placed before the
// drawing is added, as addDrawing gives its coordinates relative to it.
void S57_object::gatherInto(ChartBatch& batch)
{
    batch.place(posable);
    addDrawing(batch);
}

bool S57_object::gather(ChartBatch& batch)
{
    // False leaves the batch untouched and tells the caller that the feature still has to be drawn
    // on its own.
    if (!gatherable(batch)) return false;
    gatherInto(batch);
    return true;
}

int S57_object::drewHighRes(int pass, int dominantEye)
{
    // A pass that is neither 2 nor the dominant eye's leaves the flag as it was, so a mark set by
    // an earlier pass survives.
    if (pass == 2 || pass == dominantEye) highResDone = 1;
    return highResDone;
}

// Draws relative to the pose: linear features as lines or as a wall of their height, the others as
// a point, which stands on a post when the height is positive.
void S57_object::addDrawing(ChartBatch& batch)
{
    if (batch.hides(minScale)) return;
    // Both guards last until the function returns and end in reverse order on each of the paths
    // below. They need their names: an unnamed temporary would end in the same statement.
    ChartBatch::Shielded shielded(batch);
    ChartBatch::Raised raised(batch, lift);
    // With useColour off, the batch keeps whatever colour it was given before.
    if (useColour) applyDimmed(batch, colour);
    const bool isSelected = selected != 0;
    // Selection shows as extra width: the default line of 2 becomes 4.
    const float width = static_cast<float>(isSelected ? lineWidth + 2.0 : lineWidth);
    if (linear) {
        batch.lineWidth(width);
        // From above, an upright wall would be seen edge-on, so the flat outline is drawn there
        // whatever the height.
        if (height <= 0.0 || batch.fromAbove()) {
            batch.lines(vertices, closed);
            // Holes are rings and are closed regardless of the outline's own flag.
            for (const std::vector<kyrx::Point<float>>& ring : getInteriorRings()) batch.lines(ring, true);
        } else {
            batch.wall(vertices, closed, static_cast<float>(height));
        }
        return;
    }
    double size = pointSize;
    // Picking takes precedence over selection and triples the point, which makes it easier to hit:
    // a size of 5 becomes 15, against 7 when merely selected.
    if (picking)
        size = 3.0 * pointSize;
    else if (isSelected)
        size = pointSize + 2.0;
    batch.pointSize(static_cast<float>(size));
    const kyrx::Point<float> foot(0.0f, 0.0f, 0.0f);
    // Without a height the point lies at the foot and no post is needed; a height of 12 gives a
    // post from 0 to 12 with the point at its top.
    if (height <= 0.0) {
        batch.point(foot);
        return;
    }
    const kyrx::Point<float> top(0.0f, 0.0f, static_cast<float>(height));
    batch.lineWidth(width);
    batch.segment(foot, top);
    batch.point(top);
}

// ---------------------------------------------------------------------------
// Attributes and references

void S57_object::parseIntList(const std::string& text, std::vector<int>& list)
{
    // Appends to the list without clearing it. Each pass takes the text up to the next comma, and
    // atoi turns a piece that is not a number into 0.
    std::string::size_type start = 0;
    for (std::string::size_type comma = text.find(',', start); comma != std::string::npos;
         comma = text.find(',', start)) {
        list.push_back(std::atoi(text.substr(start, comma - start).c_str()));
        start = comma + 1;
    }
    // The piece after the last comma, or the whole text if it has none: "2,6" gives 2 and 6, while
    // an empty text gives a single 0.
    list.push_back(std::atoi(text.substr(start).c_str()));
}

// Attributes the feature lacks leave their members as they were, apart from the label, which then
// comes from the layer's default.
void S57_object::SetAttributes(kyrx::ogr::Feature feature, const S57_LayerInfo& row, int index)
{
    if (auto f = feature[LNAM]) setLongName(f.GetValue<std::string>());
    if (auto f = feature[LNAM_REFS]) {
        std::vector<std::string> references = f.GetValue<std::vector<std::string>>();
        // An empty list does not cause Extras to be allocated.
        if (!references.empty()) ensureExtras().longNameRefs = std::move(references);
    }
    // Kept in a variable because the colour pattern below needs the same field again, as text.
    kyrx::ogr::Feature::Field colourField = feature[COLOUR];
    if (colourField) {
        colourCode = colourField.GetValue<int>();
        // Code 0 means no colour is given, so the colour already set stays.
        if (colourCode != 0) {
            float rgb[3];
            DecodeColour(colourCode, rgb);
            SetColour(rgb);
        }
    }
    if (auto f = feature[COLPAT]) {
        // atoi stops at the first comma, so a list such as "2,1" counts as pattern 2.
        colourPattern = std::atoi(f.GetValue<std::string>().c_str());
        // The full colour list is kept just for patterned features; for the others ShowS57Info
        // names colourCode alone.
        if (colourPattern != 0 && colourField) {
            setColours(colourField.GetValue<std::string>());
        }
    }
    if (auto f = feature[OBJNAM])
        SetLabel(f.GetValue<std::string>());
    else if (!row.defaultLabel.empty())
        SetLabel(row.defaultLabel + "_" + std::to_string(index));
    if (auto f = feature[HEIGHT]) height = f.GetValue<double>();
    if (auto f = feature[INFORM]) {
        std::string text = f.GetValue<std::string>();
        if (!text.empty()) ensureRare().inform = std::move(text);
    }
    if (auto f = feature[TXTDSC]) {
        // Still a file name at this point; resolveReferences later puts the file's text in its
        // place.
        std::string name = f.GetValue<std::string>();
        if (!name.empty()) ensureRare().textDescription = std::move(name);
    }
    if (auto f = feature[SCAMIN]) {
        const int s = f.GetValue<int>();
        // The factor just under 1 keeps a feature visible at exactly its limit, where the >= in
        // hiddenByScale would otherwise hide it. A value of 50000 gives 0.000019998, so a view at
        // 1/50000 (0.00002) shows it and one at 1/60000 does not.
        minScale = s > 0 ? 0.9999f / static_cast<float>(s) : 0.0f;
    }
    // Pairs each attribute with the member of Rare that holds it, so a further integer code needs
    // just a row here and its member.
    static const struct Code {
        const kyrx::ogr::FieldName& name;
        int Rare::*field;
    } codes[] = {{STATUS, &Rare::status},         {CONVIS, &Rare::visualConspicuity},
                 {CONRAD, &Rare::radarConspicuity}, {CONDTN, &Rare::condition},
                 {NATCON, &Rare::construction},     {PRODCT, &Rare::product},
                 {WATLEV, &Rare::waterLevel}};
    for (const Code& code : codes)
        if (auto f = feature[code.name]) {
            const int value = f.GetValue<int>();
            // A zero is not worth allocating Rare for, but if Rare exists it must be written, or
            // an earlier value would remain.
            if (value != 0 || hasRare()) ensureRare().*code.field = value;
        }
}

namespace {

const char* const upperHexDigits = "0123456789ABCDEF";

// The number sixteen upper-case hexadecimal digits spell; false for any
// other text.
bool hexDigitsOf(const std::string& text, std::uint64_t& number)
{
    // Sixteen digits of four bits fill the 64-bit number exactly. Other lengths and lower-case
    // letters are refused because getLNAM could not give them back unchanged.
    if (text.size() != 16) return false;
    std::uint64_t value = 0;
    for (char c : text) {
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0) return false;
        // Makes room for four bits and puts the digit there: "1F" goes from 1 to 16 + 15 = 31.
        value = value << 4 | static_cast<std::uint64_t>(digit);
    }
    number = value;
    return true;
}

} // namespace

// A long name is held in one of two forms: as a number if it is sixteen upper-case hexadecimal
// digits, otherwise as text in Rare. The flag says which form is valid.
void S57_object::setLongName(const std::string& text)
{
    hasLongNameDigits = hexDigitsOf(text, longNameDigits);
    if (hasLongNameDigits) {
        // Drops the text of an earlier name, so that the two forms do not contradict each other.
        if (hasRare()) extras->rare->longName.clear();
    } else if (!text.empty() || hasRare()) {
        // Reached with an empty text only if Rare exists, where it wipes the earlier name.
        ensureRare().longName = text;
    }
}

std::string S57_object::getLNAM() const
{
    if (!hasLongNameDigits) return rareOrNone().longName;
    std::string text(16, '0');
    // Character 15 takes the lowest four bits and character 0 the highest, by a shift of 60.
    // Leading zeros are written too, so the result equals the text that was set.
    for (int i = 15; i >= 0; --i) text[static_cast<std::size_t>(i)] = upperHexDigits[(longNameDigits >> (4 * (15 - i))) & 0xf];
    return text;
}

// For writers: the first value to be stored creates the object. Readers use extrasOrNone, so that
// a query does not allocate.
S57_object::Extras& S57_object::ensureExtras()
{
    if (!extras) extras.reset(new Extras);
    return *extras;
}

// The member pointer selects the list to fill. The text is parsed into a fresh vector that
// replaces the old list, since parseIntList by itself would append.
void S57_object::setList(std::vector<int> Extras::*field, const std::string& text)
{
    std::vector<int> values;
    parseIntList(text, values);
    if (values.empty() && !extras) return;
    ensureExtras().*field = std::move(values);
}

void S57_object::setCategories(const std::string& list)
{
    setList(&Extras::categories, list);
}

void S57_object::setColours(const std::string& list)
{
    setList(&Extras::colours, list);
}

const S57_object::Extras& S57_object::extrasOrNone() const
{
    // One constant empty object serves all features without Extras, so the getters can return
    // references without a null test.
    static const Extras none;
    return extras ? *extras : none;
}

S57_object::Rare& S57_object::ensureRare()
{
    // Rare hangs on Extras, so both levels may be created here.
    Extras& e = ensureExtras();
    if (!e.rare) e.rare.reset(new Rare);
    return *e.rare;
}

// A reference obtained while there is no Rare points to the shared default object and does not
// follow values stored later; fetch it again after a change.
const S57_object::Rare& S57_object::rareOrNone() const
{
    static const Rare none;
    return hasRare() ? *extras->rare : none;
}

const std::vector<std::vector<kyrx::Point<float>>>& S57_object::getInteriorRings() const
{
    return rareOrNone().interiorRings;
}

int S57_object::getStatus() const
{
    return rareOrNone().status;
}

const std::string& S57_object::getInform() const
{
    return rareOrNone().inform;
}

const std::string& S57_object::getTextDescription() const
{
    return rareOrNone().textDescription;
}

const std::vector<std::string>& S57_object::getLongNameRefs() const
{
    return extrasOrNone().longNameRefs;
}

void S57_object::resolveReferences(LnamMap&, const boost::filesystem::path& directory)
{
    // A non-empty description also proves that extras and rare exist, which the next line relies
    // on.
    if (getTextDescription().empty()) return;
    std::string& textDescription = extras->rare->textDescription;
    std::string text, problem;
    // Used for the message alone; the reading gets the directory and the name separately.
    const boost::filesystem::path where = directory / textDescription;
    // The text is read into a separate string, because the name is an input of the same call. On
    // failure the description keeps the file name.
    if (!TextDescription::read(directory, textDescription, text, problem)) {
        reportError("Unable to open " + where.string() + problem);
        return;
    }
    // From here on the member holds text, so a second call would take that text for a file name.
    textDescription = text;
}

// ---------------------------------------------------------------------------
// Information text

Scene3D* S57_object::infoScene()
{
    // The main window's scene is preferred. The fallback may be null, which append accepts by
    // writing nothing.
    if (Scene3D* scene = SceneWindows::installed().mainWindowScene()) return scene;
    return Scene3D::mainScene;
}

void S57_object::append(Scene3D* scene, const std::string& text)
{
    if (scene) scene->appendInfo(text, false);
}

// The format must contain exactly one %s. A null name suppresses the whole line, which lets
// callers pass a lookup's result unchecked.
void S57_object::appendNamed(Scene3D* scene, const char* format, const char* name)
{
    if (name) append(scene, formatC(format, name));
}

void S57_object::ShowInfo(unsigned*, int)
{
    Scene3D* scene = infoScene();
    // Interface type 2 shows where a feature lies on the earth, the others its type, name and
    // scene position. Both continue with the S-57 attributes.
    if (ObjectViews::installed().interfaceType() == 2) {
        // Lines and areas have no single place to show, so their coordinates are skipped.
        if (!linear) {
            kyrx::ogr::SpatialReference target = scene ? scene->getSpatialReference() : kyrx::ogr::SpatialReference();
            kyrx::geo::Projection projection(spatialReference, target);
            double x = GetPosition(0), y = GetPosition(1);
            // Without a usable projection the scene's y and x are taken as latitude and longitude
            // directly.
            double latitude = y, longitude = x;
            if (projection) {
                // Runs the projection backwards, from scene coordinates to geographic ones.
                kyrx::geo::Position<double> p = projection.inverse(x, y);
                latitude = p.latitude();
                longitude = p.longitude();
            }
            DecimalDegrees position(latitude, longitude, "\"", false);
            // The cast cuts towards zero and abs drops the sign, so -33.9 shows as 33 degrees; the
            // rest of the line comes from the DecimalDegrees text.
            append(scene, formatC("Lat.:\t%d%s %s     ", std::abs(static_cast<int>(latitude)), degreeSign, position.latitudeText.c_str()));
            append(scene, formatC("Lon.:  %d%s %s\n", std::abs(static_cast<int>(longitude)), degreeSign, position.longitudeText.c_str()));
        }
    } else {
        ObjectRegistrationEntry* entry = getRegistrationEntry();
        append(scene, "Type:\t" + (entry ? entry->className : std::string()) + "\n");
        append(scene, "Name:\t" + GetLabel() + "\n");
        append(scene, formatC("Base Position:\t%f, %f, %f\n", GetPosition(0), GetPosition(1), GetPosition(2)));
        append(scene, "--------------------\n");
    }
    ShowS57Info(scene);
}

void S57_object::ShowS57Info(Scene3D* scene)
{
    // The range keeps colorName[colourCode] below inside its table, and a feature without a colour
    // gets no line.
    if (colourCode >= 1 && colourCode <= 13) {
        append(scene, "Color:\t");
        // With a pattern the whole colour list is written: colours 3 and 1 with pattern 1 read
        // "Red, White (Horizontal stripes)".
        if (const char* pattern = named(colorPatternName, colourPattern)) {
            bool first = true;
            for (int code : getColours()) {
                const char* name = lookup(colorName, code);
                // Unknown codes are passed over before first changes, so they leave no stray comma
                // behind.
                if (!name) continue;
                append(scene, formatC(first ? "%s" : ", %s", name));
                first = false;
            }
            append(scene, formatC(" (%s)", pattern));
        } else {
            append(scene, colorName[colourCode]);
        }
        append(scene, "\n");
    }
    // A height of 10 reads "33 ft (10.0 m)"; zero or negative heights are not shown.
    if (height > 0.0) append(scene, formatC("Height:\t%0.0f ft (%0.1f m)\n", height * feetPerMetre, height));
    const Rare& e = rareOrNone();
    appendNamed(scene, "Status:\t%s\n", named(statusName, e.status));
    appendNamed(scene, "Water level effect:\t%s\n", named(waterLevelName, e.waterLevel));
    appendNamed(scene, "Product:\t%s\n", named(productName, e.product));
    // Code 2 is the negative answer and each other positive code the affirmative one. The sentence
    // is put together around the letter that changes case.
    if (e.visualConspicuity > 0)
        append(scene, formatC("%sisually conspicuous\n", e.visualConspicuity == 2 ? "Not v" : "V"));
    // Works like the line above, with code 3 adding the remark about the reflector.
    if (e.radarConspicuity > 0)
        append(scene, formatC("%sonspicuous to radar%s\n", e.radarConspicuity == 2 ? "Not c" : "C", e.radarConspicuity == 3 ? " (has radar reflector)" : ""));
    appendNamed(scene, "Condition:\t%s\n", named(conditionName, e.condition));
    appendNamed(scene, "Construction:\t%s\n", named(constructionName, e.construction));
    const std::string& inform = getInform();
    const std::string& textDescription = getTextDescription();
    if (!inform.empty()) {
        append(scene, "Info:\t");
        append(scene, inform);
        // back() is valid because the text is not empty here. The test avoids a blank line when
        // the text already ends with a line break.
        if (inform.back() != '\n') append(scene, "\n");
    }
    if (!textDescription.empty()) {
        // Leaves a blank line between the two texts when both are present.
        if (!inform.empty()) append(scene, "\n");
        append(scene, "Description:\n");
        append(scene, textDescription);
        if (textDescription.back() != '\n') append(scene, "\n");
    }
}

// Fills line and returns true if at least one category has a name; otherwise line is left
// untouched. Codes 14 and 16 give "Mooring mark, Leading mark" after the heading.
bool S57_object::generateSpecialPurposeString(std::string& line) const
{
    std::string text;
    for (int code : getCategories()) {
        const char* name = named(specialPurposeMarkName, code);
        if (!name) continue;
        // An empty text means no name has been written yet, so the heading goes in front of the
        // first known name and commas before the later ones, even if the list starts with unknown
        // codes.
        text += text.empty() ? "Purpose:\t" : ", ";
        text += name;
    }
    if (text.empty()) return false;
    line = text + "\n";
    return true;
}
