#ifndef KYRX_ENGINE_POSABLESTATEBASE_H
#define KYRX_ENGINE_POSABLESTATEBASE_H

#include "engine/pose/DeletionWatch.h"
#include "engine/pose/PosableStateInfo.h"
#include "utilities/Addressable.h"

#include <sstream>
#include <string>

class DottedAddress;
class DrawContext;
class EventType;
class PosableStateUser;
class SmartValue;

/// The base of every pose: position, orientation and scale in the value
/// classes that the concrete class keeps (it hands out storage through
/// pointerForMask), change notification with batching, continuous change,
/// and the one place where every change is announced: to the user, to the
/// relationship manager and, while a session is recorded, to the recorder.
class PosableStateBase : public Addressable {
public:
    PosableStateBase(PosableStateUser* user, std::string name);
    /// First step of building a pose that replaces `other`: takes its serial
    /// number; no user, no address, not registered (replace announces it).
    explicit PosableStateBase(PosableStateBase* other);
    /// Relinquishes the pose's couplings, then triggers "posableDeleted" on
    /// the global input mediator with this pose as first value.
    ~PosableStateBase() override;

    int perform(int argc, const char** argv, Tcl_Interp* interp) override;
    int list(Tcl_Interp* interp) override;
    /// Whether every pose answers the word itself, before its user:
    /// continuousChange, objectType and attribute (list lists the user's
    /// words as well, so it is not counted).
    static bool ownWord(const char* word);
    void publishName(const std::string& name) override;
    void getHtmlInfo(std::stringstream& out, short level) override;
    /// The user makes them (PosableStateUser::makeAwaitedAddresses).
    void makeAwaitedChildren(DottedAddress* node) override;
    /// A pose with an owner answers for the owner's class.
    std::string patternClassName() const override;

    // Reading; the mask names the value class and the components.
    virtual void getPoseInfo(kyrx::Point<double>& position, OrientationInfo& orientation, double& scale,
                             long mask);
    virtual void getPoseInfo(PosableStateInfo& info, long mask);
    virtual kyrx::Point<double> getPosition(long mask);
    virtual double getOrientationMagnitude(long mask);
    virtual kyrx::Point<double> getOrientationAxis(long mask);
    virtual OrientationInfo* getOrientation(long mask);
    virtual double getScale(long mask);
    /// The part of mask that this pose class keeps for the value class that
    /// mask names, or 0.
    virtual long supportMask(long mask) = 0;
    virtual void getFocusInfoUsing(kyrx::Point<double>& position, OrientationInfo& orientation, double& scale);
    virtual void getContextInfoUsing(kyrx::Point<double>& position, OrientationInfo& orientation, double& scale);

    // Attributes, answered by the user.
    virtual int getNumAttributes();
    virtual int getAttributeIndex(std::string name);
    virtual std::string getAttributeName(int index);
    virtual int getAttribute(SmartValue& value, int index);
    virtual int setAttribute(SmartValue& value, int index);

    // Writing; a class the pose does not keep is ignored.
    virtual void setPosition(const kyrx::Point<double>& position, long mask);
    virtual void setPosition(double x, double y, double z, long mask);
    virtual void setPosition(const double* xyz, long mask);
    virtual void setX(double x);
    virtual void setY(double y);
    virtual void setZ(double z);
    virtual void setOrientation(const OrientationInfo& orientation, long mask);
    virtual void setOrientation(double pitch, double heading, long mask);
    virtual void setScale(double scale, long mask);
    virtual void moveBy(double dx, double dy, double dz, long mask);
    virtual void moveBy(const kyrx::Point<double>& delta, long mask);
    virtual void rotateBy(double dpitch, double dheading, double droll, long mask);
    virtual void rotateBy(const OrientationInfo& orientation, long mask);
    virtual void scaleBy(double factor, long mask);
    /// Multiplies the current OpenGL matrix by the pose's transform for
    /// drawing with the context's view (scene coordinates relative to its
    /// reference point; without a view, as they are).
    virtual void applyTransforms(const DrawContext& context) = 0;

    // Notification.
    virtual void NotifyPose(long mask);
    virtual void AccumulateNotifications();
    virtual void FlushNotifications();
    virtual void PurgeNotifications();
    virtual void ResumeSingularNotification(bool purge);
    /// Holds the pose's announcements until releaseNotifications(), which
    /// announces what changed meanwhile as one change (the union of the
    /// masks). Unlike accumulating, a hold is not ended by whoever resumes:
    /// changes that couplings and the pose's user batch on it are held too.
    void holdNotifications();
    void releaseNotifications();
    /// Ends a hold without announcing what changed meanwhile: for changes
    /// that were announced before they were made.
    void dropHeldNotifications();
    bool isHolding() const { return holding; }

    virtual PosableStateInfo getPoseInfo(long mask);
    virtual void setPoseInfo(const PosableStateInfo& info, long mask);
    virtual void setPoseInfoFromTo(long fromMask, long toMask);
    virtual void offsetPoseInfoBy(const PosableStateInfo& info, long mask);
    virtual void unsetPoseInfo(long mask);
    virtual void getFocusInfoUsing(PosableStateInfo& info);
    virtual void getContextInfoUsing(PosableStateInfo& info);

