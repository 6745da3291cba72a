/*
 * Turns the current pose into GL matrix calls: translation, then scale, then rotation, so a vertex
 * is rotated first, then scaled, then moved. The two helpers supply the translation and scale, and
 * without a view they return the plain position and scale.
 */
#include "engine/pose/ObjectPoseState.h"

#include "engine/draw/DrawContext.h"
#include "kyrx/glo/Immediate.h"

#include <cmath>

ObjectPoseState::ObjectPoseState(PosableStateUser* user, std::string name, OrientationInfo::Type type)
    : PosableStateBase(user, name), PoseState(user, name, type), ignoreExaggeration(false)
{
}

ObjectPoseState::ObjectPoseState(PosableStateBase* existing, unsigned char takeOver)
    : PosableStateBase(existing), PoseState(existing), ignoreExaggeration(false)
{
    if (takeOver && existing)
        replace(existing);
}

ObjectPoseState::~ObjectPoseState() = default;

kyrx::Vector<double, 3> ObjectPoseState::drawTranslation(const DrawContext& context)
{
    kyrx::Vector<double, 3> t = current.position;
    if (context.hasView())
        t = t - context.referencePoint();
    return t;
}

kyrx::Vector<double, 3> ObjectPoseState::drawScale(const DrawContext& context)
{
    double s = current.scale;
    double m = getMinimumPixelsPerMeter();
    if (m > 0 && context.hasView()) {
        double pixel = context.pixelSizeAt(current.position);
        // The factor is exactly 1 at the threshold, so the size does not jump there. With m = 20
        // the threshold is 0.05; a pixel size of 0.1 gives 0.1 * 20, twice the scale.
        if (pixel > 1 / m)
            s = s * pixel * m;
    }
    double sz = s;
    // The scale is applied after the rotation, so this divides along the z axis of the
    // surroundings, however the object is turned.
    if (ignoreExaggeration && context.hasView() && context.heightExaggeration() != 0)
        sz = s / context.heightExaggeration();
    return kyrx::Vector<double, 3>(s, s, sz);
}

void ObjectPoseState::applyTransforms(const DrawContext& context)
{
    kyrx::glo::Translate(drawTranslation(context));
    kyrx::Vector<double, 3> s = drawScale(context);
    glScaled(s[0], s[1], s[2]);
    const OrientationInfo& o = current.orientation;
    switch (o.type) {
    case OrientationInfo::YawPitchRoll:
        // GL applies the last call first: roll, then pitch, then heading. Heading is negated
        // because it runs clockwise from +y, while a positive turn about z runs counterclockwise.
        glRotated(-o.axis[1], 0, 0, 1);
        glRotated(-o.axis[0], 1, 0, 0);
        glRotated(o.axis[2], 0, 1, 0);
        break;
    case OrientationInfo::PseudoQuaternion:
        glRotated(o.magnitude, o.axis[0], o.axis[1], o.axis[2]);
        break;
    case OrientationInfo::Quaternion: {
        // Scalar part and vector part of a unit quaternion: the same
        // rotation as an angle about an axis.
        double w = std::max(-1.0, std::min(1.0, o.magnitude));
        double angle = 2 * std::acos(w) * 180 / M_PI;
        // A scalar part of 1 gives angle 0, where the vector part is zero and names no axis.
        if (std::fabs(angle) > 0)
            glRotated(angle, o.axis[0], o.axis[1], o.axis[2]);
        break;
    }
    }
}
