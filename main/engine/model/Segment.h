#ifndef KYRX_ENGINE_SEGMENT_H
#define KYRX_ENGINE_SEGMENT_H

#include "engine/model/SimpleObject.h"
#include "kyrx/math/Color.h"
#include "kyrx/math/Point.h"

#include <memory>

/// The piece of a path between two points: always a line in its two
/// colours, and below half detail reduction also a tube of elliptic
/// cross-section with optional caps. Colours and radii are shared with
/// whoever made the segment, so that one change restyles many segments.
class Segment : public SimpleObject {
public:
    enum SegmentCapType : unsigned char { NoCap = 0,
                                          FlatCap = 1,
                                          RoundedCap = 2 };

    /// Points on the unit ring: sin and cos of i × 6°, entry 59 repeating entry 0.
    static const int ringSize = 60;
    /// Latitudes of the rounded cap, 9° apart from 0° to 81°.
    static const int capLatitudes = 10;

    Segment();
    ~Segment() override;

    void setPositions(const kyrx::Point<float>& start, const kyrx::Point<float>& end);
    /// Each non-empty colour replaces the one at that end (shared, not copied).
    void setColor(std::shared_ptr<kyrx::Color>& start, std::shared_ptr<kyrx::Color>& end);
    void setCapTypes(SegmentCapType start, SegmentCapType end);
    /// Each non-null pointer replaces the radius pointer at that end.
    void setScales(float* startWidth, float* startHeight, float* endWidth, float* endHeight);

    void Draw(float detail, const DrawContext& context) override;
    /// The start or end point as a vertex in the given colour (four floats),
    /// or in that end's colour; inside the caller's begin and end.
    void DrawStartPoint(const DrawContext& context, const float* rgba);
    void DrawEndPoint(const DrawContext& context, const float* rgba);
    void DrawPoints(const DrawContext& context, const float* startRgba, const float* endRgba);

    const kyrx::Point<float>& getStart() const { return start; }
    const kyrx::Point<float>& getEnd() const { return end; }
    float getLength() const { return length; }
    float getHeading() const { return heading; }
    float getPitch() const { return pitch; }
    SegmentCapType getStartCap() const { return startCap; }
    SegmentCapType getEndCap() const { return endCap; }
    const std::shared_ptr<kyrx::Color>& getStartColor() const { return startColor; }
    const std::shared_ptr<kyrx::Color>& getEndColor() const { return endColor; }
    float* getStartWidth() const { return startWidth; }
    float* getStartHeight() const { return startHeight; }
    float* getEndWidth() const { return endWidth; }
    float* getEndHeight() const { return endHeight; }

    /// The ring step at a detail: 1 at full detail, at most 9.
    static int ringStep(float detail);
    static const float (*getCircle())[3] { return circle; }
    static const float (*getCap())[3] { return cap; }

private:
    void calculateTransforms();
    /// Draws a cap of the type at the origin of the current frame.
    static void drawCap(float detail, SegmentCapType type, const float* w, const float* h);
    /// The rounded cap of radii w and h (and r, the smaller, towards the
    /// pole) in one drawing call.
    static void drawRoundedCap(int step, int latitudeStep, float w, float h, float r);
    static void buildTables();

    kyrx::Point<float> start;
    kyrx::Point<float> end;
    SegmentCapType startCap;
    SegmentCapType endCap;
    float length;
    float heading;
    float pitch;
    std::shared_ptr<kyrx::Color> startColor;
    std::shared_ptr<kyrx::Color> endColor;
    float* startWidth;
    float* startHeight;
    float* endWidth;
    float* endHeight;

    static float circle[ringSize][3];
    static float cap[ringSize * capLatitudes][3];
    static bool tablesBuilt;
};

#endif
