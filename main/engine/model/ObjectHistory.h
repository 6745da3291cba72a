#ifndef KYRX_ENGINE_OBJECTHISTORY_H
#define KYRX_ENGINE_OBJECTHISTORY_H

#include "engine/model/TimeLine.h"
#include "engine/pose/OrientationInfo.h"
#include "kyrx/math/Color.h"
#include "kyrx/math/Point.h"

#include <memory>
#include <sstream>
#include <string>

class DrawContext;
class Object;
template <class Owner>
class CommandTable;
struct CommandWords;
class PoseSnapshotNode;
class Polyline;
struct Tcl_Interp;

/// The recorded track of one scene object through time: a time line of pose
/// snapshots (position, orientation and scale at a time) whose positions
/// form the polyline drawn as the object's path. It is read at the scene
/// time plus its time offset: linearly between the samples around that
/// time, angles along the shorter arc; outside the samples it has nothing.
/// Its line is made when the path is first drawn, described or coloured.
class ObjectHistory : public TimeLine {
public:
    explicit ObjectHistory(Object* object);
    /// Deletes every snapshot.
    ~ObjectHistory() override;

    /// A snapshot at t; at the last sample's time it moves that sample
    /// instead and answers null (node is then not taken). A snapshot that
    /// is not oriented holds a position without an orientation of its own.
    TimeSequenceNode* insert(double t, PoseSnapshotNode* node, double x, double y, double z, const OrientationInfo& o,
                             double scale, bool oriented = true);
    /// The same with a new snapshot (deleted when it is not taken).
    TimeSequenceNode* insert(double t, double x, double y, double z, const OrientationInfo& o, float scale,
                             bool oriented = true);
    /// The orientation of the snapshot at the cursor, or null.
    OrientationInfo* getOrientation();
    /// The pose at t + the time offset and the snapshot at or before it;
    /// null when the history has nothing there.
    PoseSnapshotNode* getPositionOrientation(double t, double& fraction, PoseSnapshotNode*& next,
                                             kyrx::Point<double>& position, OrientationInfo& o, double& scale);
    bool getPositionOrientation(double t, kyrx::Point<double>& position, OrientationInfo& o, double& scale);
    /// The heading (degrees, 0 along +y and 90 along +x) of the track at
    /// t + the time offset: of the step between the samples around it, or,
    /// on a sample, of the step that leads to it (the one that leaves the
    /// first). False where the track has no such step or does not move.
    bool headingAlongTrack(double t, double& heading);

    /// Draws the path when visible: the section between the show offsets
    /// around the time (a zero offset: from the first or to the last sample).
    void Draw(double t, float detail, const DrawContext& context);
    /// The path words: visible, start, end, timeOffset (one value each),
    /// color and highlightColor (r g b a). Each sets when given its values
    /// and answers the current value; any other word is an error with an
    /// empty result.
    int perform(int argc, const char** argv, Tcl_Interp* interp);
    static const CommandTable<ObjectHistory>& pathWords();
    void getHtmlInfo(std::stringstream& out, short level);

    void setVisible(bool flag) { visible = flag; }
    bool isVisible() const { return visible; }
    void setStartShow(double t) { offsetsMade().startShow = t; }
    void setEndShow(double t) { offsetsMade().endShow = t; }
    void setStartHighlight(double t) { offsetsMade().startHighlight = t; }
    void setEndHighlight(double t) { offsetsMade().endHighlight = t; }
    double getStartShow() const { return offset(&Offsets::startShow); }
    double getEndShow() const { return offset(&Offsets::endShow); }
    double getStartHighlight() const { return offset(&Offsets::startHighlight); }
    double getEndHighlight() const { return offset(&Offsets::endHighlight); }
    double getTimeOffset() const { return offset(&Offsets::timeOffset); }
    void setTimeOffset(double seconds) { offsetsMade().timeOffset = seconds; }
    /// The path colours (the line's): red, green and blue, the alpha kept.
    void setColor(const float rgb[3]);
    void setHighlightColor(const float rgb[3]);
    const kyrx::Color& getColor() const;
    const kyrx::Color& getHighlightColor() const;
    std::size_t size() const;

protected:
    /// The path is drawn as a line, not as a tube.
    void prepareOwnLine(Polyline& made) override;

private:
    /// The offsets of the path (seconds): of its shown and highlighted
    /// sections around the time, and of the time it is read at. Made when
    /// one is first set: all are 0 without.
    struct Offsets {
        double startShow = 0.0;
        double endShow = 0.0;
        double startHighlight = 0.0;
        double endHighlight = 0.0;
        double timeOffset = 0.0;
    };
    Offsets& offsetsMade()
    {
        if (!offsets) offsets.reset(new Offsets);
        return *offsets;
    }
    double offset(double Offsets::*which) const { return offsets ? (*offsets).*which : 0.0; }

    /// Answers the text; a change is shown in the views.
    int pathAnswer(const CommandWords& words, const std::string& text, bool changed);
    int offsetWord(const CommandWords& words, double Offsets::*which);
    int colorWord(const CommandWords& words, bool path);
    /// Gives the last sample (there is one) the orientation and scale.
    void turnLast(const OrientationInfo& o, float scale, bool oriented);

    // (Packed into the end of the time line.)
    bool visible;
    std::unique_ptr<Offsets> offsets;
    Object* object;
};

#endif
