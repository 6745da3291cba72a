/*
 * Keeps samples in time order and mirrors them in the nodes of a line, so that one set of
 * positions serves both drawing and interpolation. An insert links the sample into the sequence
 * first, then splices its line node beside that of its neighbour and mends the segments. When the
 * line is to be made on demand, samples hold their own positions until lineMade builds nodes and
 * segments for them in one go; from then on the line nodes hold the positions. Pose wrappers reach
 * samples by number through a cached walk, which has to be reset whenever the sequence changes.
 */
#include "engine/model/TimeLine.h"

#include "engine/model/Polyline.h"
#include "engine/pose/PosableStateBase.h"
#include "engine/pose/PosableStateWrapper.h"
#include "engine/pose/PoseSnapshotNode.h"
#include "engine/pose/TimeLineNode.h"
#include "utilities/Contract.h"

namespace {

// Whether the node is the one the snapshot carries.
bool carried(TimeSequence::TimeSequenceNode* node)
{
    const PoseSnapshotNode* sample = static_cast<const PoseSnapshotNode*>(node->payload);
    return sample && &sample->sequenceNode == node;
}

// Answers where a snapshot's position lives now: in its line node once it has one, in the snapshot
// itself while the line waits, and nowhere (null) after the sample was taken out of the line. It
// is a template so that const and non-const snapshots share the same choice.
template <class Snapshot>
auto snapshotPosition(Snapshot* sample) -> decltype(&sample->position)
{
    if (!sample) return nullptr;
    if (sample->lineNode) return &sample->lineNode->position;
    return sample->inLine ? &sample->position : nullptr;
}

} // namespace

TimeLine::TimeLine(Polyline* l)
    : line(l),
      indexedNode(nullptr),
      indexedPosition(-1),
      ownsLine(false)
{
    if (line)
        line->setTimeLine(this);
    else
        makeOwnLine();
}

TimeLine::TimeLine(LineWhenNeeded)
    : line(nullptr),
      indexedNode(nullptr),
      indexedPosition(-1),
      ownsLine(true),
      snapshots(true)
{
}

TimeLine::~TimeLine()
{
    for (TimeSequenceNode* node = head; node;) {
        // The next link is read first because a carried sequence node is part of its snapshot and
        // goes when the sample is deleted. Other nodes of a snapshot time line are deleted here; a
        // plain time line only clears the payload, so that no node is left pointing at a deleted
        // sample.
        TimeSequenceNode* next = node->next;
        TimeLineNode* sample = static_cast<TimeLineNode*>(node->payload);
        if (!snapshots)
            node->payload = nullptr;
        else if (!carried(node))
            delete node;
        delete sample;
        node = next;
    }
    // Snapshots took their nodes with them.
    if (snapshots) head = tail = cursor = nullptr;
    // A line that was handed in outlives the time line, and is told to forget it only if it has
    // not been given another one meanwhile.
    if (ownsLine)
        delete line;
    else if (line->getTimeLine() == this)
        line->setTimeLine(nullptr);
}

void TimeLine::makeOwnLine()
{
    // A line made here has no other owner: the time line deletes it.
    line = Polyline::make();
    KY_CONTRACT(line);
    line->setSize(0.02f);
    // Drawn by the owner of the time line as part of it: the line is
    // not picked on its own.
    line->ignore(0xffff);
    ownsLine = true;
    line->setTimeLine(this);
}

// Called from lineMade only. The constructor that makes its line at once does not come here, so an
// override has no effect on such a line.
void TimeLine::prepareOwnLine(Polyline&) {}

Polyline* TimeLine::lineMade()
{
    if (line || !ownsLine) return line;
    makeOwnLine();
    prepareOwnLine(*line);
    // The nodes join with a segment from each to the next, and the line
    // sits where it would have come to sit had it been there all along:
    // placing it is no change of what is shown, and is not announced.
    PosableStateBase* pose = line->getPosable();
    if (pose) pose->holdNotifications();
    // Each sample in the line gets its node, in time order.
    LineNodeType** last = &line->firstNode;
    // The pointer to the last link lets the first node and later ones be appended alike. Samples
    // without a payload or taken out of the line are passed over, so their neighbours become
    // joined directly.
    for (TimeSequenceNode* at = head; at; at = at->next) {
        PoseSnapshotNode* sample = static_cast<PoseSnapshotNode*>(at->payload);
        if (!sample || !sample->inLine) continue;
        sample->lineNode = line->newLineNode();
        sample->lineNode->position = sample->position;
        *last = sample->lineNode;
        last = &sample->lineNode->next;
    }
    // Segments need both ends, so they are made once all nodes are linked: three nodes get two
    // segments and the last node has none.
    for (LineNodeType* at = line->firstNode; at && at->next; at = at->next)
        at->segment = line->newSegment(at->position, at->next->position);
    // The segments were made before the line was placed, so each is aimed again after the move.
    if (waitingOrigin.IsValid()) {
        line->SetPosition(waitingOrigin);
        for (LineNodeType* at = line->firstNode; at && at->next; at = at->next) line->aimSegment(at);
    }
    if (pose) pose->dropHeldNotifications();
    line->stripStale = line->tubesStale = 1;
    return line;
}

