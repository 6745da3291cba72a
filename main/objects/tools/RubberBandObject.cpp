/*
 * Keeps a box between two corner poses, draws its four walls and lets the corners be dragged by
 * their handles. A wrapper's new position comes in through wrapperChangedValue, is corrected by
 * constrain, stored in the corner's pose and, if it was corrected, written back to the wrapper;
 * updateWrapper carries values the other way. DrawLowRes works relative to corner 0 and gives the
 * handles the pick names 0 and 1. pickAction turns picked names into activeCorner, which the next
 * drawing uses to tell the handles apart.
 */
#include "objects/tools/RubberBandObject.h"

#include "engine/draw/DrawStateScope.h"
#include "engine/event/InputMediator.h"
#include "engine/input/PointHandle.h"
#include "engine/model/ObjectType.h"
#include "engine/pose/PosableStateBase.h"
#include "engine/pose/PosableStateInfo.h"
#include "engine/pose/PosableStateWrapper.h"
#include "engine/pose/TranslatableState.h"
#include "engine/window/Window3D.h"

#include <GL/gl.h>

#include <cmath>

namespace {

// The index is written to corner even when it is neither 0 nor 1, so use corner only after a true
// result. A null wrapper gives false and leaves corner as it was.
bool cornerIndex(PosableStateWrapper* wrapper, int& corner)
{
    if (!wrapper)
        return false;
    corner = wrapper->getIntegerIndex(0);
    return corner == 0 || corner == 1;
}

} // namespace

RubberBandObject::RubberBandObject()
    : Object(1, 0x201), corner1(nullptr), activeCorner(-1), validRange{0, 0, 0, 0}, gridSpacing(0),
      heightDifference(0), rangeSet(false), keepPointsOnTop(false)
{
    corner1 = new TranslatableState(this, "");
    takeStartingFlags(RubberBandObject::startingFlags());
    pickableWhenSelected = 1;
    allowBaseExternalEdit = 0;
    SetTypeAndVersion("RUBBERBAND_OBJECT", 1, 0);
}

RubberBandObject::~RubberBandObject()
{
    // The wrappers stand for the corner poses, so they are released while corner1 still exists.
    wrappers.releaseAll();
    delete corner1;
    corner1 = nullptr;
}

void RubberBandObject::registerType()
{
    ObjectType<RubberBandObject>::registerAs("RubberBandObject", "rubberband", defaultContextMenu);
}

ObjectRegistrationEntry* RubberBandObject::getRegistrationEntry() { return ObjectType<RubberBandObject>::entry(); }

PosableStateBase* RubberBandObject::cornerPose(int corner)
{
    // Every index other than 0 means corner 1; there is no range check here. The object's own pose
    // may be null, which is why the callers test the result.
    return corner == 0 ? posable : static_cast<PosableStateBase*>(corner1);
}

void RubberBandObject::setValidRange(float minX, float maxX, float minY, float maxY, float spacing)
{
    validRange[0] = minX;
    validRange[1] = maxX;
    validRange[2] = minY;
    validRange[3] = maxY;
    // The test looks at the stored spacing, not the new one: after 5, a call with 10 stores 10,
    // but after -1 a call with 10 keeps -1. The limits are replaced in either case, and corners
    // already placed are not moved.
    if (gridSpacing >= 0)
        gridSpacing = spacing;
    rangeSet = true;
}

void RubberBandObject::setKeepPointsOnTop(unsigned char on)
{
    // Switching on twice must not measure the height again, so an unchanged setting ends here.
    if ((on != 0) == keepPointsOnTop)
        return;
    keepPointsOnTop = on != 0;
    // A signed difference: corner 0 at height 2 and corner 1 at height 7 give 5, which DrawLowRes
    // uses to lift the handle of corner 0. Zero puts that handle back on its corner.
    heightDifference = keepPointsOnTop ? static_cast<float>(getCorner(1)[2] - getCorner(0)[2]) : 0.0f;
}

void RubberBandObject::setCorner(int corner, float x, float y, float z)
{
    // The position goes straight to the pose without passing constrain, so the caller may place a
    // corner outside the valid range.
    if (PosableStateBase* pose = cornerPose(corner))
        pose->setPosition(x, y, z, PoseMask::CurrentPosition);
}

kyrx::Point<double> RubberBandObject::getCorner(int corner)
{
    PosableStateBase* pose = cornerPose(corner);
    return pose ? pose->getPosition(PoseMask::CurrentPosition) : kyrx::Point<double>(0, 0, 0);
}

kyrx::Point<double> RubberBandObject::constrain(const kyrx::Point<double>& p) const
{
    kyrx::Point<double> q = p;
    if (!rangeSet)
        return q;
    // Only x and y are treated. With limits 0 to 10 and spacing 4, 9 snaps to 8, while 10 snaps to
    // 12 and is then clamped to 10. Snapping has to come first so that the result stays within the
    // limits, even though a limit itself may lie off the grid.
    for (int axis = 0; axis < 2; ++axis) {
        const double low = validRange[2 * axis], high = validRange[2 * axis + 1];
        double v = q[axis];
        // The grid starts at the lower limit, not at zero. A spacing of zero or below means
        // clamping alone.
        if (gridSpacing > 0) {
            const int n = static_cast<int>(std::floor((v - low) / gridSpacing + 0.5));
            v = low + n * static_cast<double>(gridSpacing);
        }
        if (low > v)
            v = low;
        else if (v > high)
            v = high;
        q[axis] = v;
    }
    return q;
}

