#include "engine/pose/ObjectPoseState.h"

#include "engine/pose/ViewQueries.h"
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

kyrx::Vector<double, 3> ObjectPoseState::drawTranslation(ViewManager* view)
{
    kyrx::Vector<double, 3> t = current.position;
    if (view)
        t = t - ViewQueries::installed().referencePoint(view);
    return t;
}

kyrx::Vector<double, 3> ObjectPoseState::drawScale(ViewManager* view)
{
    double s = current.scale;
    double m = getMinimumPixelsPerMeter();
    if (m > 0 && view) {
        double pixel = ViewQueries::installed().pixelSizeAt(view, current.position);
        if (pixel > 1 / m)
            s = s * pixel * m;
    }
    double sz = s;
    if (ignoreExaggeration && view && ViewQueries::installed().heightExaggeration(view) != 0)
        sz = s / ViewQueries::installed().heightExaggeration(view);
    return kyrx::Vector<double, 3>(s, s, sz);
}

void ObjectPoseState::applyTransforms(ViewManager* view)
{
    kyrx::glo::Translate(drawTranslation(view));
    kyrx::Vector<double, 3> s = drawScale(view);
    glScaled(s[0], s[1], s[2]);
    const OrientationInfo& o = current.orientation;
    switch (o.type) {
    case OrientationInfo::YawPitchRoll:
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
        if (std::fabs(angle) > 0)
            glRotated(angle, o.axis[0], o.axis[1], o.axis[2]);
        break;
    }
    }
}
