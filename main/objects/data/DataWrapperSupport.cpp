/*
 * Ties pose wrappers to places on lines of points and keeps both in step. A wrapper's index is
 * first turned into a Place (line, point, fraction), which the other operations test against the
 * line's length before they read or change data through the virtual functions of the data set.
 * Wrappers hang in one list per line, and the number of lists equals numLines. Inserting or
 * deleting changes the data first and, if that succeeds, moves the lists and renumbers the
 * wrappers behind the change. A mask set to 0 tells the caller that nothing was placed or moved.
 */
#include "objects/data/DataWrapperSupport.h"

#include "engine/event/EventType.h"
#include "engine/event/InputMediator.h"
#include "engine/event/Interactor.h"
#include "engine/pose/PosableStateInfo.h"
#include "engine/pose/PosableStateWrapper.h"
#include "engine/pose/PosableWrapperList.h"
#include "utilities/SmartValue.h"

#include <cstdint>
#include <cstring>

DataWrapperSupport::DataWrapperSupport() : numLines(0), associativeRequests(0)
{
    // A new support has one line. numLines starts at 0, so this call does not return early and
    // does create the list slot.
    setNumLines(1);
}

DataWrapperSupport::~DataWrapperSupport()
{
    for (unsigned line = 0; line < numLines; ++line) freeList(line);
}

EventType* DataWrapperSupport::interpolationBoundsType()
{
    static EventType* type = Interactor::newEventType("interpolationBounds", 4, EventCode::LongValue);
    return type;
}

unsigned DataWrapperSupport::interpolationBoundsEvent()
{
    return interpolationBoundsType()->code;
}

void DataWrapperSupport::freeList(unsigned line)
{
    if (line >= wrapperLists.size() || !wrapperLists[line]) return;
    // The wrappers are released before the head node goes. The slot is then null, so a second call
    // for the same line does nothing.
    wrapperLists[line]->releaseAll();
    delete wrapperLists[line];
    wrapperLists[line] = nullptr;
}

DataWrapperSupport::Place DataWrapperSupport::placeResolvingEnd(PosableStateWrapper* w, int dimension, int& count)
{
    Place p = placeOf(w);
    count = dimension == 2 ? static_cast<int>(numLines) : p.n;
    if (p.atEnd) {
        // The word "end" is replaced in the wrapper by a number, because the callers read the
        // integer index again afterwards. On a line of 7 points it becomes 6.
        w->setIndex(count - 1, dimension);
        p = placeOf(w);
    }
    return p;
}

DataWrapperSupport::Place DataWrapperSupport::placeOf(PosableStateWrapper* w)
{
    Place p;
    p.line = w->getIntegerIndex(2);
    p.n = getNumPoints(static_cast<unsigned>(p.line));
    const char* word = w->getIndexType(0) == SmartMemory::String ? w->getStringIndex(0) : nullptr;
    p.atEnd = word && std::strcmp(word, "end") == 0;
    // An index of 2.5 gives x 2.5, between points 2 and 3. "end" on a line of 7 points gives 6 for
    // both x and point. A line that does not exist has n -1, so "end" gives -2, which the range
    // tests of the callers turn down.
    p.x = p.atEnd ? static_cast<float>(p.n - 1) : w->getFloatIndex(0);
    p.point = p.atEnd ? p.n - 1 : w->getIntegerIndex(0);
    return p;
}

kyrx::Point<double> DataWrapperSupport::origin()
{
    PosableStateBase* pose = getPosable();
    return pose ? pose->getPosition(PoseMask::CurrentPosition) : kyrx::Point<double>();
}

void DataWrapperSupport::fireBounds(PosableStateWrapper* w, long second)
{
    if (highLevelEventMediator)
        highLevelEventMediator->Trigger(interpolationBoundsEvent(), static_cast<Addressable*>(w),
                                        reinterpret_cast<void*>(static_cast<std::intptr_t>(second)));
}

