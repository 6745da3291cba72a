/*
 * Draws a measuring box: lines, ticks, labels and filled faces along its axes. The header gives
 * the size, colours and planes; each accepted body line becomes a CoordSpec, which compileSpec
 * splits into one CompiledSpec per direction axis with three value loops. These loops take in the
 * dimensions and the position at reading time, so both must be known before the body. When
 * drawing, fixed entries use their loops as compiled, while dynamic ones have them rewritten for
 * each spacing level of the view. DrawLowRes draws in one go and restarts DrawHighRes, which takes
 * one entry at a time.
 */
#include "objects/annotations/CoordinateGrid.h"

#include "engine/model/ObjectType.h"
#include "engine/draw/DrawContext.h"
#include "engine/draw/DrawStateScope.h"
#include "engine/draw/TextPainter.h"
#include "objects/annotations/AnnotationStyle.h"
#include "utilities/CLocale.h"
#include "utilities/Report.h"

#include <GL/glew.h>

#include <GL/freeglut.h>

#include <algorithm>
#include <cmath>
#include <cstring>

// Lookup answers with a position in this table, and the enum Word must list the same words in the
// same order; a word added to one goes to the same place in the other. readBodyLine also needs
// LINES to GRID to stay next to each other.
const char* const CoordinateGrid::CoordinateGridNames[] = {
    "PROJECT", "SPATIAL_REFERENCE", "LOCAL_ORIGIN", "REVERSED_XY", "DEGRADATION", "ON", "OFF", "DIMENSIONS",
    "REFERENCE", "BACKGROUND", "BGCOLOR", "LINECOLOR", "BACKGROUND_OFFSET", "LINES", "TICKS", "LABELS",
    "TICKS_LABELS", "GRID", "LOCAL", "GLOBAL", "MIN", "THROUGH", "MAX", "MIN_MAX", "SPACING_EVEN",
    "SPACING_DYNAMIC", "SPACING_XYZ", "FRAGILE", "TRANSIENT", ""};

const char* const CoordinateGrid::LabelFormats[4] = {"%.2f m", "%.0f m", "%.1f km", "%.0f km"};

namespace {

int axisOf(char c)
{
    return c == 'X' ? 0 : c == 'Y' ? 1
        : c == 'Z'                 ? 2
                                   : -1;
}

// These kinds need values all along their direction axis, whereas LINES and GRID use only its two
// ends.
bool marksTicksOrLabels(int kind)
{
    return kind == CoordinateGrid::Ticks || kind == CoordinateGrid::Labels || kind == CoordinateGrid::TicksLabels;
}

// a mod b, with the sign of a.
float modulo(double a, double b)
{
    return static_cast<float>(std::fmod(a, b));
}

} // namespace

// A new grid is a box of no size with white lines and black planes, measured from its own corner.
// currentSpec stays -1 as long as nothing is compiled.
CoordinateGrid::CoordinateGrid()
    : Object(1, 513), axesPresent(0), reference(Local), dimensions{0, 0, 0}, lineColor{1, 1, 1},
      backgroundColor{0, 0, 0}, largestDimension(0), currentSpec(-1), backgroundOffset(0), tickScale(1)
{
    SetTypeAndVersion("COORD", 1, 0);
    SetKeywordTable(CoordinateGridNames);
}

CoordinateGrid::~CoordinateGrid() = default;

void CoordinateGrid::registerType()
{
    ObjectType<CoordinateGrid>::registerAs("CoordinateGrid", "cga", defaultContextMenu);
}

ObjectRegistrationEntry* CoordinateGrid::getRegistrationEntry() { return ObjectType<CoordinateGrid>::entry(); }

// ---------------------------------------------------------------------------
// Reading

