// Triangle strips: the strip file, face normals carried on the last vertex
// of each triangle, the surface thinned by the detail in the fast pass and
// refined one strip per call.
#include "objects/annotations/Triangles.h"

#include "engine/model/ObjectType.h"
#include "engine/draw/DrawContext.h"
#include "engine/draw/DrawStateScope.h"
#include "objects/annotations/PlainWordReader.h"
#include "utilities/FloatRange.h"
#include "utilities/Report.h"

#include <GL/glew.h>

#include <cmath>

namespace {

const std::size_t wordLimit = 159;

} // namespace

Triangles::Triangles() : Object(1, 513), nextHighResStrip(0), stripCount(0)
{
    // The strips are read from the file's text held whole.
    readsWhole = 1;
}

Triangles::~Triangles() = default;

void Triangles::registerType() { ObjectType<Triangles>::registerAs("Triangles", "strip", defaultContextMenu); }

ObjectRegistrationEntry* Triangles::getRegistrationEntry() { return ObjectType<Triangles>::entry(); }

int Triangles::readFrom(std::FILE* file)
{
    const std::string name = leafName();
    ReportLine(Severity::Notice) << "Loading " << filename.string() << " ... ";
    PlainWordReader in(file);
    std::string word;
    long strips = 0;
    double origin[3] = {0, 0, 0}, box[6] = {0, 0, 0, 0, 0, 0};
    bool header = in.word(word, wordLimit);
    if (header) ReportLine(Severity::Notice) << word;
    header = header && in.integer(strips);
    for (double& v : origin) header = header && in.number(v);
    // The box is kept in floats: a number beyond them refuses the file.
    PlainWordReader::UnfitNumber unfit;
    header = header && in.floatNumbers(box, 6, unfit);
    if (!header || strips < 0) {
        ReportLine(Severity::Error) << "Triangles: the header of " << name << " cannot be read!";
        return 1;
    }
    if (unfit.place >= 0) {
        ReportLine(Severity::Error) << "Triangles: the header of " << name << ", line " << unfit.line << ": "
                                    << unfit.word << " does not fit a coordinate; the surface is not loaded.";
        return 1;
    }
    ReportLine(Severity::Notice) << "Strips " << strips;
    SetPosition(origin[0], origin[1], origin[2]);
    bbox.west = static_cast<float>(box[0]);
    bbox.south = static_cast<float>(box[1]);
    bbox.bottom = static_cast<float>(box[2]);
    bbox.east = static_cast<float>(box[3]);
    bbox.north = static_cast<float>(box[4]);
    bbox.top = static_cast<float>(box[5]);

    stripVertices.clear();
    stripVertexCounts.clear();
    bool complete = true;
    // Strips are kept as they are read: counts larger than the data
    // allocate nothing for what is not there. A strip with a number that
    // does not fit a float is left out whole, as a strip without one of its
    // vertices would join other pairs; one that cannot be read ends the
    // surface, as the strips after it cannot be told apart.
    long s = 0;
    for (; s < strips && complete; ++s) {
        long n = 0;
        if (!in.integer(n) || n < 0) {
            complete = false;
            break;
        }
        std::vector<Vertex> strip;
        PlainWordReader::UnfitNumber unfitVertex;
        for (long v = 0; v < n; ++v) {
            double xyz[3];
            if (!in.floatNumbers(xyz, 3, unfitVertex)) {
                complete = false;
                break;
            }
            if (unfitVertex.place < 0)
                strip.push_back({static_cast<float>(xyz[0]), static_cast<float>(xyz[1]), static_cast<float>(xyz[2])});
        }
        if (!complete) break;
        if (unfitVertex.place >= 0) {
            ReportLine(Severity::Error) << unfitNumberMessage("Triangles", "strip", s + 1, name, unfitVertex.line,
                                                              unfitVertex.word, "a coordinate");
            continue;
        }
        stripVertexCounts.push_back(static_cast<int>(strip.size()));
        stripVertices.push_back(std::move(strip));
    }
    stripCount = static_cast<int>(stripVertices.size());
    if (!complete)
        ReportLine(Severity::Error) << "Triangles: strip " << s + 1 << " of " << name
                                    << " cannot be read; the surface ends at " << stripCount << " strips.";
    ReportLine(Severity::Notice) << "\nDone loading.";
    ReportLine(Severity::Notice) << "Calculating normals...";
    CalcAllNormals();
    ReportLine(Severity::Notice) << "Done.";
    nextHighResStrip = 0;
    highResDone = 0;
    return 0;
}

