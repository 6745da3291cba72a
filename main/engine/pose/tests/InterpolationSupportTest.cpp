/*
 * Places wrappers on lines of points by a fractional point index, an interpolation method and a
 * line number, and checks what the support makes of them. A small data set holds the lines and
 * sits on a pose of its own, so a position read from a wrapper is the interpolated point moved by
 * that pose. The tests set indices, read positions and attributes back, write through wrappers,
 * and insert and delete points and lines, comparing the stored lines with the wrappers' indices
 * afterwards. An index outside a line shows up as an event on the high level mediator.
 */
#include "testsupport/PoseTestSupport.h"

#include "engine/event/InputInfo.h"
#include "engine/event/InputMediator.h"
#include "engine/event/Interactor.h"
#include "engine/pose/CubicSpline.h"
#include "engine/pose/InterpolationSupport.h"
#include "engine/pose/TranslatableState.h"
#include "engine/pose/TranslatableWrapper.h"
#include "utilities/SmartValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using Point = kyrx::Point<double>;

// Lines of points with two float attributes each ("time" and "depth"),
// placed at the position of a pose of their own, as the column-data sets
// are.
class DataLines : public InterpolationSupport, public PosableStateUser {
public:
    // The name array is static so that it outlives the constructor. The pose is not deleted here
    // because a user deletes the pose set on it.
    DataLines() : PosableStateUser(nullptr)
    {
        static const char* const names[] = {"time", "depth"};
        PosableWrapperSupport::attributeNames = names;
        PosableWrapperSupport::attributeCount = 2;
        pose = new TranslatableState(this, "");
        setPosable(pose);
    }
    // The support keeps its own line count, so it is told after the push. Both value vectors need
    // one entry for each point.
    void addLine(std::vector<Point> points, std::vector<float> time, std::vector<float> depth)
    {
        lines.push_back({std::move(points), {std::move(time), std::move(depth)}});
        setNumLines(static_cast<unsigned>(lines.size()));
    }
    std::vector<Point>& getPoints(unsigned line) override { return lines.at(line).points; }
    // Attribute -1 means the associative attribute; if that is -1 as well, the range check turns
    // it away. The pointer leads into the vector's storage, so inserting or deleting a point can
    // invalidate it.
    float* getAttributeValues(unsigned line, int attribute) override
    {
        if (line >= lines.size()) return nullptr;
        if (attribute == -1) attribute = getAssociativeAttribute();
        if (attribute < 0 || attribute > 1) return nullptr;
        return lines[line].values[attribute].data();
    }
    // -1 tells a line that does not exist from a line without points, which gives 0.
    int getNumPoints(unsigned line) override
    {
        return line < lines.size() ? static_cast<int>(lines[line].points.size()) : -1;
    }
    // An index equal to the size appends. The line count is not passed to setNumLines here, as the
    // support keeps it up to date itself when a wrapper inserts a line.
    bool insertItem(int isLine, unsigned point, unsigned line) override
    {
        if (isLine) {
            if (line > lines.size()) return false;
            lines.insert(lines.begin() + line, Line{{Point(0, 0, 0)}, {{0.0f}, {0.0f}}});
            return true;
        }
        Line& l = lines.at(line);
        if (point > l.points.size()) return false;
        l.points.insert(l.points.begin() + point, Point(-1, -1, -1));
        // The values get an entry at the same place as the point, so that the three vectors stay
        // parallel. The -1 entries let a test recognise the new point.
        for (auto& v : l.values) v.insert(v.begin() + point, -1.0f);
        return true;
    }
    bool deleteItem(int isLine, unsigned point, unsigned line) override
    {
        if (isLine) {
            if (line >= lines.size()) return false;
            lines.erase(lines.begin() + line);
            return true;
        }
        Line& l = lines.at(line);
        // Unlike insertion, an index equal to the size is refused, since there is no point there
        // to erase.
        if (point >= l.points.size()) return false;
        l.points.erase(l.points.begin() + point);
        for (auto& v : l.values) v.erase(v.begin() + point);
        return true;
    }
    void PoseChanged(PosableStateBase*, long) override {}

    struct Line {
        std::vector<Point> points;
        std::vector<float> values[2];
    };
    std::vector<Line> lines;
    TranslatableState* pose;
};

