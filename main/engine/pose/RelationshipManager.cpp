/*
 * Keeps a table of poses indexed by serial number and a dense table of relationships, and passes
 * each pose change to the relationships listed for that pose. A change that arrives without a
 * valid context is gathered in the pose's record until flush() or the pose's next deliverable
 * change. Callbacks may re-enter the manager and make the pose table grow, so records are looked
 * up again by serial after such calls. A list is not deleted while a delivery may be walking it.
 */
#include "engine/pose/RelationshipManager.h"

#include "engine/pose/PosableStateBase.h"
#include "engine/pose/PosableStateRelationship.h"
#include "engine/pose/RelationshipQueryResult.h"
#include "utilities/EngineContext.h"

#include <algorithm>

RelationshipManager*& relationshipManager = engineContext.lasting.relationshipManager;

namespace {
// Made at the start, as the name promises.
const bool managerMade = RelationshipManager::instance() != nullptr;
} // namespace

bool (*RelationshipManager::contextProbe)() = &RelationshipManager::mainWindowContext;
void (*RelationshipManager::beforeQuery)() = nullptr;

namespace {
// The smallest growth of each table, in entries.
constexpr int RecordStep = 35;
constexpr int RelationshipStep = 20;
} // namespace

RelationshipManager* RelationshipManager::instance()
{
    if (!relationshipManager)
        relationshipManager = new RelationshipManager;
    return relationshipManager;
}

namespace {
// Until a probe is installed here, the default probe answers false and changes wait.
bool (*mainContextOf)() = nullptr;
}

bool RelationshipManager::mainWindowContext()
{
    return mainContextOf && mainContextOf();
}

void RelationshipManager::installMainWindowContext(bool (*probe)())
{
    mainContextOf = probe;
}

RelationshipManager::RelationshipManager()
    : records(nullptr),
      recordCount(0),
      recordCapacity(0),
      managedCount(0),
      changesPending(false),
      relationships(nullptr),
      relationshipCount(0),
      lastRelationshipSlot(-1),
      deliveryDepth(0),
      batchDepth(0),
      batchContext(-1)
{
}

RelationshipManager::Batch::Batch()
{
    ++instance()->batchDepth;
}

RelationshipManager::Batch::~Batch()
{
    RelationshipManager* manager = instance();
    // Only the outermost batch forgets the answer, so an inner one closing does not cause a second
    // probe.
    if (--manager->batchDepth == 0)
        manager->batchContext = -1;
}

// Outside a batch every call probes; inside one, the first call stores 0 or 1 and later calls
// reuse it.
bool RelationshipManager::contextValid()
{
    if (batchDepth == 0)
        return contextProbe && contextProbe();
    if (batchContext < 0)
        batchContext = (contextProbe && contextProbe()) ? 1 : 0;
    return batchContext == 1;
}

// Frees the lists and tables only; the poses and relationships they name are not deleted.
RelationshipManager::~RelationshipManager()
{
    for (int i = 0; i < recordCount; ++i)
        delete records[i].relationships;
    delete[] records;
    delete[] relationships;
}

void RelationshipManager::prepareTableForNewRecord()
{
    if (recordCount < recordCapacity)
        return;
    // The table at least doubles, so that filling it costs linear time.
    // Only the records in use are written: a slot is first written when a
    // pose takes it, so that the room beyond costs no memory until then.
    int capacity = recordCapacity + (recordCapacity > RecordStep ? recordCapacity : RecordStep);
    // Capacities run 0, 35, 70, 140.
    PoseRecord* grown = new PoseRecord[capacity];
    std::copy(records, records + recordCount, grown);
    delete[] records;
    records = grown;
    recordCapacity = capacity;
}

void RelationshipManager::prepareTableForNewRelationship()
{
    // A free slot remains while the last slot's index is at least the count. With 20 slots, the
    // last is 19, so a count of 20 triggers growth to 40.
    if (lastRelationshipSlot >= relationshipCount)
        return;
    const int size = lastRelationshipSlot + 1;
    int capacity = size + (size > RelationshipStep ? size : RelationshipStep);
    PosableStateRelationship** grown = new PosableStateRelationship*[capacity];
    // Unused slots are set to null because getRelationship() can read any slot up to the capacity.
    for (int i = 0; i < capacity; ++i)
        grown[i] = i < relationshipCount ? relationships[i] : nullptr;
    delete[] relationships;
    relationships = grown;
    lastRelationshipSlot = capacity - 1;
}

