#ifndef KYRX_ENGINE_OBJECTHISTORY_H
#define KYRX_ENGINE_OBJECTHISTORY_H

#include "engine/pose/OrientationInfo.h"
#include "math/Point.h"

#include <map>
#include <sstream>

class Object;
class Window3D;
struct Tcl_Interp;

/// The timed samples of position and orientation that move an object
/// through time, and the path they draw. Samples are kept in time order;
/// between two samples the position is interpolated linearly and the
/// orientation taken from the earlier one; before the first and after the
/// last sample the nearest sample answers.
class ObjectHistory {
public:
    struct Sample {
        kyrx::Point<double> position;
        OrientationInfo orientation;
        float aboveGround;
    };

    explicit ObjectHistory(Object* object);

    /// Adds a sample; a second sample at the same time replaces the first.
    void insert(double time, double x, double y, double z, const OrientationInfo& orientation,
                float aboveGround);
    /// The sample at the time: false when there are no samples.
    bool getPositionOrientation(double time, kyrx::Point<double>& position, OrientationInfo& orientation,
                                float& aboveGround) const;
    std::size_t size() const { return samples.size(); }
    double getStartTime() const;
    double getEndTime() const;

    double getTimeOffset() const { return timeOffset; }
    void setTimeOffset(double seconds) { timeOffset = seconds; }
    void setVisible(bool flag) { visible = flag; }
    bool isVisible() const { return visible; }
    /// Seconds before (start) and after (end) the drawn time within which
    /// the path is drawn (0: from the first or to the last sample), and the
    /// part of it drawn in the highlight colour.
    void setStartShow(double t) { startShow = t; }
    void setEndShow(double t) { endShow = t; }
    void setStartHighlight(double t) { startHighlight = t; }
    void setEndHighlight(double t) { endHighlight = t; }
    double getStartShow() const { return startShow; }
    double getEndShow() const { return endShow; }
    double getStartHighlight() const { return startHighlight; }
    double getEndHighlight() const { return endHighlight; }
    /// The path colours; setting red, green and blue keeps the alpha.
    void setColor(const float rgb[3]);
    void setHighlightColor(const float rgb[3]);
    /// Red, green, blue and alpha.
    const float* getColor() const { return color; }
    const float* getHighlightColor() const { return highlightColor; }

    /// The path words: visible, start, end, timeOffset (one value each),
    /// color and highlightColor (r g b a). Each sets when given its values
    /// and answers the current value; any other word is an error with an
    /// empty result.
    int perform(int argc, const char** argv, Tcl_Interp* interp);

    /// Draws the path around the time, in the coordinates of the samples.
    void Draw(double time, float detail, Window3D* window);
    void getHtmlInfo(std::stringstream& out, short level);

private:
    Object* object;
    std::map<double, Sample> samples;
    double timeOffset;
    bool visible;
    double startShow;
    double endShow;
    double startHighlight;
    double endHighlight;
    float color[4];
    float highlightColor[4];
};

#endif
