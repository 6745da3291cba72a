// Point markers: the marker file, cones on stalks drawn coarse in the fast
// pass and refined one marker per call, and the text of a picked marker.
#include "objects/annotations/Points.h"

#include "engine/model/ObjectType.h"
#include "engine/scene/Scene3D.h"
#include "engine/draw/DrawContext.h"
#include "engine/draw/DrawStateScope.h"
#include "objects/annotations/PlainWordReader.h"
#include "utilities/FloatRange.h"
#include "utilities/Report.h"
#include "utilities/ShownText.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

const float Points::palette[10][3] = {
    {1.0f, 0.2f, 0.2f}, {0.2f, 0.8f, 0.2f}, {0.3f, 0.3f, 1.0f}, {0.9f, 1.0f, 0.0f}, {0.7f, 0.1f, 0.7f}, {0.8f, 0.8f, 1.0f}, {0.8f, 0.6f, 0.2f}, {0.2f, 0.9f, 0.9f}, {0.1f, 0.5f, 0.1f}, {0.6f, 0.6f, 0.6f}};

namespace {

const std::size_t wordLimit = 159;
const std::size_t colorWordLimit = 7;
const std::size_t textLimit = 1023;
const float stalkEnd = -50.0f;

} // namespace

Points::Points()
    : Object(1, 513), nextHighResPoint(0), hasColors(false), hasSizes(false), hasTexts(false), count(0)
{
    // The markers are read from the file's text held whole.
    readsWhole = 1;
}

Points::~Points() = default;

void Points::registerType() { ObjectType<Points>::registerAs("Points", "point", defaultContextMenu); }

ObjectRegistrationEntry* Points::getRegistrationEntry() { return ObjectType<Points>::entry(); }

Points::Cone::Cone() : vertices(), normals()
{
    const float r = 2.0f;
    for (int i = 0; i < rimPoints; ++i) {
        const double theta = i * 360.0 / rimPoints * M_PI / 180.0;
        vertices[i] = {static_cast<float>(r * std::sin(theta)), static_cast<float>(r * std::cos(theta)), -0.5f * r};
    }
    vertices[rimPoints] = {0.0f, 0.0f, 0.5f * r};
    vertices[rimPoints + 1] = {0.0f, 0.0f, stalkEnd};
    for (int i = 0; i < rimPoints; ++i)
        CalcNormal(vertices[rimPoints], vertices[(i + 1) % rimPoints], vertices[i], normals[i]);
}

const Points::Cone& Points::cone()
{
    static const Cone shared;
    return shared;
}

void Points::CalcNormal(const std::array<float, 3>& apex, const std::array<float, 3>& next,
                        const std::array<float, 3>& rim, std::array<short, 3>& out)
{
    // (next - apex) x (rim - apex), as a unit vector.
    const double a[3] = {next[0] - apex[0], next[1] - apex[1], next[2] - apex[2]};
    const double b[3] = {rim[0] - apex[0], rim[1] - apex[1], rim[2] - apex[2]};
    double n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (int k = 0; k < 3; ++k) out[k] = static_cast<short>(length > 0 ? n[k] / length * 32767 : 0);
}

int Points::colorIndexOf(const std::string& word)
{
    switch (word.empty() ? 0 : word[0]) {
    case 'R':
        return 0;
    case 'G':
        return 1;
    case 'B':
        return 2;
    case 'Y':
        return 3;
    case 'M':
        return 4;
    case 'A':
        return 6;
    case 'C':
        return 7;
    case 'D':
        return 8;
    case 'E':
        return 9;
    default:
        return 5;
    }
}