int RelationshipManager::manage(PosableStateBase* pose)
{
    // The serial number of a pose gone is given to the next one, so that
    // poses made and destroyed again and again keep the table as it was.
    int serial;
    if (!freeSerials.empty()) {
        serial = freeSerials.back();
        freeSerials.pop_back();
    } else {
        prepareTableForNewRecord();
        serial = recordCount++;
    }
    // The list of its relationships is made when the first one attaches
    // or someone asks: most poses never have one.
    records[serial] = PoseRecord{pose, nullptr, 0};
    ++managedCount;
    return serial;
}

// The pose comparison rejects a stale serial: once a record is relinquished or reused, the former
// pose no longer matches it.
RelationshipManager::PoseRecord* RelationshipManager::recordFor(PosableStateBase* pose)
{
    if (!pose)
        return nullptr;
    int serial = pose->getSerialNumber();
    if (serial < 0 || serial >= recordCount || records[serial].pose != pose)
        return nullptr;
    return &records[serial];
}

void RelationshipManager::relinquish(PosableStateBase* pose)
{
    PoseRecord* record = recordFor(pose);
    if (!record)
        return;
    int serial = pose->getSerialNumber();
    // From here recordFor() no longer finds the pose, so changes or detach() calls made for it by
    // the relationships below have no effect on its record.
    record->pose = nullptr;
    record->accumulatedMask = 0;
    RelationshipQueryResult* list = record->relationships;
    while (list && list->numResults() > 0) {
        PosableStateRelationship* relationship = list->first();
        relationship->relinquish(pose);
        // A relationship that did not detach itself is taken off here, so
        // that the loop ends and the list never names a relationship that
        // no longer concerns the pose.
        if (records[serial].relationships->contains(relationship))
            records[serial].relationships->removeResult(relationship);
        // With a threshold of 2, for example, a relationship left with one pose is deleted.
        if (relationship->numManaging() < relationship->getDeleteThreshold())
            delete relationship;
        list = records[serial].relationships;
    }
    // The list may still be walked by a delivery under way; it is empty
    // and is kept until no delivery runs.
    if (deliveryDepth == 0) {
        // The list must go before the serial is handed back, because manage() overwrites the
        // record without freeing anything.
        delete records[serial].relationships;
        records[serial].relationships = nullptr;
        freeSerials.push_back(serial);
    }
    --managedCount;
}

// The record keeps its serial, list and waiting mask and only changes its pose, so the replacement
// must report the old pose's serial number to be found afterwards.
void RelationshipManager::replace(PosableStateBase* old, PosableStateBase* replacement)
{
    PoseRecord* record = recordFor(old);
    if (!record || !replacement)
        return;
    record->pose = replacement;
    RelationshipQueryResult* list = record->relationships;
    if (!list)
        return;
    replacement->listedInRelationships = true;
    for (PosableStateRelationship* r = list->first(); r; r = list->next())
        r->replace(old, replacement);
}

int RelationshipManager::numManaging()
{
    return managedCount;
}

// The record is not used after its list is fetched, since a relationship that manages a new pose
// may move the table. The depth count makes relinquish() keep the list meanwhile.
void RelationshipManager::deliver(PoseRecord& record, PosableStateBase* pose, long mask)
{
    RelationshipQueryResult* list = record.relationships;
    if (!list)
        return;
    ++deliveryDepth;
    for (PosableStateRelationship* r = list->first(); r; r = list->next())
        r->PoseChanged(pose, mask);
    --deliveryDepth;
}

void RelationshipManager::poseChanged(PosableStateBase* pose, long mask)
{
    PoseRecord* record = recordFor(pose);
    if (!record)
        return;
    // A pose that nothing is attached to has no one to tell: its change
    // neither waits nor asks for a context (making the main window's
    // context current costs more than the change itself).
    if (!record->relationships || record->relationships->numResults() == 0)
        return;
    if (!contextValid()) {
        record->accumulatedMask |= mask;
        changesPending = true;
        return;
    }
    // Waiting bits go out with the new ones: 0x1 waiting and 0x4 now are delivered as 0x5. They
    // are cleared before delivery, so that bits gathered during it are not wiped.
    mask |= record->accumulatedMask;
    record->accumulatedMask = 0;
    int serial = pose->getSerialNumber();
    deliver(records[serial], pose, mask);
}

