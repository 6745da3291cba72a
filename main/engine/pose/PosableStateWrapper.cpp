/*
 * Keeps a pose and one item of indexed data in step in both directions. A changed index value
 * leads to NotifyIndexChange and from there to update, where the support writes its data into the
 * pose before observers hear of it. An edit of the pose arrives at NotifyPose instead, which hands
 * it to the support and then notifies the wrapper list. The flags accumulating and busy stop one
 * direction from setting off the other. Attribute numbers are shared out over four sources in a
 * fixed order, which the attribute methods all rely on.
 */
#include "engine/pose/PosableStateWrapper.h"

#include "engine/event/EventType.h"
#include "engine/event/InputMediator.h"
#include "engine/event/Interactor.h"
#include "engine/pose/PosableWrapperList.h"
#include "engine/pose/PosableWrapperSupport.h"
#include "engine/pose/SessionRecording.h"
#include "utilities/CLocale.h"
#include "utilities/DottedAddress.h"
#include "utilities/EngineContext.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

// A reference to a slot in engineContext, not storage of its own. It must stay above
// startupWrappers, whose constructor uses it, because static objects in one file are initialized
// in order of definition.
EventType*& PosableStateWrapper::wrapperPoseChangedInputType = engineContext.lasting.wrapperPoseChangedType;

namespace {

// A tagged value holding nothing (kind Invalid).
class EmptyValue : public SmartValue {
public:
    EmptyValue() { kind = Invalid; }
};

// Registers the event type while static objects are initialized, so its code exists before any
// wrapper triggers it.
struct StartupWrappers {
    StartupWrappers() { PosableStateWrapper::wrapperPoseChangedEvent(); }
} startupWrappers;

bool recording()
{
    return SessionRecording::recording();
}

} // namespace

unsigned PosableStateWrapper::wrapperPoseChangedEvent()
{
    // Created on the first call only; later calls return the same code. The two value kinds match
    // what update passes to Trigger, the wrapper's address and the change mask.
    if (!wrapperPoseChangedInputType)
        wrapperPoseChangedInputType = Interactor::newEventType("wrapperPoseChanged", EventCode::AddressValue,
                                                                   EventCode::LongValue);
    return wrapperPoseChangedInputType->code;
}

// The index starts with one empty dimension and setNumDimensions refuses to go below one, so
// dimension 0 is in range for the wrapper's whole life.
PosableStateWrapper::PosableStateWrapper(PosableStateUser* user, std::string name)
    : PosableStateBase(user, name), index(1, EmptyValue())
{
}

// Only the base class sees the other pose. Even if that is a wrapper, its index and support are
// not taken over here; replace is the method that carries index values across.
PosableStateWrapper::PosableStateWrapper(PosableStateBase* other)
    : PosableStateBase(other), index(1, EmptyValue())
{
}

PosableStateWrapper::~PosableStateWrapper()
{
    // Detaching comes first, while the support can still find this wrapper in its list. A list
    // that is still set afterwards is left explicitly, so that no node keeps pointing at a
    // destroyed wrapper.
    detach();
    if (wrapperList)
        wrapperList->removeWrapper(this, nullptr);
    wrapperList = nullptr;
}

// Forgets the support without calling back into it, unlike detach. The comparison ignores a
// support this wrapper has already left, and the index values stay as they are.
void PosableStateWrapper::supportGone(PosableWrapperSupport* gone)
{
    if (support != gone)
        return;
    support = nullptr;
    wrapperList = nullptr;
}

// --- attachment ----------------------------------------------------------

