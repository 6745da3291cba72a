/*
 * Lets wrappers stand at fractional places along the lines of a data set and keeps their
 * positions, attribute values and indexes in step with the data. A wrapper's index is read through
 * placeOf: dimension 0 is the point, 1 the interpolation method, 2 the line. updateWrapper carries
 * data to a wrapper, and wrapperChangedValue carries a moved wrapper back to its point. Wrapper
 * lists and splines sit in vectors by line number, owned here and sized to numLines; splines are
 * made on demand. After a point is inserted or deleted, the splines are refreshed before the
 * wrappers move.
 */
#include "engine/pose/InterpolationSupport.h"

#include "engine/event/EventType.h"
#include "engine/event/InputMediator.h"
#include "engine/event/Interactor.h"
#include "engine/pose/CubicSpline.h"
#include "engine/pose/ForwardCubicSpline.h"
#include "engine/pose/InverseCubicSpline.h"
#include "engine/pose/PosableStateWrapper.h"
#include "engine/pose/PosableWrapperList.h"
#include "utilities/EngineContext.h"
#include "utilities/SmartValue.h"

#include <cmath>
#include <cstdint>
#include <cstring>

// An alias for the slot in engineContext: what interpolationBoundsEvent assigns here is stored in
// the context itself.
EventType*& InterpolationSupport::interpolationBoundsInputType = engineContext.lasting.interpolationBoundsType;

namespace {

// Registers the event type during static initialisation. It has to stand below the definition
// above, because the objects of one source file are initialised in the order they are written.
struct StartupInterpolation {
    StartupInterpolation() { InterpolationSupport::interpolationBoundsEvent(); }
} startupInterpolation;

bool isString(PosableStateWrapper* w, int d, const char* text)
{
    const char* s = w->getIndexType(d) == SmartMemory::String ? w->getStringIndex(d) : nullptr;
    return s && std::strcmp(s, text) == 0;
}

} // namespace

unsigned InterpolationSupport::interpolationBoundsEvent()
{
    if (!interpolationBoundsInputType)
        interpolationBoundsInputType = Interactor::newEventType("interpolationBounds", EventCode::AddressValue,
                                                                     EventCode::LongValue);
    return interpolationBoundsInputType->code;
}

InterpolationSupport::InterpolationSupport() : attributeSplinesMade(false), numLines(0), associativeRequests(0)
{
    // numLines starts at 0 so that this call counts as a change and sizes the vectors.
    setNumLines(1);
}

InterpolationSupport::~InterpolationSupport()
{
    for (unsigned line = 0; line < numLines; ++line) freeLine(line);
    for (auto& row : attributeSplines)
        for (ForwardCubicSpline*& s : row) {
            delete s;
            s = nullptr;
        }
}

// Each freed slot is set to null, so that the destructor's second pass over attributeSplines, or
// another call for the same line, does not delete anything twice.
void InterpolationSupport::freeLine(unsigned line)
{
    if (line < wrapperLists.size() && wrapperLists[line]) {
        PosableWrapperList* head = wrapperLists[line];
        head->releaseAll();
        delete head;
        wrapperLists[line] = nullptr;
    }
    if (line < positionSplines.size()) {
        delete positionSplines[line];
        positionSplines[line] = nullptr;
    }
    if (line < inverseSplines.size()) {
        delete inverseSplines[line];
        inverseSplines[line] = nullptr;
    }
    for (auto& row : attributeSplines)
        if (line < row.size()) {
            delete row[line];
            row[line] = nullptr;
        }
}

void InterpolationSupport::setNumLines(unsigned n)
{
    if (n == numLines) return;
    for (unsigned line = n; line < numLines; ++line) freeLine(line);
    wrapperLists.resize(n, nullptr);
    positionSplines.resize(n, nullptr);
    inverseSplines.resize(n, nullptr);
    for (auto& row : attributeSplines) row.resize(n, nullptr);
    numLines = n;
}

bool InterpolationSupport::initAttribSplineRepresentations()
{
    if (attributeSplinesMade) return false;
    attributeSplines.assign(attributeCount, std::vector<ForwardCubicSpline*>(numLines, nullptr));
    attributeSplinesMade = true;
    return true;
}

