#ifndef KYRX_OBJECTS_DATA_DATAWRAPPERSUPPORT_H
#define KYRX_OBJECTS_DATA_DATAWRAPPERSUPPORT_H

#include "engine/pose/PosableWrapperSupport.h"
#include "math/Point.h"

#include <vector>

class EventType;
class PosableWrapperList;

/// The wrapper support of the column data types whose records are lines of
/// points: a wrapper's index reads dimension 0 the point along the line (a
/// float; fractions stand between points, the text "end" for the last
/// point) and dimension 2 the line. The wrapper is placed by linear
/// interpolation between the points, relative to the support's own pose,
/// and reads number attributes the same way; a wrapper that stands on a
/// point moves it; points and lines are inserted and deleted through
/// wrappers; a wrapper can be placed where the associative attribute takes
/// a value. A wrapper whose index leaves its line fires
/// "interpolationBounds".
///
/// The data set supplies the data through the operations below and keeps
/// the number of lines here equal to its own.
class DataWrapperSupport : public PosableWrapperSupport {
public:
    DataWrapperSupport();
    /// Takes every wrapper off its line's list.
    ~DataWrapperSupport() override;

    bool indexContentsModifiable(PosableStateWrapper* wrapper) override;
    int getAttribute(PosableStateWrapper* wrapper, SmartValue& value, int attribute) override;
    bool insertValue(PosableStateWrapper* wrapper, unsigned char before, int dimension) override;
    bool deleteValue(PosableStateWrapper* wrapper, int dimension) override;
    /// The data set stores the value and then calls this (nothing to update
    /// for linear interpolation); 0.
    int setAttribute(PosableStateWrapper* wrapper, SmartValue& value, int attribute) override;
    void wrapperChangedValue(PosableStateWrapper* wrapper, long& mask) override;
    void updateWrapper(PosableStateWrapper* wrapper, long& mask) override;
    bool requestAssociativeAttribute(int attribute) override;
    void releaseAssociativeAttribute(int attribute) override;
    bool setWrapperIndexFromAttribute(PosableStateWrapper* wrapper, float value) override;
    PosableWrapperList* findWrapperNode(PosableStateWrapper* wrapper, unsigned char existingOnly,
                                        unsigned char anyIndex) override;

    virtual void setNumLines(unsigned n);
    /// The line's points in local coordinates, writable.
    virtual std::vector<kyrx::Point<double>>& getPoints(unsigned line) = 0;
    /// The line's float values of the attribute (-1: the associative one),
    /// one per point, or null.
    virtual float* getAttributeValues(unsigned line, int attribute) = 0;
    /// The number of points of the line; -1 for a line that does not exist.
    virtual int getNumPoints(unsigned line) = 0;
    /// Moves point `point` of the line to p (the components of mask).
    virtual bool modifyPoint(unsigned point, const kyrx::Point<double>& p, long& mask, unsigned line);
    /// A new point at `point` of the line, or (isLine 1) a new line at `line`.
    virtual bool insertItem(int isLine, unsigned point, unsigned line) = 0;
    /// Deletes point `point` of the line, or (isLine 1) the line.
    virtual bool deleteItem(int isLine, unsigned point, unsigned line) = 0;

    unsigned getNumLines() const { return numLines; }
    int getAssociativeRequestCount() const { return associativeRequests; }

    static EventType* interpolationBoundsType();
    static unsigned interpolationBoundsEvent();

private:
    struct Place {
        int point;
        float x;
        int line;
        int n;
        bool atEnd;
    };
    Place placeOf(PosableStateWrapper* wrapper);
    /// The place, after an index "end" became the last item of the
    /// dimension; count is the number of items of that dimension.
    Place placeResolvingEnd(PosableStateWrapper* wrapper, int dimension, int& count);
    kyrx::Point<double> origin();
    void fireBounds(PosableStateWrapper* wrapper, long second);
    std::vector<PosableStateWrapper*> wrappersOf(unsigned line);
    void freeList(unsigned line);

    std::vector<PosableWrapperList*> wrapperLists;
    unsigned numLines;
    int associativeRequests;
};

#endif
