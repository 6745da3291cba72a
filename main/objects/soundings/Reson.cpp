#include "objects/soundings/Reson.h"

#include "engine/draw/DrawContext.h"
#include "engine/draw/DrawStateScope.h"

#include "engine/model/ObjectType.h"
#include "kyrx/StreamFile.h"
#include "objects/soundings/KeywordLine.h"
#include "objects/soundings/QPN_Quadtree.h"
#include "objects/terrain/XYZPoint.h"
#include "utilities/CLocale.h"
#include "utilities/Report.h"
#include "utilities/StreamLineReader.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

const std::size_t lineLimit = 999;
// A read takes at most this many characters: a longer line (an input that
// never ends one, as a device does) is passed over by several reads.
const std::size_t readMost = 4096;
// The first survey-line header and the point line after it lie within this
// many characters of the start of a file: no real header is that long.
const std::size_t headerMost = 1 << 20;
// The reads of one idle cycle at most: a run of points longer than that
// goes on in the next cycle.
const int readsPerIdle = 2000;

// A survey-line header "SOL E: e N: n".
bool header(const std::string& line, double& e, double& n)
{
    CLocaleScope c;
    return std::sscanf(line.c_str(), "SOL E: %lf N: %lf", &e, &n) == 2 && std::isfinite(e) && std::isfinite(n);
}

// A point line: three numbers (and an integer that is not used).
bool pointLine(const std::string& line, double* p)
{
    return line.compare(0, 3, "SOL") != 0 && KeywordLine::numbers(line.c_str(), p, 3) && std::isfinite(p[0]) &&
        std::isfinite(p[1]) && std::isfinite(p[2]);
}

} // namespace

Reson::Reson()
    : Object(true, 513), quadtree(new QPN_Quadtree(0.5)), pointFile(nullptr), done(0), origin(0, 0, 0),
      lines(lineLimit, readMost), pointCount(0), readSinceIdle(false)
{
}

Reson::~Reson()
{
    withdraw();
    if (pointFile) std::fclose(pointFile);
}

void Reson::registerType() { ObjectType<Reson>::registerAs("Reson", "pts", defaultContextMenu); }

ObjectRegistrationEntry* Reson::getRegistrationEntry() { return ObjectType<Reson>::entry(); }

int Reson::readFrom(std::FILE*) { return 1; }

int Reson::Load()
{
    const std::string name = GetFilename().string();
    // A named pipe is opened without waiting for its writer.
    pointFile = kyrx::StreamFile::Open(GetFilename(), "r");
    if (!pointFile) {
        reportError("Cannot open " + name);
        return 1;
    }
    const auto refuse = [this, &name](const std::string& why) {
        reportError("Reson point file " + name + " " + why);
        std::fclose(pointFile);
        pointFile = nullptr;
        return 1;
    };
    // The object stands at the first survey-line header. A file without a
    // point line after it would load nothing: its load fails. The point
    // line found is the first of the first run.
    lines = StreamLineReader(lineLimit, readMost);
    std::string line;
    bool tooLong = false, positioned = false;
    double e, n;
    for (;;) {
        if (lines.taken() > headerMost)
            return refuse(formatC("holds no survey line with points in its first %zu bytes: nothing to load", headerMost));
        const StreamLineReader::Result got = lines.read(pointFile, line, tooLong);
        if (got == StreamLineReader::End) return refuse("holds no point lines: nothing to load");
        if (got != StreamLineReader::Line || tooLong) continue;
        if (!positioned && header(line, e, n)) {
            origin = kyrx::Point<double>(e, n, 0);
            SetPosition(e, n, 0);
            positioned = true;
        } else if (positioned && pointLine(line, firstPoint)) {
            break;
        }
    }
    havePoint = true;
    done = 0;
    enlist();
    registerLabel();
    return 0;
}

void Reson::LoadNext()
{
    if (readRun()) PoseChanged(nullptr, 0);
}

bool Reson::progress()
{
    if (!readRun()) return false;
    readSinceIdle = true;
    return true;
}

bool Reson::finish()
{
    done = 1;
    return true;
}

bool Reson::nextLine(double* p, bool& point, int& reads)
{
    std::string line;
    bool tooLong = false;
    point = false;
    for (; reads < readsPerIdle; ++reads) {
        const StreamLineReader::Result got = lines.read(pointFile, line, tooLong);
        if (got == StreamLineReader::End) return false;
        if (got == StreamLineReader::Line) {
            ++reads;
            point = !tooLong && pointLine(line, p);
            return true;
        }
    }
    return true;
}

bool Reson::readRun()
{
    if (done || !pointFile) return false;
    double p[3];
    bool point = havePoint;
    int reads = 0;
    if (havePoint) {
        std::copy(firstPoint, firstPoint + 3, p);
        havePoint = false;
    } else {
        // Up to the first point line of the next run.
        while (!point && reads < readsPerIdle)
            if (!nextLine(p, point, reads)) return finish();
        if (!point) return true;
    }
    const float ox = static_cast<float>(origin[0]), oy = static_cast<float>(origin[1]),
                oz = static_cast<float>(origin[2]);
    for (;;) {
        const float x = static_cast<float>(p[0]) - ox, y = static_cast<float>(p[1]) - oy,
                    z = static_cast<float>(p[2]) - oz;
        XYZPoint sample(x, y, z, std::numeric_limits<float>::quiet_NaN());
        if (quadtree->AddNode(sample, x, y)) ++pointCount;
        // A run longer than a call's reads goes on in the next call.
        if (reads >= readsPerIdle) return true;
        if (!nextLine(p, point, reads)) return finish();
        if (!point) return true;
    }
}

void Reson::Idle(double t)
{
    Object::Idle(t);
    const bool read = readSinceIdle;
    readSinceIdle = false;
    if (readRun() || read) PoseChanged(nullptr, 0);
}

void Reson::DrawLowRes(float, const DrawContext& context)
{
    DrawStateScope state(context);
    state.keepCurrent();
    glColor3f(1, 1, 1);
    EnableTexture(0);
    quadtree->Draw(1, 1.0f);
    DisableTexture();
}

int Reson::DrawHighRes(int pass, const DrawContext& context)
{
    DrawStateScope state(context);
    state.keepCurrent();
    glColor3f(1, 1, 1);
    EnableTexture(0);
    const int result = quadtree->DrawLine(pass, context.dominantEye());
    DisableTexture();
    return result;
}
