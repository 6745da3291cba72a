#include "engine/pose/RelationshipQueryResult.h"

RelationshipQueryResult::~RelationshipQueryResult()
{
    delete head;
}

void RelationshipQueryResult::addResult(PosableStateRelationship* relationship)
{
    head = new IndividualResult{relationship, head};
    ++count;
}

void RelationshipQueryResult::removeResult(PosableStateRelationship* relationship)
{
    IndividualResult* previous = nullptr;
    for (IndividualResult* node = head; node;) {
        IndividualResult* following = node->next;
        if (node->relationship == relationship) {
            if (previous)
                previous->next = following;
            else
                head = following;
            if (cursor == node) {
                cursor = following;
                cursorAdvanced = true;
            }
            node->next = nullptr;
            delete node;
            --count;
        } else {
            previous = node;
        }
        node = following;
    }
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
    for (IndividualResult* node = head; node; node = node->next)
        if (node->relationship == relationship)
            return true;
    return false;
}