Triangles::Normal Triangles::CalcNormal(const Vertex& a, const Vertex& b, const Vertex& c)
{
    const double u[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    const double v[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    Normal out = {0, 0, 0};
    // A triangle without area has no direction: its normal stays 0.
    if (length > 0)
        for (int k = 0; k < 3; ++k) out[k] = static_cast<short>(n[k] / length * 32767);
    return out;
}

void Triangles::CalcAllNormals()
{
    stripNormals.assign(stripVertices.size(), std::vector<Normal>());
    for (std::size_t s = 0; s < stripVertices.size(); ++s) {
        const std::vector<Vertex>& v = stripVertices[s];
        std::vector<Normal>& normals = stripNormals[s];
        normals.assign(v.size(), Normal{0, 0, 0});
        const int pairs = static_cast<int>(v.size()) / 2;
        for (int q = 0; q + 1 < pairs; ++q) {
            const Vertex& a = v[2 * q];
            const Vertex& b = v[2 * q + 1];
            const Vertex& c = v[2 * q + 2];
            const Vertex& d = v[2 * q + 3];
            normals[2 * q + 2] = CalcNormal(a, b, c);
            normals[2 * q + 3] = CalcNormal(b, d, c);
        }
        // The first pair carries no face of its own: it takes the first
        // face's, which flat shading never shows.
        if (pairs > 1) normals[0] = normals[1] = normals[2];
    }
}

void Triangles::DrawShadedStrip(int index, int step)
{
    if (index < 0 || index >= stripCount || step < 1) return;
    const std::vector<Vertex>& v = stripVertices[index];
    const std::vector<Normal>& normals = stripNormals[index];
    const int pairs = static_cast<int>(v.size()) / 2;
    glColor3f(1, 1, 0);
    glBegin(GL_TRIANGLE_STRIP);
    for (int c = 0; c < pairs; c += step) {
        glNormal3sv(normals[2 * c].data());
        glVertex3fv(v[2 * c].data());
        glNormal3sv(normals[2 * c + 1].data());
        glVertex3fv(v[2 * c + 1].data());
    }
    glEnd();
}

void Triangles::DrawLowRes(float detail, const DrawContext& context)
{
    const int step = static_cast<int>(4 * detail + 1);
    {
        DrawStateScope state(context);
        state.shadeModel(GL_FLAT);
        state.enable(GL_NORMALIZE);
        for (int s = 0; s < stripCount; ++s) {
            if (picking) glLoadName(static_cast<GLuint>(s));
            DrawShadedStrip(s, step);
        }
    }
    // A new fast frame starts the refinement again, or a window that redraws
    // a finished frame would show no strip at all.
    ResetHighRes();
}

int Triangles::DrawHighRes(int pass, const DrawContext& context)
{
    if (highResDone) return highResDone;
    if (nextHighResStrip < stripCount) {
        {
            DrawStateScope state(context);
            state.shadeModel(GL_FLAT);
            state.enable(GL_NORMALIZE);
            DrawShadedStrip(nextHighResStrip, 1);
        }
        if (pass == 2 || pass == context.dominantEye()) ++nextHighResStrip;
    } else {
        highResDone = 1;
    }
    return highResDone;
}

void Triangles::ResetHighRes()
{
    nextHighResStrip = 0;
    highResDone = 0;
}
