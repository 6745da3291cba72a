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
/// context can be made current, and otherwise waits for the next flush. A
/// change of a pose that no relationship concerns goes nowhere and asks
/// for no context.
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
    /// The same among the relationships made so far, without making those
    /// that wait to be first needed: for a pose that none of them can
    /// concern.
    RelationshipQueryResult* getConcerningMade(PosableStateBase* pose);

    // Queries: each answers a new list (the caller deletes it) of the
    // relationships that pass every test the flags select, newest match
    // first, taken from within (its cursor is used) or from the whole table.
    // 0x1 owner, 0x2 target, 0x4 owner and target in either order, 0x8
    // creator; flags & 0x70 a test of the coupling type t as seen in one
    // direction (0x80: target follows owner): 0x10 t & mask non-zero, 0x20
    // zero, 0x30 t equals mask, 0x70 t holds every bit of mask; 0x100 of
    // the class className, 0x200 of another class.
    RelationshipQueryResult* get(long flags, const PosableStateBase* owner, const PosableStateBase* target,
                                 const void* creator, long mask, const char* className,
                                 RelationshipQueryResult* within);
    RelationshipQueryResult* getWithOwner(const PosableStateBase* owner, RelationshipQueryResult* within = nullptr);
    RelationshipQueryResult* getWithTarget(const PosableStateBase* target, RelationshipQueryResult* within = nullptr);
    RelationshipQueryResult* getBetween(const PosableStateBase* a, const PosableStateBase* b,
                                        RelationshipQueryResult* within = nullptr);
    /// The plain couplings (not window couplings) between two poses.
    RelationshipQueryResult* getLocksBetween(const PosableStateBase* a, const PosableStateBase* b,
                                             RelationshipQueryResult* within = nullptr);
    RelationshipQueryResult* getCreatedBy(const void* creator, RelationshipQueryResult* within = nullptr);
    RelationshipQueryResult* getWithinMask(long mask, RelationshipQueryResult* within = nullptr);
    RelationshipQueryResult* getWithoutMask(long mask, RelationshipQueryResult* within = nullptr);
    RelationshipQueryResult* getMatchingMask(long mask, RelationshipQueryResult* within = nullptr);
    RelationshipQueryResult* getMatchingAtLeastMask(long mask, RelationshipQueryResult* within = nullptr);
    RelationshipQueryResult* getWithinMaskFromOwner(long mask, RelationshipQueryResult* within = nullptr);
    RelationshipQueryResult* getWithoutMaskFromOwner(long mask, RelationshipQueryResult* within = nullptr);
    RelationshipQueryResult* getMatchingMaskFromOwner(long mask, RelationshipQueryResult* within = nullptr);
    RelationshipQueryResult* getMatchingAtLeastMaskFromOwner(long mask, RelationshipQueryResult* within = nullptr);
    RelationshipQueryResult* getOfType(const char* className, RelationshipQueryResult* within = nullptr);
    RelationshipQueryResult* getNotOfType(const char* className, RelationshipQueryResult* within = nullptr);
    /// Those whose target follows its owner on the components of mask, for
    /// one target (and, with a class name, of that class).
    RelationshipQueryResult* getThoseThatUpdate(const PosableStateBase* target, long mask, const char* className,
                                                RelationshipQueryResult* within = nullptr);

    int getRecordCount() const { return recordCount; }
    int getRecordCapacity() const { return recordCapacity; }
    int getRelationshipCount() const { return relationshipCount; }
    int getRelationshipCapacity() const { return lastRelationshipSlot + 1; }
    PosableStateRelationship* getRelationship(int slot) const;
    bool hasPendingChanges() const { return changesPending; }

    /// Tells whether the main window's OpenGL context can be made current.
    static bool (*contextProbe)();
    /// Run before every query, so that relationships made only when first
    /// needed are there to be found.
    static void (*beforeQuery)();
    /// The default probe: what the installed probe answers (the window
    /// layer installs its main window's); false before.
    static bool mainWindowContext();
    static void installMainWindowContext(bool (*probe)());
    /// Whether a coupling would move its follower now rather than when
    /// the changes waiting for a context are delivered (the probe's
    /// answer, asked once per batch).
    bool couplingsMoveAtOnce() { return contextValid(); }

    /// While a batch is open (batches nest), the context is probed once,
    /// at the first change that needs it, and that answer holds for every
    /// change until the outermost batch closes: a feed that moves many
    /// poses in one go, with no drawing in between, asks once. Nothing
    /// that makes another context current may run inside a batch.
    class Batch {
    public:
        Batch();
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
    };

protected:
    void prepareTableForNewRecord();
    void prepareTableForNewRelationship();

private:
    PoseRecord* recordFor(PosableStateBase* pose);
    /// The record's list of relationships, made (and the pose told that
    /// it has one) when it has none.
    RelationshipQueryResult* listFor(PoseRecord& record);
    static bool passes(PosableStateRelationship* r, long flags, const PosableStateBase* owner,
                       const PosableStateBase* target, const void* creator, long mask, const char* className);
    void deliver(PoseRecord& record, PosableStateBase* pose, long mask);
    /// The probe's answer, asked once per batch.
    bool contextValid();

    PoseRecord* records;
    int recordCount;
    int recordCapacity;
    int managedCount;
    bool changesPending;
    PosableStateRelationship** relationships;
    int relationshipCount;
    int lastRelationshipSlot;
    int deliveryDepth;
    /// Open batches, and their probe's answer (-1 not asked yet).
    int batchDepth;
    int batchContext;
    /// The slot of every registered relationship, so that registering and
    /// unregistering take the same time however many there are.
    std::unordered_map<PosableStateRelationship*, int> slotOf;
    /// The serial numbers of the poses each relationship was attached to
    /// (some it may have left since), so that forgetting it visits only
    /// those poses' lists.
    std::unordered_map<PosableStateRelationship*, std::vector<int>> attachedTo;
    /// The serial numbers of the poses gone whose records are free again.
    std::vector<int> freeSerials;
};

/// The process-wide relationship manager.
extern RelationshipManager*& relationshipManager;

#endif
