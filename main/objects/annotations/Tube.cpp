// The tube: its keyword file and records, the optional spline through the
// records, rings of 20 sides carried along the centre line, and drawing
// thinned by the detail in the fast pass and refined ten segments a call.
#include "objects/annotations/Tube.h"

#include "engine/model/ObjectType.h"
#include "engine/pose/CubicSpline.h"
#include "engine/draw/DrawContext.h"
#include "engine/draw/DrawStateScope.h"
#include "objects/annotations/PlainWordReader.h"
#include "utilities/CLocale.h"
#include "utilities/FloatRange.h"
#include "utilities/Report.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

// A name's position in this table is its keyword number, so the order must stay in step with the
// Keyword enum below. A name inserted in the middle shifts the number of each name after it.
const char* const Tube::TubeNames[] = {"PROJECT", "SPATIAL_REFERENCE", "LOCAL_ORIGIN", "REVERSED_XY", "DEGRADATION",
                                       "ON", "OFF", "N_RECORDS", "SPLINE", "NO_SPLINE", "DIA", "COLOR", "XYZ", ""};

namespace {

// Positions in TubeNames: LOCAL_ORIGIN is entry 2 and N_RECORDS entry 7, and the names after it
// count up to XYZ at 12. The entries skipped here go to Object::processField.
enum Keyword { LocalOrigin = 2,
               NRecords = 7,
               Spline,
               NoSpline,
               Dia,
               Color,
               Xyz };

// Centre-line points per record after spline smoothing.
const int splineFactor = 9;
const int refineSegments = 10;

} // namespace

Tube::Tube()
    : Object(1, 513), nextHighResRing(0), extraColumns(0), sides(20), recordCount(0), useSpline(false),
      diameterFactor(2), colorA{1, 1, 1}, colorB{0.5f, 0.5f, 0.5f}, records(0), headerEnded(false)
{
    SetTypeAndVersion("TUBE", 1, 0);
    SetKeywordTable(TubeNames);
    // The records are read from the file's text held whole.
    readsWhole = 1;
}

Tube::~Tube() = default;

void Tube::registerType() { ObjectType<Tube>::registerAs("Tube", "tube", defaultContextMenu); }

ObjectRegistrationEntry* Tube::getRegistrationEntry() { return ObjectType<Tube>::entry(); }

// Takes one header line. The tube's own keywords are handled here, where 1 reports a line that
// cannot be used and 0 one that is done with; the other keywords go to the base class, whose
// result is passed on.
int Tube::processField(int keyword, char** fields)
{
    int at = 1;
    switch (keyword) {
    case NRecords: {
        if (getNumFields() < 2) return 1;
        const long n = parseLong(fields[1]);
        if (n < 0) {
            ReportLine(Severity::Error) << "Tube: a negative N_RECORDS (" << n << ") in " << leafName() << "!";
            return 1;
        }
        // The count is capped at 2^30 before it is narrowed, so it always fits an int: 2000000000
        // becomes 1073741824. A count that is too high does no harm, as reading stops where the
        // data does.
        recordCount = static_cast<int>(std::min<long>(n, 1L << 30));
        return 0;
    }
    case Spline:
        useSpline = true;
        return 0;
    case NoSpline:
        useSpline = false;
        return 0;
    case Dia:
        // When the check refuses the numbers, the line still returns 0 and the diameter set
        // earlier stays.
        if (refusesHeaderNumbers(1, 1, "a diameter")) return 0;
        diameterFactor = ConvertFloat(at);
        return 0;
    case Color: {
        if (refusesHeaderNumbers(1, 6, "a colour")) return 0;
        float c[6] = {0, 0, 0, 0, 0, 0};
        for (float& v : c) v = ConvertFloat(at);
        // The first three numbers are the colour for a fraction of 1, the last three the colour
        // for a fraction of 0.
        colorA = {c[0], c[1], c[2]};
        colorB = {c[3], c[4], c[5]};
        return 0;
    }
    case Xyz:
        // The number of columns after x, y and z; a negative count is taken as none.
        extraColumns = std::max(0, ConvertInt(at));
        return 0;
    default: {
        const int result = Object::processField(keyword, fields);
        // A result of -1 for LOCAL_ORIGIN marks the end of the header. readFrom checks this flag
        // before it takes what follows as records.
        if (keyword == LocalOrigin && result == -1) headerEnded = true;
        return result;
    }
    }
}