int CoordinateGrid::processField(int keyword, char** line)
{
    const int n = getNumFields();
    // The grid's lines hold keywords and numbers: one no float holds leaves
    // its line out.
    if (refusesHeaderNumbers(1, n - 1, "a float")) return 0;
    switch (keyword) {
    case Project:
    case ReversedXY:
        reportError(std::string(line[0]) + " is not yet supported by CoordinateGrid.");
        return 1;
    case Dimensions: {
        // Each character of the axes word takes the next number for the
        // axis named last (x before any letter).
        const char* axes = AnnotationStyle::field(line, n, 1);
        int axis = 0, at = 2;
        // DIMENSIONS XYZ 100 50 20 sets x to 100, y to 50, z to 20 and the largest dimension to
        // 100. The loop ends with the word or the numbers, whichever is shorter, and axes not
        // reached keep their size.
        largestDimension = 0;
        for (const char* c = axes; c && *c && at < n; ++c) {
            const int named = axisOf(*c);
            if (named >= 0) {
                axis = named;
                axesPresent |= 0x10u << axis;
            }
            dimensions[axis] = ConvertFloatAt(at++);
            largestDimension = std::max(largestDimension, dimensions[axis]);
        }
        return 0;
    }
    case Reference: {
        const int word = AnnotationStyle::field(line, n, 1) ? Lookup(line[1], 1, 0) : -1;
        // Another word, or none, keeps the reference that was set before.
        if (word == Local || word == Global) reference = word;
        return 0;
    }
    case Background: {
        const int count = n > 1 ? ConvertIntAt(1) : 0;
        if (count < 0) {
            reportError(formatC("BACKGROUND %d: the number of planes is negative.", count));
            return 1;
        }
        planeSpecs.clear();
        // i counts the words looked at, including rejected ones, so the message after the loop
        // appears only when the line is too short.
        int i = 0;
        for (; i < count && 2 + i < n; ++i) {
            const std::string word = line[2 + i];
            unsigned spec = 0;
            // The axes stand before the first M. XYMIN gives 0x10 and 0x20 for the axes and MinBit
            // for the exact rest MIN, together 0x130; a different rest, or no M at all, puts the
            // plane on the maximum side.
            const auto m = word.find('M');
            for (std::string::size_type k = 0; k < std::min(m, word.size()); ++k)
                if (axisOf(word[k]) >= 0) spec |= 0x10u << axisOf(word[k]);
            spec |= m != std::string::npos && word.substr(m) == "MIN" ? MinBit : MaxBit;
            // 0x30, 0x50 and 0x60 are XY, XZ and YZ. GeneratePlanes keeps the spanned axes in an
            // array of two, so a word with one or three axes must not get into planeSpecs.
            const unsigned axes = spec & 0x70;
            if (axes != 0x30 && axes != 0x50 && axes != 0x60) {
                reportError("Invalid plane specification " + word + ".  A plane is spanned by two of X, Y and Z.");
                continue;
            }
            planeSpecs.push_back(spec);
        }
        if (i < count)
            reportError(formatC("Not enough plane specifications.  %d expected, but only %d found.", count, i));
        return 0;
    }
    case BgColor:
    case LineColor: {
        float* rgb = keyword == BgColor ? backgroundColor : lineColor;
        // Components the line lacks become 0 rather than keeping their old value.
        for (int i = 0; i < 3; ++i) rgb[i] = 1 + i < n ? ConvertFloatAt(1 + i) : 0.0f;
        return 0;
    }
    case BackgroundOffset:
        backgroundOffset = n > 1 ? ConvertFloatAt(1) : 0.0f;
        return 0;
    default:
        return Object::processField(keyword, line);
    }
}

unsigned CoordinateGrid::convertLocation(const char* word) const
{
    const int index = word ? Lookup(word, 0, 0) : -1;
    switch (index) {
    case Min:
        return MinBit;
    case Max:
        return MaxBit;
    case MinMax:
        return MinMaxBits;
    case Through:
        return ThroughBit;
    default:
        reportError(std::string("Invalid location ") + (word ? word : "") +
                    ".  Must be one of MIN, MAX, MIN_MAX, or THROUGH");
        // The 0 does not stop the body line: generateLoop turns it into a loop from the size down
        // to 0, which holds no values for a box of positive size.
        return 0;
    }
}

int CoordinateGrid::readFrom(std::FILE* file)
{
    if (int result = Object::readFrom(file)) return result;
    while (char** line = NextLine(0, 0)) {
        // An error gives up the whole reading, while -1 only ends the body: the entries compiled
        // so far stay and the grid is still completed below.
        const int result = readBodyLine(line, getNumFields());
        if (result == 1) return 1;
        if (result == -1) break;
    }
    // The plane corners depend on the dimensions and the background offset, which may follow the
    // BACKGROUND line, so they are worked out only now.
    GeneratePlanes();
    ResetHighRes();
    // The box the grid frames, in scene coordinates.
    const kyrx::Point<double> at = GetPosition();
    bbox.set(at);
    bbox.expand(kyrx::Point<double>(at[0] + dimensions[0], at[1] + dimensions[1], at[2] + dimensions[2]));
    return 0;
}

