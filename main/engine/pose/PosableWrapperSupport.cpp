/*
 * Supplies the default behaviour of a holder of indexed data: attaching and detaching wrappers,
 * looking up attribute names, and refusing edits. Attaching and detaching go through
 * findWrapperNode(), which the derived class implements to map a wrapper's index to its list. The
 * attribute lookups read a name table of attributeCount entries that starts out absent.
 */
#include "engine/pose/PosableWrapperSupport.h"

#include "engine/pose/PosableStateUser.h"
#include "engine/pose/PosableStateWrapper.h"
#include "engine/pose/PosableWrapperList.h"

PosableWrapperSupport::PosableWrapperSupport() : attributeCount(0), associativeAttribute(-1), attributeNames(nullptr) {}

PosableWrapperSupport::~PosableWrapperSupport()
{
    // The vector is emptied into a local one, so the loop is not disturbed if attached changes
    // while the wrappers are told.
    std::vector<PosableStateWrapper*> wrappers;
    wrappers.swap(attached);
    for (PosableStateWrapper* w : wrappers)
        w->supportGone(this);
}

PosableStateBase* PosableWrapperSupport::getPosable()
{
    // A cross cast: the two classes are unrelated here, and it succeeds only if the complete
    // object derives from both.
    if (PosableStateUser* user = dynamic_cast<PosableStateUser*>(this))
        return user->getPosable();
    return nullptr;
}

unsigned PosableWrapperSupport::getNumAttributes(PosableStateWrapper*) const
{
    return attributeCount;
}

const char* PosableWrapperSupport::getAttributeName(PosableStateWrapper*, unsigned index) const
{
    return index < attributeCount && attributeNames ? attributeNames[index] : nullptr;
}

// Returns the first match; null entries are skipped, and a missing table or unknown name gives -1.
int PosableWrapperSupport::getAttributeIndex(PosableStateWrapper*, std::string name)
{
    for (unsigned i = 0; i < attributeCount && attributeNames; ++i)
        if (attributeNames[i] && name == attributeNames[i])
            return static_cast<int>(i);
    return -1;
}

int PosableWrapperSupport::getAttribute(PosableStateWrapper*, SmartValue&, int)
{
    return 1;
}

int PosableWrapperSupport::setAttribute(PosableStateWrapper*, SmartValue&, int)
{
    return 1;
}

bool PosableWrapperSupport::attachWrapper(PosableStateWrapper* w)
{
    // Flags 0, 0 let a missing list be made but reject an index that names no item.
    PosableWrapperList* node = findWrapperNode(w, 0, 0);
    if (!node || node->wrapper == w)
        return false;
    node->addWrapper(w);
    w->attachTo(this);
    int indexing = w->getIndexingAttribute();
    // Indexing by the associative attribute needs the support's consent. The default request
    // refuses, so unless it is overridden such a wrapper ends with indexing attribute -1.
    if (indexing >= 0 && indexing == associativeAttribute && !requestAssociativeAttribute(indexing))
        w->setIndexingAttribute(-1);
    return true;
}

bool PosableWrapperSupport::detachWrapper(PosableStateWrapper* w)
{
    // Flags 1, 1 look only for an existing list and accept any index, so detaching makes no new
    // list.
    PosableWrapperList* node = findWrapperNode(w, 1, 1);
    if (!node)
        return false;
    int indexing = w->getIndexingAttribute();
    if (indexing >= 0 && indexing == associativeAttribute)
        releaseAssociativeAttribute(indexing);
    node->removeWrapper(w, nullptr);
    return true;
}

bool PosableWrapperSupport::indexUpdated(PosableStateWrapper* w)
{
    if (findWrapperNode(w, 1, 0))
        return true;
    // The new index leads to no existing list, so the wrapper leaves the one it was in.
    if (PosableWrapperList* list = w->getList())
        list->removeWrapper(w, nullptr);
    return false;
}

bool PosableWrapperSupport::insertValue(PosableStateWrapper*, unsigned char, int)
{
    return false;
}

bool PosableWrapperSupport::deleteValue(PosableStateWrapper*, int)
{
    return false;
}

bool PosableWrapperSupport::requestAssociativeAttribute(int)
{
    return false;
}

void PosableWrapperSupport::releaseAssociativeAttribute(int) {}

bool PosableWrapperSupport::setWrapperIndexFromAttribute(PosableStateWrapper*, float)
{
    return false;
}

void PosableWrapperSupport::resetTimeBoundsOnAttribute(PosableStateWrapper*, int, double, double) {}