std::vector<PosableStateWrapper*> DataWrapperSupport::wrappersOf(unsigned line)
{
    // The wrappers are copied out first, so that callers can change indexes without walking the
    // list at the same time. Nodes without a wrapper are passed over, such as a head that
    // findWrapperNode has just made.
    std::vector<PosableStateWrapper*> found;
    if (line < wrapperLists.size())
        for (PosableWrapperList* node = wrapperLists[line]; node; node = node->next)
            if (node->wrapper) found.push_back(node->wrapper);
    return found;
}

bool DataWrapperSupport::indexContentsModifiable(PosableStateWrapper* w)
{
    // Index 3 stands on a point and can move it; 3.5 lies between two points and can't.
    return w && w->getFloatIndex(0) == static_cast<float>(w->getIntegerIndex(0));
}

void DataWrapperSupport::updateWrapper(PosableStateWrapper* w, long& mask)
{
    if (!w) return;
    // After an index change the whole position is new, so its bits are added; otherwise nothing
    // but position bits stay in the mask.
    if (mask & PoseMask::IndexChange)
        mask |= PoseMask::CurrentPosition;
    else
        mask &= PoseMask::CurrentPosition;
    const Place p = placeOf(w);
    if (w->getIndexType(0) == SmartMemory::String && p.atEnd && p.n > 0) {
        // The word gives way to the number of the last point, and this call sets no position
        // itself.
        w->setIndex(p.n - 1, 0);
        return;
    }
    if (p.n > 0 && p.x >= 0.0f && p.x <= static_cast<float>(p.n - 1)) {
        const std::vector<kyrx::Point<double>>& points = getPoints(static_cast<unsigned>(p.line));
        const int i = static_cast<int>(p.x);
        // At x 2.25 the position is 0.75 of point 2 plus 0.25 of point 3. On the last point there
        // is no next one, and the point is taken as it is.
        const double f = static_cast<double>(p.x) - i;
        kyrx::Point<double> at = points[i];
        if (i + 1 < p.n && i + 1 < static_cast<int>(points.size()))
            for (int k = 0; k < 3; ++k) at[k] = points[i][k] * (1.0 - f) + points[i + 1][k] * f;
        const kyrx::Point<double> o = origin();
        for (int k = 0; k < 3; ++k) at[k] += o[k];
        w->beginLocalSet();
        w->setPosition(at, mask);
        w->endLocalSet();
        return;
    }
    mask = 0;
    // The event carries 2 when the index is above 0 on the last line, and 0 otherwise, for
    // instance for an index below the start or past the end of an earlier line.
    fireBounds(w, p.x > 0.0f && p.line >= static_cast<int>(numLines) - 1 ? 2 : 0);
}

void DataWrapperSupport::wrapperChangedValue(PosableStateWrapper* w, long& mask)
{
    if (!w) {
        mask = 0;
        return;
    }
    const Place p = placeOf(w);
    // Between points or off the line there is no single point to move, so the change is refused by
    // clearing the mask.
    if (p.point < 0 || p.point > p.n - 1 || p.x != static_cast<float>(p.point)) {
        mask = 0;
        return;
    }
    kyrx::Point<double> local = w->getPosition(mask);
    if (PosableStateBase* pose = getPosable()) {
        const kyrx::Point<double> o = pose->getPosition(mask);
        // Points are stored relative to the support's pose, so its position is taken off here;
        // updateWrapper adds it.
        for (int k = 0; k < 3; ++k) local[k] -= o[k];
    }
    if (!modifyPoint(static_cast<unsigned>(p.point), local, mask, static_cast<unsigned>(p.line))) mask = 0;
}

bool DataWrapperSupport::modifyPoint(unsigned point, const kyrx::Point<double>& p, long& mask, unsigned line)
{
    std::vector<kyrx::Point<double>>& points = getPoints(line);
    if (point >= points.size()) return false;
    // Components outside the mask keep their old value, so a move along x leaves y and z alone.
    if (mask & PoseMask::X) points[point][0] = p[0];
    if (mask & PoseMask::Y) points[point][1] = p[1];
    if (mask & PoseMask::Z) points[point][2] = p[2];
    mask &= PoseMask::CurrentPosition;
    return true;
}