TimeSequence::TimeSequenceNode* TimeLine::insertWhileLineWaits(double t, TimeLineNode* node, double x, double y,
                                                              double z)
{
    const kyrx::Point<double> p(x, y, z);
    if (!head) waitingOrigin = p;
    PoseSnapshotNode* sample = static_cast<PoseSnapshotNode*>(node);
    sample->position = p;
    sample->inLine = true;
    TimeSequenceNode* added = link(sequenceNodeFor(t, node));
    // Two samples in the line make its first segment, which places the
    // line at its start.
    if (!waitingSegment && twoInLine()) {
        waitingSegment = true;
        const PoseSnapshotNode* before =
            added->previous ? static_cast<const PoseSnapshotNode*>(added->previous->payload) : nullptr;
        // The origin is the start of the first segment in time, not the first sample inserted.
        // With (0, 0, 0) at time 5 and then (10, 0, 0) at time 2, the new sample has none before
        // it, so the origin changes from (0, 0, 0) to (10, 0, 0).
        waitingOrigin = before && before->inLine ? before->position : p;
    }
    resetIndexedNode();
    return added;
}

void TimeLine::moveLast(double x, double y, double z)
{
    if (kyrx::Point<double>* at = positionAt(tail->payload)) *at = kyrx::Point<double>(x, y, z);
    if (!line) return;
    line->stripStale = line->tubesStale = 1;
    // The segment that ends at the sample follows it.
    if (tail->previous) line->aimSegment(lineNodeOf(tail->previous->payload));
}

bool TimeLine::twoInLine() const
{
    int found = 0;
    for (TimeSequenceNode* at = head; at && found < 2; at = at->next) {
        const PoseSnapshotNode* sample = static_cast<const PoseSnapshotNode*>(at->payload);
        if (sample && sample->inLine) ++found;
    }
    return found == 2;
}

// A snapshot lends the sequence node it carries, so sample and node are one block. Such a node
// must never be deleted by itself, which is why releaseNode and the destructor ask carried first.
TimeSequence::TimeSequenceNode* TimeLine::sequenceNodeFor(double t, TimeLineNode* node)
{
    if (!snapshots) return new TimeSequenceNode(t, node);
    PoseSnapshotNode* sample = static_cast<PoseSnapshotNode*>(node);
    sample->sequenceNode.time = t;
    sample->sequenceNode.payload = sample;
    return &sample->sequenceNode;
}

TimeLineNode* TimeLine::newSample() const
{
    if (snapshots) return new PoseSnapshotNode;
    return new TimeLineNode;
}

void TimeLine::releaseNode(TimeSequenceNode* node)
{
    // A snapshot's own node goes with the snapshot.
    if (snapshots && carried(node)) return;
    delete node;
}

const kyrx::Point<double>* TimeLine::positionOf(const PoseSnapshotNode* sample)
{
    return snapshotPosition(sample);
}

kyrx::Point<double>* TimeLine::positionAt(void* payload) const
{
    // Only a line made when needed is ever missing (the samples are then
    // snapshots).
    if (!line || snapshots) return snapshotPosition(static_cast<PoseSnapshotNode*>(payload));
    LineNodeType* at = lineNodeOf(payload);
    return at ? &at->position : nullptr;
}

LineNodeType* TimeLine::lineNodeOf(void* payload)
{
    return payload ? static_cast<TimeLineNode*>(payload)->lineNode : nullptr;
}

void TimeLine::forgetNode(TimeSequenceNode* node)
{
    // The positions after the node shift: the cached index no longer holds.
    resetIndexedNode();
    if (wrappers && node->payload == wrappers->lastUpdatedPayload) {
        wrappers->lastUpdatedPayload = nullptr;
        wrappers->lastUpdatedIndex = -1;
    }
}

