#ifndef KYRX_ENGINE_TESTS_POSETESTSUPPORT_H
#define KYRX_ENGINE_TESTS_POSETESTSUPPORT_H

#include "engine/pose/PosableStateBase.h"
#include "engine/pose/PosableStateRelationship.h"
#include "engine/pose/PosableStateUser.h"
#include "engine/pose/RelationshipManager.h"

#include <utility>
#include <vector>

class DrawContext;

// A pose keeping current and home values of every kind, so that the
// base class's rules can be watched on their own.
class TwoClassPose : public PosableStateBase {
public:
    explicit TwoClassPose(PosableStateUser* user = nullptr, std::string name = "")
        : PosableStateBase(user, name)
    {
    }
    explicit TwoClassPose(PosableStateBase* replaced) : PosableStateBase(replaced) {}
    long supportMask(long mask) override
    {
        // Current is looked at first, so a mask with both bits is answered as current. The
        // constants differ in two bits: 0x400000 is dropped here, 0x800000 for home.
        if (mask & PoseMask::Current)
            return mask & 0xbf3f3f;
        if (mask & PoseMask::Home)
            return mask & 0x7f3f3f;
        return 0;
    }
    // The pointer leads into this object and lasts only as long as it does; null means that
    // neither class was asked for.
    PosableStateInfo* pointerForMask(long mask) override
    {
        askingPointerForSet = false;
        if (mask & PoseMask::Current)
            return &current;
        if (mask & PoseMask::Home)
            return &home;
        return nullptr;
    }
    void applyTransforms(const DrawContext&) override {}

    PosableStateInfo current;
    PosableStateInfo home;
};

// A user that writes down what its pose tells it.
class RecordingUser : public PosableStateUser {
public:
    RecordingUser() : PosableStateUser(nullptr) {}
    void PoseChanged(PosableStateBase* pose, long mask) override { changes.emplace_back(pose, mask); }
    void PoseContinuouslyChanging(PosableStateBase*, unsigned char on) override { runs.push_back(on); }
    void PoseReplaced(PosableStateBase* old, PosableStateBase* replacement) override
    {
        replaced.emplace_back(old, replacement);
    }
    void setNames(const char* const* names, int count)
    {
        attributeNames = names;
        attributeCount = count;
    }
    std::vector<long> masks() const
    {
        std::vector<long> m;
        for (auto& c : changes)
            m.push_back(c.second);
        return m;
    }

    // Poses are kept as bare pointers, to be compared but not followed once the pose may be gone.
    std::vector<std::pair<PosableStateBase*, long>> changes;
    std::vector<int> runs;
    std::vector<std::pair<PosableStateBase*, PosableStateBase*>> replaced;
};

// A relationship between any number of poses that writes down deliveries.
class RecordingRelationship : public PosableStateRelationship {
public:
    explicit RecordingRelationship(int threshold, int* deaths = nullptr)
        : PosableStateRelationship(nullptr, threshold), deaths(deaths)
    {
    }
    // Undoes the attach of manage for each pose still listed. The counter, when given, has to
    // outlive the relationship.
    ~RecordingRelationship() override
    {
        if (deaths)
            ++*deaths;
        for (PosableStateBase* pose : poses)
            RelationshipManager::instance()->detach(this, pose);
    }
    int manage(PosableStateBase* pose) override
    {
        poses.push_back(pose);
        RelationshipManager::instance()->attach(this, pose);
        return 1;
    }
    void relinquish(PosableStateBase* pose) override
    {
        for (auto it = poses.begin(); it != poses.end(); ++it)
            if (*it == pose) {
                poses.erase(it);
                RelationshipManager::instance()->detach(this, pose);
                // The erase has made the iterator invalid, so the loop must end here. A pose
                // managed twice loses one entry per call.
                return;
            }
    }
    // Swaps every matching entry but leaves the manager's attachments as they are.
    void replace(PosableStateBase* old, PosableStateBase* replacement) override
    {
        for (auto& p : poses)
            if (p == old)
                p = replacement;
    }
    int numManaging() override { return static_cast<int>(poses.size()); }
    void PoseChanged(PosableStateBase* pose, long mask) override { delivered.emplace_back(pose, mask); }
    long getType(long mask, PosableStateBase*) override { return mask; }
    // The first pose managed is the owner and the second the target, whatever index is asked;
    // relinquishing the first moves the second up.
    PosableStateBase* getPoseOfOwner(int) override { return poses.empty() ? nullptr : poses[0]; }
    PosableStateBase* getPoseOfTarget(int) override { return poses.size() < 2 ? nullptr : poses[1]; }

    std::vector<PosableStateBase*> poses;
    std::vector<std::pair<PosableStateBase*, long>> delivered;
    int* deaths;
};

// Makes the relationship manager see a valid (or no) OpenGL context for
// the life of the object.
class ContextScope {
public:
    // The old probe is saved before the body overwrites it, so scopes can nest as long as they end
    // in reverse order.
    explicit ContextScope(bool valid) : saved(RelationshipManager::contextProbe)
    {
        RelationshipManager::contextProbe = valid ? &yes : &no;
    }
    ~ContextScope() { RelationshipManager::contextProbe = saved; }

private:
    static bool yes() { return true; }
    static bool no() { return false; }
    bool (*saved)();
};

#endif