    // Pose arithmetic on records; only the component bits of the mask count.
    /// a += b for the selected components; angles only between orientations
    /// of one type; scales compose by product.
    static void incrementPoseInfo(PosableStateInfo& a, const PosableStateInfo& b, long mask);
    /// a -= b for the selected components; scales divide.
    static void decrementPoseInfo(PosableStateInfo& a, const PosableStateInfo& b, long mask);
    /// a *= factor for the selected components, the scale included.
    static void multiplyPoseInfo(PosableStateInfo& a, float factor, long mask);
    /// Turns an orientation as setOrientation turns a pose's own: the
    /// angles the mask names, each taken only where it differs (a NaN
    /// always does); an orientation of another type is taken whole. Answers
    /// the angle bits that changed.
    static long turnOrientation(OrientationInfo& s, const OrientationInfo& o, long mask);
    /// The same to a pitch and heading: another type becomes angles with
    /// no roll.
    static long turnOrientation(OrientationInfo& s, double pitch, double heading, long mask);
    /// out's orientation becomes the heading and pitch of the direction in
    /// in's position (single precision; a rising direction has a negative pitch).
    static void vectorToAnglePoseInfo(PosableStateInfo& out, const PosableStateInfo& in);
    /// The orientation that looks from this pose's current position at the
    /// target, and the distance to it; nothing for an invalid target.
    void approachToPosition(OrientationInfo& orientation, double& distance, const kyrx::Point<double>& target);
    /// The same for the direction from the target towards this pose.
    void approachFromPosition(OrientationInfo& orientation, double& distance, const kyrx::Point<double>& target);

    virtual void setContinuousChange(unsigned char on);
    virtual bool isInContinuousChange();

    /// Storage of the value class that mask names, or null. Every
    /// implementation clears askingPointerForSet before it returns.
    virtual PosableStateInfo* pointerForMask(long mask);

    /// This pose takes over old's address, values, user and couplings and
    /// deletes old.
    virtual void replace(PosableStateBase* old);

    PosableStateUser* getUser() const { return user; }
    int getSerialNumber() const { return serialNumber; }
    double getMinimumPixelsPerMeter() const { return minimumPixelsPerMeter; }
    void setMinimumPixelsPerMeter(double value) { minimumPixelsPerMeter = value; }
    bool isAccumulating() const { return accumulating; }
    long getPendingMask() const { return pendingMask; }
    int getContinuousChangeDepth() const { return continuousChangeDepth; }

    static unsigned PosableDeletedEvent();
    /// The node "Posable", made on first use.
    static DottedAddress* posableNeighborhood();
    /// Looks the name up as AddressLookup::findAddressIn does from `base`;
    /// pose is the found item when it is a pose. With report set, a found
    /// item that is no pose is an error ("Invalid posable: <name>").
    static int findPosable(std::string name, Addressable*& found, PosableStateBase*& pose,
                           unsigned char report, DottedAddress* base);

    /// Raised while poses wait to be coupled to this one: the first change
    /// it announces has followersHook make their couplings first, before
    /// its user and its relationships hear of it.
    bool followersWaiting = false;
    static void (*followersHook)(PosableStateBase* pose);

    static bool& askingPointerForSet;
    static int& supressRecordingRequest;
    static EventType*& posableDeletedInputType;

protected:
    /// The line recorded for a change, relative to "Posable"; empty when
    /// the change is not recorded.
    void recordChange(long mask);
    /// The aim from this pose towards the target (direction 1) or from the
    /// target towards this pose (-1).
    void approach(OrientationInfo& orientation, double& distance, const kyrx::Point<double>& target,
                  double direction);
    /// Storage for writing: pointerForMask asked with askingPointerForSet raised.
    PosableStateInfo* storageForSet(long mask)
    {
        askingPointerForSet = true;
        PosableStateInfo* stored = pointerForMask(mask);
        askingPointerForSet = false;
        return stored;
    }

    // The flags and the integers follow followersWaiting, so that they
    // share its word and the next: every object has a pose.
    bool accumulating;
    bool holding = false;
    /// Raised by the relationship manager once it keeps a list of
    /// relationships for the pose: a change of a pose without one concerns
    /// no relationship and is not handed to the manager.
    bool listedInRelationships = false;
    int continuousChangeDepth;
    int serialNumber;
    long pendingMask;
    long heldMask = 0;
    PosableStateUser* user;
    double minimumPixelsPerMeter;
    /// The watches of code that announces a change while the pose may be
    /// deleted (its user, or a coupled pose's, may delete it on hearing).
    DeletionWatch* watching = nullptr;

private:
    friend class PosableStateUser;
    friend class RelationshipManager;
};

extern Addressable*& PosableNeighborhoodAnchor;
/// The node "Posable"; null until first needed (posableNeighborhood()).
extern DottedAddress*& PosableNeighborhood;

#endif