bool RubberBandObject::indexContentsModifiable(PosableStateWrapper* wrapper)
{
    int corner = 0;
    return cornerIndex(wrapper, corner);
}

void RubberBandObject::wrapperChangedValue(PosableStateWrapper* wrapper, long& mask)
{
    int corner = 0;
    if (!cornerIndex(wrapper, corner)) {
        mask = 0;
        return;
    }
    const kyrx::Point<double> wanted = wrapper->getPosition(mask);
    const kyrx::Point<double> q = constrain(wanted);
    // Exact comparison is right here, since constrain hands back the same number when nothing had
    // to be corrected. It never changes z, so z is not compared.
    const bool corrected = q[0] != wanted[0] || q[1] != wanted[1];
    if (PosableStateBase* pose = cornerPose(corner))
        pose->setPosition(q, mask);
    if (corrected) {
        wrapper->beginLocalSet();
        wrapper->setPosition(q, mask);
        wrapper->endLocalSet();
    }
    if (keepPointsOnTop)
        heightDifference = static_cast<float>(getCorner(1)[2] - getCorner(0)[2]);
}

void RubberBandObject::updateWrapper(PosableStateWrapper* wrapper, long& mask)
{
    if (!wrapper)
        return;
    // After an index change the wrapper stands for another corner, so the position is added to the
    // mask even if it did not move. Otherwise only the position bit is kept.
    if (mask & PoseMask::IndexChange)
        mask |= PoseMask::CurrentPosition;
    else
        mask &= PoseMask::CurrentPosition;
    int corner = 0;
    if (!cornerIndex(wrapper, corner)) {
        mask = 0;
        return;
    }
    wrapper->beginLocalSet();
    wrapper->setPosition(getCorner(corner), mask);
    wrapper->endLocalSet();
}

PosableWrapperList* RubberBandObject::findWrapperNode(PosableStateWrapper* wrapper, unsigned char, unsigned char)
{
    // Both corners share one list, so neither the wrapper's index nor the two flags matter.
    return wrapper ? &wrappers : nullptr;
}

void RubberBandObject::DrawLowRes(float, const DrawContext& context)
{
    const kyrx::Point<double> c0 = getCorner(0), c1 = getCorner(1);
    const float dx = static_cast<float>(c1[0] - c0[0]), dy = static_cast<float>(c1[1] - c0[1]),
                dz = static_cast<float>(c1[2] - c0[2]);
    if (!isVisible(context))
        return;
    DrawStateScope state(context);
    state.disable(GL_LIGHTING);
    state.lineWidth(1);
    // In a picking pass the matrix is left as the caller set it. This test has to match the one
    // before glPopMatrix, or the matrix stack loses its balance.
    if (!picking) {
        glPushMatrix();
        glLoadIdentity();
        if (posable)
            posable->applyTransforms(context);
    }
    // Once the band is selected, a picking pass leaves out the walls so that they cannot be hit
    // instead of the handles.
    if (!(selected && picking)) {
        glColor3f(0.9f, 0.8f, 0.4f);
        glBegin(GL_QUAD_STRIP);
        // Five corners of two vertices each make four walls; the last corner repeats the first to
        // close the band.
        const float corners[5][2] = {{0, 0}, {0, dy}, {dx, dy}, {dx, 0}, {0, 0}};
        for (const auto& c : corners) {
            glVertex3f(c[0], c[1], 0);
            glVertex3f(c[0], c[1], dz);
        }
        glEnd();
    }
    if (selected && pointHandle) {
        if (picking)
            glLoadName(0);
        pointHandle->drawIn(context, kyrx::Point<double>(0, 0, heightDifference), activeCorner == 0 ? 1 : 2, 1, 5.0f);
        if (picking)
            glLoadName(1);
        pointHandle->drawIn(context, kyrx::Point<double>(dx, dy, dz), activeCorner == 1 ? 1 : 2, 1, 5.0f);
    }
    if (!picking)
        glPopMatrix();
}

int RubberBandObject::pickAction(unsigned short action, InputInfo* info, unsigned* names, int count)
{
    auto announce = [this]() {
        // The corner is no address: the event carries the band's pose only.
        if (highLevelEventMediator)
            highLevelEventMediator->Trigger(objectSelectedEvent(), static_cast<Addressable*>(posable), nullptr);
    };
    if (action == 1 && !selected) {
        setSelectedObject(this, 0);
        if (editable)
            activeCorner = names && names[0] >= 1 ? static_cast<int>(names[1]) : 0;
        announce();
        return 1;
    }
    if (action == 2 && editable) {
        // names[0] counts the names that follow, so names[2] may be read only when it is above 1.
        // With fewer names the active corner stays as it was.
        if (names && names[0] > 1)
            activeCorner = static_cast<int>(names[2]);
        announce();
        return Object::pickAction(action, info, names, count);
    }
    return Object::pickAction(action, info, names, count);
}
