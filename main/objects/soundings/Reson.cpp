#include "objects/soundings/Reson.h"

#include "engine/model/ObjectType.h"
#include "kyrx/glo/KeepColour.h"
#include "objects/soundings/KeywordLine.h"
#include "objects/soundings/QPN_Quadtree.h"
#include "objects/terrain/XYZPoint.h"
#include "utilities/CLocale.h"
#include "utilities/Report.h"
#include "utilities/TextLineReader.h"

#include <GL/glew.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

const std::size_t lineLimit = 999;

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
    : Object(true, 513), quadtree(new QPN_Quadtree(0.5)), pointFile(nullptr), done(0), origin(0, 0, 0), pointCount(0)
{
}

Reson::~Reson()
{
    if (pointFile) std::fclose(pointFile);
}

void Reson::registerType() { ObjectType<Reson>::registerAs("Reson", "pts", defaultContextMenu); }

ObjectRegistrationEntry* Reson::getRegistrationEntry() { return ObjectType<Reson>::entry(); }

int Reson::readFrom(std::FILE*) { return 1; }

int Reson::Load()
{
    pointFile = std::fopen(GetFilename().string().c_str(), "r");
    if (!pointFile) {
        reportError("Cannot open " + GetFilename().string());
        return 1;
    }
    std::string line;
    bool tooLong = false;
    double e, n;
    while (TextLineReader::read(pointFile, lineLimit, line, tooLong))
        if (header(line, e, n)) {
            origin = kyrx::Point<double>(e, n, 0);
            SetPosition(e, n, 0);
            break;
        }
    // A file without a single point line would load nothing: its load
    // fails. The points are then read from where the header left off.
    const long start = std::ftell(pointFile);
    bool points = false;
    double p[3];
    while (!points && TextLineReader::read(pointFile, lineLimit, line, tooLong)) points = !tooLong && pointLine(line, p);
    if (!points || start < 0 || std::fseek(pointFile, start, SEEK_SET) != 0) {
        reportError("Reson point file " + GetFilename().string() + " holds no point lines: nothing to load");
        std::fclose(pointFile);
        pointFile = nullptr;
        return 1;
    }
    done = 0;
    registerLabel();
    return 0;
}

void Reson::finish()
{
    done = 1;
    PoseChanged(nullptr, 0);
}

void Reson::LoadNext()
{
    if (done || !pointFile) return;
    std::string line;
    bool tooLong = false;
    double p[3];
    // Up to the first point line of the next run.
    for (;;) {
        if (!TextLineReader::read(pointFile, lineLimit, line, tooLong)) return finish();
        if (!tooLong && pointLine(line, p)) break;
    }
    const float ox = static_cast<float>(origin[0]), oy = static_cast<float>(origin[1]),
                oz = static_cast<float>(origin[2]);
    for (;;) {
        const float x = static_cast<float>(p[0]) - ox, y = static_cast<float>(p[1]) - oy,
                    z = static_cast<float>(p[2]) - oz;
        XYZPoint sample(x, y, z, std::numeric_limits<float>::quiet_NaN());
        if (quadtree->AddNode(sample, x, y)) ++pointCount;
        if (!TextLineReader::read(pointFile, lineLimit, line, tooLong)) return finish();
        if (tooLong || !pointLine(line, p)) {
            PoseChanged(nullptr, 0);
            return;
        }
    }
}

void Reson::Idle(double t)
{
    Object::Idle(t);
    LoadNext();
}

void Reson::DrawLowRes(float, const DrawContext&)
{
    kyrx::glo::KeepColour colour;
    glColor3f(1, 1, 1);
    EnableTexture(0);
    quadtree->Draw(1, 1.0f);
    DisableTexture();
}

int Reson::DrawHighRes(int pass, const DrawContext&)
{
    kyrx::glo::KeepColour colour;
    glColor3f(1, 1, 1);
    EnableTexture(0);
    const int result = quadtree->DrawLine(pass);
    DisableTexture();
    return result;
}