InterpolationSupport::Place InterpolationSupport::placeOf(PosableStateWrapper* w)
{
    Place p;
    p.line = w->getIntegerIndex(2);
    // A negative line gets -1 points, so the callers' test for n > 0 also rules out a bad line
    // before it is cast to unsigned.
    p.n = p.line >= 0 ? getNumPoints(static_cast<unsigned>(p.line)) : -1;
    p.atEnd = isString(w, 0, "end");
    p.x = w->getFloatIndex(0);
    // For "end" the point is the last one, 4 on a line of 5 points; x is still what the wrapper
    // reports as its float index.
    p.point = p.atEnd ? p.n - 1 : w->getIntegerIndex(0);
    p.spline = isString(w, 1, "cubic_spline");
    return p;
}

kyrx::Point<double> InterpolationSupport::origin()
{
    PosableStateBase* pose = getPosable();
    kyrx::Point<double> o = pose ? pose->getPosition(PoseMask::CurrentPosition) : kyrx::Point<double>(0, 0, 0);
    // An invalid pose position counts as no offset; otherwise its NaN would spread to each point
    // placed with it.
    return o.IsValid() ? o : kyrx::Point<double>(0, 0, 0);
}

void InterpolationSupport::fireBounds(PosableStateWrapper* w, long second)
{
    if (highLevelEventMediator)
        highLevelEventMediator->Trigger(interpolationBoundsEvent(), static_cast<Addressable*>(w),
                                        reinterpret_cast<void*>(static_cast<intptr_t>(second)));
}

namespace {

// The data set may have moved, resized or rewritten a line's data by itself
// (its own commands, a live track) since the spline took it: the spline
// takes it again. A spline over values that have gone away would read
// freed memory.
void keepUp(SplineKnots& spline, const float* values, int n)
{
    // Compares address and count, not contents; a value changed in place reaches the spline
    // through setAttribute or refreshSplines.
    if (spline.getValues() != values || spline.getCount() != n) spline.setControlPoints(values, n);
}

} // namespace

CubicSpline* InterpolationSupport::getSplineRepresentation(unsigned line)
{
    if (line >= numLines) return nullptr;
    const std::vector<kyrx::Point<double>>& points = getPoints(line);
    // The spline holds its own copy of the points, so the whole vectors are compared on each call.
    // Only a difference resets it, which spares solving for the second derivatives again when
    // nothing moved.
    if (!positionSplines[line])
        positionSplines[line] = new CubicSpline(points);
    else if (positionSplines[line]->getControlPoints() != points)
        positionSplines[line]->setControlPoints(points);
    return positionSplines[line];
}

InverseCubicSpline* InterpolationSupport::getInverseSplineRepresentation(unsigned line)
{
    if (line >= numLines) return nullptr;
    // Attribute -1 is the request for the values the inverse spline runs over; without them there
    // is no spline to return, even if one was made earlier.
    float* values = getAttributeValues(line, -1);
    if (!values) return nullptr;
    if (!inverseSplines[line])
        inverseSplines[line] = new InverseCubicSpline(values, getNumPoints(line));
    else
        keepUp(*inverseSplines[line], values, getNumPoints(line));
    return inverseSplines[line];
}

// With make false only a spline that already exists is returned, so that reporting a changed value
// does not build one. Null also covers a negative attribute, a line out of range and missing
// values.
ForwardCubicSpline* InterpolationSupport::attributeSpline(int attribute, unsigned line, bool make)
{
    if (make) initAttribSplineRepresentations();
    if (!attributeSplinesMade || attribute < 0 || line >= numLines) return nullptr;
    // A data set that read more attributes since the table was made.
    if (static_cast<size_t>(attribute) >= attributeSplines.size() && static_cast<unsigned>(attribute) < attributeCount)
        attributeSplines.resize(attributeCount, std::vector<ForwardCubicSpline*>(numLines, nullptr));
    if (static_cast<size_t>(attribute) >= attributeSplines.size()) return nullptr;
    ForwardCubicSpline*& s = attributeSplines[attribute][line];
    if (!s && !make) return nullptr;
    float* values = getAttributeValues(line, attribute);
    if (!s) {
        if (values) s = new ForwardCubicSpline(values, getNumPoints(line));
        return s;
    }
    // When the values are gone the spline is handed null and 0 points, so that it lets go of the
    // old array.
    keepUp(*s, values, values ? getNumPoints(line) : 0);
    return s;
}