void PosableStateWrapper::attachTo(PosableWrapperSupport* s)
{
    // Also covers null given while unattached, so below this point s and support are never both
    // null and shown can be dereferenced.
    if (s == support)
        return;
    // Recorded before detach, because a detachment is named by the pose of the support being left,
    // and detach clears that pointer.
    if (recording()) {
        PosableWrapperSupport* shown = s ? s : support;
        PosableStateBase* pose = shown->getPosable();
        if (pose && pose->getAddress())
            recordIndexLine({s ? "attachTo" : "detachFrom", pose->getAddress()->getAddress()});
    }
    detach();
    support = s;
    // The wrapper is entered in the support's attached list before attachWrapper runs, so the
    // support already counts it as its own during that call.
    if (s) {
        s->attached.push_back(this);
        s->attachWrapper(this);
    }
    // With a new support this re-reads the pose from its data; with none, update only passes the
    // mask on as an ordinary notification.
    NotifyIndexChange();
}

void PosableStateWrapper::detach()
{
    if (!support)
        return;
    // The support pointer is cleared last, so getSupport still answers while detachWrapper runs.
    // No notification is sent from here; attachTo does that once the new support is in place.
    PosableWrapperSupport* old = support;
    old->detachWrapper(this);
    old->attached.erase(std::remove(old->attached.begin(), old->attached.end(), this), old->attached.end());
    support = nullptr;
}

// --- index ---------------------------------------------------------------

void PosableStateWrapper::recordIndexLine(const std::vector<std::string>& tail) const
{
    // A wrapper without an address could not be found again on replay, so nothing is recorded for
    // it.
    DottedAddress* node = const_cast<PosableStateWrapper*>(this)->getAddress();
    if (!node)
        return;
    std::vector<std::string> words = {"ky", "tellObject", node->getAddress()};
    words.insert(words.end(), tail.begin(), tail.end());
    // These pointers borrow the text held in words, which must not be altered or destroyed until
    // recordCommand returns.
    std::vector<const char*> argv;
    for (const std::string& w : words)
        argv.push_back(w.c_str());
    SessionRecording::current()->recordCommand(static_cast<int>(argv.size()), argv.data());
}

// Writes the present value of dimension d as a line the index word can replay, for example "index
// 0 set 5 as Integer". Only Integer, Float and String are written, the same three types that word
// accepts.
void PosableStateWrapper::recordIndexValue(int d) const
{
    if (!recording() || !inRange(d))
        return;
    const SmartValue& v = index[d];
    std::string text;
    switch (v.getType()) {
    case SmartMemory::Integer:
        text = std::to_string(v.asInteger());
        break;
    case SmartMemory::Float:
        text = formatC("%f", static_cast<double>(v.asFloat()));
        break;
    case SmartMemory::String:
        text = v.getCell().text ? v.getCell().text : "";
        break;
    default:
        // Pointers mean nothing in another run of the program.
        return;
    }
    recordIndexLine({"index", std::to_string(d), "set", text, "as", SmartMemory::typeName(v.getType())});
}

// Growing keeps the present values and appends empty ones: going from 1 to 3 leaves dimension 0
// alone and makes 1 and 2 Invalid. Shrinking drops the highest dimensions. A count below one is
// ignored without an error, and the pose is not re-read here.
void PosableStateWrapper::setNumDimensions(int count)
{
    if (count < 1 || count == getNumDimensions())
        return;
    index.resize(static_cast<size_t>(count), EmptyValue());
    if (recording())
        recordIndexLine({"index", "dimensions", std::to_string(count)});
}

SmartMemory::IndexType PosableStateWrapper::getIndexType(int d) const
{
    return inRange(d) ? index[d].getType() : SmartMemory::Invalid;
}

// Zero is the answer for a dimension out of range as well as for a stored zero; getIndexType tells
// them apart by returning Invalid for the former.
int PosableStateWrapper::getIntegerIndex(int d) const
{
    return inRange(d) ? index[d].asInteger() : 0;
}

float PosableStateWrapper::getFloatIndex(int d) const
{
    return inRange(d) ? index[d].asFloat() : 0.0f;
}

const char* PosableStateWrapper::getStringIndex(int d) const
{
    return inRange(d) ? index[d].asString() : nullptr;
}

