// The relationship manager's queries: which relationships lie between two
// poses, have a given owner, target or creator, act on given components in
// a given direction, or are of a given class.
#include "engine/pose/RelationshipManager.h"

#include "engine/pose/PosableStateRelationship.h"
#include "engine/pose/RelationshipQueryResult.h"
#include "utilities/ClassName.h"

#include <string>
#include <vector>

// Answers a query by running passes over candidate relationships and gathering those it accepts in
// a new list. The named queries test nothing themselves: each calls get with a flags word whose
// bits choose the tests, and null or 0 for arguments those bits leave unread. A relationship must
// pass every chosen test and is dropped at the first that fails; flags of 0 accept it. Given an
// earlier answer as within, get searches that list and not the manager's table, so queries can be
// chained to narrow a result.
bool RelationshipManager::passes(PosableStateRelationship* r, long flags, const PosableStateBase* owner,
                                 const PosableStateBase* target, const void* creator, long mask,
                                 const char* className)
{
    if ((flags & 0x1) && r->getPoseOfOwner(-1) != owner) return false;
    if ((flags & 0x2) && r->getPoseOfTarget(-1) != target) return false;
    // Direction does not matter here: for poses A and B, a relationship from A to B passes and so
    // does one from B to A.
    if (flags & 0x4) {
        const PosableStateBase* o = r->getPoseOfOwner(-1);
        const PosableStateBase* t = r->getPoseOfTarget(-1);
        if (!((o == owner && t == target) || (o == target && t == owner))) return false;
    }
    if ((flags & 0x8) && r->getCreator() != creator) return false;
    if (flags & 0x70) {
        // Bit 0x80 only picks the direction getType is asked about; without a bit of 0x70 it has
        // no effect.
        const long direction = (flags & 0x80) ? 0x2000000 : 0x1000000;
        const long t = r->getType(direction, nullptr);
        // The 0x70 bits are one field, not three separate tests. With t = 0x6 and mask = 0x3 the
        // overlap is 0x2: 0x10 (any shared bit) passes, while 0x20 (no shared bit), 0x30 (equal)
        // and 0x70 (all of mask) fail.
        switch (flags & 0x70) {
        case 0x10:
            if (!(t & mask)) return false;
            break;
        case 0x20:
            if (t & mask) return false;
            break;
        case 0x30:
            if (t != mask) return false;
            break;
        case 0x70:
            if ((t & mask) != mask) return false;
            break;
        default:
            break;
        }
    }
    if (flags & 0x300) {
        // A null className equals no class, so 0x100 then rejects every relationship and 0x200
        // none.
        const bool same = className && classNameOf(*r) == className;
        if ((flags & 0x100) && !same) return false;
        if ((flags & 0x200) && same) return false;
    }
    return true;
}

// The result is a new object that nothing here keeps, so the caller has to delete it; within is
// neither changed in content nor freed. As addResult puts each match in front, the answer runs
// against the order of the search: a within walked as C, B, A gives A, B, C.
RelationshipQueryResult* RelationshipManager::get(long flags, const PosableStateBase* owner,
                                                  const PosableStateBase* target, const void* creator, long mask,
                                                  const char* className, RelationshipQueryResult* within)
{
    // Runs before the table or within is read, so the query sees whatever the hook changes in
    // them.
    if (beforeQuery)
        beforeQuery();
    RelationshipQueryResult* result = new RelationshipQueryResult;
    if (within) {
        // The candidates are gathered first: the list's cursor is its own.
        std::vector<PosableStateRelationship*> candidates;
        // This walk uses within's own cursor and leaves it past the end; a caller in the middle of
        // walking within must start again with first().
        for (PosableStateRelationship* r = within->first(); r; r = within->next()) candidates.push_back(r);
        for (PosableStateRelationship* r : candidates)
            if (passes(r, flags, owner, target, creator, mask, className)) result->addResult(r);
        return result;
    }
    // Slots of the table may be null and are skipped. Higher slots come first in the answer.
    for (int i = 0; i < relationshipCount; ++i)
        if (relationships[i] && passes(relationships[i], flags, owner, target, creator, mask, className))
            result->addResult(relationships[i]);
    return result;
}

