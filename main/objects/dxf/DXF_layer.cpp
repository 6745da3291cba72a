/*
 * Turns a LAYER table entry into a name, colour and visibility, and draws the layer's entities in
 * two passes. Both passes replace the current matrix with the drawing's transform and set the
 * layer's colour first. The fast pass goes through a batch made with that colour, so setRGB must
 * drop it; the high-resolution pass goes through the base collection.
 */
#include "objects/dxf/DXF_layer.h"

#include "engine/draw/DrawStateScope.h"

#include "engine/model/ObjectCollection.h"
#include "engine/model/ObjectType.h"
#include "engine/model/SimpleObject.h"
#include "engine/pose/ObjectPoseState.h"

#include <GL/gl.h>

#include <cstdlib>

DXF_layer::DXF_layer() : SimpleObjectCollection(0, 513)
{
    ObjectPoseState* pose = new ObjectPoseState(this, "", OrientationInfo::YawPitchRoll);
    pose->ignoreHeightExaggeration(true);
    setPosable(pose);
}

DXF_layer::~DXF_layer() = default;

void DXF_layer::registerType() { ObjectType<DXF_layer>::registerAs("DXF_layer", "", defaultContextMenu); }

ObjectRegistrationEntry* DXF_layer::getRegistrationEntry() { return ObjectType<DXF_layer>::entry(); }

void DXF_layer::setRGB(float r, float g, float b)
{
    rgb[0] = r;
    rgb[1] = g;
    rgb[2] = b;
    batch.clear();
}

int DXF_layer::readFrom(std::FILE*)
{
    // Starts on the pair already current. A failed read leaves a nonzero code in place, so without
    // atEnd a cut-off file would loop forever.
    while (groupCode != 0 && !atEnd()) {
        if (!processEntry() && groupCode == 62) {
            // A negative number switches the layer off; the layer keeps
            // the colour of the number's magnitude for when it is shown.
            const int v = std::atoi(valueString.c_str());
            float c[3];
            if (v < 0) SetInvisible(-1);
            // Number -3 hides the layer and gives it colour 3; -256 and below stay negative, and
            // colorOf refuses them.
            if (colorOf(v < 0 && v > -256 ? -v : v, c)) setRGB(c[0], c[1], c[2]);
        } else if (groupCode == 70 && (std::atoi(valueString.c_str()) & 1)) {
            // A frozen layer is not drawn either, until it is shown.
            SetInvisible(-1);
        }
        readNext();
    }
    // The label can differ from the name ("A.B" becomes "A_B"), so the name is kept for lookups.
    if (!name.empty()) SetLabel(name);
    return 0;
}

void DXF_layer::applyDrawingTransform(const DrawContext& context)
{
    // Without a parent or a pose, the matrix stays as the caller set it.
    ObjectCollection* drawing = getParent();
    if (PosableStateBase* pose = drawing ? drawing->getPosable() : nullptr)
        pose->applyTransforms(context);
}

void DXF_layer::DrawLowRes(float detail, const DrawContext& context)
{
    DrawStateScope state(context);
    glPushMatrix();
    glLoadIdentity();
    applyDrawingTransform(context);
    glColor3fv(rgb);
    state.pointSize(10.0f);
    glBegin(GL_POINTS);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glEnd();
    if (!batch.isMade()) batch.make(*this, rgb);
    batch.draw(context, [&](SimpleObject* piece) {
        beforePiece();
        piece->Draw(detail, context);
    });
    glPopMatrix();
}

int DXF_layer::DrawHighRes(int pass, const DrawContext& context)
{
    // In the drawing's frame, as in the fast pass.
    glPushMatrix();
    glLoadIdentity();
    applyDrawingTransform(context);
    glColor3fv(rgb);
    const int done = SimpleObjectCollection::DrawHighRes(pass, context);
    glPopMatrix();
    return done;
}

void DXF_layer::beforePiece() { glColor3fv(rgb); }