const void* PosableStateWrapper::getPointerIndex(int d) const
{
    return inRange(d) ? index[d].asPointer() : nullptr;
}

// Shared path of the setIndex overloads: store, record, notify. Recording comes before the
// notification, so the index line precedes whatever the notification causes to be recorded. An
// out-of-range dimension returns 1 before store is called.
template <typename Store>
int PosableStateWrapper::changeIndex(int d, Store store)
{
    if (!inRange(d))
        return 1;
    store(index[d]);
    recordIndexValue(d);
    NotifyIndexChange();
    return 0;
}

int PosableStateWrapper::setIndex(int value, int d)
{
    return changeIndex(d, [value](SmartValue& v) { v.set(value); });
}

int PosableStateWrapper::setIndex(float value, int d)
{
    return changeIndex(d, [value](SmartValue& v) { v.set(value); });
}

int PosableStateWrapper::setIndex(const char* value, int d)
{
    // Stores a duplicate of the text, so the caller's buffer may be changed or freed afterwards.
    return changeIndex(d, [value](SmartValue& v) { v.set(value ? strdup(value) : nullptr, 0); });
}

int PosableStateWrapper::setIndex(const void* value, int d)
{
    return changeIndex(d, [value](SmartValue& v) { v.set(value); });
}

// An Integer index takes only the whole part of delta: 2.7 adds 2, and 0.9 adds nothing though the
// notification still goes out. Types other than Float and Integer return 1 untouched.
int PosableStateWrapper::incrementIndex(float delta, int d)
{
    if (!inRange(d))
        return 1;
    SmartValue& v = index[d];
    if (v.getType() == SmartMemory::Float)
        v.set(v.asFloat() + delta);
    else if (v.getType() == SmartMemory::Integer)
        v.set(v.asInteger() + static_cast<int>(delta));
    else
        return 1;
    recordIndexValue(d);
    NotifyIndexChange();
    return 0;
}

// The list dims ends at its first negative entry, and a null dims means the dimensions in order.
// With dims {2, 0, -1}, values[0] comes from dimension 2 and values[1] from dimension 0. Values
// are raw cell bits, so a String entry is the wrapper's own text pointer, not a copy, and must be
// read before that dimension changes.
void PosableStateWrapper::getIndecies(const void** values, int* dims, SmartMemory::IndexType* types) const
{
    int n = getNumDimensions();
    int count = 0;
    if (!dims)
        count = n;
    else
        while (dims[count] >= 0)
            ++count;
    for (int i = 0; i < count; ++i) {
        int d = dims ? dims[i] : i;
        if (inRange(d)) {
            values[i] = reinterpret_cast<const void*>(index[d].getCell().bits);
            if (types)
                types[i] = index[d].getType();
        } else {
            values[i] = nullptr;
            if (types)
                types[i] = SmartMemory::Invalid;
        }
    }
}

// Takes the raw form getIndecies gives out, but needs the dimension list: with a null dims nothing
// is stored. Dimensions out of range are skipped, one notification follows the whole batch, and no
// value is recorded for the session.
int PosableStateWrapper::setIndecies(const void** values, int* dims, SmartMemory::IndexType* types)
{
    for (int i = 0; dims && dims[i] >= 0; ++i) {
        int d = dims[i];
        if (!inRange(d))
            continue;
        // Without types the bits are read as the type the dimension holds now, so the caller must
        // supply values that match.
        SmartMemory::IndexType type = types ? types[i] : index[d].getType();
        SmartCell cell;
        cell.bits = reinterpret_cast<std::uintptr_t>(values[i]);
        SmartValue& v = index[d];
        switch (type) {
        case SmartMemory::Integer:
            v.set(static_cast<int>(cell.integer));
            break;
        case SmartMemory::Float:
            v.set(cell.real);
            break;
        case SmartMemory::String:
            v.set(cell.text ? strdup(cell.text) : nullptr, 0);
            break;
        case SmartMemory::Pointer:
            v.set(cell.pointer);
            break;
        case SmartMemory::Bool:
            v.set(cell.flag != 0);
            break;
        default:
            v = EmptyValue();
            break;
        }
    }
    NotifyIndexChange();
    return 0;
}