// 0 go on, 1 error, -1 end of the body.
int CoordinateGrid::readBodyLine(char** line, int n)
{
    // first and second share one layout: 1, 2 and 4 mark the axes placed by a location, 0x10, 0x20
    // and 0x40 the direction axes, and 0x100 upwards the location itself. Each carries one
    // location, so a line can place its two other axes differently.
    CoordSpec spec;
    int at = 0;
    int word = Lookup(line[0], 1, 0);
    // The robustness word is optional; when present, the kind is looked for in the field after it.
    if (word == Fragile || word == Transient) {
        spec.robustness = word;
        word = AnnotationStyle::field(line, n, ++at) ? Lookup(line[at], 1, 0) : -1;
    }
    if (word < Lines || word > Grid) {
        reportError("Invalid coordinate specifier.  Must be one of \nLINES, TICKS, LABELS, TICKS_LABELS, or GRID.");
        return -1;
    }
    spec.kind = word;
    const char* kindWord = CoordinateGridNames[word];
    ++at;

    // Direction axes before a "-", placement axes after it.
    const char* directions = AnnotationStyle::field(line, n, at++);
    bool afterDash = false;
    for (const char* c = directions; c && *c; ++c) {
        if (*c == '-' && spec.kind != Grid) {
            afterDash = true;
        } else if (axisOf(*c) >= 0) {
            const int axis = axisOf(*c);
            // A grid letter is both a direction and a placed axis: lines run along it, and the
            // lines of the other letter step through it.
            if (spec.kind == Grid)
                spec.first |= (0x10u << axis) | (1u << axis);
            else if (afterDash)
                spec.first |= 1u << axis;
            else
                spec.first |= 0x10u << axis;
        } else {
            report(Severity::Error, std::string("Invalid character '") + *c + "' in direction specification " + directions);
            return 1;
        }
        if (marksTicksOrLabels(spec.kind) && !afterDash) break;
    }
    // Folds the direction bits onto the placement bits: for LINES X-Y first is 0x12, and named
    // becomes 3, for x and y.
    const unsigned named = ((spec.first >> 4) | spec.first) & 7;
    const unsigned location1 = convertLocation(AnnotationStyle::field(line, n, at++));
    if (spec.kind == Grid) {
        // GRID XY MIN makes first 0x433, so lines along x step through y and lines along y step
        // through x. second becomes 0x104, which holds z at its minimum.
        spec.first |= ThroughBit;
        spec.second = location1 | (7 & ~named);
    } else {
        spec.first |= location1;
        unsigned placed = spec.first & 7;
        int placedCount = (placed & 1) + ((placed >> 1) & 1) + ((placed >> 2) & 1);
        // Without a placement axis, Y takes the first location if X is named, otherwise X does.
        // LINES X MIN MAX thus puts y at MIN, and the leftover z takes MAX from the next field.
        if (placedCount == 0) {
            spec.first |= (named & 1) ? 2u : 1u;
            placed = spec.first & 7;
        }
        // Axes neither named nor placed need a second location. LINES X-YZ MIN has none left, so
        // the field after MIN is already the spacing.
        const unsigned rest = 7 & ~(named | placed);
        if (placedCount < 2 && rest) spec.second = convertLocation(AnnotationStyle::field(line, n, at++)) | rest;
    }
    // The width is optional: a field that Lookup answers with 0 is read as a number, and a
    // different answer leaves the field to be the spacing word.
    if (marksTicksOrLabels(spec.kind) && AnnotationStyle::field(line, n, at) && Lookup(line[at], 0, 0) == 0)
        spec.width = ConvertFloatAt(at++);

    if (const char* spacing = AnnotationStyle::field(line, n, at)) {
        const int kind = Lookup(spacing, 0, 0);
        ++at;
        if (kind == SpacingEven || kind == SpacingDynamic) {
            spec.spacingKind = kind;
            spec.spacing[0] = AnnotationStyle::field(line, n, at) ? ConvertFloatAt(at) : 0.0f;
        } else if (kind == SpacingXYZ) {
            spec.spacingKind = kind;
            for (int i = 0; i < 3; ++i) spec.spacing[i] = AnnotationStyle::field(line, n, at + i) ? ConvertFloatAt(at + i) : 0.0f;
        } else {
            reportError(std::string("Invalid spacing ") + spacing +
                        ".  Must be one of SPACING_EVEN, SPACING_XYZ, or SPACING_DYNAMIC");
        }
    }
    // A location of THROUGH has no step without a spacing. The line is dropped but reading goes
    // on; as it is neither compiled nor kept in bodyLines, it is also absent when the grid is
    // written.
    if (spec.spacingKind < 0 && ((spec.first | spec.second) & ThroughBit)) {
        reportError(std::string("THROUGH specified for ") + kindWord +
                    " without SPACING_EVEN, SPACING_XYZ, or SPACING_DYNAMIC.\nThis " + kindWord + " will not be displayed.");
        return 0;
    }
    if (spec.spacingKind < 0 && marksTicksOrLabels(spec.kind)) {
        reportError(std::string(kindWord) + " specified without SPACING_EVEN, SPACING_XYZ, or SPACING_DYNAMIC.\nThis " +
                    kindWord + " will not be displayed.");
        return 0;
    }
    // Only lines that reach this point are compiled and kept. The text is put together from the
    // fields with single spaces, since writeTo has no other source for the body.
    compileSpec(spec);
    std::string text;
    for (int i = 0; i < n; ++i) text += (i ? " " : "") + std::string(line[i]);
    bodyLines.push_back(text);
    return 0;
}

