#include "objects/charts/S57_sounding.h"

#include "engine/model/ObjectType.h"
#include "engine/window/ToglWindow.h"
#include "engine/window/Window3D.h"
#include "objects/charts/ChartDrawState.h"
#include "objects/charts/S57.h"

#include "ogr/MultiPoint.h"
#include "ogr/Point.h"

#include <GL/glew.h>

#include <GL/freeglut.h>

#include <cmath>

S57_sounding::S57_sounding()
{
    pointSize = 3.0;
}

S57_sounding::~S57_sounding() = default;

void S57_sounding::registerType() { ObjectType<S57_sounding>::registerAs("S57_sounding", "", defaultContextMenu); }

ObjectRegistrationEntry* S57_sounding::getRegistrationEntry() { return ObjectType<S57_sounding>::entry(); }

void S57_sounding::splitDepth(double depth, std::string& whole, std::string& tenths)
{
    // Decimetres, truncated; the small tolerance keeps a charted 1.4 (held
    // as 1.39999...) at 1.4.
    const double magnitude = std::fabs(depth);
    const long decimetres = static_cast<long>((magnitude + 1e-6) * 10.0);
    const bool drying = depth < 0.0 && decimetres > 0;
    whole = (drying ? "-" : "") + std::to_string(decimetres / 10);
    tenths = std::to_string(decimetres % 10);
}

void S57_sounding::SetAttributes(kyrx::ogr::Feature feature, const S57_LayerInfo& row, int index)
{
    S57_object::SetAttributes(feature, row, index);
    // The depths come from the geometry itself, in double precision; the
    // stored vertices only hold them as single-precision offsets.
    static std::vector<double> depths;
    depths.clear();
    if (kyrx::ogr::MultiPoint group = feature.GetGeometry()) {
        for (kyrx::ogr::MultiPoint::const_iterator it = group.begin(); it != group.end(); ++it) {
            const kyrx::ogr::Point p = *it;
            depths.push_back(p.getZ());
        }
    }
    wholeParts.reserve(vertices.size());
    fractionParts.reserve(vertices.size());
    wholeWidths.reserve(vertices.size());
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const double depth = i < depths.size() ? depths[i] : -static_cast<double>(vertices[i][2]);
        std::string whole, tenths;
        splitDepth(depth, whole, tenths);
        wholeParts.push_back(whole);
        fractionParts.push_back(tenths);
        wholeWidths.push_back(ToglWindow::printingWidth(whole.c_str(), GLUT_BITMAP_HELVETICA_12));
    }
}

bool S57_sounding::drawsItself(const ChartBatch&)
{
    return true;
}

void S57_sounding::DrawLowRes(float, Window3D* window)
{
    ChartDrawState state;
    glDisable(GL_LIGHTING);
    applyDimmed(colour);
    ToglWindow* printer = window ? window : mainWindow;
    const std::size_t n = std::min(vertices.size(), std::min(wholeParts.size(), fractionParts.size()));
    if (printer)
        for (std::size_t i = 0; i < n; ++i) {
            const kyrx::Point<float>& v = vertices[i];
            printer->printOver(v[0], v[1], v[2], wholeParts[i].c_str(), 1, GLUT_BITMAP_HELVETICA_12, -8, 0);
            printer->printOver(v[0], v[1], v[2], fractionParts[i].c_str(), 1, GLUT_BITMAP_HELVETICA_10,
                               wholeWidths[i] - 8, -8);
        }
    glPointSize(static_cast<GLfloat>(pointSize));
    glBegin(GL_POINTS);
    for (const kyrx::Point<float>& v : vertices) glVertex3f(v[0], v[1], v[2]);
    glEnd();
}
