#ifndef KYRX_ENGINE_POSABLEWRAPPERSUPPORT_H
#define KYRX_ENGINE_POSABLEWRAPPERSUPPORT_H

#include <string>
#include <vector>

class PosableStateBase;
class PosableStateWrapper;
class PosableWrapperList;
class SmartValue;

/// The interface of whoever holds indexed data that pose wrappers stand
/// for: it reads a wrapper's index, places the wrapper's pose from the
/// data and takes edits of the pose back into the data. It keeps one
/// wrapper list per data item.
class PosableWrapperSupport {
public:
    PosableWrapperSupport();
    /// Every wrapper still attached is detached, so that none keeps a
    /// pointer to the support or to its lists.
    virtual ~PosableWrapperSupport();
    PosableWrapperSupport(const PosableWrapperSupport&) = delete;
    PosableWrapperSupport& operator=(const PosableWrapperSupport&) = delete;

    virtual bool indexContentsModifiable(PosableStateWrapper* wrapper) = 0;
    /// The pose of the support object when it is also a pose user, else null.
    virtual PosableStateBase* getPosable();
    virtual int getAttributeIndex(PosableStateWrapper* wrapper, std::string name);
    virtual int getAttribute(PosableStateWrapper* wrapper, SmartValue& value, int attribute);
    virtual bool attachWrapper(PosableStateWrapper* wrapper);
    virtual bool detachWrapper(PosableStateWrapper* wrapper);
    virtual bool indexUpdated(PosableStateWrapper* wrapper);
    virtual bool insertValue(PosableStateWrapper* wrapper, unsigned char before, int dimension);
    virtual bool deleteValue(PosableStateWrapper* wrapper, int dimension);
    virtual int setAttribute(PosableStateWrapper* wrapper, SmartValue& value, int attribute);
    /// Writes the wrapper's changed values into the data; leaves in mask
    /// what it took (0: nothing).
    virtual void wrapperChangedValue(PosableStateWrapper* wrapper, long& mask) = 0;
    /// Sets the wrapper's pose from the data at its index; leaves in mask
    /// what was set (0 when the index names no data).
    virtual void updateWrapper(PosableStateWrapper* wrapper, long& mask) = 0;
    virtual bool requestAssociativeAttribute(int attribute);
    virtual void releaseAssociativeAttribute(int attribute);
    virtual bool setWrapperIndexFromAttribute(PosableStateWrapper* wrapper, float value);
    virtual void resetTimeBoundsOnAttribute(PosableStateWrapper* wrapper, int attribute, double offset,
                                            double scale);
    /// The list node of the item the wrapper's index names: null for an
    /// index naming no item (unless anyIndex); a new empty list when the item
    /// has none (unless existingOnly); the head or the node holding the
    /// wrapper as the flags say.
    virtual PosableWrapperList* findWrapperNode(PosableStateWrapper* wrapper, unsigned char existingOnly,
                                                unsigned char anyIndex) = 0;

    unsigned getNumAttributes(PosableStateWrapper* wrapper) const;
    const char* getAttributeName(PosableStateWrapper* wrapper, unsigned index) const;
    int getAssociativeAttribute() const { return associativeAttribute; }

protected:
    unsigned attributeCount;
    int associativeAttribute;
    const char* const* attributeNames;

private:
    friend class PosableStateWrapper;
    std::vector<PosableStateWrapper*> attached;
};

#endif