// Delays nest. After two calls the count is 2; the first resume lowers it to 1 and stays silent,
// and the second reaches 0 and may notify.
void PosableStateWrapper::delayIndexNotification()
{
    indexNotificationDelay = indexNotificationDelay == INT_MAX ? 1 : indexNotificationDelay + 1;
}

void PosableStateWrapper::resumeIndexNotification(unsigned char notify)
{
    --indexNotificationDelay;
    // Index changes made during the delay are covered by this single notification. With notify
    // zero they stay unreported until the next index change.
    if (indexNotificationDelay == 0 && notify)
        NotifyIndexChange();
}

void PosableStateWrapper::NotifyIndexChange()
{
    if (indexNotificationDelay > 0)
        return;
    update(PoseMask::IndexChange);
}

// --- attributes ----------------------------------------------------------

namespace {

int supportCount(PosableWrapperSupport* support, PosableStateWrapper* w)
{
    return support ? static_cast<int>(support->getNumAttributes(w)) : 0;
}

PosableStateBase* supportPose(PosableWrapperSupport* support)
{
    return support ? support->getPosable() : nullptr;
}

} // namespace

// Counts the stretches of the attribute numbering. With n=1, s=3 and p=10, number 0 is the index
// value, 1 to 3 belong to the support, 4 to 13 to the support's pose, and 14 onwards to this pose
// itself. A stretch without a source has length zero, so a number falling inside one proves its
// pointer is set.
PosableStateWrapper::AttributeRanges PosableStateWrapper::attributeRanges()
{
    AttributeRanges r;
    r.n = getNumDimensions();
    r.s = supportCount(support, this);
    r.pose = supportPose(support);
    r.p = r.pose ? r.pose->getNumAttributes() : 0;
    return r;
}

int PosableStateWrapper::getNumAttributes()
{
    PosableStateBase* pose = supportPose(support);
    return getNumDimensions() + supportCount(support, this) + (pose ? pose->getNumAttributes() : 0) +
        PosableStateBase::getNumAttributes();
}

// Finds the stretch that i lies in and subtracts its start before asking the source. With n=1 and
// s=3, number 2 asks the support for its attribute 1.
std::string PosableStateWrapper::getAttributeName(int i)
{
    const AttributeRanges r = attributeRanges();
    const int n = r.n, s = r.s, p = r.p;
    PosableStateBase* pose = r.pose;
    if (i < 0)
        return std::string();
    if (i < n)
        return "index" + std::to_string(i);
    if (i < n + s) {
        const char* name = support->getAttributeName(this, static_cast<unsigned>(i - n));
        return name ? name : "";
    }
    if (i < n + s + p)
        return pose->getAttributeName(i - n - s);
    return PosableStateBase::getAttributeName(i - n - s - p);
}

int PosableStateWrapper::getAttribute(SmartValue& value, int i)
{
    const AttributeRanges r = attributeRanges();
    const int n = r.n, s = r.s, p = r.p;
    PosableStateBase* pose = r.pose;
    if (i < 0)
        return 1;
    if (i < n) {
        // Text is handed over as a const pointer instead of by assigning the whole value, the
        // counterpart of the duplication in setAttribute.
        if (index[i].getType() == SmartMemory::String)
            value.set(static_cast<const char*>(index[i].getCell().text));
        else
            value = index[i];
        return 0;
    }
    if (i < n + s)
        return support->getAttribute(this, value, i - n);
    if (i < n + s + p)
        return pose->getAttribute(value, i - n - s);
    return PosableStateBase::getAttribute(value, i - n - s - p);
}

