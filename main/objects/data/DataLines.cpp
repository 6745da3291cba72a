#include "objects/data/DataLines.h"

#include <GL/gl.h>

DataLines::DataLines() : Object(1, 513) {}

DataLines::~DataLines() = default;

unsigned DataLines::addLine(const Points& points)
{
    lines.push_back(points);
    return static_cast<unsigned>(lines.size() - 1);
}

const DataLines::Points* DataLines::getPoints(unsigned line) const
{
    return line < lines.size() ? &lines[line] : nullptr;
}

unsigned DataLines::getNumPoints(unsigned line) const
{
    return line < lines.size() ? static_cast<unsigned>(lines[line].size()) : ~0u;
}

bool DataLines::getPoint(unsigned point, double xyz[3], unsigned line) const
{
    if (line >= lines.size() || point >= lines[line].size()) return false;
    for (int i = 0; i < 3; ++i) xyz[i] = lines[line][point][i];
    return true;
}

void DataLines::DrawLowRes(float, Window3D*)
{
    glDisable(GL_LIGHTING);
    for (const Points& line : lines) {
        glBegin(GL_LINE_STRIP);
        for (const kyrx::Point<double>& p : line) glVertex3d(p[0], p[1], p[2]);
        glEnd();
    }
    glEnable(GL_LIGHTING);
}
