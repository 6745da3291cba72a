/*
 * Keeps the manager's table in step with a relationship's lifetime: entered before the derived
 * part is built, forgotten after it is destroyed.
 */
#include "engine/pose/PosableStateRelationship.h"

#include "engine/pose/RelationshipManager.h"

PosableStateRelationship::PosableStateRelationship(void* c, int threshold) : creator(c), deleteThreshold(threshold)
{
    RelationshipManager::instance()->registerRelationship(this);
}

PosableStateRelationship::~PosableStateRelationship()
{
    RelationshipManager::instance()->forget(this);
}

void* PosableStateRelationship::getCreator()
{
    return creator;
}
