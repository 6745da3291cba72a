/*
 * Keeps the list in linked nodes and, once it has grown long, a map from each relationship to its
 * nodes. The map is either empty, and the list is walked, or it covers every node; adding and
 * removing both keep to this. Once built it stays in use even if the list shrinks, until the last
 * node goes. Nodes belong to the list, relationships do not.
 */
#include "engine/pose/RelationshipQueryResult.h"

RelationshipQueryResult::~RelationshipQueryResult()
{
    while (head) {
        IndividualResult* following = head->next;
        delete head;
        head = following;
    }
}

void RelationshipQueryResult::addResult(PosableStateRelationship* relationship)
{
    IndividualResult* node = new IndividualResult{relationship, head, nullptr};
    if (head)
        head->previous = node;
    head = node;
    ++count;
    // The eighth addition finds the map empty and indexes all eight nodes, the new one being
    // linked already; later additions enter only their own node.
    if (!nodesOf.empty() || count >= indexedFrom) {
        if (nodesOf.empty()) {
            // The list has grown long: index it, oldest first.
            IndividualResult* last = head;
            while (last->next)
                last = last->next;
            for (IndividualResult* n = last; n; n = n->previous)
                nodesOf[n->relationship].push_back(n);
        } else {
            nodesOf[relationship].push_back(node);
        }
    }
}

// Leaves nodesOf alone, so the caller must drop the entry of an indexed node.
void RelationshipQueryResult::unlink(IndividualResult* node)
{
    IndividualResult* following = node->next;
    if (node->previous)
        node->previous->next = following;
    else
        head = following;
    if (following)
        following->previous = node->previous;
    if (cursor == node) {
        cursor = following;
        cursorAdvanced = true;
    }
    delete node;
    --count;
}

void RelationshipQueryResult::removeResult(PosableStateRelationship* relationship)
{
    if (nodesOf.empty()) {
        // Newest first, the order of the list, as below.
        for (IndividualResult* node = head; node;) {
            // Read before unlink deletes the node.
            IndividualResult* following = node->next;
            if (node->relationship == relationship)
                unlink(node);
            node = following;
        }
        return;
    }
    auto found = nodesOf.find(relationship);
    if (found == nodesOf.end())
        return;
    // Newest first, the order of the list, so that a walk standing on one of
    // them goes on with the first node after them all.
    std::vector<IndividualResult*>& nodes = found->second;
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
        unlink(*it);
    // Erased only now, as nodes refers into this entry. An entry left empty would make contains()
    // answer true.
    nodesOf.erase(found);
}

PosableStateRelationship* RelationshipQueryResult::first()
{
    // A flag left from an earlier walk would make next() answer the head a second time.
    cursor = head;
    cursorAdvanced = false;
    return cursor ? cursor->relationship : nullptr;
}

PosableStateRelationship* RelationshipQueryResult::next()
{
    if (cursorAdvanced)
        cursorAdvanced = false;
    else if (cursor)
        cursor = cursor->next;
    return cursor ? cursor->relationship : nullptr;
}

bool RelationshipQueryResult::contains(const PosableStateRelationship* relationship) const
{
    if (!nodesOf.empty())
        return nodesOf.count(relationship) > 0;
    for (const IndividualResult* node = head; node; node = node->next)
        if (node->relationship == relationship)
            return true;
    return false;
}