// Hands the data over again without comparing, since an insertion or deletion may shift values
// inside an array that keeps its address. Only splines that exist are touched.
void InterpolationSupport::refreshSplines(unsigned line)
{
    if (line >= numLines) return;
    const int n = getNumPoints(line);
    if (positionSplines[line]) positionSplines[line]->setControlPoints(getPoints(line));
    for (size_t a = 0; a < attributeSplines.size(); ++a)
        if (ForwardCubicSpline* s = attributeSplines[a][line])
            s->setControlPoints(getAttributeValues(line, static_cast<int>(a)), n);
    if (inverseSplines[line]) inverseSplines[line]->setControlPoints(getAttributeValues(line, -1), n);
}

// Returns a copy of the list, so that callers can change indexes without walking nodes that may
// change under them. Nodes without a wrapper, such as a head just made by findWrapperNode, are
// left out.
std::vector<PosableStateWrapper*> InterpolationSupport::wrappersOf(unsigned line)
{
    std::vector<PosableStateWrapper*> all;
    if (line < numLines && wrapperLists[line])
        for (PosableWrapperList* node = wrapperLists[line]; node; node = node->next)
            if (node->wrapper) all.push_back(node->wrapper);
    return all;
}

// --- placing wrappers ------------------------------------------------------

void InterpolationSupport::updateWrapper(PosableStateWrapper* w, long& mask)
{
    if (!w) return;
    // An index change keeps the bits it came with and adds the position; for other changes only
    // the position bits are passed on.
    mask = (mask & PoseMask::IndexChange) ? (mask | PoseMask::CurrentPosition) : (mask & PoseMask::CurrentPosition);
    const Place at = placeOf(w);
    // "end" is replaced by the number of the last point, and this call sets no position itself.
    if (at.atEnd) {
        w->setIndex(at.n - 1, 0);
        return;
    }
    if (at.n > 0 && at.x >= 0 && at.x <= static_cast<float>(at.n - 1)) {
        std::vector<kyrx::Point<double>>& points = getPoints(static_cast<unsigned>(at.line));
        kyrx::Point<double> p(0, 0, 0);
        if (at.spline) {
            CubicSpline* spline = getSplineRepresentation(static_cast<unsigned>(at.line));
            if (!spline || !spline->interpolateAt(at.x, p)) {
                mask = 0;
                return;
            }
        } else {
            // Linear blend: x = 2.25 gives i = 2 and f = 0.25, so three quarters of point 2 and
            // one quarter of point 3.
            const int i = static_cast<int>(at.x);
            const double f = static_cast<double>(at.x) - i;
            // At the last point there is no next one to lean towards.
            p = i >= at.n - 1 ? points[at.n - 1] : points[i] * (1 - f) + points[i + 1] * f;
        }
        // Points are stored relative to the object's own position; wrapperChangedValue takes the
        // same offset off again.
        p = p + origin();
        w->beginLocalSet();
        w->setPosition(p, mask);
        w->endLocalSet();
        return;
    }
    // A mask of 0 tells the caller that nothing was placed.
    mask = 0;
    fireBounds(w, at.x > 0 && at.line >= static_cast<int>(numLines) - 1 ? 2 : 0);
}

void InterpolationSupport::wrapperChangedValue(PosableStateWrapper* w, long& mask)
{
    if (!w) {
        mask = 0;
        return;
    }
    const Place at = placeOf(w);
    // Only a wrapper exactly on a point can move it: at x = 2.5 there is no single point to write
    // to, so the change is refused with a mask of 0.
    if (at.point < 0 || at.point > at.n - 1 || at.x != static_cast<float>(at.point)) {
        mask = 0;
        return;
    }
    PosableStateBase* pose = getPosable();
    kyrx::Point<double> base = pose ? pose->getPosition(mask) : kyrx::Point<double>(0, 0, 0);
    if (!base.IsValid()) base = kyrx::Point<double>(0, 0, 0);
    const kyrx::Point<double> local = w->getPosition(mask) - base;
    // modifyPoint may narrow the mask, and the test for Position below relies on what it leaves.
    if (!modifyPoint(static_cast<unsigned>(at.point), local, mask, static_cast<unsigned>(at.line))) {
        mask = 0;
        return;
    }
    const unsigned line = static_cast<unsigned>(at.line);
    if ((mask & PoseMask::Position) && line < numLines && positionSplines[line]) {
        // The spline keeps a copy of the points: the moved one goes in too.
        CubicSpline* spline = positionSplines[line];
        if (static_cast<size_t>(at.point) < spline->getControlPoints().size())
            spline->getControlPoints()[at.point] = getPoints(line)[at.point];
        // Renews the differences on both sides of the point and marks the spline stale. As its
        // copy now equals the data, getSplineRepresentation need not reset it.
        spline->pointUpdated(static_cast<unsigned>(at.point));
    }
}

