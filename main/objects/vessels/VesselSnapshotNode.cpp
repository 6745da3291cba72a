/*
 * Collects what was reported around one fix and writes it as a line of fixed-width columns. The
 * setters may come in any order; values not set keep their zero defaults. writeDataHeader names
 * the columns in writeData's order, so the two must change together.
 */
#include "objects/vessels/VesselSnapshotNode.h"

#include "utilities/CLocale.h"

#include <cmath>
#include <string>

VesselSnapshotNode::~VesselSnapshotNode() = default;

void VesselSnapshotNode::setRudder(float angle, const float* offset)
{
    // Made on first use. getRudderOrientation shares this object, so a later angle shows through
    // pointers already handed out.
    if (!rudderOrientation) rudderOrientation = std::make_shared<OrientationInfo>();
    rudderOrientation->axis[1] = angle;
    // A null offset keeps the previous one.
    if (offset)
        for (int i = 0; i < 3; ++i) rudderOffset[i] = offset[i];
}

void VesselSnapshotNode::setDepthSounder(float depth, const float* offset)
{
    sounderDepth = depth;
    if (offset)
        for (int i = 0; i < 3; ++i) sounderOffset[i] = offset[i];
}

void VesselSnapshotNode::setCourseAndSpeed(float c, float s)
{
    course = c;
    speed = s;
}

void VesselSnapshotNode::setCrosstrackError(float x, float y, float change)
{
    crosstrackErrorX = x;
    crosstrackErrorY = y;
    crosstrackError = std::sqrt(x * x + y * y);
    headingChange = change;
}

bool VesselSnapshotNode::writeData(double t, std::FILE* file) const
{
    if (!file) return false;
    const double yaw = rudderOrientation ? rudderOrientation->axis[1] : 0.0;
    const std::string line = formatC("%13.2f %7.3f %7.3f %8.3f %8.3f %8.3f %10.3f %10.3f %10.3f %7.2f %7.2f\n", t,
                                     course, speed, crosstrackError, crosstrackErrorX, crosstrackErrorY, position[0],
                                     position[1], position[2], yaw, headingChange);
    const bool written = std::fwrite(line.data(), 1, line.size(), file) == line.size();
    // The flush is tested first, so it runs even after a short write.
    return std::fflush(file) == 0 && written;
}

bool VesselSnapshotNode::writeDataHeader(std::FILE* file)
{
    if (!file) return false;
    static const char header[] =
        "time          cog       sog   XTE      XTEx     XTEy       X          Y          Z        Yaw     dHeading\n";
    const bool written = std::fputs(header, file) >= 0;
    return std::fflush(file) == 0 && written;
}