void RelationshipManager::flush()
{
    if (!changesPending)
        return;
    if (!contextValid())
        return;
    // Indexing afresh on each turn keeps the walk valid if a delivery makes the table grow.
    for (int i = 0; i < recordCount; ++i) {
        long mask = records[i].accumulatedMask;
        if (mask == 0 || !records[i].pose)
            continue;
        records[i].accumulatedMask = 0;
        deliver(records[i], records[i].pose, mask);
    }
    changesPending = false;
}

// A pose without a record is ignored. Otherwise the pose's list gains the relationship and
// attachedTo gains the serial, which forget() needs to find that list again.
void RelationshipManager::attach(PosableStateRelationship* relationship, PosableStateBase* pose)
{
    if (!relationship)
        return;
    PoseRecord* record = recordFor(pose);
    if (record) {
        listFor(*record);
        record->relationships->addResult(relationship);
        std::vector<int>& serials = attachedTo[relationship];
        const int serial = pose->getSerialNumber();
        if (std::find(serials.begin(), serials.end(), serial) == serials.end())
            serials.push_back(serial);
    }
}

// The serial stays in attachedTo, so forget() may visit this list once more.
void RelationshipManager::detach(PosableStateRelationship* relationship, PosableStateBase* pose)
{
    if (!relationship)
        return;
    PoseRecord* record = recordFor(pose);
    if (record && record->relationships)
        record->relationships->removeResult(relationship);
}

// Used slots are 0 to relationshipCount - 1 without gaps, and slotOf holds the slot of each entry.
// Null and already registered relationships are ignored.
void RelationshipManager::registerRelationship(PosableStateRelationship* relationship)
{
    if (!relationship || slotOf.count(relationship))
        return;
    prepareTableForNewRelationship();
    slotOf[relationship] = relationshipCount;
    relationships[relationshipCount++] = relationship;
}

void RelationshipManager::unregisterRelationship(PosableStateRelationship* relationship)
{
    auto found = slotOf.find(relationship);
    if (found == slotOf.end())
        return;
    const int i = found->second;
    slotOf.erase(found);
    // The last entry fills the gap: removing A from A, B, C leaves C, B, and C's slot becomes 0.
    PosableStateRelationship* last = relationships[relationshipCount - 1];
    relationships[i] = last;
    relationships[relationshipCount - 1] = nullptr;
    --relationshipCount;
    // If the removed relationship was itself the last, writing its slot would bring back the entry
    // just erased.
    if (last != relationship)
        slotOf[last] = i;
}

void RelationshipManager::forget(PosableStateRelationship* relationship)
{
    unregisterRelationship(relationship);
    auto attached = attachedTo.find(relationship);
    if (attached == attachedTo.end())
        return;
    // A serial may by now belong to a later pose, or to a record without a list, hence the checks.
    for (int serial : attached->second)
        if (serial >= 0 && serial < recordCount && records[serial].relationships)
            records[serial].relationships->removeResult(relationship);
    attachedTo.erase(attached);
}

RelationshipQueryResult* RelationshipManager::getConcerning(PosableStateBase* pose)
{
    // The hook runs before the record is looked up, because relationships it makes may change the
    // table or the list.
    if (beforeQuery)
        beforeQuery();
    return getConcerningMade(pose);
}

RelationshipQueryResult* RelationshipManager::getConcerningMade(PosableStateBase* pose)
{
    PoseRecord* record = recordFor(pose);
    if (!record) return nullptr;
    return listFor(*record);
}

// Needs a record whose pose is not null, as the pose is flagged when its list is made.
RelationshipQueryResult* RelationshipManager::listFor(PoseRecord& record)
{
    if (!record.relationships) {
        record.relationships = new RelationshipQueryResult;
        record.pose->listedInRelationships = true;
    }
    return record.relationships;
}

// The range covers the capacity, not the count: slot 25 of a 40-slot table holding 22 entries
// gives null.
PosableStateRelationship* RelationshipManager::getRelationship(int slot) const
{
    return slot >= 0 && slot <= lastRelationshipSlot ? relationships[slot] : nullptr;
}
