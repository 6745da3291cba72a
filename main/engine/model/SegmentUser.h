#ifndef KYRX_ENGINE_SEGMENTUSER_H
#define KYRX_ENGINE_SEGMENTUSER_H

#include "engine/model/SimpleObjectCollection.h"
#include "kyrx/math/Color.h"
#include "kyrx/math/Point.h"

#include <memory>

class Segment;

/// A simple-drawable collection of segments that share its two colours and
/// four radii: restyling the user restyles every segment it made.
class SegmentUser : public SimpleObjectCollection {
public:
    SegmentUser();
    ~SegmentUser() override;

    /// A new segment in the shared colours and radii, added to the pieces.
    Segment* newSegment();
    /// The same between two scene points: the first segment places the
    /// object at start; the points are kept relative to the object.
    Segment* newSegment(const kyrx::Point<double>& start, const kyrx::Point<double>& end);

    const std::shared_ptr<kyrx::Color>& getStartColor() const { return startColor; }
    const std::shared_ptr<kyrx::Color>& getEndColor() const { return endColor; }
    float getStartWidth() const { return startWidth; }
    float getStartHeight() const { return startHeight; }
    float getEndWidth() const { return endWidth; }
    float getEndHeight() const { return endHeight; }

protected:
    std::shared_ptr<kyrx::Color> startColor;
    std::shared_ptr<kyrx::Color> endColor;
    float startWidth;
    float startHeight;
    float endWidth;
    float endHeight;
};

#endif