TimeSequence::TimeSequenceNode* TimeLine::insert(double t, TimeLineNode* node, double x, double y, double z)
{
    if (!node) return nullptr;
    // Only the last sample's time is compared, and exactly. A time equal to that of an earlier
    // sample makes a new sample like any other time.
    if (tail && tail->time == t) {
        // The node is not taken; it tells the last sample's line node.
        node->lineNode = lineNodeOf(tail->payload);
        moveLast(x, y, z);
        return nullptr;
    }
    if (!line) return insertWhileLineWaits(t, node, x, y, z);
    // This has to be asked before link, after which the sequence has a head.
    if (!head) line->SetPosition(x, y, z);
    node->lineNode = line->newLineNode();
    node->lineNode->position = kyrx::Point<double>(x, y, z);
    line->stripStale = line->tubesStale = 1;

    TimeSequenceNode* added = link(sequenceNodeFor(t, node));
    LineNodeType* before = added->previous ? lineNodeOf(added->previous->payload) : nullptr;
    LineNodeType* at = node->lineNode;
    if (before) {
        at->next = before->next;
        before->next = at;
    } else {
        at->next = line->firstNode;
        line->firstNode = at;
    }
    // One segment from each node to the next; a node that already had one
    // (a sample inserted behind it) is joined to the new node instead.
    if (at->next) at->segment = line->newSegment(at->position, at->next->position);
    // Take nodes A and C with a segment from A to C. Inserting B between them has just given B a
    // new segment to C, and A's existing one is now aimed at B. When B is appended instead, B has
    // no next node and gets no segment, while A, until now the last, gets its first.
    if (before) {
        if (!before->segment)
            before->segment = line->newSegment(before->position, at->position);
        else
            line->aimSegment(before);
    }
    resetIndexedNode();
    return added;
}

TimeSequence::TimeSequenceNode* TimeLine::insert(double t, double x, double y, double z)
{
    TimeLineNode* node = newSample();
    TimeSequenceNode* added = insert(t, node, x, y, z);
    // A null answer means that the last sample was moved and the node was not taken, so it is
    // still ours to delete.
    if (!added) delete node;
    return added;
}

LineNodeType* TimeLine::insertFromLine(double t, const kyrx::Point<double>& p, LineNodeType*& previous, LineNodeType*)
{
    TimeLineNode* node = newSample();
    TimeSequenceNode* added = insert(t, node, p[0], p[1], p[2]);
    if (!added) {
        // The line node is read before the sample that names it is deleted; it belongs to the last
        // sample, which was moved, and stays in the line.
        LineNodeType* moved = node->lineNode;
        delete node;
        previous = nullptr;
        return moved;
    }
    previous = added->previous ? lineNodeOf(added->previous->payload) : nullptr;
    return node->lineNode;
}

void TimeLine::removeFromLine(TimeSequenceNode* node)
{
    TimeLineNode* sample = node ? static_cast<TimeLineNode*>(node->payload) : nullptr;
    if (!sample) return;
    if (snapshots) {
        PoseSnapshotNode* snapshot = static_cast<PoseSnapshotNode*>(sample);
        const bool wasInLine = snapshot->inLine;
        // The flag has to change before twoInLine counts. If fewer than two samples remain in the
        // line, waitingSegment falls back to false, and the insert that makes a pair again chooses
        // the origin anew.
        snapshot->inLine = false;
        // No segment to mend while the line waits.
        if (!line && wasInLine && waitingSegment) waitingSegment = twoInLine();
    }
    if (line) line->remove(sample->lineNode);
    sample->lineNode = nullptr;
}

kyrx::Point<double> TimeLine::getPosition()
{
    const kyrx::Point<double>* at = cursor ? positionAt(cursor->payload) : nullptr;
    return at ? *at : kyrx::Point<double>::Invalid();
}

// Needs a sample on either side of t, both with a position; otherwise it answers null and leaves
// out as it was. Between (0, 0, 0) and (10, 20, 0) a fraction of 0.25 gives (2.5, 5, 0).
TimeLineNode* TimeLine::getPosition(double t, double& fraction, TimeLineNode*& next, kyrx::Point<double>& out)
{
    void* nextPayload = nullptr;
    TimeLineNode* at = static_cast<TimeLineNode*>(get(t, fraction, nextPayload));
    const kyrx::Point<double>* from = at && nextPayload ? positionAt(at) : nullptr;
    if (!from) return nullptr;
    next = static_cast<TimeLineNode*>(nextPayload);
    const kyrx::Point<double>* to = positionAt(next);
    if (!to) return nullptr;
    const kyrx::Point<double>& a = *from;
    const kyrx::Point<double>& b = *to;
    out = a + (b - a) * fraction;
    return at;
}