// ---------------------------------------------------------------------------
// Compiling

CoordinateGrid::Loop CoordinateGrid::generateLoop(int axis, unsigned mode, const CoordSpec& spec)
{
    Loop loop;
    const float d = dimensions[axis];
    if (mode & ThroughBit) {
        // SPACING_XYZ has a step for each axis; the other spacings use their one number on all
        // axes. A missing or non-positive step becomes 1.
        loop.step = spec.spacingKind == SpacingXYZ ? spec.spacing[axis] : spec.spacing[0];
        if (!(loop.step > 0)) loop.step = 1;
        if (reference == Local) {
            loop.start = 0;
        } else {
            // Global values fall on multiples of the step in scene coordinates. With step 5,
            // position 12 leaves 2 and starts at 3, which is 15 in the scene; position -12 leaves
            // -2, gives 7, and the next line brings it back to 2, which is -10.
            loop.start = loop.step - modulo(GetPosition(axis), loop.step);
            if (loop.start > loop.step) loop.start -= loop.step;
        }
        loop.end = d;
    } else {
        // Fixed locations use the size as their step: for a size of 100, MIN yields only 0, MAX
        // only 100, and MIN_MAX runs from 0 to 100 and yields both.
        loop.step = d;
        loop.start = (mode & MinBit) ? 0 : d;
        loop.end = (mode & MaxBit) ? d : 0;
    }
    // A flat axis of size 0 still needs a positive step, because values() returns nothing for a
    // step of 0. With 1, its loop yields the single value 0.
    if (!(loop.step > 0)) loop.step = 1;
    return loop;
}