int DataWrapperSupport::getAttribute(PosableStateWrapper* w, SmartValue& value, int attribute)
{
    if (!w) return 1;
    const Place p = placeOf(w);
    if (p.line < 0 || p.line >= static_cast<int>(numLines)) return 1;
    const float* values = getAttributeValues(static_cast<unsigned>(p.line), attribute);
    // The result 1 means no value and leaves the caller's value untouched; 0 means it was set.
    if (!values || p.n <= 0 || p.x < 0.0f || p.x > static_cast<float>(p.n - 1)) return 1;
    const int i = static_cast<int>(p.x);
    const float f = p.x - static_cast<float>(i);
    // Values 10 and 20 read at 0.25 between them give 12.5.
    const float v = i + 1 < p.n ? values[i] * (1.0f - f) + f * values[i + 1] : values[i];
    value.set(v);
    return 0;
}

int DataWrapperSupport::setAttribute(PosableStateWrapper*, SmartValue&, int)
{
    return 0;
}

PosableWrapperList* DataWrapperSupport::findWrapperNode(PosableStateWrapper* w, unsigned char existingOnly,
                                                        unsigned char anyIndex)
{
    if (!w) return nullptr;
    // A wrapper already in one of these lists is found by its list and not by its line index,
    // which may have changed since it was put there.
    if (anyIndex && w->getList())
        for (PosableWrapperList* head : wrapperLists)
            if (head && head == w->getList()) return head;
    const Place p = placeOf(w);
    if (p.line < 0 || p.line >= static_cast<int>(numLines)) return nullptr;
    // With anyIndex a place off the ends of the line is accepted, because the head of the line's
    // list is wanted and not a place along it.
    if (!anyIndex && (p.n <= 0 || p.x < 0.0f || p.x > static_cast<float>(p.n - 1))) return nullptr;
    PosableWrapperList*& head = wrapperLists[p.line];
    if (!head) {
        if (existingOnly) return nullptr;
        head = new PosableWrapperList;
    }
    PosableWrapperList* node = head->wrapper ? head->findWrapper(w) : nullptr;
    // For a wrapper not yet in the list the head is returned, to which the caller can add it; with
    // existingOnly the answer is null and no list is made.
    if (!node) return existingOnly ? nullptr : head;
    return anyIndex ? head : node;
}

bool DataWrapperSupport::insertValue(PosableStateWrapper* w, unsigned char before, int dimension)
{
    if (!w || (dimension != 0 && dimension != 2)) return false;
    int count;
    const Place p = placeResolvingEnd(w, dimension, count);
    int point = w->getIntegerIndex(0);
    int line = p.line;
    if (!before) {
        if (dimension == 0)
            ++point;
        else
            ++line;
    }
    if (point < 0 || line < 0) return false;
    // The data set inserts first. If it refuses, no list or index here has changed.
    if (!insertItem(dimension == 2, static_cast<unsigned>(point), static_cast<unsigned>(line))) return false;
    if (dimension == 2) {
        const unsigned old = numLines;
        setNumLines(line > count ? static_cast<unsigned>(line) + 1 : static_cast<unsigned>(count) + 1);
        if (static_cast<unsigned>(line) < old) {
            for (unsigned i = numLines - 1; i > static_cast<unsigned>(line); --i) wrapperLists[i] = wrapperLists[i - 1];
            wrapperLists[line] = nullptr;
            for (unsigned i = static_cast<unsigned>(line) + 1; i < numLines; ++i)
                for (PosableStateWrapper* moved : wrappersOf(i)) moved->setIndex(static_cast<int>(i), 2);
        }
        return true;
    }
    for (PosableStateWrapper* other : wrappersOf(static_cast<unsigned>(p.line))) {
        const int at = other->getIntegerIndex(0);
        // Wrappers at or behind the new point move on by one to stay with their data; the wrapper
        // that asked keeps its index.
        if (other != w && at >= point) other->setIndex(at + 1, 0);
    }
    return true;
}

