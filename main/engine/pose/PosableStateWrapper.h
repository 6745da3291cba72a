#ifndef KYRX_ENGINE_POSABLESTATEWRAPPER_H
#define KYRX_ENGINE_POSABLESTATEWRAPPER_H

#include "engine/pose/PosableStateBase.h"
#include "utilities/SmartValue.h"

#include <string>
#include <vector>

class EventType;
class PosableWrapperList;
class PosableWrapperSupport;

/// A pose that stands for one item of indexed data. Its index has one or
/// more dimensions, each a tagged value; the support that holds the data
/// interprets the index, places the pose from the data when the index
/// changes, and takes edits of the pose back into the data, after which
/// every other wrapper of the item re-reads it.
class PosableStateWrapper : public virtual PosableStateBase {
public:
    PosableStateWrapper(PosableStateUser* user, std::string name);
    explicit PosableStateWrapper(PosableStateBase* other);
    /// Detaches from the support (giving back an associative-attribute
    /// request) and leaves its list.
    ~PosableStateWrapper() override;

    /// The wrapper's own words (index, insert, delete, freeze, thaw,
    /// attachTo, detachFrom, objectType) before those of every pose.
    int perform(int argc, const char** argv, Tcl_Interp* interp) override;
    int list(Tcl_Interp* interp) override;

    // Attachment.
    void attachTo(PosableWrapperSupport* support);
    void detach();
    bool isAttached() const { return support != nullptr; }
    PosableWrapperSupport* getSupport() const { return support; }
    PosableWrapperList* getList() const { return wrapperList; }
    void setList(PosableWrapperList* list) { wrapperList = list; }

    // The index.
    int getNumDimensions() const { return static_cast<int>(index.size()); }
    void setNumDimensions(int count);
    SmartMemory::IndexType getIndexType(int d) const;
    int getIntegerIndex(int d) const;
    float getFloatIndex(int d) const;
    const char* getStringIndex(int d) const;
    const void* getPointerIndex(int d) const;
    int setIndex(int value, int d);
    int setIndex(float value, int d);
    int setIndex(const char* value, int d);
    int setIndex(const void* value, int d);
    int incrementIndex(float delta, int d);
    void getIndecies(const void** values, int* dims, SmartMemory::IndexType* types) const;
    int setIndecies(const void** values, int* dims, SmartMemory::IndexType* types);
    void delayIndexNotification();
    void resumeIndexNotification(unsigned char notify);
    virtual void NotifyIndexChange();

    // Attributes: index values first, then the support's, the support
    // pose's and the pose's own.
    int getNumAttributes() override;
    int getAttributeIndex(std::string name) override;
    std::string getAttributeName(int index) override;
    int getAttribute(SmartValue& value, int index) override;
    int setAttribute(SmartValue& value, int index) override;
    virtual bool setIndexingAttribute(int attribute);
    int getIndexingAttribute() const { return indexingAttribute; }
    virtual bool indexByAttributeValue(float value);
    virtual void resetTimeBoundsOnAttribute(double offset, double scale);

    int insertValue(unsigned char before, int d);
    int deleteValue(int d);

    /// Re-reads the pose from the data (mask tells what changed).
    virtual void update(long mask);
    void replace(PosableStateBase* old) override;
    void NotifyPose(long mask) override;

    void beginLocalSet() { localSet = true; }
    void endLocalSet() { localSet = false; }
    bool isLocalSet() const { return localSet; }
    bool isBusy() const { return busy; }

    int searchBracketLow = -1;
    int searchBracketHigh = -1;

    static EventType*& wrapperPoseChangedInputType;
    static unsigned wrapperPoseChangedEvent();

private:
    friend class PosableWrapperSupport;
    void supportGone(PosableWrapperSupport* gone);
    void recordIndexLine(const std::vector<std::string>& words) const;
    void recordIndexValue(int d) const;
    // Index values, support attributes and support-pose attributes counted.
    struct AttributeRanges {
        int n, s, p;
        PosableStateBase* pose;
    };
    AttributeRanges attributeRanges();
    template <typename Store>
    int changeIndex(int d, Store store);
    bool inRange(int d) const { return d >= 0 && d < static_cast<int>(index.size()); }

    PosableWrapperList* wrapperList = nullptr;
    PosableWrapperSupport* support = nullptr;
    std::vector<SmartValue> index;
    int indexingAttribute = -1;
    bool busy = false;
    bool localSet = false;
    int indexNotificationDelay = 0;
};

#endif
