#ifndef KYRX_ENGINE_INTERPOLATIONSUPPORT_H
#define KYRX_ENGINE_INTERPOLATIONSUPPORT_H

#include "engine/pose/PosableWrapperSupport.h"
#include "kyrx/math/Point.h"

#include <vector>

class CubicSpline;
class EventType;
class ForwardCubicSpline;
class InverseCubicSpline;
class PosableWrapperList;

/// The wrapper support of data sets made of lines of points whose points
/// carry float attributes. A wrapper's index reads: dimension 0 the point
/// along the line (fractions between points, "end" the last point),
/// dimension 1 the method ("cubic_spline", else linear), dimension 2 the
/// line. The wrapper is placed by linear interpolation or by a cubic spline
/// through the line, relative to the support's own pose; a wrapper that
/// stands on a point moves it; points and lines are inserted and deleted
/// through wrappers; and a wrapper can be placed where the associative
/// attribute (one increasing attribute, such as time) takes a value. A
/// wrapper whose index leaves its line fires "interpolationBounds".
///
/// The class holds no points: the data set supplies them (getPoints,
/// getAttributeValues, getNumPoints, insertItem, deleteItem) and keeps the
/// number of lines here equal to its own.
class InterpolationSupport : public PosableWrapperSupport {
public:
    InterpolationSupport();
    /// Takes every wrapper off its line's list and frees the splines.
    ~InterpolationSupport() override;

    bool indexContentsModifiable(PosableStateWrapper* wrapper) override;
    int getAttribute(PosableStateWrapper* wrapper, SmartValue& value, int attribute) override;
    bool insertValue(PosableStateWrapper* wrapper, unsigned char before, int dimension) override;
    bool deleteValue(PosableStateWrapper* wrapper, int dimension) override;
    /// The data set stores the value and then calls this, which brings the
    /// splines of the wrapper's point up to date.
    int setAttribute(PosableStateWrapper* wrapper, SmartValue& value, int attribute) override;
    void wrapperChangedValue(PosableStateWrapper* wrapper, long& mask) override;
    void updateWrapper(PosableStateWrapper* wrapper, long& mask) override;
    bool requestAssociativeAttribute(int attribute) override;
    void releaseAssociativeAttribute(int attribute) override;
    bool setWrapperIndexFromAttribute(PosableStateWrapper* wrapper, float value) override;
    PosableWrapperList* findWrapperNode(PosableStateWrapper* wrapper, unsigned char existingOnly,
                                        unsigned char anyIndex) override;

    virtual void setNumLines(unsigned n);
    /// Makes the table of attribute splines unless it exists; true when made.
    virtual bool initAttribSplineRepresentations();
    /// The line's points in local coordinates, writable.
    virtual std::vector<kyrx::Point<double>>& getPoints(unsigned line) = 0;
    /// The line's float values of the attribute (-1: the associative one),
    /// one per point, or null.
    virtual float* getAttributeValues(unsigned line, int attribute) = 0;
    /// The number of points of the line; -1 for a line that does not exist.
    virtual int getNumPoints(unsigned line) = 0;
    /// Moves point `point` of the line to p (the components of mask); mask
    /// keeps the position and class bits it took.
    virtual bool modifyPoint(unsigned point, const kyrx::Point<double>& p, long& mask, unsigned line);
    /// A new point at `point` of the line, or (isLine 1) a new line at `line`.
    virtual bool insertItem(int isLine, unsigned point, unsigned line) = 0;
    /// Deletes point `point` of the line, or (isLine 1, point -1) the line.
    virtual bool deleteItem(int isLine, unsigned point, unsigned line) = 0;

    /// The line's position spline, made on first use; null for no such line.
    CubicSpline* getSplineRepresentation(unsigned line);
    /// The line's spline of the index at associative values, made on first
    /// use; null for no such line or no associative attribute.
    InverseCubicSpline* getInverseSplineRepresentation(unsigned line);
    unsigned getNumLines() const { return numLines; }
    int getAssociativeRequestCount() const { return associativeRequests; }

    static EventType*& interpolationBoundsInputType;
    static unsigned interpolationBoundsEvent();

private:
    struct Place {
        int point;   // the point the wrapper stands on or after
        float x;     // dimension 0 as a number
        int line;    // dimension 2
        int n;       // the line's number of points
        bool atEnd;  // dimension 0 is "end"
        bool spline; // dimension 1 is "cubic_spline"
    };
    Place placeOf(PosableStateWrapper* wrapper);
    /// The place of a wrapper that inserts or deletes along the dimension
    /// (0 points, 2 lines; false for any other) and the count along it; a
    /// wrapper at "end" first takes the last number.
    bool editPlace(PosableStateWrapper* wrapper, int dimension, Place& at, int& count);
    kyrx::Point<double> origin();
    ForwardCubicSpline* attributeSpline(int attribute, unsigned line, bool make);
    void freeLine(unsigned line);
    void refreshSplines(unsigned line);
    void fireBounds(PosableStateWrapper* wrapper, long second);
    /// The wrappers of a line's list, gathered before their indexes change.
    std::vector<PosableStateWrapper*> wrappersOf(unsigned line);

    std::vector<PosableWrapperList*> wrapperLists;
    std::vector<CubicSpline*> positionSplines;
    /// [attribute][line]; empty until first needed.
    std::vector<std::vector<ForwardCubicSpline*>> attributeSplines;
    bool attributeSplinesMade;
    std::vector<InverseCubicSpline*> inverseSplines;
    unsigned numLines;
    int associativeRequests;
};

#endif