bool InterpolationSupport::modifyPoint(unsigned point, const kyrx::Point<double>& p, long& mask, unsigned line)
{
    std::vector<kyrx::Point<double>>& points = getPoints(line);
    if (point >= points.size()) return false;
    // Only the components named in the mask are written, so a move in X alone keeps the point's Y
    // and Z.
    if (mask & PoseMask::X) points[point][0] = p[0];
    if (mask & PoseMask::Y) points[point][1] = p[1];
    if (mask & PoseMask::Z) points[point][2] = p[2];
    // The class stays with the components, so that the other wrappers of
    // the point re-read them into that class.
    mask &= PoseMask::Position | PoseMask::Classes;
    return true;
}

bool InterpolationSupport::indexContentsModifiable(PosableStateWrapper* w)
{
    // True on a whole index such as 2, false between points such as 2.5.
    return w && w->getFloatIndex(0) == static_cast<float>(w->getIntegerIndex(0));
}

PosableWrapperList* InterpolationSupport::findWrapperNode(PosableStateWrapper* w, unsigned char existingOnly,
                                                          unsigned char anyIndex)
{
    // The result depends on the flags. A wrapper that is not listed gives null with existingOnly,
    // otherwise the head of its line's list, which is made if need be. A listed wrapper gives its
    // own node, or the head when anyIndex is set; anyIndex also skips the range test on the point.
    if (!w) return nullptr;
    const Place at = placeOf(w);
    if (at.line < 0 || static_cast<unsigned>(at.line) >= numLines) return nullptr;
    if (!anyIndex && !at.atEnd && (at.x < 0 || at.x > static_cast<float>(at.n - 1))) return nullptr;
    PosableWrapperList*& head = wrapperLists[at.line];
    if (!head) {
        if (existingOnly) return nullptr;
        head = new PosableWrapperList;
        return head;
    }
    PosableWrapperList* node = head->findWrapper(w);
    if (!node) return existingOnly ? nullptr : head;
    return anyIndex ? head : node;
}

// --- attributes -------------------------------------------------------------

int InterpolationSupport::getAttribute(PosableStateWrapper* w, SmartValue& value, int attribute)
{
    // A result of 1 means failure, with value left as it was; 0 means that value was set.
    if (!w) return 1;
    const Place at = placeOf(w);
    if (at.line < 0 || static_cast<unsigned>(at.line) >= numLines) return 1;
    const unsigned line = static_cast<unsigned>(at.line);
    float* values = getAttributeValues(line, attribute);
    // Outside the line there is no value to read.
    if (!values || at.n <= 0 || at.x < 0 || at.x > static_cast<float>(at.n - 1)) return 1;
    float v = 0;
    if (at.spline) {
        ForwardCubicSpline* spline = attributeSpline(attribute, line, true);
        if (!spline || !spline->interpolateAt(at.x, v)) return 1;
    } else {
        // Values 4 and 8 at x = 0.25 give 4 * 0.75 + 0.25 * 8 = 5. At the last point the value is
        // taken directly, since there is no next element to read.
        const int i = static_cast<int>(at.x);
        const float f = at.x - static_cast<float>(i);
        v = i >= at.n - 1 ? values[at.n - 1] : values[i] * (1 - f) + f * values[i + 1];
    }
    value.set(v);
    return 0;
}

int InterpolationSupport::setAttribute(PosableStateWrapper* w, SmartValue&, int attribute)
{
    // Stores nothing: the SmartValue is not read, and the call only tells existing splines that
    // the value at the wrapper's point changed.
    if (!w) return 0;
    const Place at = placeOf(w);
    if (at.line < 0 || static_cast<unsigned>(at.line) >= numLines) return 0;
    const unsigned line = static_cast<unsigned>(at.line);
    // The slot is tested first because getInverseSplineRepresentation would otherwise build a
    // spline just to update it.
    if (attribute == associativeAttribute && inverseSplines[line])
        if (InverseCubicSpline* inverse = getInverseSplineRepresentation(line)) inverse->pointUpdated(at.point);
    if (ForwardCubicSpline* s = attributeSpline(attribute, line, false)) s->pointUpdated(at.point);
    return 0;
}

