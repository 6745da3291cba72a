#include "objects/soundings/Reson.h"

#include "engine/draw/DrawContext.h"
#include "engine/draw/DrawStateScope.h"

#include "engine/model/ObjectType.h"
#include "objects/soundings/KeywordLine.h"
#include "objects/soundings/QPN_Quadtree.h"
#include "objects/terrain/XYZPoint.h"
#include "utilities/CLocale.h"
#include "utilities/Report.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

const std::size_t lineLimit = 999;
// The first survey-line header and the point line after it lie within this
// many characters of the start of a file: no real header is that long.
const std::size_t headerMost = 1 << 20;
// The reads of one idle cycle at most: a run of points longer than that
// goes on in the next cycle.
const int readsPerIdle = 2000;

// A survey-line header "SOL E: e N: n".
bool header(const char* line, double& e, double& n)
{
    CLocaleScope c;
    return std::sscanf(line, "SOL E: %lf N: %lf", &e, &n) == 2 && std::isfinite(e) && std::isfinite(n);
}

// A point line: three numbers (and an integer that is not used).
bool pointLine(const char* line, double* p)
{
    return std::strncmp(line, "SOL", 3) != 0 && KeywordLine::numbers(line, p, 3) && std::isfinite(p[0]) &&
        std::isfinite(p[1]) && std::isfinite(p[2]);
}

} // namespace

Reson::Reson()
    : Object(true, 513), quadtree(new QPN_Quadtree(0.5)), done(0), origin(0, 0, 0), pointCount(0),
      readSinceIdle(false)
{
}

Reson::~Reson() { withdraw(); }

void Reson::registerType() { ObjectType<Reson>::registerAs("Reson", "pts", defaultContextMenu); }

ObjectRegistrationEntry* Reson::getRegistrationEntry() { return ObjectType<Reson>::entry(); }

int Reson::readFrom(std::FILE*) { return 1; }

int Reson::Load()
{
    // A named pipe is opened without waiting for its writer.
    auto opened = std::make_unique<kyrx::StreamFileReader>(lineLimit);
    if (!opened->Open(GetFilename())) {
        reportError("Cannot open " + GetFilename().string());
        return 1;
    }
    pointFile = std::move(opened);
    positioned = found = havePoint = false;
    done = 0;
    // A file without a point line after its first header would load
    // nothing: its load fails. A pipe is read as far as its lines have
    // come: its first run is looked for on as they come.
    if (findFirstRun() == Over) {
        pointFile.reset();
        return 1;
    }
    enlist();
    registerLabel();
    return 0;
}

Reson::Read Reson::findFirstRun()
{
    // The object stands at the first survey-line header. The point line
    // found after it is the first of the first run.
    const auto refuse = [this](const std::string& why) {
        reportError("Reson point file " + GetFilename().string() + " " + why);
        return Over;
    };
    double e, n;
    while (!found) {
        if (pointFile->Consumed() > static_cast<long long>(headerMost))
            return refuse(formatC("holds no survey line with points in its first %zu bytes: nothing to load", headerMost));
        char* line = nullptr;
        std::size_t length = 0;
        const kyrx::StreamFileReader::Result got = pointFile->NextOrLast(line, length);
        if (got == kyrx::StreamFileReader::End) return refuse("holds no point lines: nothing to load");
        if (got == kyrx::StreamFileReader::Waiting) return Later;
        if (got != kyrx::StreamFileReader::Line) continue;
        if (!positioned && header(line, e, n)) {
            origin = kyrx::Point<double>(e, n, 0);
            SetPosition(e, n, 0);
            positioned = true;
        } else if (positioned && pointLine(line, firstPoint)) {
            found = havePoint = true;
        }
    }
    return Got;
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

Reson::Read Reson::nextLine(double* p, bool& point, int& reads)
{
    point = false;
    for (; reads < readsPerIdle; ++reads) {
        char* line = nullptr;
        std::size_t length = 0;
        const kyrx::StreamFileReader::Result got = pointFile->NextOrLast(line, length);
        if (got == kyrx::StreamFileReader::End) return Over;
        if (got == kyrx::StreamFileReader::Waiting) return Later;
        if (got == kyrx::StreamFileReader::Line || got == kyrx::StreamFileReader::LongLine) {
            ++reads;
            point = got == kyrx::StreamFileReader::Line && pointLine(line, p);
            return Got;
        }
    }
    return Got;
}

bool Reson::readRun()
{
    if (done || !pointFile) return false;
    if (!found) {
        const Read got = findFirstRun();
        if (got == Over) return finish();
        if (got == Later) return false;
    }
    double p[3];
    bool point = havePoint;
    int reads = 0;
    if (havePoint) {
        std::copy(firstPoint, firstPoint + 3, p);
        havePoint = false;
    } else {
        // Up to the first point line of the next run.
        while (!point && reads < readsPerIdle) {
            const Read got = nextLine(p, point, reads);
            if (got == Over) return finish();
            if (got == Later) return false;
        }
        if (!point) return true;
    }
    const float ox = static_cast<float>(origin[0]), oy = static_cast<float>(origin[1]),
                oz = static_cast<float>(origin[2]);
    for (;;) {
        const float x = static_cast<float>(p[0]) - ox, y = static_cast<float>(p[1]) - oy,
                    z = static_cast<float>(p[2]) - oz;
        XYZPoint sample(x, y, z, std::numeric_limits<float>::quiet_NaN());
        if (quadtree->AddNode(sample, x, y)) ++pointCount;
        // A run longer than a call's reads goes on in the next call, and
        // one whose next line a pipe has not given whole yet when it comes.
        if (reads >= readsPerIdle) return true;
        const Read got = nextLine(p, point, reads);
        if (got == Over) return finish();
        if (got == Later || !point) return true;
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