// A wrapper of three dimensions: point, method, line.
struct Walker {
    // The dimensions come first because setIndex refuses a dimension beyond the count, which
    // starts at 1. Attaching comes last, so the place is worked out from a complete index.
    explicit Walker(DataLines& data, float point, const char* method = "linear", int line = 0) : w(nullptr, "")
    {
        w.setNumDimensions(3);
        w.setIndex(method, 1);
        w.setIndex(line, 2);
        w.setIndex(point, 0);
        w.attachTo(&data);
    }
    Point at() { return w.getPosition(0x803f00); }
    TranslatableWrapper w;
};

// Writes down "interpolationBounds" as it fires.
class BoundsWatcher : public Interactor {
public:
    BoundsWatcher() : Interactor(0) { highLevelEventMediator->PushInteractor(this, -1); }
    // The mediator holds a plain pointer to the watcher, so it has to be taken out before the
    // watcher goes.
    ~BoundsWatcher() override { highLevelEventMediator->RemoveInteractor(this, -1); }
    int HandleInput(unsigned code, InputInfo* info) override
    {
        if (code == InterpolationSupport::interpolationBoundsEvent() && info)
            seconds.push_back(static_cast<long>(reinterpret_cast<intptr_t>(info->value2.pointer)));
        return 0;
    }
    // The number carried by each event, in order of firing. In these tests 2 means past the end of
    // the last line, and 0 means before the start or past the end of an earlier line.
    std::vector<long> seconds;
};

class Interpolation : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The legs are 4 along x and 8 along y, with uneven times, so a mix-up of axes, legs or
        // attributes changes the expected numbers. The pose then adds 100 to x only.
        data.addLine({Point(0, 0, 0), Point(4, 0, 0), Point(4, 8, 0)}, {0, 10, 30}, {5, 6, 7});
        data.pose->setPosition(100, 0, 0, 0x803f00);
    }
    // Declared before the data, so it is set up first and outlives it.
    ContextScope context{true};
    DataLines data;
};

TEST_F(Interpolation, WrappersArePlacedAlongTheLineOrFireTheBounds)
{
    BoundsWatcher bounds;
    Walker w(data, 1.25f);
    // A quarter of the way from (4, 0, 0) to (4, 8, 0) is (4, 2, 0), and the pose adds 100 to x.
    EXPECT_EQ(w.at(), Point(104, 2, 0));
    w.w.setIndex(2.0f, 0);
    EXPECT_EQ(w.at(), Point(104, 8, 0));
    EXPECT_TRUE(bounds.seconds.empty());
    w.w.setIndex(2.01f, 0);
    w.w.setIndex(-0.5f, 0);
    EXPECT_EQ(bounds.seconds, (std::vector<long>{2, 0}));
    EXPECT_EQ(w.at(), Point(104, 8, 0)) << "outside the line the wrapper keeps its place";

    data.addLine({Point(0, 0, 0), Point(1, 1, 1)}, {0, 1}, {0, 1});
    bounds.seconds.clear();
    w.w.setIndex(2.5f, 0); // beyond line 0, which is not the last line now
    EXPECT_EQ(bounds.seconds, (std::vector<long>{0}));

    Walker last(data, 0, "linear", 1);
    last.w.setIndex("end", 0);
    EXPECT_EQ(last.w.getIndexType(0), SmartMemory::Integer);
    EXPECT_EQ(last.w.getIntegerIndex(0), 1);
    EXPECT_EQ(last.at(), Point(101, 1, 1));

    // Along the spline through the line's points.
    Walker curve(data, 0.5f, "cubic_spline");
    // The reference works on the stored points, without the pose, hence the 100 added to x in the
    // comparison.
    CubicSpline reference(data.lines[0].points);
    Point expected(0, 0, 0);
    ASSERT_TRUE(reference.interpolateAt(0.5, expected));
    const Point p = curve.at();
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(p[i], expected[i] + (i == 0 ? 100 : 0), 1e-9);
}

