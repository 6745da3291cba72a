#ifndef KYRX_SCENE_VIEWPOINTNODE_H
#define KYRX_SCENE_VIEWPOINTNODE_H

#include "kyrx/scene/BindableNode.h"

#include "kyrx/Time.h"
#include "kyrx/math/Point.h"
#include "kyrx/math/Rotation.h"

namespace kyrx {

/// Where the viewer stands (position), where it looks (orientation: the
/// identity looks along -z with y up) and the centre it turns about.
/// Every setter stamps the modification time, which views compare to
/// tell when to redraw.
class ViewpointNode : public BindableNode {
public:
    ViewpointNode();
    ~ViewpointNode() override;

    Rotation<float> const& get_orientation() const { return orientation; }
    Point<double> const& get_position() const { return position; }
    Point<float> const& get_centerOfRotation() const { return centerOfRotation; }

    void set_orientation(Rotation<float> const& value);
    void set_position(Point<double> const& value);
    void set_centerOfRotation(Point<float> const& value);

    Time getModificationTime() const { return modificationTime; }

private:
    Time modificationTime;
    Point<float> centerOfRotation;
    Rotation<float> orientation;
    Point<double> position;
};

} // namespace kyrx

#endif