// The header goes through the base class, then the records are read from the same file. The steps
// after that depend on their order: points are projected before the box and the spline use them,
// and the rings are built last, from the final centre line.
int Tube::readFrom(std::FILE* file)
{
    headerEnded = false;
    if (Object::readFrom(file)) return 1;
    if (!headerEnded) {
        ReportLine(Severity::Error) << "Tube: the header of " << leafName() << " does not end with LOCAL_ORIGIN!";
        return 1;
    }
    PlainWordReader in(file);
    centerLine.clear();
    colors.clear();
    diameters.clear();
    // Records are kept as they are read: a count larger than the data
    // allocates nothing for the records that are not there. A record with a
    // number that does not fit a float is left out; one that cannot be read
    // ends the tube, as the records after it cannot be told apart.
    static const char* const numberNames[] = {"a coordinate", "a coordinate", "a coordinate", "a colour fraction",
                                              "a diameter"};
    int n = 0, record = 0;
    for (; record < recordCount; ++record) {
        // x, y, z, the colour fraction and the diameter.
        double numbers[5] = {0, 0, 0, 0, 0};
        PlainWordReader::UnfitNumber unfit;
        // Reads three to five numbers. Columns the file does not have keep the 0 they were given
        // above.
        if (!in.floatNumbers(numbers, 3 + std::min(extraColumns, 2), unfit)) break;
        // Columns past the two the tube uses are read over, so that every
        // record starts where its line does.
        double unused;
        bool whole = true;
        for (int k = 2; k < extraColumns && whole; ++k) whole = in.number(unused);
        if (!whole) break;
        // Tested only after the extra columns are read, so that skipping this record leaves the
        // reader at the start of the next one.
        if (unfit.place >= 0) {
            ReportLine(Severity::Error) << unfitNumberMessage("Tube", "record", record + 1, leafName(), unfit.line,
                                                              unfit.word, numberNames[unfit.place]);
            continue;
        }
        if (reversedXY) std::swap(numbers[0], numbers[1]);
        centerLine.emplace_back(numbers[0], numbers[1], numbers[2]);
        if (extraColumns > 0) {
            // A linear blend: with colorB at 0.5, colorA at 1 and a fraction of 0.25, each channel
            // is 0.5 * 0.75 + 1 * 0.25 = 0.625.
            const float f = static_cast<float>(numbers[3]);
            colors.push_back({colorB[0] * (1 - f) + colorA[0] * f, colorB[1] * (1 - f) + colorA[1] * f,
                              colorB[2] * (1 - f) + colorA[2] * f});
        }
        if (extraColumns > 1) diameters.push_back(static_cast<float>(diameterFactor * numbers[4]));
        ++n;
    }
    // True only when the loop broke off. Records left out for an unfit number do not count here,
    // which is why the message gives both the record's place in the file and the number kept.
    if (record < recordCount)
        ReportLine(Severity::Error) << "Tube: record " << record + 1 << " of " << leafName()
                                    << " cannot be read; the tube ends at " << n << " records.";
    records = n;
    recordCount = n;
    projectXY(centerLine, 0);

    // The box is taken around the record points, moved by the object's position, before any
    // smoothing. The first point sets it and the others widen it; with no records it stays reset.
    bbox.reset();
    const kyrx::Point<double> origin = GetPosition();
    for (std::size_t i = 0; i < centerLine.size(); ++i) {
        const kyrx::Point<double> at(origin[0] + centerLine[i][0], origin[1] + centerLine[i][1],
                                     origin[2] + centerLine[i][2]);
        if (i == 0)
            bbox.set(at);
        else
            bbox.expand(at);
    }
    // With fewer than two records there is no curve to fit, and recordCount stays equal to
    // records, which recordOf relies on.
    if (useSpline && records > 1) MakeSpline();
    if (records < 2 && records > 0)
        ReportLine(Severity::Warning) << "Tube: " << leafName() << " has one record; a tube needs two.";
    ReportLine(Severity::Notice) << "Calculating normals...";
    CalcAllNormals();
    nextHighResRing = 0;
    highResDone = 0;
    return 0;
}

