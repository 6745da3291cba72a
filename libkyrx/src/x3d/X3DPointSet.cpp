/*
 * Loads coordinate and colour children and draws the points without lighting or texture. The modes
 * it turns off are not restored here; the shape node that draws it does so with its attribute pop.
 * Colours are rendered before the coordinates unless their list is found too short.
 */
#include "kyrx/x3d/X3DPointSet.h"

#include "kyrx/x3d/X3DColor.h"
#include "kyrx/x3d/X3DCoordinate.h"

#include "kyrx/glo/PushClientAttrib.h"

namespace kyrx {

X3DPointSet::~X3DPointSet() = default;

void X3DPointSet::Load(Element element, X3D* model)
{
    for (Element child = element.GetFirstNode(); child; child.Next())
        if (!LoadCoordinateOrColor(child, model, coord, color))
            PassOver(child, model);
    X3DNode::Load(element, model);
}

void X3DPointSet::renderIn(ViewState const& state)
{
    if (preDraw(state))
        return;
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_1D);
    glDisable(GL_TEXTURE_2D);
    glDisable(0x806F);
    glDisable(0x8513);
    if (!coord)
        return;
    // The arrays point into this node's memory: the pointers and their
    // client states must not outlive the draw.
    glo::PushClientAttrib arrays(GL_CLIENT_VERTEX_ARRAY_BIT);
    if (color) {
        X3DCoordinate const* const points = dynamic_cast<X3DCoordinate const*>(coord.get());
        X3DColor const* const colors = dynamic_cast<X3DColor const*>(color.get());
        // Three colours for four points are skipped, since an array draw takes one colour per
        // point and would read past the list; four or more pass.
        if (points && colors && colors->getColors().size() < points->getPoints().size())
            skipped.report("geometry", Severity::Warning, "X3D geometry: a colour list shorter than its points skipped.");
        else
            color->renderIn(state);
    }
    coord->renderIn(state);
}

} // namespace kyrx