bool InterpolationSupport::requestAssociativeAttribute(int attribute)
{
    // The cast refuses negative numbers too, as -1 becomes the largest unsigned value.
    if (static_cast<unsigned>(attribute) >= attributeCount) return false;
    // While requests are outstanding only the same attribute is granted again. Each grant counts,
    // so it takes as many releases before another attribute can be chosen.
    if (associativeRequests != 0 && attribute != associativeAttribute) return false;
    associativeAttribute = attribute;
    ++associativeRequests;
    return true;
}

void InterpolationSupport::releaseAssociativeAttribute(int attribute)
{
    // The attribute stays set after the last release; only the count drops, and never below 0.
    if (attribute == associativeAttribute && associativeRequests > 0) --associativeRequests;
}

bool InterpolationSupport::setWrapperIndexFromAttribute(PosableStateWrapper* w, float value)
{
    // False means that no index could be worked out; true means that the index was set or a bounds
    // event was raised instead.
    if (!w) return false;
    const Place at = placeOf(w);
    if (at.line < 0) return false;
    const unsigned line = static_cast<unsigned>(at.line);
    float* values = line < numLines ? getAttributeValues(line, -1) : nullptr;
    if (at.spline && line >= numLines) {
        fireBounds(w, 2);
        return true;
    }
    if (!values || at.n <= 0) return false;
    int low = w->searchBracketLow, high = w->searchBracketHigh;
    // The wrapper's bracket from its last search is reused if it fits the line. Compared as
    // unsigned, negative ends look huge and fail as well, and the search starts over the whole
    // line.
    if (static_cast<unsigned>(high) > static_cast<unsigned>(at.n - 1) ||
        static_cast<unsigned>(high) <= static_cast<unsigned>(low)) {
        low = 0;
        high = at.n - 1;
    }
    float index = 0;
    if (at.spline) {
        InverseCubicSpline* spline = getInverseSplineRepresentation(line);
        if (!spline) return false;
        // The spline is shared by the wrappers of a line, so each wrapper lends it its own bracket
        // and takes the narrowed one back after a successful search.
        spline->bracketLow = low;
        spline->bracketHigh = high;
        if (!spline->interpolateAt(value, index)) {
            fireBounds(w, value > values[0] && at.line >= static_cast<int>(numLines) - 1 ? 2 : 0);
            return true;
        }
        w->searchBracketLow = spline->bracketLow;
        w->searchBracketHigh = spline->bracketHigh;
    } else {
        // Halves the bracket until its ends are neighbours. For values 0, 10, 20, 40 and a wanted
        // 25, the bracket 0 .. 3 becomes 1 .. 3 and then 2 .. 3, and the index is 2 + 5 / 20 =
        // 2.25.
        while (high - low > 1) {
            const int mid = (low + high) / 2;
            if (values[mid] > value)
                high = mid;
            else
                low = mid;
        }
        const float span = values[high] - values[low];
        // Equal neighbours, or a line of one point, have a span of 0; the lower index is taken
        // instead of dividing by it.
        index = static_cast<float>(low) + (span != 0 ? (value - values[low]) / span : 0.0f);
    }
    // Values below the first give a negative index, which is pulled up to 0. Nothing limits the
    // upper end: 50 in the example above gives 3.5, which updateWrapper treats as outside.
    if (index < 0) index = 0;
    w->setIndex(index, 0);
    return true;
}

// --- inserting and deleting -------------------------------------------------

bool InterpolationSupport::editPlace(PosableStateWrapper* w, int dimension, Place& at, int& count)
{
    // Points (0) and lines (2) can be edited; dimension 1 holds the method and has no items.
    if (!w || (dimension != 0 && dimension != 2)) return false;
    at = placeOf(w);
    count = dimension == 2 ? static_cast<int>(numLines) : at.n;
    // Turned into a number first, so that the edit has a definite place: in dimension 0, "end" on
    // a line of 5 points becomes 4.
    if (at.atEnd) {
        w->setIndex(count - 1, dimension);
        at = placeOf(w);
    }
    return true;
}

