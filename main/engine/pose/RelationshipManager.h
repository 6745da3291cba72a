#ifndef KYRX_ENGINE_RELATIONSHIPMANAGER_H
#define KYRX_ENGINE_RELATIONSHIPMANAGER_H

#include <unordered_map>
#include <vector>

class PosableStateBase;
class PosableStateRelationship;
class RelationshipQueryResult;

/// The process-wide registry of poses and the relationships among them.
/// Every pose gets its serial number here; every change of a pose reaches
/// the relationships of that pose at once while the main window's OpenGL
/// context can be made current, and otherwise waits for the next flush.
class RelationshipManager {
public:
    /// One pose: the pose (null once it is gone), its relationships and
    /// the change mask waiting for delivery.
    struct PoseRecord {
        PosableStateBase* pose;
        RelationshipQueryResult* relationships;
        long accumulatedMask;
    };

    RelationshipManager();
    virtual ~RelationshipManager();
    RelationshipManager(const RelationshipManager&) = delete;
    RelationshipManager& operator=(const RelationshipManager&) = delete;

    /// The one manager; it exists from the first call on, whatever the
    /// order of static initialisation, and lives until the process ends.
    static RelationshipManager* instance();

    /// Adds a record for the pose and answers its serial number.
    virtual int manage(PosableStateBase* pose);
    /// A pose is being destroyed: its relationships let go of it and those
    /// left with fewer poses than their delete threshold are deleted.
    virtual void relinquish(PosableStateBase* pose);
    virtual void replace(PosableStateBase* old, PosableStateBase* replacement);
    virtual int numManaging();
    virtual void poseChanged(PosableStateBase* pose, long mask);
    /// Delivers the changes that waited for a valid context.
    virtual void flush();
    virtual void attach(PosableStateRelationship* relationship, PosableStateBase* pose);
    virtual void detach(PosableStateRelationship* relationship, PosableStateBase* pose);

    void registerRelationship(PosableStateRelationship* relationship);
    void unregisterRelationship(PosableStateRelationship* relationship);
    /// Unregisters the relationship and takes it out of every pose's list.
    void forget(PosableStateRelationship* relationship);
    /// The live list of the pose's relationships (owned by the manager), or null.
    RelationshipQueryResult* getConcerning(PosableStateBase* pose);

    int getRecordCount() const { return recordCount; }
    int getRecordCapacity() const { return recordCapacity; }
    int getRelationshipCount() const { return relationshipCount; }
    int getRelationshipCapacity() const { return lastRelationshipSlot + 1; }
    PosableStateRelationship* getRelationship(int slot) const;
    bool hasPendingChanges() const { return changesPending; }

    /// Tells whether the main window's OpenGL context can be made current.
    static bool (*contextProbe)();
    static bool mainWindowContext();

protected:
    void prepareTableForNewRecord();
    void prepareTableForNewRelationship();

private:
    PoseRecord* recordFor(PosableStateBase* pose);
    void deliver(PoseRecord& record, PosableStateBase* pose, long mask);

    PoseRecord* records;
    int recordCount;
    int recordCapacity;
    int managedCount;
    bool changesPending;
    PosableStateRelationship** relationships;
    int relationshipCount;
    int lastRelationshipSlot;
    int deliveryDepth;
    /// The slot of every registered relationship, so that registering and
    /// unregistering take the same time however many there are.
    std::unordered_map<PosableStateRelationship*, int> slotOf;
    /// The serial numbers of the poses each relationship was attached to
    /// (some it may have left since), so that forgetting it visits only
    /// those poses' lists.
    std::unordered_map<PosableStateRelationship*, std::vector<int>> attachedTo;
};

/// The process-wide relationship manager.
extern RelationshipManager* relationshipManager;

#endif