void CoordinateGrid::compileSpec(const CoordSpec& spec)
{
    const unsigned placed1 = spec.first & 7, placed2 = spec.second & 7;
    for (int a = 0; a < 3; ++a) {
        if (!(spec.first & (0x10u << a))) continue;
        CompiledSpec c;
        // A grid is drawn as one set of lines per direction axis, so DrawSpec never meets the kind
        // Grid.
        c.kind = spec.kind == Grid ? Lines : spec.kind;
        c.robustness = spec.robustness;
        c.width = spec.width;
        c.axis = a;
        // The remainder gives the two other axes in turn, for y first z and then x, and the swap
        // sorts them. Their final order matters to DrawSpec, which moves labels outwards along
        // other0.
        int others[2] = {(a + 1) % 3, (a + 2) % 3};
        if (others[0] > others[1]) std::swap(others[0], others[1]);
        // The axis placed by the first location comes first.
        if ((placed2 & (1u << others[0])) && !(placed2 & (1u << others[1]))) std::swap(others[0], others[1]);
        c.other0 = others[0];
        c.other1 = others[1];
        // An axis marked in second takes the second location; otherwise it takes the first.
        auto bitsFor = [&](int axis) -> unsigned {
            if (placed2 & (1u << axis)) return spec.second & 0x700;
            (void)placed1;
            return spec.first & 0x700;
        };
        const unsigned bits0 = bitsFor(c.other0), bits1 = bitsFor(c.other1);
        c.loop0 = generateLoop(c.other0, bits0, spec);
        c.loop1 = generateLoop(c.other1, bits1, spec);
        c.firstThrough = (bits0 & ThroughBit) != 0;
        c.secondThrough = (bits1 & ThroughBit) != 0;
        c.direction = generateLoop(a, marksTicksOrLabels(spec.kind) ? ThroughBit : MinMaxBits, spec);
        if (spec.spacingKind == SpacingDynamic) {
            // For a dynamic entry direction.step holds the base whose powers are the spacings, not
            // a spacing itself. It must be above 1 for the levels to differ, hence the fallback to
            // 10.
            c.dynamic = true;
            c.direction.step = spec.spacing[0] > 1 ? spec.spacing[0] : 10;
        } else {
            c.formatIndex = formatIndexOf(c.direction.step);
        }
        compiled.push_back(c);
    }
}

void CoordinateGrid::GeneratePlanes()
{
    planeVertices.clear();
    for (unsigned spec : planeSpecs) {
        int span[2], k = 0, third = 0;
        for (int a = 0; a < 3; ++a)
            if (spec & (0x10u << a))
                span[k++] = a;
            else
                third = a;
        // With sizes 10, 20 and 5 and an offset of 1, XYMIN lies at z -1 and XYMAX at z 6, so a
        // positive offset moves a plane out of the box.
        const float across = (spec & MinBit) ? -backgroundOffset : dimensions[third] + backgroundOffset;
        // The corners go round the edge, (0,0), (0,1), (1,1), (1,0), as GL_QUADS needs; in another
        // order the quad would cross itself.
        const int first[4] = {0, 0, 1, 1}, second[4] = {0, 1, 1, 0};
        for (int v = 0; v < 4; ++v) {
            float p[3];
            p[span[0]] = first[v] ? dimensions[span[0]] : 0;
            p[span[1]] = second[v] ? dimensions[span[1]] : 0;
            p[third] = across;
            planeVertices.insert(planeVertices.end(), p, p + 3);
        }
    }
}

// A step of 0.5 gives index 0, 50 gives 1, 500 gives 2 and 2000 gives 3, so the format shows no
// more digits than the step needs.
int CoordinateGrid::formatIndexOf(float step)
{
    if (std::fmod(step, 1.0f) > 0) return 0;
    if (std::fmod(step, 100.0f) != 0) return 1;
    if (std::fmod(step, 1000.0f) != 0) return 2;
    return 3;
}

std::string CoordinateGrid::labelText(float value, int formatIndex)
{
    // From index 2 on the format is in kilometres, so the value is divided first: 1500 with index
    // 2 reads 1.5 km. Indices outside the table are clamped to it.
    const int index = std::max(0, std::min(3, formatIndex));
    return formatC(LabelFormats[index], index >= 2 ? value / 1000.0 : static_cast<double>(value));
}

std::vector<float> CoordinateGrid::values(const Loop& loop)
{
    std::vector<float> out;
    // Written so that a step that is not a number fails as well; infinite bounds also give an
    // empty list.
    if (!(loop.step > 0) || !std::isfinite(loop.start) || !std::isfinite(loop.end)) return out;
    // The slack keeps an end that rounding would lose: as floats, 7 steps of 0.1 come to about
    // 0.70000001, just past an end of 0.7 stored as 0.69999999. Multiplying instead of adding up
    // keeps the error from growing with i.
    const double slack = 1e-4 * loop.step;
    for (int i = 0; i < maxLoopValues; ++i) {
        const double v = loop.start + static_cast<double>(i) * loop.step;
        if (v > loop.end + slack) break;
        out.push_back(static_cast<float>(v));
    }
    return out;
}

// ---------------------------------------------------------------------------
// View-dependent loops

