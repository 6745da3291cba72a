#include "engine/model/TimeLine.h"

#include "engine/model/Polyline.h"
#include "engine/pose/PosableStateBase.h"
#include "engine/pose/PosableStateWrapper.h"
#include "engine/pose/TimeLineNode.h"
#include "utilities/Contract.h"

TimeLine::TimeLine(Polyline* l)
    : line(l),
      indexedNode(nullptr),
      indexedPosition(-1),
      lastUpdatedPayload(nullptr),
      lastUpdatedIndex(-1),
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
      lastUpdatedPayload(nullptr),
      lastUpdatedIndex(-1),
      ownsLine(true)
{
}

TimeLine::~TimeLine()
{
    for (TimeSequenceNode* node = head; node; node = node->next) {
        delete static_cast<TimeLineNode*>(node->payload);
        node->payload = nullptr;
    }
    while (LineNodeType* node = waitingFirst) {
        waitingFirst = node->next;
        delete node;
    }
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
    line->firstNode = waitingFirst;
    waitingFirst = nullptr;
    for (LineNodeType* at = line->firstNode; at && at->next; at = at->next)
        at->segment = line->newSegment(at->position, at->next->position);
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
    const bool sameAsLast = tail && tail->time == t;
    node->lineNode = sameAsLast ? lineNodeOf(tail->payload) : new LineNodeType;
    node->lineNode->position = p;
    if (sameAsLast) return nullptr;

    TimeSequenceNode* added = internalInsert(t, node);
    LineNodeType* before = added->previous ? lineNodeOf(added->previous->payload) : nullptr;
    LineNodeType* at = node->lineNode;
    // Two nodes make the line's first segment, which places the line at
    // its start.
    const bool hadSegment = waitingFirst && waitingFirst->next;
    if (before) {
        at->next = before->next;
        before->next = at;
    } else {
        at->next = waitingFirst;
        waitingFirst = at;
    }
    if (!hadSegment && (at->next || before)) waitingOrigin = at->next ? at->position : before->position;
    resetIndexedNode();
    return added;
}

LineNodeType* TimeLine::lineNodeOf(void* payload)
{
    return payload ? static_cast<TimeLineNode*>(payload)->lineNode : nullptr;
}

void TimeLine::forgetNode(TimeSequenceNode* node)
{
    // The positions after the node shift: the cached index no longer holds.
    resetIndexedNode();
    if (node->payload == lastUpdatedPayload) {
        lastUpdatedPayload = nullptr;
        lastUpdatedIndex = -1;
    }
}

TimeSequence::TimeSequenceNode* TimeLine::insert(double t, TimeLineNode* node, double x, double y, double z)
{
    if (!node) return nullptr;
    if (!line) return insertWhileLineWaits(t, node, x, y, z);
    if (!head) line->SetPosition(x, y, z);
    const bool sameAsLast = tail && tail->time == t;
    node->lineNode = sameAsLast ? lineNodeOf(tail->payload) : line->newLineNode();
    node->lineNode->position = kyrx::Point<double>(x, y, z);
    line->stripStale = line->tubesStale = 1;
    if (sameAsLast) {
        // The last sample moved: the segment that ends there follows it.
        if (tail->previous) line->aimSegment(lineNodeOf(tail->previous->payload));
        return nullptr;
    }

    TimeSequenceNode* added = internalInsert(t, node);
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
    TimeLineNode* node = new TimeLineNode;
    TimeSequenceNode* added = insert(t, node, x, y, z);
    if (!added) delete node;
    return added;
}

LineNodeType* TimeLine::insertFromLine(double t, const kyrx::Point<double>& p, LineNodeType*& previous, LineNodeType*)
{
    TimeLineNode* node = new TimeLineNode;
    TimeSequenceNode* added = insert(t, node, p[0], p[1], p[2]);
    if (!added) {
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
    if (!node) return;
    TimeLineNode* sample = static_cast<TimeLineNode*>(node->payload);
    if (sample && !line) {
        // No segment to mend while the line waits.
        LineNodeType** link = &waitingFirst;
        while (*link && *link != sample->lineNode) link = &(*link)->next;
        if (*link) {
            *link = sample->lineNode->next;
            delete sample->lineNode;
        }
    } else if (sample) {
        line->remove(sample->lineNode);
    }
    if (sample) sample->lineNode = nullptr;
}

kyrx::Point<double> TimeLine::getPosition()
{
    LineNodeType* at = cursor ? lineNodeOf(cursor->payload) : nullptr;
    return at ? at->position : kyrx::Point<double>::Invalid();
}

TimeLineNode* TimeLine::getPosition(double t, double& fraction, TimeLineNode*& next, kyrx::Point<double>& out)
{
    void* nextPayload = nullptr;
    TimeLineNode* at = static_cast<TimeLineNode*>(get(t, fraction, nextPayload));
    if (!at || !nextPayload || !at->lineNode) return nullptr;
    next = static_cast<TimeLineNode*>(nextPayload);
    if (!next->lineNode) return nullptr;
    const kyrx::Point<double>& a = at->lineNode->position;
    const kyrx::Point<double>& b = next->lineNode->position;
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
    if (!head || !lineMade()) return;
    line->DrawLowResSection(detail, context, lineNodeOf(get(t0)), lineNodeOf(get(t1)));
}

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
    if (!node || !node->lineNode) {
        mask = 0;
        return;
    }
    // Samples are moved across the ground only: the height is not taken.
    const kyrx::Point<double> p = wrapper->getPosition(mask);
    if (mask & PoseMask::X) node->lineNode->position[0] = p[0];
    if (mask & PoseMask::Y) node->lineNode->position[1] = p[1];
    mask &= ~PoseMask::Z;
    if (!line) return;
    // The segments from and to the sample follow it.
    line->aimSegment(node->lineNode);
    if (indexedNode && indexedNode->previous) line->aimSegment(lineNodeOf(indexedNode->previous->payload));
    line->stripStale = line->tubesStale = 1;
}

void TimeLine::updateWrapper(PosableStateWrapper* wrapper, long& mask)
{
    if (!wrapper) return;
    mask = (mask & PoseMask::IndexChange) ? (mask | PoseMask::CurrentPosition) : (mask & PoseMask::CurrentPosition);
    lastUpdatedIndex = wrapper->getIntegerIndex(0);
    TimeLineNode* node = indexNodeAt(lastUpdatedIndex);
    lastUpdatedPayload = node;
    if (!node || !node->lineNode) {
        mask = 0;
        return;
    }
    wrapper->beginLocalSet();
    wrapper->setPosition(node->lineNode->position, mask);
    wrapper->endLocalSet();
}

PosableWrapperList* TimeLine::findWrapperNode(PosableStateWrapper* wrapper, unsigned char, unsigned char)
{
    return wrapper ? &wrapperList : nullptr;
}

void TimeLine::getHtmlInfo(std::stringstream& out, short level)
{
    TimeSequence::getHtmlInfo(out, level);
    out << "<h" << level << ">TimeLine</h" << level << ">";
    if (lineMade()) line->getHtmlInfo(out, static_cast<short>(level - 1));
    out << "<hr><br>";
}
