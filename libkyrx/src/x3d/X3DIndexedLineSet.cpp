/*
 * Draws line strips from an index list in immediate mode. Load collects the index lists and the
 * coordinate and colour nodes; renderIn walks the coordinate indices once, starting a new strip at
 * each -1 and sending a colour, if there is one, before each point.
 */
#include "kyrx/x3d/X3DIndexedLineSet.h"

#include "kyrx/x3d/X3DColor.h"
#include "kyrx/x3d/X3DCoordinate.h"

#include <GL/glew.h>

namespace kyrx {

X3DIndexedLineSet::~X3DIndexedLineSet() = default;

void X3DIndexedLineSet::Load(Element element, X3D* model)
{
    LoadItem(element, "colorPerVertex", colorPerVertex);
    LoadArray(element, "colorIndex", colorIndex);
    LoadArray(element, "coordIndex", coordIndex);
    for (Element child = element.GetFirstNode(); child; child.Next())
        if (!LoadCoordinateOrColor(child, model, coord, color))
            PassOver(child, model);
    X3DNode::Load(element, model);
}

void X3DIndexedLineSet::renderIn(ViewState const& state)
{
    if (preDraw(state))
        return;
    if (coordIndex.empty())
        return;
    X3DCoordinate const* const points = dynamic_cast<X3DCoordinate const*>(coord.get());
    X3DColor const* const colors = dynamic_cast<X3DColor const*>(color.get());
    // A colour node of another type than X3DColor cannot be checked for emptiness here, so it is
    // used as it is.
    bool const useColors = color && (!colors || !colors->getColors().empty());
    if (color && !useColors)
        skipped.report("geometry", Severity::Warning, "X3D geometry: colours of an empty colour list skipped.");
    std::size_t line = 0;
    glBegin(GL_LINE_STRIP);
    for (std::size_t i = 0; i < coordIndex.size(); ++i) {
        int const v = coordIndex[i];
        if (v == -1) {
            glEnd();
            ++line;
            glBegin(GL_LINE_STRIP);
            continue;
        }
        if (!coord)
            continue;
        // A skipped index does not end the strip: with 0, 99, 1 and no point 99, the line runs
        // from point 0 to point 1.
        if (points && !points->contains(v)) {
            skipped.report("geometry", Severity::Warning, "X3D geometry: a coordinate index beyond the points skipped.");
            continue;
        }
        // The colour must precede the point, since OpenGL gives a vertex the colour current at
        // that moment. Per vertex, colorIndex runs parallel to coordIndex, -1 entries included: in
        // 4 5 -1 6 the last point takes colorIndex[3], or colour 6 if that list is shorter. Per
        // line, the same point takes colorIndex[1], or colour 1.
        if (useColors) {
            if (colorPerVertex)
                color->Draw(i < colorIndex.size() ? colorIndex[i] : v);
            else
                color->Draw(line < colorIndex.size() ? colorIndex[line] : static_cast<int>(line));
        }
        coord->Draw(v);
    }
    glEnd();
}

} // namespace kyrx