void CoordinateGrid::generateLimitedLoop(int axis, Loop& loop, float h, float s, bool local, const ViewSpec& view)
{
    const float d = dimensions[axis];
    // The loop is cut to a stretch of h on either side of the view's reference point, in box
    // coordinates, and then to the box itself.
    float start = view.reference[axis] - h, end = view.reference[axis] + h;
    if (start > d || end < 0) {
        loop.start = loop.end = 0;
        return;
    }
    if (start < 0) start = 0;
    // Snaps the start to the spacing in scene coordinates. At position 11 with s 5, a start of 13
    // is 24 in the scene, so it grows by 1 to 14, which is 25.
    if (reference == Global && !local) {
        float grow = s - modulo(GetPosition(axis) + start, s);
        if (grow > s) grow -= s;
        start += grow;
    } else if (start != 0) {
        // Local snapping counts from the box corner: a start of 13 with s 5 moves to 15. A start
        // of 0 is left alone, so lines that reach the corner are not cut short.
        start += s - modulo(start, s);
    }
    if (end > d) end = d;
    loop.start = start;
    loop.end = end;
}

void CoordinateGrid::generateLoops(CompiledSpec& spec, float s, const ViewSpec& view)
{
    const double cs = view.centerToScreen, ds = view.distanceToScreen, px = view.pixelSize;
    const double q = px > 0 ? ds / (10 * px) * s - (ds + cs) : 0;
    // h is half the length covered. With cs 800 and q below it, h starts at 100: for s 10 it
    // stays, for s 20 it lies between 80 and 160 and becomes 160, and for s 30 it is below 120 and
    // doubles to 200.
    double h = q > cs ? q / 8 : cs / 8;
    if (h < 4 * s)
        h = 2 * h;
    else if (h < 8 * s)
        h = 8 * s;
    // This overwrites the base kept in direction.step; DrawDynamicOrNot puts it back after the
    // last level. Lines pass local as true, since their direction loop gives end points and not
    // marks.
    spec.direction.step = s;
    generateLimitedLoop(spec.axis, spec.direction, static_cast<float>(h), s, spec.kind == Lines, view);
    if (spec.firstThrough) {
        spec.loop0.step = s;
        generateLimitedLoop(spec.other0, spec.loop0, static_cast<float>(h), s, false, view);
    }
    if (spec.secondThrough) {
        spec.loop1.step = s;
        generateLimitedLoop(spec.other1, spec.loop1, static_cast<float>(h), s, false, view);
    }
    spec.formatIndex = formatIndexOf(s);
}

std::vector<float> CoordinateGrid::dynamicLevels(const CompiledSpec& spec, const ViewSpec& view) const
{
    std::vector<float> levels;
    const float limit = reference == Global ? 100000.0f : largestDimension;
    const float base = spec.direction.step;
    // The finest level is the smallest power of the base that is at least 15 pixel sizes wide,
    // which keeps the marks apart on the screen.
    const float m = 15 * view.pixelSize;
    if (!(base > 1) || !std::isfinite(base)) return levels;
    float s = base;
    // A bounded number of steps either way: the levels are powers of the base.
    if (m > base) {
        for (int i = 0; i < 64 && m > s; ++i) s *= base;
    } else if (m > 0) {
        for (int i = 0; i < 64 && s / base >= m; ++i) s /= base;
    }
    // With base 10, a pixel size of 0.02 and a limit of 500, m is 0.3 and the levels are 1, 10 and
    // 100; a pixel size of 2 makes m 30 and leaves only 100.
    for (int i = 0; i < 64 && s < limit; ++i, s *= base) levels.push_back(s);
    return levels;
}

// ---------------------------------------------------------------------------
// Drawing

CoordinateGrid::ViewSpec CoordinateGrid::viewSpecOf(const DrawContext& context)
{
    ViewSpec v;
    // Without a view all values stay 0, and dynamicLevels then begins at the base itself.
    if (!context.hasView()) return v;
    const kyrx::Point<double> r = context.referencePoint();
    // Subtracted in double precision and only then narrowed, so that large scene coordinates do
    // not cost accuracy near the grid.
    for (int i = 0; i < 3; ++i) v.reference[i] = static_cast<float>(r[i] - GetPosition(i));
    v.centerToScreen = static_cast<float>(context.centreToScreen());
    v.distanceToScreen = static_cast<float>(context.distanceToScreen());
    v.pixelSize = static_cast<float>(context.pixelSize());
    return v;
}