bool InterpolationSupport::insertValue(PosableStateWrapper* w, unsigned char before, int dimension)
{
    Place at;
    int count = 0;
    if (!editPlace(w, dimension, at, count)) return false;
    int point = w->getIntegerIndex(0);
    int line = at.line;
    // Inserting after an item is inserting before the one that follows it.
    if (!before) {
        if (dimension == 0)
            ++point;
        else
            ++line;
    }
    if (point < 0 || line < 0) return false;
    // The data changes first; if that is refused, the lists, splines and indexes stay as they are.
    if (!insertItem(dimension == 2, static_cast<unsigned>(point), static_cast<unsigned>(line))) return false;

    if (dimension == 2) {
        const unsigned oldLines = numLines;
        setNumLines(line > count ? static_cast<unsigned>(line + 1) : static_cast<unsigned>(count + 1));
        if (static_cast<unsigned>(line) < oldLines) {
            std::vector<std::pair<PosableStateWrapper*, int>> moved;
            // Runs from the top down so that each slot is copied before it is overwritten. The
            // wrappers' new line numbers are only noted here, because findWrapperNode looks lists
            // up by those numbers and the slots are not yet in place.
            for (unsigned l = numLines - 1; l > static_cast<unsigned>(line); --l) {
                wrapperLists[l] = wrapperLists[l - 1];
                positionSplines[l] = positionSplines[l - 1];
                inverseSplines[l] = inverseSplines[l - 1];
                for (auto& row : attributeSplines) row[l] = row[l - 1];
                for (PosableStateWrapper* x : wrappersOf(l)) moved.emplace_back(x, static_cast<int>(l));
            }
            // The old objects now belong to the next slot; leaving them here too would have two
            // lines free them.
            wrapperLists[line] = nullptr;
            positionSplines[line] = nullptr;
            inverseSplines[line] = nullptr;
            for (auto& row : attributeSplines) row[line] = nullptr;
            for (auto& m : moved) m.first->setIndex(m.second, 2);
        }
        return true;
    }
    // The splines first, so that the wrappers that move read the new data.
    refreshSplines(static_cast<unsigned>(line));
    // Inserting at point 2 moves other wrappers on 2 and 3 to 3 and 4, so that they stay with
    // their data.
    for (PosableStateWrapper* x : wrappersOf(static_cast<unsigned>(line)))
        if (x != w && x->getIntegerIndex(0) >= point) x->setIndex(x->getIntegerIndex(0) + 1, 0);
    // The wrapper keeps its index but may stand on another point now.
    w->NotifyIndexChange();
    return true;
}

bool InterpolationSupport::deleteValue(PosableStateWrapper* w, int dimension)
{
    Place at;
    int count = 0;
    if (!editPlace(w, dimension, at, count)) return false;
    const int point = dimension == 2 ? -1 : w->getIntegerIndex(0);
    const int line = at.line;
    if (line < 0) return false;
    if (!deleteItem(dimension == 2, static_cast<unsigned>(point), static_cast<unsigned>(line))) return false;

    if (dimension == 0) {
        refreshSplines(static_cast<unsigned>(line));
        // Deleting point 2 moves a wrapper from 3 to 2, notifies those already on 2, and leaves
        // the one on 1 alone.
        for (PosableStateWrapper* x : wrappersOf(static_cast<unsigned>(line)))
            if (static_cast<unsigned>(x->getIntegerIndex(0)) > static_cast<unsigned>(point))
                x->setIndex(x->getIntegerIndex(0) - 1, 0);
            else if (x->getIntegerIndex(0) == point)
                x->NotifyIndexChange(); // now on the point that followed the deleted one
        return true;
    }
    // A line beyond those held here has no list or splines to shift.
    if (static_cast<unsigned>(line) >= numLines) return true;
    // Frees the deleted line's objects before the shift below overwrites the only pointers to
    // them.
    freeLine(static_cast<unsigned>(line));
    std::vector<std::pair<PosableStateWrapper*, int>> moved;
    for (unsigned l = static_cast<unsigned>(line); l + 1 < numLines; ++l) {
        wrapperLists[l] = wrapperLists[l + 1];
        positionSplines[l] = positionSplines[l + 1];
        inverseSplines[l] = inverseSplines[l + 1];
        for (auto& row : attributeSplines) row[l] = row[l + 1];
        for (PosableStateWrapper* x : wrappersOf(l)) moved.emplace_back(x, static_cast<int>(l));
    }
    const unsigned last = numLines - 1;
    // The last slot still repeats the pointers moved down from it; cleared here, they survive the
    // freeLine call inside setNumLines.
    wrapperLists[last] = nullptr;
    positionSplines[last] = nullptr;
    inverseSplines[last] = nullptr;
    for (auto& row : attributeSplines) row[last] = nullptr;
    setNumLines(numLines - 1);
    // Done last, when the slots and numLines already match the new numbering.
    for (auto& m : moved) m.first->setIndex(m.second, 2);
    return true;
}
