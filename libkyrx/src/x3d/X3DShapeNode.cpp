/*
 * Builds a shape from its appearance and geometry children and draws the two in that order.
 * Loading maps an element name to a geometry type and leaves a name without a match to PassOver.
 * Drawing hands over to the USE target if there is one; otherwise it brackets the state changes of
 * both children between an attribute push and pop, so that they do not carry over to the next
 * shape.
 */
#include "kyrx/x3d/X3DShapeNode.h"

#include "kyrx/x3d/ForgetRecordedState.h"
#include "kyrx/x3d/X3DAppearance.h"
#include "kyrx/x3d/X3DBox.h"
#include "kyrx/x3d/X3DCone.h"
#include "kyrx/x3d/X3DCylinder.h"
#include "kyrx/x3d/X3DIndexedFaceSet.h"
#include "kyrx/x3d/X3DIndexedLineSet.h"
#include "kyrx/x3d/X3DPointSet.h"
#include "kyrx/x3d/X3DSphere.h"

#include "kyrx/glo/Error.h"

#include <GL/glew.h>

namespace kyrx {

namespace {

// Returns a bare pointer that the caller must hand to an SFNode; null marks a name that is no
// geometry here.
X3DNode* NewGeometry(std::string const& name)
{
    if (name == "IndexedFaceSet")
        return new X3DIndexedFaceSet;
    if (name == "IndexedLineSet")
        return new X3DIndexedLineSet;
    if (name == "PointSet")
        return new X3DPointSet;
    if (name == "Box")
        return new X3DBox;
    if (name == "Cylinder")
        return new X3DCylinder;
    if (name == "Cone")
        return new X3DCone;
    if (name == "Sphere")
        return new X3DSphere;
    return nullptr;
}

} // namespace

X3DShapeNode::~X3DShapeNode() = default;

void X3DShapeNode::Load(Element element, X3D* model)
{
    for (Element child = element.GetFirstNode(); child; child.Next()) {
        if (child.GetPtr()->type() != rapidxml::node_element)
            continue;
        std::string const name = child.Name();
        if (name == "Appearance") {
            appearance = SFNode(new X3DAppearance, child, model);
        } else if (X3DNode* const node = NewGeometry(name)) {
            geometry = SFNode(node, child, model);
        } else {
            PassOver(child, model);
        }
    }
    X3DNode::Load(element, model);
    X3DBoundedObject::Load(element, model);
}

void X3DShapeNode::renderIn(ViewState const& state)
{
    if (preDraw(state))
        return;
    glPushAttrib(0xFFFFF);
    if (appearance) {
        appearance->renderIn(state);
        glo::Error();
    } else {
        // With lighting off the vertices take the current colour directly, so the geometry is
        // white unless it sets its own colours.
        glDisable(GL_LIGHTING);
        glEnable(GL_COLOR_MATERIAL);
        glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
        glColor3f(1, 1, 1);
    }
    if (geometry) {
        geometry->renderIn(state);
        glo::Error();
    }
    glPopAttrib();
    ForgetRecordedState();
}

} // namespace kyrx