int PosableStateWrapper::setAttribute(SmartValue& value, int i)
{
    const AttributeRanges r = attributeRanges();
    const int n = r.n, s = r.s, p = r.p;
    PosableStateBase* pose = r.pose;
    if (i < 0)
        return 1;
    // The dimension takes on the type of the given value, whatever it held before. Unlike
    // setIndex, this path writes no index line to a recording.
    if (i < n) {
        if (value.getType() == SmartMemory::String) {
            const char* text = value.getCell().text;
            index[i].set(text ? strdup(text) : nullptr, 0);
        } else {
            index[i] = value;
        }
        NotifyIndexChange();
        return 0;
    }
    if (i < n + s)
        return support->setAttribute(this, value, i - n);
    if (i < n + s + p)
        return pose->setAttribute(value, i - n - s);
    return PosableStateBase::setAttribute(value, i - n - s - p);
}

// A plain name is looked up in the support, then in its pose, then in this pose. A leading "^"
// goes straight to this pose, "#" skips the support, and "*" is stripped before the support is
// asked. The result is shifted to the start of the stretch it was found in, or is -1.
int PosableStateWrapper::getAttributeIndex(std::string name)
{
    int n = getNumDimensions();
    if (name.compare(0, 5, "index") == 0) {
        // A bare "index" parses as 0 and so names the first dimension. A number beyond the last
        // dimension falls through to the other sources.
        int k = std::atoi(name.c_str() + 5);
        if (k >= 0 && k < n)
            return k;
    }
    const AttributeRanges ranges = attributeRanges();
    const int s = ranges.s, p = ranges.p;
    PosableStateBase* pose = ranges.pose;
    if (support && name.compare(0, 1, "^") != 0) {
        if (name.compare(0, 1, "#") != 0) {
            std::string asked = name.compare(0, 1, "*") == 0 ? name.substr(1) : name;
            int r = support->getAttributeIndex(this, asked);
            if (r >= 0)
                return n + r;
        }
        if (pose) {
            std::string asked = name.compare(0, 1, "#") == 0 ? name.substr(1) : name;
            int r = pose->getAttributeIndex(asked);
            if (r >= 0)
                return n + s + r;
        }
    }
    std::string own = name.compare(0, 1, "^") == 0 ? name.substr(1) : name;
    int r = PosableStateBase::getAttributeIndex(own);
    return r < 0 ? -1 : n + s + p + r;
}

// Takes a number in the wrapper's full numbering and keeps it in the support's own: with two
// dimensions, 3 is stored as 1. Index values are refused as indexing attributes, and -1 gives up
// the present one.
bool PosableStateWrapper::setIndexingAttribute(int a)
{
    if (a >= 0) {
        a -= getNumDimensions();
        if (a < 0)
            return false;
    }
    if (indexingAttribute >= 0 && support) {
        if (a == -1) {
            support->releaseAssociativeAttribute(indexingAttribute);
            indexingAttribute = -1;
            return true;
        }
        if (a >= static_cast<int>(support->getNumAttributes(this)))
            return false;
        if (a == indexingAttribute)
            return true;
        // The old request is given back before the new one is made, so if the support then
        // refuses, the wrapper holds no indexing attribute.
        support->releaseAssociativeAttribute(indexingAttribute);
        indexingAttribute = -1;
    }
    if (support) {
        if (a >= 0 && support->requestAssociativeAttribute(a)) {
            indexingAttribute = a;
            return true;
        }
        return a == -1;
    }
    // Unattached, the number is only remembered; no request is made to any support.
    indexingAttribute = a;
    return true;
}

bool PosableStateWrapper::indexByAttributeValue(float value)
{
    if (!support)
        return false;
    // A wrapper holding an indexing attribute may be placed by value only while the support is
    // using that same attribute. One holding none goes by whatever the support uses.
    if (indexingAttribute >= 0 && indexingAttribute != support->getAssociativeAttribute())
        return false;
    return support->setWrapperIndexFromAttribute(this, value);
}