int Points::readFrom(std::FILE* file)
{
    PlainWordReader in(file);
    const std::string name = leafName();
    if (!in.skipTo("BEGIN")) {
        ReportLine(Severity::Error) << "Points: no BEGIN word in " << name << "!";
        return 1;
    }
    std::string word, format;
    double origin[3] = {0, 0, 0};
    long n = 0;
    double version = 0;
    if (!in.word(word, wordLimit) || !in.number(version) || !in.word(word, wordLimit) || !in.integer(n) ||
        !in.word(format, wordLimit) || !in.word(word, wordLimit) || !in.number(origin[0]) || !in.number(origin[1]) ||
        !in.number(origin[2])) {
        ReportLine(Severity::Error) << "Points: the header of " << name << " cannot be read!";
        return 1;
    }
    if (n < 0) {
        ReportLine(Severity::Error) << "Points: a negative number of points (" << n << ") in " << name << "!";
        return 1;
    }
    ReportLine(Severity::Notice) << n << " points";
    hasColors = format == "XYZC" || format == "XYZDC" || format == "XYZDCT";
    hasSizes = format == "XYZDC" || format == "XYZDCT";
    hasTexts = format == "XYZDCT";
    SetPosition(origin[0], origin[1], origin[2]);

    points.clear();
    colorIndices.clear();
    sizes.clear();
    texts.clear();
    bbox.reset();
    // Records are kept as they are read, so a count larger than the data
    // allocates nothing for the records that are not there. A record with a
    // number that does not fit is left out; one that cannot be read ends the
    // markers, as the records after it cannot be told apart.
    bool complete = true;
    long i = 0;
    for (; i < n; ++i) {
        // x, y, z and the size.
        double numbers[4] = {0, 0, 0, 1};
        std::string colour, text;
        PlainWordReader::UnfitNumber unfit;
        if (!in.floatNumbers(numbers, hasSizes ? 4 : 3, unfit) || (hasColors && !in.word(colour, colorWordLimit)) ||
            (hasTexts && !in.quoted(text, textLimit))) {
            complete = false;
            break;
        }
        if (unfit.place >= 0) {
            ReportLine(Severity::Error) << unfitNumberMessage("Points", "record", i + 1, name, unfit.line, unfit.word,
                                                              unfit.place < 3 ? "a coordinate" : "a size");
            continue;
        }
        points.push_back({static_cast<float>(numbers[0]), static_cast<float>(numbers[1]), static_cast<float>(numbers[2])});
        if (hasSizes) sizes.push_back(static_cast<float>(numbers[3]));
        if (hasColors) colorIndices.push_back(colorIndexOf(colour));
        if (hasTexts) texts.push_back(shownText(text));
        const kyrx::Point<double> at(origin[0] + numbers[0], origin[1] + numbers[1], origin[2] + numbers[2]);
        if (points.size() == 1)
            bbox.set(at);
        else
            bbox.expand(at);
    }
    count = static_cast<int>(points.size());
    if (!complete)
        ReportLine(Severity::Error) << "Points: record " << i + 1 << " of " << name
                                    << " cannot be read; the markers end at " << count << ".";
    nextHighResPoint = 0;
    highResDone = 0;
    return 0;
}

void Points::DrawCone() { drawFan(1); }

// The coarse cone: rim points 0, 8, 16 and 24, a four-sided pyramid.
void Points::DrawLoresCone() { drawFan(rimPoints / 4); }

void Points::drawFan(int stride)
{
    const Cone& c = cone();
    const auto& apex = c.vertices[rimPoints];
    glBegin(GL_TRIANGLE_FAN);
    glVertex3fv(apex.data());
    for (int i = 0; i < rimPoints; i += stride) {
        glNormal3sv(c.normals[i].data());
        glVertex3fv(c.vertices[i].data());
    }
    glNormal3sv(c.normals[0].data());
    glVertex3fv(c.vertices[0].data());
    glEnd();
    glBegin(GL_LINES);
    glVertex3fv(apex.data());
    glVertex3fv(c.vertices[rimPoints + 1].data());
    glEnd();
}

void Points::drawMarker(int i, bool full)
{
    glPushMatrix();
    glTranslatef(points[i][0], points[i][1], points[i][2]);
    glColor3fv(palette[getColorIndex(i)]);
    if (hasSizes) glScalef(sizes[i], sizes[i], sizes[i]);
    if (full)
        DrawCone();
    else
        DrawLoresCone();
    glPopMatrix();
}

void Points::DrawLowRes(float, const DrawContext& context)
{
    DrawStateScope state(context);
    state.keepColour();
    state.shadeModel(GL_FLAT);
    state.enable(GL_NORMALIZE);
    for (int i = 0; i < count; ++i) {
        if (picking) glLoadName(static_cast<GLuint>(i));
        drawMarker(i, picking != 0);
    }
    nextHighResPoint = 0;
    highResDone = 0;
}

int Points::DrawHighRes(int pass, const DrawContext& context)
{
    if (highResDone || nextHighResPoint >= count) {
        highResDone = 1;
        return highResDone;
    }
    {
        DrawStateScope state(context);
        state.keepColour();
        state.shadeModel(GL_FLAT);
        state.enable(GL_NORMALIZE);
        drawMarker(nextHighResPoint, true);
    }
    if (pass == 2 || pass == context.dominantEye()) ++nextHighResPoint;
    return highResDone;
}

void Points::ResetHighRes()
{
    nextHighResPoint = 0;
    highResDone = 0;
}

void Points::ShowInfo(unsigned* names, int count)
{
    Scene3D* scene = Scene3D::mainScene;
    if (scene && names && count != 0 && hasTexts) {
        const unsigned marker = names[0];
        if (marker < texts.size()) {
            scene->appendInfo(texts[marker], true);
            scene->appendInfo("--- Generic Info:---\n", false);
        }
    }
    Object::ShowInfo(names, count);
}