TEST_F(Interpolation, OnlyAWrapperOnAPointMovesItAndTheOthersThereFollow)
{
    Walker between(data, 1.5f), on(data, 2.0f), twin(data, 2.0f), spline(data, 1.5f, "cubic_spline");
    const Point before = spline.at();
    between.w.setPosition(0, 0, 0, 0x803f00);
    EXPECT_EQ(data.lines[0].points[1], Point(4, 0, 0));
    // The written place has the pose's 100 taken off before it is stored, so x 110 becomes 10.
    on.w.setPosition(110, 9, 1, 0x803f00);
    EXPECT_EQ(data.lines[0].points[2], Point(10, 9, 1));
    EXPECT_EQ(twin.at(), Point(110, 9, 1)) << "the other wrapper of the point re-reads it";
    // The spline through the line sees the moved point.
    spline.w.setIndex(1.5f, 0);
    EXPECT_NE(spline.at(), before);
    CubicSpline reference(data.lines[0].points);
    Point expected(0, 0, 0);
    ASSERT_TRUE(reference.interpolateAt(1.5, expected));
    // Only y is compared, since the pose shifts x.
    EXPECT_NEAR(spline.at()[1], expected[1], 1e-9);
}

TEST_F(Interpolation, AttributesAreReadAlongTheLine)
{
    Walker w(data, 1.5f);
    SmartValue value;
    ASSERT_EQ(w.w.getAttribute(value, 3 + 1), 0); // index 0..2, then time, depth
    // Halfway between depths 6 and 7; the time below is halfway between 10 and 30.
    EXPECT_FLOAT_EQ(value.asFloat(), 6.5f);
    ASSERT_EQ(w.w.getAttribute(value, 3), 0);
    EXPECT_FLOAT_EQ(value.asFloat(), 20);
    w.w.setIndex(2.0f, 0);
    ASSERT_EQ(w.w.getAttribute(value, 3), 0);
    EXPECT_FLOAT_EQ(value.asFloat(), 30);
    w.w.setIndex(2.5f, 0);
    EXPECT_EQ(w.w.getAttribute(value, 3), 1) << "nothing to read beyond the line";

    Walker s(data, 0.5f, "cubic_spline");
    ASSERT_EQ(s.w.getAttribute(value, 3 + 1), 0);
    EXPECT_NEAR(value.asFloat(), 5.5f, 0.2f);
    const float old = value.asFloat();
    // Written behind the support's back, so the values the spline was built from are out of date
    // until setAttribute is called.
    data.lines[0].values[1][0] = 50;
    data.InterpolationSupport::setAttribute(&s.w, value, 1); // the data set stored a value: the spline catches up
    ASSERT_EQ(s.w.getAttribute(value, 3 + 1), 0);
    EXPECT_GT(value.asFloat(), old + 10);
}

TEST_F(Interpolation, TheAssociativeAttributePlacesWrappersByValue)
{
    data.lines[0] = {{Point(0, 0, 0), Point(1, 0, 0), Point(2, 0, 0), Point(3, 0, 0)}, {{0, 10, 30, 60}, {0, 0, 0, 0}}};
    Walker w(data, 0);
    ASSERT_TRUE(w.w.setIndexingAttribute(3));
    // The wrapper counts its three index dimensions first, so its attribute 3 is the support's
    // attribute 0.
    EXPECT_EQ(data.getAssociativeAttribute(), 0);
    EXPECT_FALSE(data.requestAssociativeAttribute(1)) << "another attribute is in use";
    BoundsWatcher bounds;
    struct Case {
        float value, index;
    };
    for (const Case& c : {Case{20, 1.5f}, Case{-5, 0}, Case{60, 3}, Case{10, 1}}) {
        // 20 lies halfway between 10 and 30, the values of points 1 and 2, giving 1.5. A value
        // below the first gives index 0 and fires nothing.
        ASSERT_TRUE(w.w.indexByAttributeValue(c.value));
        EXPECT_FLOAT_EQ(w.w.getFloatIndex(0), c.index) << c.value;
    }
    EXPECT_TRUE(bounds.seconds.empty());
    ASSERT_TRUE(w.w.indexByAttributeValue(70));
    // Past the last value the last interval is extended: 3 + (70 - 60) / (60 - 30) = 3.3333. That
    // index is beyond the line, so the bounds event fires, yet the call succeeds.
    EXPECT_NEAR(w.w.getFloatIndex(0), 3.3333f, 1e-3);
    EXPECT_EQ(bounds.seconds, (std::vector<long>{2}));

    // By the spline of the index the search starts from the bracket found last.
    Walker s(data, 0, "cubic_spline");
    for (float t = 0; t <= 60; t += 5) {
        ASSERT_TRUE(data.setWrapperIndexFromAttribute(&s.w, t));
        // The bracket spans one interval between points, except at the last value, where both ends
        // meet.
        EXPECT_EQ(s.w.searchBracketHigh - s.w.searchBracketLow, t == 60 ? 0 : 1) << t;
    }
    EXPECT_FLOAT_EQ(s.w.getFloatIndex(0), 3);
    bounds.seconds.clear();
    ASSERT_TRUE(data.setWrapperIndexFromAttribute(&s.w, 61));
    EXPECT_EQ(bounds.seconds, (std::vector<long>{2}));

    w.w.setIndexingAttribute(-1);
    EXPECT_TRUE(data.requestAssociativeAttribute(1)) << "released, another may be had";
    data.releaseAssociativeAttribute(1);
}