void CoordinateGrid::DrawPlanes()
{
    if (planeVertices.empty()) return;
    glColor3fv(backgroundColor);
    glBegin(GL_QUADS);
    for (std::size_t i = 0; i + 2 < planeVertices.size(); i += 3) glVertex3fv(&planeVertices[i]);
    glEnd();
}

void CoordinateGrid::DrawPlaneDepths(const DrawContext& context)
{
    DrawStateScope state(context);
    state.colorMask(false, false, false, false);
    DrawPlanes();
}

void CoordinateGrid::DrawDynamicOrNot(DrawStateScope& state, CompiledSpec& spec, const ViewSpec& view,
                                      const TextPainter* painter)
{
    if (!spec.dynamic) {
        // A dynamic entry drawn earlier leaves tickScale multiplied, so fixed entries must set it
        // back.
        tickScale = 1;
        state.lineWidth(1);
        DrawSpec(spec, painter);
        return;
    }
    const float base = spec.direction.step;
    // The levels must be taken before generateLoops changes direction.step, from which they are
    // computed.
    const std::vector<float> levels = dynamicLevels(spec, view);
    float width = 1;
    // Tick sizes follow the spacing. Levels 1, 10 and 100 with base 10 get scales 0.1, 1 and 10
    // and line widths 1, 2 and 3.
    tickScale = levels.empty() ? 1 : levels.front() / base;
    for (float s : levels) {
        generateLoops(spec, s, view);
        state.lineWidth(width);
        DrawSpec(spec, painter);
        width += 1;
        tickScale *= base;
    }
    // The entry is kept between drawings, so without this the next one would take the last spacing
    // for its base.
    spec.direction.step = base;
}

void CoordinateGrid::DrawSpec(const CompiledSpec& spec, const TextPainter* painter)
{
    glColor3fv(lineColor);
    glNormal3f(0, 0, 1);
    const int a = spec.axis, o0 = spec.other0, o1 = spec.other1;
    const std::vector<float> fs = values(spec.loop0), gs = values(spec.loop1);
    if (spec.kind == Lines) {
        glBegin(GL_LINES);
        for (float f : fs)
            for (float g : gs) {
                float p[3];
                // other0, other1 and axis are three different axes, so these assignments together
                // fill the whole point.
                p[o0] = f;
                p[o1] = g;
                p[a] = spec.direction.start;
                glVertex3fv(p);
                p[a] = spec.direction.end;
                glVertex3fv(p);
            }
        glEnd();
        return;
    }
    const std::vector<float> vs = values(spec.direction);
    const float t = spec.width * tickScale;
    const bool ticks = spec.kind == Ticks || spec.kind == TicksLabels;
    const bool labels = spec.kind == Labels || spec.kind == TicksLabels;
    if (ticks) {
        glBegin(GL_LINES);
        for (float f : fs)
            for (float g : gs)
                for (float v : vs) {
                    float p[3];
                    p[o0] = f;
                    p[o1] = g;
                    p[a] = v;
                    // The stroke along the direction axis is left out where f is at either end of
                    // its loop.
                    const bool inner = f != spec.loop0.start && f != spec.loop0.end;
                    for (int axis : {o0, o1, a}) {
                        if (axis == a && !inner) continue;
                        float from[3] = {p[0], p[1], p[2]}, to[3] = {p[0], p[1], p[2]};
                        from[axis] -= t / 2;
                        to[axis] += t / 2;
                        glVertex3fv(from);
                        glVertex3fv(to);
                    }
                }
        glEnd();
    }
    if (!labels || !painter) return;
    const float L = tickScale / 10 + t / 2;
    for (float f : fs) {
        float q0;
        // Labels stand only beside the outermost values of other0, pushed outwards by L. For a
        // loop from 0 to 10 by 5, 0 goes to -L, 10 to 10 + L, and 5 gets none.
        if (f <= spec.loop0.start)
            q0 = f - L;
        else if (f > spec.loop0.end - spec.loop0.step)
            q0 = f + L;
        else
            continue;
        for (float g : gs) {
            // Inner values of other1 get no labels either, or the same numbers would be repeated
            // across the face.
            if (spec.loop1.start < g && g <= spec.loop1.end - spec.loop1.step) continue;
            float q1 = g;
            if (a == 2) q1 = g <= spec.loop1.start ? g - t : g + t;
            for (float v : vs) {
                float q[3];
                q[o0] = q0;
                q[o1] = q1;
                q[a] = v <= 0 ? v - L : v;
                // Under the global reference the label shows the scene coordinate, not the
                // distance from the box corner.
                const float shown = reference == Local ? v : static_cast<float>(v + GetPosition(a));
                painter->printAt(q[0], q[1], q[2], labelText(shown, spec.formatIndex).c_str(), 1,
                                 GLUT_BITMAP_HELVETICA_10, 0, 0, false);
            }
        }
    }
}