bool DataWrapperSupport::deleteValue(PosableStateWrapper* w, int dimension)
{
    if (!w || (dimension != 0 && dimension != 2)) return false;
    int count;
    const Place p = placeResolvingEnd(w, dimension, count);
    const int point = dimension == 2 ? -1 : w->getIntegerIndex(0);
    if (p.line < 0) return false;
    if (!deleteItem(dimension == 2, static_cast<unsigned>(point), static_cast<unsigned>(p.line))) return false;
    if (dimension == 0) {
        for (PosableStateWrapper* other : wrappersOf(static_cast<unsigned>(p.line))) {
            const int at = other->getIntegerIndex(0);
            // Wrappers behind the deleted point move down by one. One that stood on it keeps its
            // number, which now names the point that followed.
            if (static_cast<unsigned>(at) > static_cast<unsigned>(point)) other->setIndex(at - 1, 0);
        }
        return true;
    }
    const unsigned line = static_cast<unsigned>(p.line);
    freeList(line);
    if (line < numLines) {
        for (unsigned i = line; i + 1 < numLines; ++i) wrapperLists[i] = wrapperLists[i + 1];
        // After the shift the last two slots hold the same list. The last is cleared so that
        // setNumLines does not free a list still in use.
        wrapperLists[numLines - 1] = nullptr;
        for (unsigned i = line; i + 1 < numLines; ++i)
            for (PosableStateWrapper* moved : wrappersOf(i)) moved->setIndex(static_cast<int>(i), 2);
        setNumLines(numLines - 1);
    }
    return true;
}

void DataWrapperSupport::setNumLines(unsigned n)
{
    if (n == numLines && wrapperLists.size() == n) return;
    // The slots are plain pointers, so the lists of dropped lines are freed before the vector
    // shrinks.
    for (unsigned line = n; line < numLines; ++line) freeList(line);
    wrapperLists.resize(n, nullptr);
    numLines = n;
}

bool DataWrapperSupport::requestAssociativeAttribute(int attribute)
{
    if (static_cast<unsigned>(attribute) >= attributeCount) return false;
    // One attribute can be associative at a time. Further requests for it are counted, and another
    // attribute is refused until the count is back at 0.
    if (associativeRequests != 0 && attribute != associativeAttribute) return false;
    associativeAttribute = attribute;
    ++associativeRequests;
    return true;
}

void DataWrapperSupport::releaseAssociativeAttribute(int attribute)
{
    if (attribute == associativeAttribute && associativeRequests > 0) --associativeRequests;
}

bool DataWrapperSupport::setWrapperIndexFromAttribute(PosableStateWrapper* w, float value)
{
    if (!w) return false;
    const Place p = placeOf(w);
    if (p.line < 0 || p.n <= 0) return false;
    const float* values = getAttributeValues(static_cast<unsigned>(p.line), -1);
    if (!values) return false;
    int low = w->searchBracketLow, high = w->searchBracketHigh;
    // The wrapper's own bracket is used if it lies on the line and has high above low; otherwise
    // the search starts with the whole line.
    if (static_cast<unsigned>(high) > static_cast<unsigned>(p.n - 1) || !(static_cast<unsigned>(high) > static_cast<unsigned>(low))) {
        low = 0;
        high = p.n - 1;
    }
    // Halving needs values that rise along the line. For 25 in 0, 10, 20, 40 the bracket goes from
    // 0..3 to 1..3 to 2..3, and the index becomes 2 + 5/20 = 2.25.
    while (high - low > 1) {
        const int mid = (low + high) / 2;
        if (values[mid] > value)
            high = mid;
        else
            low = mid;
    }
    double index = low;
    if (values[high] != values[low]) index = low + (value - values[low]) / (values[high] - values[low]);
    // A value below the first one ends at index 0. One above the last runs on past the line: 60 in
    // the same values gives 4, which updateWrapper then treats as out of bounds.
    if (index < 0.0) index = 0.0;
    w->setIndex(static_cast<float>(index), 0);
    return true;
}