void Tube::MakeSpline()
{
    // Four records become 36 points. Only the centre line grows: the colours stay one per record,
    // and recordOf leads from a point back to its record.
    CubicSpline spline(centerLine);
    recordCount = records * splineFactor;
    std::vector<kyrx::Point<double>> smooth(static_cast<std::size_t>(recordCount));
    spline.resample(smooth);
    centerLine.swap(smooth);
}

void Tube::CalculateCircles()
{
    sines.assign(sides + 1, 0);
    cosines.assign(sides + 1, 0);
    // With 20 sides the step is 18 degrees, so entry 5 holds a sine of 1 and a cosine of about 0.
    const float delta = 2.0f * static_cast<float>(M_PI) / sides;
    for (int k = 0; k < sides; ++k) {
        sines[k] = std::sin(k * delta);
        cosines[k] = std::cos(k * delta);
    }
    sines[sides] = sines[0];
    cosines[sides] = cosines[0];
}

void Tube::CalcNormal(const double a[3], const double b[3], double out[3])
{
    // The cross product a x b, scaled to length 1. The result must not share an array with a or b,
    // as they are still read while it is written. A product shorter than 0.00001 stays unscaled,
    // which avoids dividing by zero.
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
    const double length = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
    if (length >= 0.00001)
        for (int k = 0; k < 3; ++k) out[k] /= length;
}

int Tube::recordOf(int point) const
{
    // Integer division finds the record: with 4 records smoothed to 36 points, point 20 gives 20 /
    // 9 = 2. The clamp below keeps the result within the records.
    const int r = useSpline && recordCount > records ? point / splineFactor : point;
    return std::max(0, std::min(r, records - 1));
}

void Tube::CalcAllNormals()
{
    CalculateCircles();
    const int n = static_cast<int>(centerLine.size());
    rings.assign(n, std::vector<Vertex>(sides));
    ringNormals.assign(n, std::vector<Normal>(sides));
    // A single point has no direction, so its ring stays at zeros; DrawShadedRing needs two rings
    // and draws nothing.
    if (n < 2) return;
    const kyrx::Point<double>* p = centerLine.data();
    // A starting direction for the frame: the first segment with its coordinates moved round by
    // one place. A segment along x, (1, 0, 0), gives (0, 1, 0), and the first v is then (0, 0, 1).
    double u[3] = {p[1][2] - p[0][2], p[1][0] - p[0][0], p[1][1] - p[0][1]};
    double v[3] = {0, 0, 0};
    auto radiusAt = [this](int i) {
        return extraColumns == 2 && !diameters.empty() ? diameterFactor * diameters[recordOf(i)] : diameterFactor;
    };
    // Places one ring around point i from u and v as they stand at the call, so the frame must be
    // brought up to date first.
    auto ring = [&](int i) {
        const double r = radiusAt(i);
        for (int k = 0; k < sides; ++k) {
            const double d[3] = {u[0] * sines[k] + v[0] * cosines[k], u[1] * sines[k] + v[1] * cosines[k],
                                 u[2] * sines[k] + v[2] * cosines[k]};
            for (int c = 0; c < 3; ++c) {
                ringNormals[i][k][c] = static_cast<short>(d[c] * 32767);
                rings[i][k][c] = static_cast<float>(p[i][c] + d[c] * r);
            }
        }
    };
    for (int i = 0; i + 1 < n; ++i) {
        const int before = i == 0 ? 0 : i - 1;
        // The direction at a point runs from the point before it to the point after it, so a ring
        // at a bend leans halfway between the two segments. The first point uses its own segment.
        const double t[3] = {p[i + 1][0] - p[before][0], p[i + 1][1] - p[before][1], p[i + 1][2] - p[before][2]};
        // v comes from the previous ring's u, and u is then made anew from v. Carrying u along
        // this way keeps the rings from twisting against each other; swapping the two lines would
        // break that.
        CalcNormal(t, u, v);
        CalcNormal(v, t, u);
        ring(i);
    }
    // The last point keeps the frame of the one before it.
    ring(n - 1);
    ringNormals[n - 1] = ringNormals[n - 2];
}