RelationshipQueryResult* RelationshipManager::getWithOwner(const PosableStateBase* owner, RelationshipQueryResult* within)
{
    return get(0x1, owner, nullptr, nullptr, 0, nullptr, within);
}

RelationshipQueryResult* RelationshipManager::getWithTarget(const PosableStateBase* target, RelationshipQueryResult* within)
{
    return get(0x2, nullptr, target, nullptr, 0, nullptr, within);
}

RelationshipQueryResult* RelationshipManager::getBetween(const PosableStateBase* a, const PosableStateBase* b,
                                                         RelationshipQueryResult* within)
{
    return get(0x4, a, b, nullptr, 0, nullptr, within);
}

RelationshipQueryResult* RelationshipManager::getLocksBetween(const PosableStateBase* a, const PosableStateBase* b,
                                                              RelationshipQueryResult* within)
{
    // 0x104 joins 0x4, either direction between the two poses, with 0x100, the class name test.
    return get(0x104, a, b, nullptr, 0, "PosableStateLock", within);
}

RelationshipQueryResult* RelationshipManager::getCreatedBy(const void* creator, RelationshipQueryResult* within)
{
    return get(0x8, nullptr, nullptr, creator, 0, nullptr, within);
}

RelationshipQueryResult* RelationshipManager::getWithinMask(long mask, RelationshipQueryResult* within)
{
    // One shared bit is enough, so a mask of 0 finds nothing.
    return get(0x10, nullptr, nullptr, nullptr, mask, nullptr, within);
}

RelationshipQueryResult* RelationshipManager::getWithoutMask(long mask, RelationshipQueryResult* within)
{
    // The exact complement of getWithinMask: a mask of 0 finds everything.
    return get(0x20, nullptr, nullptr, nullptr, mask, nullptr, within);
}

RelationshipQueryResult* RelationshipManager::getMatchingMask(long mask, RelationshipQueryResult* within)
{
    return get(0x30, nullptr, nullptr, nullptr, mask, nullptr, within);
}

RelationshipQueryResult* RelationshipManager::getMatchingAtLeastMask(long mask, RelationshipQueryResult* within)
{
    // Extra bits in the type are allowed: 0x7 passes for a mask of 0x3, where getMatchingMask
    // would reject it.
    return get(0x70, nullptr, nullptr, nullptr, mask, nullptr, within);
}

RelationshipQueryResult* RelationshipManager::getWithinMaskFromOwner(long mask, RelationshipQueryResult* within)
{
    // The FromOwner queries are the four above with 0x80 added, here 0x10 + 0x80, so the type is
    // asked for 0x2000000 in place of 0x1000000.
    return get(0x90, nullptr, nullptr, nullptr, mask, nullptr, within);
}

RelationshipQueryResult* RelationshipManager::getWithoutMaskFromOwner(long mask, RelationshipQueryResult* within)
{
    return get(0xa0, nullptr, nullptr, nullptr, mask, nullptr, within);
}

RelationshipQueryResult* RelationshipManager::getMatchingMaskFromOwner(long mask, RelationshipQueryResult* within)
{
    return get(0xb0, nullptr, nullptr, nullptr, mask, nullptr, within);
}

RelationshipQueryResult* RelationshipManager::getMatchingAtLeastMaskFromOwner(long mask, RelationshipQueryResult* within)
{
    return get(0xf0, nullptr, nullptr, nullptr, mask, nullptr, within);
}

RelationshipQueryResult* RelationshipManager::getOfType(const char* className, RelationshipQueryResult* within)
{
    return get(0x100, nullptr, nullptr, nullptr, 0, className, within);
}

RelationshipQueryResult* RelationshipManager::getNotOfType(const char* className, RelationshipQueryResult* within)
{
    return get(0x200, nullptr, nullptr, nullptr, 0, className, within);
}

RelationshipQueryResult* RelationshipManager::getThoseThatUpdate(const PosableStateBase* target, long mask,
                                                                 const char* className, RelationshipQueryResult* within)
{
    // 0x92 is 0x80 + 0x10 + 0x2: the given target, and any bit shared with the mask in the
    // 0x2000000 direction. The class test, 0x100, is added only when there is a name, since with a
    // null one it would reject everything.
    return get(className ? 0x192 : 0x92, nullptr, target, nullptr, mask | 0x2000000, className, within);
}
