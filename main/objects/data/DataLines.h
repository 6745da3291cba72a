#ifndef KYRX_OBJECTS_DATA_DATALINES_H
#define KYRX_OBJECTS_DATA_DATALINES_H

#include "engine/model/Object.h"
#include "math/Point.h"

#include <vector>

/// Column data of lines: records that are polylines of 3-D points. So far
/// it holds lines given to it and draws them as line strips; other
/// families follow a line's points (a vessel measures its cross-track
/// error against line 0). Its file and the rest of its behaviour belong to
/// the column-data family.
class DataLines : public Object {
public:
    typedef std::vector<kyrx::Point<double>> Points;

    DataLines();
    ~DataLines() override;

    ObjectRegistrationEntry* getRegistrationEntry() override { return nullptr; }
    void DrawLowRes(float detail, Window3D* window) override;

    /// Appends a line; answers its index.
    unsigned addLine(const Points& points);
    unsigned getNumLines() const { return static_cast<unsigned>(lines.size()); }
    /// The points of a line (null for a line that is not there).
    virtual const Points* getPoints(unsigned line) const;
    const Points* getPointArray(unsigned line) const { return getPoints(line); }
    /// The number of points of a line; the all-ones value for none.
    virtual unsigned getNumPoints(unsigned line) const;
    /// Copies point `point` of the line; false when there is no such point.
    bool getPoint(unsigned point, double xyz[3], unsigned line) const;

private:
    std::vector<Points> lines;
};

#endif