Tube::Vertex Tube::segmentColor(int ring) const
{
    if (extraColumns > 0 && !colors.empty()) return colors[recordOf(ring)];
    // Without a colour column the segments alternate, even ones in colorB and odd ones in colorA.
    return ring % 2 ? colorA : colorB;
}

void Tube::DrawShadedRing(int index, int step)
{
    const int n = static_cast<int>(rings.size());
    // Both rings must exist, and a step below 1 would never end the loop around the sides.
    if (index < 0 || step < 1 || index + step >= n) return;
    const Vertex colour = segmentColor(index);
    glColor3fv(colour.data());
    const std::vector<Vertex>& a = rings[index];
    const std::vector<Vertex>& b = rings[index + step];
    const std::vector<Normal>& na = ringNormals[index];
    const std::vector<Normal>& nb = ringNormals[index + step];
    glBegin(GL_QUAD_STRIP);
    // The step thins the sides as well as the rings: a step of 7 visits sides 0, 7 and 14. Side 0
    // is repeated after the loop to close the tube, whether or not the step divides the side
    // count.
    for (int k = 0; k < sides; k += step) {
        if (!picking) glNormal3sv(na[k].data());
        glVertex3fv(a[k].data());
        if (!picking) glNormal3sv(nb[k].data());
        glVertex3fv(b[k].data());
    }
    if (!picking) glNormal3sv(na[0].data());
    glVertex3fv(a[0].data());
    if (!picking) glNormal3sv(nb[0].data());
    glVertex3fv(b[0].data());
    glEnd();
}

void Tube::DrawLowRes(float detail, const DrawContext& context)
{
    // A detail of 0 draws each ring and 0.5 each fourth one. Picking always uses the full shape.
    const int m = picking ? 1 : static_cast<int>(6 * detail) + 1;
    {
        DrawStateScope state(context);
        state.shadeModel(GL_FLAT);
        state.enable(GL_NORMALIZE);
        const int n = static_cast<int>(rings.size());
        for (int i = 0; i < n - m; i += m) DrawShadedRing(i, m);
    }
    // The coarse picture replaces what was refined, so refinement starts again from the first
    // ring.
    nextHighResRing = 0;
    highResDone = 0;
}

int Tube::DrawHighRes(int pass, const DrawContext& context)
{
    if (highResDone) return highResDone;
    const int n = static_cast<int>(rings.size());
    {
        DrawStateScope state(context);
        state.shadeModel(GL_FLAT);
        state.enable(GL_NORMALIZE);
        // With 25 rings the calls draw segments 0 to 9, 10 to 19 and 20 to 23, as the last ring
        // starts no segment.
        for (int j = nextHighResRing; j < nextHighResRing + refineSegments && j < n - 1; ++j) DrawShadedRing(j, 1);
    }
    // Only pass 2 or the dominant eye's pass moves on, so a pass for the other eye draws the same
    // segments without skipping any.
    if (pass == 2 || pass == context.dominantEye()) nextHighResRing += refineSegments;
    if (nextHighResRing >= n) highResDone = 1;
    return highResDone;
}

void Tube::ResetHighRes()
{
    nextHighResRing = 0;
    highResDone = 0;
}
