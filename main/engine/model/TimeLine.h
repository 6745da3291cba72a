#ifndef KYRX_ENGINE_TIMELINE_H
#define KYRX_ENGINE_TIMELINE_H

#include "engine/pose/PosableWrapperList.h"
#include "engine/pose/PosableWrapperSupport.h"
#include "engine/pose/TimeSequence.h"
#include "kyrx/math/Point.h"

#include <memory>
#include <sstream>

class DrawContext;
class Polyline;
class PoseSnapshotNode;
class TimeLineNode;
struct LineNodeType;

/// A time sequence whose samples (TimeLineNodes) keep their positions in
/// the nodes of a line, in the same order: the line draws the positions,
/// the time line interpolates them in time. Pose wrappers can stand on a
/// sample by its number (from 1) and move it, since the time line is a
/// wrapper support; it keeps one wrapper list for all of them.
/// A time line may make its own line only when the line is first needed
/// (drawn, described, asked for). Its samples are then pose snapshots, each
/// one block with its sequence node, which keep their positions until the
/// line is made and gets a node for each.
class TimeLine : public PosableWrapperSupport, public TimeSequence {
public:
    /// With no line, makes one of its own (size 0.02) and deletes it with
    /// itself; the program must have installed how lines are made.
    explicit TimeLine(Polyline* line);
    /// Deletes every sample.
    ~TimeLine() override;

    /// A sample at t; a time equal to the last sample's moves that sample
    /// instead and answers null (node is then not taken).
    TimeSequenceNode* insert(double t, TimeLineNode* node, double x, double y, double z);
    TimeSequenceNode* insert(double t, double x, double y, double z);
    /// For a line that reads its vertices with times: inserts a sample at t
    /// and answers its line node; previous becomes the line node before it.
    LineNodeType* insertFromLine(double t, const kyrx::Point<double>& p, LineNodeType*& previous,
                                 LineNodeType* lineNode);
    /// Takes the sample's line node out of the line (the sample stays).
    void removeFromLine(TimeSequenceNode* node);

    /// The position at the cursor, or the invalid point.
    kyrx::Point<double> getPosition();
    /// The position at t, linear between the samples around it; false
    /// outside the samples.
    bool getPosition(double t, kyrx::Point<double>& out);
    TimeLineNode* getPosition(double t, double& fraction, TimeLineNode*& next, kyrx::Point<double>& out);
    /// Draws the part of the line between the samples at t0 and t1.
    void DrawLowResSection(float detail, const DrawContext& context, double t0, double t1);

    /// The payload of the i-th sample, counting from 1, or null; walks on
    /// from the sample reached last.
    TimeLineNode* indexNodeAt(int i);
    void resetIndexedNode();

    bool indexContentsModifiable(PosableStateWrapper* wrapper) override;
    void wrapperChangedValue(PosableStateWrapper* wrapper, long& mask) override;
    void updateWrapper(PosableStateWrapper* wrapper, long& mask) override;
    PosableWrapperList* findWrapperNode(PosableStateWrapper* wrapper, unsigned char existingOnly,
                                        unsigned char anyIndex) override;

    void getHtmlInfo(std::stringstream& out, short level);

    /// The line, made now when it waits.
    Polyline* getLine() { return lineMade(); }
    /// Whether the line exists (one that waits does not yet).
    bool hasLine() const { return line != nullptr; }
    /// The position of a snapshot of a time line whose line is made when
    /// needed, whether that line waits or not; null for a sample taken out
    /// of the line.
    static const kyrx::Point<double>* positionOf(const PoseSnapshotNode* sample);
    void* getLastUpdatedPayload() const { return wrappers ? wrappers->lastUpdatedPayload : nullptr; }
    int getLastUpdatedIndex() const { return wrappers ? wrappers->lastUpdatedIndex : -1; }

protected:
    /// A time line whose own line is made when first needed; its samples
    /// are pose snapshots.
    struct LineWhenNeeded {};
    explicit TimeLine(LineWhenNeeded);
    /// The line, made now (and given the nodes so far) when it waits.
    Polyline* lineMade();
    /// What the owner sets on its own line as it is made, before the
    /// samples' nodes join it.
    virtual void prepareOwnLine(Polyline& made);
    /// Moves the last sample (there is one) to the point: what a sample at
    /// its time does.
    void moveLast(double x, double y, double z);
    void forgetNode(TimeSequenceNode* node) override;
    void releaseNode(TimeSequenceNode* node) override;
    static LineNodeType* lineNodeOf(void* payload);
    /// The position of a sample, null when it has none (taken out of the
    /// line).
    kyrx::Point<double>* positionAt(void* payload) const;

    // (The fields are ordered so that they pack without holes.)
    Polyline* line;
    TimeSequenceNode* indexedNode;

private:
    /// What the wrappers standing on samples share: their list, and the
    /// sample the last update found (its number, -1 for none); made when
    /// the first wrapper stands on a sample.
    struct Wrappers {
        PosableWrapperList list;
        void* lastUpdatedPayload = nullptr;
        int lastUpdatedIndex = -1;
    };
    Wrappers& wrappersMade();

    std::unique_ptr<Wrappers> wrappers;
    /// While the line waits: where it would sit (the first sample's
    /// position, then the start of its first segment; invalid before any
    /// sample).
    kyrx::Point<double> waitingOrigin = kyrx::Point<double>::Invalid();

protected:
    int indexedPosition;

private:
    /// Makes the line of its own (size 0.02, not picked on its own).
    void makeOwnLine();
    TimeSequenceNode* insertWhileLineWaits(double t, TimeLineNode* node, double x, double y, double z);
    /// The sequence node of a new sample: a snapshot's own, or a new one.
    TimeSequenceNode* sequenceNodeFor(double t, TimeLineNode* node);
    /// A new sample of this time line's kind.
    TimeLineNode* newSample() const;

    /// Whether two samples or more are in the line (while it waits).
    bool twoInLine() const;

    /// While the line waits: whether it has its first segment.
    bool waitingSegment = false;
    bool ownsLine;
    /// Whether the samples are pose snapshots (the line made when needed).
    bool snapshots = false;
};

#endif
