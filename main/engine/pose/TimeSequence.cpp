/*
 * Keeps nodes sorted by time and looks times up by walking from the cursor, not from the head.
 * startIteration and both get methods go through find, which moves that one cursor, so a lookup in
 * the middle of a next() or previous() walk changes where the walk goes on. A null cursor means no
 * current node: before the first lookup, or after running off either end.
 */
#include "engine/pose/TimeSequence.h"

#include "utilities/CLocale.h"

#include <cmath>
#include <limits>

namespace {
constexpr double noTime = std::numeric_limits<double>::quiet_NaN();
}

TimeSequence::~TimeSequence()
{
    while (head) {
        TimeSequenceNode* next = head->next;
        delete head;
        head = next;
    }
}

TimeSequence::TimeSequenceNode* TimeSequence::internalInsert(double t, void* payload)
{
    return link(new TimeSequenceNode(t, payload));
}

TimeSequence::TimeSequenceNode* TimeSequence::link(TimeSequenceNode* node)
{
    const double t = node->time;
    node->next = node->previous = nullptr;
    if (!head) {
        head = tail = node;
    } else if (t >= tail->time) {
        node->previous = tail;
        tail->next = node;
        tail = node;
    } else {
        // With times 1, 2, 2, 3, a new 2 lands before the first 2, while a new 3 was already
        // appended after the old one.
        TimeSequenceNode* at = head;
        while (at && t > at->time) at = at->next;
        // at is not null: t is earlier than the tail's time (or NaN).
        node->next = at;
        node->previous = at->previous;
        if (at->previous)
            at->previous->next = node;
        else
            head = node;
        at->previous = node;
    }
    return node;
}

TimeSequence::TimeSequenceNode* TimeSequence::insert(double t, void* payload)
{
    return internalInsert(t, payload);
}

void TimeSequence::remove(TimeSequenceNode* node)
{
    if (!node) return;
    if (node->previous)
        node->previous->next = node->next;
    else
        head = node->next;
    if (node->next)
        node->next->previous = node->previous;
    else
        tail = node->previous;
    if (cursor == node) cursor = node->next;
    // Must precede releaseNode, which may free the node.
    forgetNode(node);
    releaseNode(node);
}

void TimeSequence::releaseNode(TimeSequenceNode* node)
{
    delete node;
}

void TimeSequence::remove(void* payload)
{
    for (TimeSequenceNode* node = head; node;) {
        TimeSequenceNode* next = node->next;
        if (node->payload == payload) remove(node);
        node = next;
    }
}

void* TimeSequence::startIteration(double t)
{
    if (!head) return nullptr;
    if (std::isnan(t)) {
        cursor = head;
    } else {
        TimeSequenceNode* after = nullptr;
        // find leaves the cursor null when t is earlier than every node; resetting it to the head
        // keeps the dereference below valid.
        if (!find(t, after)) cursor = head;
    }
    return cursor->payload;
}

void* TimeSequence::next()
{
    // After null at the end, another call starts over at the head.
    cursor = cursor ? cursor->next : head;
    return cursor ? cursor->payload : nullptr;
}

void* TimeSequence::previous()
{
    cursor = cursor ? cursor->previous : tail;
    return cursor ? cursor->payload : nullptr;
}

double TimeSequence::getTime() const
{
    return cursor ? cursor->time : noTime;
}

double TimeSequence::getNextTime() const
{
    return cursor && cursor->next ? cursor->next->time : noTime;
}

double TimeSequence::getStartTime() const
{
    return head ? head->time : noTime;
}

double TimeSequence::getEndTime() const
{
    return tail ? tail->time : noTime;
}

bool TimeSequence::isNext(double t) const
{
    if (!cursor) return false;
    // With the cursor at 2 and its successor at 5, times 1 and 5 answer true and 4 false. On the
    // last node no later time answers true.
    return cursor->time > t || (cursor->next && !(cursor->next->time > t));
}

TimeSequence::TimeSequenceNode* TimeSequence::find(double t, TimeSequenceNode*& after)
{
    if (!cursor) cursor = head;
    if (!cursor) return nullptr;
    // Walking back, after trails one node behind the cursor: for times 1, 2, 4 with the cursor on
    // 4, t = 3 ends with the cursor on 2 and after on 4.
    if (cursor->time > t) {
        while (cursor && cursor->time > t) {
            after = cursor;
            cursor = cursor->previous;
        }
        if (!cursor) {
            after = head;
            return nullptr;
        }
        return cursor;
    }
    while (cursor->next && !(cursor->next->time > t)) cursor = cursor->next;
    after = cursor->next;
    return cursor;
}

void* TimeSequence::get(double t)
{
    if (std::isnan(t)) return cursor ? cursor->payload : nullptr;
    if (!head) return nullptr;
    TimeSequenceNode* after = nullptr;
    TimeSequenceNode* node = find(t, after);
    // For a t before the start the head's payload is answered, though the cursor is now null.
    return node ? node->payload : head->payload;
}

void* TimeSequence::get(double t, double& fraction, void*& nextPayload)
{
    if (!head || std::isnan(t)) return nullptr;
    TimeSequenceNode* after = nullptr;
    TimeSequenceNode* node = find(t, after);
    if (!node) return nullptr;
    // Tested before after, so that a hit on the last node, which has no successor, still answers.
    if (node->time == t) {
        fraction = 1.0;
        nextPayload = node->payload;
        return node->payload;
    }
    if (!after) return nullptr;
    // Here node->time < t < after->time, so the divisor is above zero: between 10 and 20, t = 12.5
    // gives 0.25.
    fraction = static_cast<float>((t - node->time) / (after->time - node->time));
    nextPayload = after->payload;
    return node->payload;
}

void TimeSequence::getHtmlInfo(std::stringstream& out, short level)
{
    CLocaleScope scope;
    // Times are seconds since 1970: enough digits to tell them apart.
    const std::streamsize precision = out.precision(15);
    out << "<h" << level << ">TimeSequence</h" << level << ">";
    if (!head) {
        out << "(empty)<br>";
    } else {
        out << "start: " << head->time << "<br>"
            << "end: " << tail->time << "<br>";
    }
    // The stream is the caller's, so its precision is put back.
    out.precision(precision);
}
