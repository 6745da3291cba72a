#ifndef KYRX_ENGINE_TIMESEQUENCE_H
#define KYRX_ENGINE_TIMESEQUENCE_H

#include <sstream>

/// Samples ordered in time: a doubly linked list of nodes, each a time and
/// an untyped payload (not owned), with a cursor that remembers where the
/// last lookup ended, so that playing forward or backward through time
/// walks only as far as the time moved. Several nodes may share a time.
class TimeSequence {
public:
    struct TimeSequenceNode {
        TimeSequenceNode(double time, void* payload) : time(time), payload(payload) {}
        double time;
        TimeSequenceNode* next = nullptr;
        TimeSequenceNode* previous = nullptr;
        void* payload;
    };

    TimeSequence() = default;
    /// Frees every node, not the payloads.
    virtual ~TimeSequence();
    TimeSequence(const TimeSequence&) = delete;
    TimeSequence& operator=(const TimeSequence&) = delete;

    /// A node at or after the last one whose time it equals; before the
    /// first node not earlier than t otherwise. The cursor does not move.
    TimeSequenceNode* insert(double t, void* payload);
    /// Removes every node of the payload.
    void remove(void* payload);
    /// Removes the node (null: nothing); a cursor on it moves to its successor.
    void remove(TimeSequenceNode* node);

    /// Places the cursor on the last node not later than t (the head for
    /// NaN or an earlier t) and answers its payload.
    void* startIteration(double t);
    /// The cursor's successor (the head without cursor), or null past the end.
    void* next();
    /// The cursor's predecessor (the tail without cursor), or null past the start.
    void* previous();
    double getTime() const;
    double getNextTime() const;
    double getStartTime() const;
    double getEndTime() const;
    /// Whether t has left the cursor's interval.
    bool isNext(double t) const;
    /// The last node not later than t (the cursor ends there), or null when
    /// every node is later (then after is the head); after is the node
    /// following the one answered.
    TimeSequenceNode* find(double t, TimeSequenceNode*& after);
    /// The payload of the last node not later than t (the first node's when
    /// t is earlier than every node; the cursor's for NaN).
    void* get(double t);
    /// The payload at or before t, with the fraction of the way to the next
    /// node and that node's payload (on an exact hit 1 and the same
    /// payload); null outside the samples.
    void* get(double t, double& fraction, void*& nextPayload);

    void getHtmlInfo(std::stringstream& out, short level);

    TimeSequenceNode* getHead() const { return head; }
    TimeSequenceNode* getTail() const { return tail; }
    TimeSequenceNode* getCursor() const { return cursor; }
    bool empty() const { return head == nullptr; }

protected:
    TimeSequenceNode* internalInsert(double t, void* payload);
    /// Links a node made elsewhere (its time and payload set) where insert
    /// would place a new one.
    TimeSequenceNode* link(TimeSequenceNode* node);
    /// Told before a node is freed, so that nothing keeps pointing to it.
    virtual void forgetNode(TimeSequenceNode*) {}
    /// Frees a node taken out of the sequence (made by insert: deleted).
    virtual void releaseNode(TimeSequenceNode* node);

    TimeSequenceNode* head = nullptr;
    TimeSequenceNode* tail = nullptr;
    TimeSequenceNode* cursor = nullptr;
};

#endif
