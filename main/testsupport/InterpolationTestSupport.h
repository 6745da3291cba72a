/*
 * Keeps lines of points in memory behind the interface that interpolation works through, and
 * records the number carried by each bounds event. Points and their two attributes lie in parallel
 * vectors, which insertion and deletion change together so that one index stays valid for all
 * three.
 */
#ifndef KYRX_ENGINE_TESTS_INTERPOLATIONTESTSUPPORT_H
#define KYRX_ENGINE_TESTS_INTERPOLATIONTESTSUPPORT_H

#include "engine/event/InputInfo.h"
#include "engine/event/InputMediator.h"
#include "engine/event/Interactor.h"
#include "engine/pose/InterpolationSupport.h"
#include "engine/pose/PosableStateUser.h"
#include "engine/pose/TranslatableState.h"
#include "kyrx/math/Point.h"

#include <cstdint>
#include <utility>
#include <vector>

// Lines of points with two float attributes each ("time" and "depth"),
// placed at the position of a pose of their own, as the column-data sets
// are.
class PointLines : public InterpolationSupport, public PosableStateUser {
public:
    // The pose needs this object as its user, so the base starts with none and is given the pose
    // once it exists.
    PointLines() : PosableStateUser(nullptr)
    {
        // Static, so that the names outlast the constructor: attributeNames keeps a pointer to
        // them.
        static const char* const names[] = {"time", "depth"};
        PosableWrapperSupport::attributeNames = names;
        PosableWrapperSupport::attributeCount = 2;
        pose = new TranslatableState(this, "");
        setPosable(pose);
    }
    // Both attributes need one value for each point, because insertItem and deleteItem use the
    // point's index in them too.
    void addLine(std::vector<kyrx::Point<double>> points, std::vector<float> time, std::vector<float> depth)
    {
        lines.push_back({std::move(points), {std::move(time), std::move(depth)}});
        setNumLines(static_cast<unsigned>(lines.size()));
    }
    std::vector<kyrx::Point<double>>& getPoints(unsigned line) override { return lines.at(line).points; }
    // An attribute of -1 means the current associative one, which is range-checked like any other.
    // The pointer is good only until points are inserted into or deleted from the lines.
    float* getAttributeValues(unsigned line, int attribute) override
    {
        if (line >= lines.size()) return nullptr;
        if (attribute == -1) attribute = getAssociativeAttribute();
        if (attribute < 0 || attribute > 1) return nullptr;
        return lines[line].values[attribute].data();
    }
    int getNumPoints(unsigned line) override
    {
        return line < lines.size() ? static_cast<int>(lines[line].points.size()) : -1;
    }
    // Inserts before the index, and an index equal to the size appends: with 3 points, 3 is
    // accepted and 4 refused. A new line starts with one point at the origin. For a point the line
    // must exist, or at() throws.
    bool insertItem(int isLine, unsigned point, unsigned line) override
    {
        if (isLine) {
            if (line > lines.size()) return false;
            lines.insert(lines.begin() + line, Line{{kyrx::Point<double>(0, 0, 0)}, {{0.0f}, {0.0f}}});
            return true;
        }
        Line& l = lines.at(line);
        if (point > l.points.size()) return false;
        l.points.insert(l.points.begin() + point, kyrx::Point<double>(-1, -1, -1));
        for (auto& v : l.values) v.insert(v.begin() + point, -1.0f);
        return true;
    }
    // Unlike insertItem, this refuses an index equal to the size, as there is no item there to
    // delete.
    bool deleteItem(int isLine, unsigned point, unsigned line) override
    {
        if (isLine) {
            if (line >= lines.size()) return false;
            lines.erase(lines.begin() + line);
            return true;
        }
        Line& l = lines.at(line);
        if (point >= l.points.size()) return false;
        l.points.erase(l.points.begin() + point);
        for (auto& v : l.values) v.erase(v.begin() + point);
        return true;
    }
    void PoseChanged(PosableStateBase*, long) override {}

    // values[0] is time and values[1] is depth, matching the order of the names.
    struct Line {
        std::vector<kyrx::Point<double>> points;
        std::vector<float> values[2];
    };
    std::vector<Line> lines;
    TranslatableState* pose;
};

// Writes down "interpolationBounds" as it fires.
class BoundsWatcher : public Interactor {
public:
    // The mediator is given a plain pointer to this watcher, so it must still exist when the
    // destructor takes the watcher out.
    BoundsWatcher() : Interactor(0) { highLevelEventMediator->PushInteractor(this, -1); }
    ~BoundsWatcher() override { highLevelEventMediator->RemoveInteractor(this, -1); }
    int HandleInput(unsigned code, InputInfo* info) override
    {
        // The pointer field holds a number, not an address, so it is cast back and never followed.
        if (code == InterpolationSupport::interpolationBoundsEvent() && info)
            seconds.push_back(static_cast<long>(reinterpret_cast<intptr_t>(info->value2.pointer)));
        return 0;
    }
    std::vector<long> seconds;
};

#endif