TEST_F(Interpolation, PointsAndLinesInsertAndDeleteAroundTheWrappers)
{
    data.lines[0] = {{Point(0, 0, 0), Point(1, 0, 0), Point(2, 0, 0), Point(3, 0, 0)}, {{0, 1, 2, 3}, {0, 0, 0, 0}}};
    Walker one(data, 1), w(data, 2), three(data, 3);
    ASSERT_EQ(w.w.insertValue(1, 0), 0); // before point 2
    EXPECT_EQ(one.w.getIntegerIndex(0), 1);
    EXPECT_EQ(w.w.getIntegerIndex(0), 2);
    EXPECT_EQ(three.w.getIntegerIndex(0), 4);
    // The new point is (-1, -1, -1), and the pose adds 100 to x.
    EXPECT_EQ(w.at(), Point(99, -1, -1)) << "on the new point";
    EXPECT_EQ(three.at(), Point(103, 0, 0));
    // The first deletion takes the new point away again, the second the old point 2. The wrapper
    // keeps its number and ends up on the point that moved up.
    ASSERT_EQ(w.w.deleteValue(0), 0);
    ASSERT_EQ(w.w.deleteValue(0), 0); // deleting point 2 twice: 1, 2, 3 become 1, 2, 2
    EXPECT_EQ(one.w.getIntegerIndex(0), 1);
    EXPECT_EQ(w.w.getIntegerIndex(0), 2);
    EXPECT_EQ(three.w.getIntegerIndex(0), 2);
    EXPECT_EQ(data.lines[0].points.size(), 3u);

    // Lines: a new line before line 0 moves the wrappers' line number on.
    ASSERT_EQ(one.w.insertValue(1, 2), 0);
    EXPECT_EQ(data.getNumLines(), 2u);
    EXPECT_EQ(one.w.getIntegerIndex(2), 1);
    EXPECT_EQ(three.w.getIntegerIndex(2), 1);
    EXPECT_EQ(one.at(), Point(101, 0, 0));
    Walker first(data, 0, "linear", 0);
    ASSERT_EQ(first.w.deleteValue(2), 0);
    EXPECT_EQ(data.getNumLines(), 1u);
    EXPECT_EQ(one.w.getIntegerIndex(2), 0);
    EXPECT_EQ(first.w.getList(), nullptr) << "the deleted line's wrappers leave its list";
    EXPECT_FALSE(w.w.insertValue(1, 1) == 0) << "only points and lines";
}

TEST_F(Interpolation, ASupportGoingFirstLeavesItsWrappersDetached)
{
    // On the heap, so that it can be destroyed while the wrapper attached to it still lives.
    auto other = std::make_unique<DataLines>();
    other->addLine({Point(0, 0, 0), Point(1, 1, 1)}, {0, 1}, {0, 1});
    Walker w(*other, 1);
    ASSERT_TRUE(w.w.isAttached());
    other.reset();
    EXPECT_FALSE(w.w.isAttached());
    EXPECT_EQ(w.w.getList(), nullptr);
    w.w.setIndex(0, 0); // nothing to reach any more
    w.w.setPosition(5, 5, 5, 0x803f00);
    // No pose of a data set takes part any more, so the position comes back just as it was
    // written.
    EXPECT_EQ(w.at(), Point(5, 5, 5));
}

} // namespace
