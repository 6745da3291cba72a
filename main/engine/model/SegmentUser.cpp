/*
 * Makes segments that share one object's colours and radii, with their points kept relative to its
 * position.
 */
#include "engine/model/SegmentUser.h"

#include "engine/model/Segment.h"

SegmentUser::SegmentUser()
    : SimpleObjectCollection(1, 0x201), startColor(std::make_shared<kyrx::Color>(1, 1, 1, 1)),
      endColor(std::make_shared<kyrx::Color>(1, 1, 1, 1)), startWidth(1.0f), startHeight(1.0f), endWidth(1.0f),
      endHeight(1.0f)
{
}

SegmentUser::~SegmentUser() = default;

Segment* SegmentUser::newSegment()
{
    Segment* segment = new Segment;
    segment->setColor(startColor, endColor);
    // The segment keeps these addresses, not the values, so it must not draw once this object is
    // gone.
    segment->setScales(&startWidth, &startHeight, &endWidth, &endHeight);
    addObject(segment);
    return segment;
}

Segment* SegmentUser::newSegment(const kyrx::Point<double>& start, const kyrx::Point<double>& end)
{
    if (IsEmpty()) SetPosition(start);
    Segment* segment = newSegment();
    const kyrx::Point<double> p = GetPosition();
    // Subtracting in double before narrowing to float keeps small differences between points far
    // from the origin.
    segment->setPositions(kyrx::Point<float>(start - p), kyrx::Point<float>(end - p));
    return segment;
}