void CoordinateGrid::DrawLowRes(float, const DrawContext& context)
{
    const ViewSpec view = viewSpecOf(context);
    DrawStateScope state(context);
    state.disable(GL_LIGHTING);
    state.disable(GL_TEXTURE_2D);
    state.keepColour();
    state.keepNormal();
    DrawPlanes();
    for (CompiledSpec& spec : compiled)
        if (spec.robustness != Fragile) DrawDynamicOrNot(state, spec, view, context.textPainter());
    // The fresh picture lacks the fragile entries, so the refining passes must start again from
    // the first entry.
    ResetHighRes();
}

int CoordinateGrid::DrawHighRes(int pass, const DrawContext& context)
{
    if (highResDone) return highResDone;
    const ViewSpec view = viewSpecOf(context);
    DrawStateScope state(context);
    state.disable(GL_LIGHTING);
    state.disable(GL_TEXTURE_2D);
    state.keepColour();
    state.keepNormal();
    DrawPlaneDepths(context);
    // An index outside the list means that all entries are through, or that there were none;
    // highResDone then ends later calls at once.
    if (currentSpec < 0 || currentSpec >= static_cast<int>(compiled.size())) {
        highResDone = 1;
        return highResDone;
    }
    if (compiled[currentSpec].robustness != Transient)
        DrawDynamicOrNot(state, compiled[currentSpec], view, context.textPainter());
    // Other passes leave the index alone, so the next pass draws the same entry. A transient entry
    // also uses up its turn, without drawing.
    if (pass == context.dominantEye() || pass == 2) ++currentSpec;
    return 0;
}

void CoordinateGrid::ResetHighRes()
{
    highResDone = 0;
    currentSpec = compiled.empty() ? -1 : 0;
}

// ---------------------------------------------------------------------------
// Writing

int CoordinateGrid::writeTo(std::FILE* file)
{
    CLocaleScope scope;
    // The header lines come before Object::writeTo and the body after it, matching readFrom, which
    // lets Object::readFrom finish before it looks for body lines.
    std::fprintf(file, "%s XYZ %s %s %s\n", CoordinateGridNames[Dimensions], AnnotationStyle::number(dimensions[0]).c_str(),
                 AnnotationStyle::number(dimensions[1]).c_str(), AnnotationStyle::number(dimensions[2]).c_str());
    std::fprintf(file, "%s %s\n", CoordinateGridNames[Reference], CoordinateGridNames[reference]);
    if (!planeSpecs.empty()) {
        std::fprintf(file, "%s %d", CoordinateGridNames[Background], static_cast<int>(planeSpecs.size()));
        for (unsigned spec : planeSpecs) {
            std::fprintf(file, " ");
            for (int a = 0; a < 3; ++a)
                if (spec & (0x10u << a)) std::fputc("XYZ"[a], file);
            std::fprintf(file, "%s", (spec & MinBit) ? "MIN" : "MAX");
        }
        std::fprintf(file, "\n");
    }
    const float* colours[2] = {backgroundColor, lineColor};
    const Word words[2] = {BgColor, LineColor};
    for (int k = 0; k < 2; ++k)
        std::fprintf(file, "%s %s %s %s\n", CoordinateGridNames[words[k]], AnnotationStyle::number(colours[k][0]).c_str(),
                     AnnotationStyle::number(colours[k][1]).c_str(), AnnotationStyle::number(colours[k][2]).c_str());
    std::fprintf(file, "%s %s\n", CoordinateGridNames[BackgroundOffset], AnnotationStyle::number(backgroundOffset).c_str());
    if (int result = Object::writeTo(file)) return result;
    for (const std::string& line : bodyLines) std::fprintf(file, "%s\n", line.c_str());
    return 0;
}