void PosableStateWrapper::resetTimeBoundsOnAttribute(double offset, double scale)
{
    if (support && indexingAttribute >= 0)
        support->resetTimeBoundsOnAttribute(this, indexingAttribute, offset, scale);
}

int PosableStateWrapper::insertValue(unsigned char before, int d)
{
    // No support and a refusing support both give 1; callers that need the difference ask
    // isAttached.
    return support && support->insertValue(this, before, d) ? 0 : 1;
}

int PosableStateWrapper::deleteValue(int d)
{
    return support && support->deleteValue(this, d) ? 0 : 1;
}

// --- notification --------------------------------------------------------

void PosableStateWrapper::update(long mask)
{
    // While the support writes the pose, changes are accumulated, and NotifyPose then leaves them
    // to the base class instead of returning them to the support as edits. A busy wrapper is
    // itself the source of the edit, so it skips the re-read and only passes the mask on.
    if (!busy && support && mask != 0) {
        AccumulateNotifications();
        if (!wrapperList)
            support->attachWrapper(this);
        support->updateWrapper(this, mask);
        ++supressRecordingRequest;
        accumulating = false;
        long pending = pendingMask;
        pendingMask = 0;
        // An observer may destroy this wrapper during the notification, so no member may be read
        // afterwards until the watch has been asked.
        DeletionWatch deleted(watching);
        PosableStateBase::NotifyPose(pending);
        if (!deleted.gone())
            ResumeSingularNotification(false);
        --supressRecordingRequest;
        if (deleted.gone())
            return;
    } else {
        PosableStateBase::NotifyPose(mask);
    }
    // Only a pose without a user announces itself this way. The mask travels inside the pointer
    // argument and is not an address.
    if (!user && highLevelEventMediator)
        highLevelEventMediator->Trigger(wrapperPoseChangedEvent(), static_cast<Addressable*>(this),
                                        reinterpret_cast<void*>(static_cast<intptr_t>(mask)));
}

void PosableStateWrapper::NotifyPose(long mask)
{
    // Index changes, changes made while accumulating and changes of a wrapper in no list are not
    // edits of the data, so they skip the support.
    if (accumulating || !wrapperList || (mask & PoseMask::IndexChange)) {
        PosableStateBase::NotifyPose(mask);
        return;
    }
    if (support)
        support->wrapperChangedValue(this, mask);
    // The list is tested again because the support call above can have cleared it.
    if (mask != 0 && wrapperList) {
        DeletionWatch deleted(watching);
        // Should the list's notification come back to this wrapper, busy makes update skip the
        // re-read that would overwrite the edit in progress.
        busy = true;
        wrapperList->notify(mask);
        if (!deleted.gone())
            busy = false;
    }
}

void PosableStateWrapper::replace(PosableStateBase* old)
{
    if (PosableStateWrapper* w = dynamic_cast<PosableStateWrapper*>(old)) {
        if (w->wrapperList) {
            // The list node is pointed at this wrapper instead of being removed and added again.
            // Clearing the old wrapper's list pointer keeps its destructor from taking that node
            // out.
            if (PosableWrapperList* node = w->wrapperList->findWrapper(w))
                node->wrapper = this;
            wrapperList = w->wrapperList;
            w->wrapperList = nullptr;
        }
        int n = w->getNumDimensions();
        std::vector<const void*> values(static_cast<size_t>(n));
        std::vector<SmartMemory::IndexType> types(static_cast<size_t>(n));
        std::vector<int> dims;
        for (int d = 0; d < n; ++d)
            dims.push_back(d);
        // setIndecies stops at a negative dimension, so the list needs this end mark. Text
        // pointers fetched from the old wrapper are duplicated there, leaving each wrapper with
        // its own copy.
        dims.push_back(-1);
        w->getIndecies(values.data(), nullptr, types.data());
        setIndecies(values.data(), dims.data(), types.data());
    }
    PosableStateBase::replace(old);
}