bool TimeLine::getPosition(double t, kyrx::Point<double>& out)
{
    double fraction = 0;
    TimeLineNode* next = nullptr;
    return getPosition(t, fraction, next, out) != nullptr;
}

void TimeLine::DrawLowResSection(float detail, const DrawContext& context, double t0, double t1)
{
    // The head is asked first, so an empty time line does not make its waiting line just to draw
    // nothing.
    if (!head || !lineMade()) return;
    line->DrawLowResSection(detail, context, lineNodeOf(get(t0)), lineNodeOf(get(t1)));
}

// Walks from the cached sample in either direction: after sample 5, asking for 7 takes two steps
// forward. A number past the end, or below 1, runs off the list and answers null; the cached node
// is then null too, so the next call starts again from the head. The cache holds only while no
// sample is added or removed.
TimeLineNode* TimeLine::indexNodeAt(int i)
{
    if (indexedPosition <= 0 || !indexedNode) {
        indexedNode = head;
        indexedPosition = 1;
    }
    while (indexedNode && indexedPosition < i) {
        indexedNode = indexedNode->next;
        ++indexedPosition;
    }
    while (indexedNode && indexedPosition > i) {
        indexedNode = indexedNode->previous;
        --indexedPosition;
    }
    return indexedNode ? static_cast<TimeLineNode*>(indexedNode->payload) : nullptr;
}

void TimeLine::resetIndexedNode()
{
    indexedNode = nullptr;
    indexedPosition = -1;
}

bool TimeLine::indexContentsModifiable(PosableStateWrapper* wrapper)
{
    return wrapper && indexNodeAt(wrapper->getIntegerIndex(0)) != nullptr;
}

void TimeLine::wrapperChangedValue(PosableStateWrapper* wrapper, long& mask)
{
    TimeLineNode* node = wrapper ? indexNodeAt(wrapper->getIntegerIndex(0)) : nullptr;
    kyrx::Point<double>* at = node ? positionAt(node) : nullptr;
    if (!at) {
        mask = 0;
        return;
    }
    // Samples are moved across the ground only: the height is not taken.
    const kyrx::Point<double> p = wrapper->getPosition(mask);
    // The mask goes back holding what was really taken. A wrapper at (3, 4, 9) with X and Z set
    // changes x to 3, leaves y and the height alone, and gets back X only.
    if (mask & PoseMask::X) (*at)[0] = p[0];
    if (mask & PoseMask::Y) (*at)[1] = p[1];
    mask &= ~PoseMask::Z;
    if (!line) return;
    // The segments from and to the sample follow it.
    line->aimSegment(node->lineNode);
    // The cached node is still this sample's, since indexNodeAt above stopped on it.
    if (indexedNode && indexedNode->previous) line->aimSegment(lineNodeOf(indexedNode->previous->payload));
    line->stripStale = line->tubesStale = 1;
}

void TimeLine::updateWrapper(PosableStateWrapper* wrapper, long& mask)
{
    if (!wrapper) return;
    // A wrapper that moved to another sample needs the whole position, so those bits are added;
    // otherwise only the position bits already asked for are kept.
    mask = (mask & PoseMask::IndexChange) ? (mask | PoseMask::CurrentPosition) : (mask & PoseMask::CurrentPosition);
    Wrappers& shared = wrappersMade();
    shared.lastUpdatedIndex = wrapper->getIntegerIndex(0);
    TimeLineNode* node = indexNodeAt(shared.lastUpdatedIndex);
    shared.lastUpdatedPayload = node;
    const kyrx::Point<double>* at = node ? positionAt(node) : nullptr;
    if (!at) {
        mask = 0;
        return;
    }
    wrapper->beginLocalSet();
    wrapper->setPosition(*at, mask);
    wrapper->endLocalSet();
}

// The index flags play no part: every wrapper shares the same list, which is made on the first
// call with a wrapper.
PosableWrapperList* TimeLine::findWrapperNode(PosableStateWrapper* wrapper, unsigned char, unsigned char)
{
    return wrapper ? &wrappersMade().list : nullptr;
}

TimeLine::Wrappers& TimeLine::wrappersMade()
{
    if (!wrappers) wrappers.reset(new Wrappers);
    return *wrappers;
}

void TimeLine::getHtmlInfo(std::stringstream& out, short level)
{
    TimeSequence::getHtmlInfo(out, level);
    out << "<h" << level << ">TimeLine</h" << level << ">";
    // Describing the time line counts as needing the line, so a waiting one is made here.
    if (lineMade()) line->getHtmlInfo(out, static_cast<short>(level - 1));
    out << "<hr><br>";
}
