#ifndef KYRX_ENGINE_POSABLESTATEUSER_H
#define KYRX_ENGINE_POSABLESTATEUSER_H

#include "utilities/TellableInterface.h"

#include <sstream>
#include <string>

class DottedAddress;
class PosableStateBase;
class SmartValue;

/// Whoever owns a pose: it hears every change of it, may have it replaced
/// by a pose of another class, and supplies the named attributes that
/// scripts read and write through the pose. A user is addressed through
/// its pose and deletes it when destroyed.
class PosableStateUser : public TellableInterface {
public:
    explicit PosableStateUser(PosableStateBase* posable);
    ~PosableStateUser() override;

    int perform(int argc, const char** argv, Tcl_Interp* interp) override;
    int list(Tcl_Interp* interp) override;
    /// The words every pose user answers.
    static const CommandTable<PosableStateUser>& userWords();
    /// The address of the pose, or null without one.
    DottedAddress* getAddress() override;

    /// Stores a new pose pointer without deleting the former pose.
    virtual void setPosable(PosableStateBase* posable);
    virtual void PoseReplaced(PosableStateBase* old, PosableStateBase* replacement);
    virtual void PoseChanged(PosableStateBase* pose, long mask) = 0;
    virtual void PoseContinuouslyChanging(PosableStateBase* pose, unsigned char on);
    /// Makes the addresses its pose's node awaits (awaitChildren) below
    /// the node; a user that awaits none makes nothing.
    virtual void makeAwaitedAddresses(DottedAddress* /*node*/) {}
    /// Words are about to be told to the user (through its pose, or to
    /// it): nothing here.
    virtual void wordsTold() {}
    virtual int getNumAttributes();
    virtual int getAttributeIndex(std::string name);
    virtual std::string getAttributeName(int index);
    virtual int getAttribute(SmartValue& value, int index);
    virtual int setAttribute(SmartValue& value, int index);
    virtual void getHtmlInfo(std::stringstream& out, short level);

    PosableStateBase* getPosable() const { return posable; }

protected:
    PosableStateBase* posable;
    int attributeCount;
    const char* const* attributeNames;

private:
    friend class PosableStateBase;
};

#endif
