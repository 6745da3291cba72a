#ifndef KYRX_ENGINE_POSABLESTATERELATIONSHIP_H
#define KYRX_ENGINE_POSABLESTATERELATIONSHIP_H

class PosableStateBase;

/// A relationship among poses (a coupling, a composite object). It is
/// registered with the relationship manager while it exists; when one of
/// its poses is destroyed the manager tells it to let go of that pose and
/// deletes it when it then manages fewer poses than its delete threshold.
class PosableStateRelationship {
public:
    PosableStateRelationship(void* creator, int deleteThreshold);
    /// Leaves the manager's table and every pose's list, so that nothing
    /// is left pointing to it.
    virtual ~PosableStateRelationship();

    virtual int manage(PosableStateBase* pose) = 0;
    virtual void relinquish(PosableStateBase* pose) = 0;
    virtual void replace(PosableStateBase* old, PosableStateBase* replacement) = 0;
    virtual int numManaging() = 0;
    virtual void PoseChanged(PosableStateBase* pose, long mask) = 0;
    virtual long getType(long mask, PosableStateBase* pose) = 0;
    virtual void* getCreator();
    virtual PosableStateBase* getPoseOfOwner(int index) = 0;
    virtual PosableStateBase* getPoseOfTarget(int index) = 0;

    int getDeleteThreshold() const { return deleteThreshold; }
    void setDeleteThreshold(int threshold) { deleteThreshold = threshold; }

protected:
    void* creator;
    int deleteThreshold;
};

#endif
