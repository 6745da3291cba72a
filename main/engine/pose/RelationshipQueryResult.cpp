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
    nodesOf[relationship].push_back(node);
    ++count;
}

void RelationshipQueryResult::removeResult(PosableStateRelationship* relationship)
{
    auto found = nodesOf.find(relationship);
    if (found == nodesOf.end())
        return;
    // Newest first, the order of the list, so that a walk standing on one of
    // them goes on with the first node after them all.
    std::vector<IndividualResult*>& nodes = found->second;
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        IndividualResult* node = *it;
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
    nodesOf.erase(found);
}

PosableStateRelationship* RelationshipQueryResult::first()
{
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
    return nodesOf.count(relationship) > 0;
}
