// What every column data object does beyond its file: the time attribute
// and trailing section words, picking with its information text, and pose
// wrappers that stand on points, move them and insert and delete them.
#include "objects/data/DataLines.h"
#include "objects/data/DataPoints.h"
#include "objects/data/DataTriangles.h"

#include "engine/clock/SceneClock.h"
#include "engine/event/InputMediator.h"
#include "engine/pose/PosableStateInfo.h"
#include "engine/pose/TranslatableWrapper.h"
#include "engine/scene/Scene3D.h"
#include "utilities/CLocale.h"
#include "utilities/ProgramInterp.h"

#include "objects/data/tests/DataTestSupport.h"

#include <tcl.h>

#include <iterator>
#include <vector>

namespace {

// Gives each test an interpreter that is also the program's own, with small procs in place of the
// user interface. What the object reports through appendObjectInfo gathers in the Tcl variable
// info, where a test can read it.
class GeoDataObject : public DataFiles {
protected:
    void SetUp() override
    {
        DataFiles::SetUp();
        interp = Tcl_CreateInterp();
        // appendObjectInfo adds its arguments one by one to the global list; the other procs take
        // any arguments and do nothing, so calls to them succeed.
        Tcl_Eval(interp, "set info {}\nproc appendObjectInfo args {lappend ::info {*}$args}\nproc clearObjectInfo args {}\n"
                         "proc addobj args {}\nproc removeobj args {}\nproc postObjectMenu args {}\n");
        setProgramInterp(interp);
    }
    void TearDown() override
    {
        // The selection is global and would outlive the test's objects. It is cleared while the
        // interpreter is still there, and the program's pointer is then taken back before the
        // interpreter it points to is deleted.
        Object::setSelectedObject(nullptr, 1);
        setProgramInterp(nullptr);
        Tcl_DeleteInterp(interp);
    }
    int tell(Object& o, std::vector<const char*> words)
    {
        // Clears the answer of the word before, so that a word which leaves no result reads as an
        // empty string.
        Tcl_ResetResult(interp);
        return o.perform(static_cast<int>(words.size()), words.data(), interp);
    }
    std::string result() const { return Tcl_GetStringResult(interp); }
    Tcl_Interp* interp = nullptr;
};

// init makes the records at once: a count far beyond what a data set made
// through Tcl holds (99999999999 reads as 1215752191) took all the
// machine's memory before the word returned. It is refused, and the data
// set can still be made.
TEST_F(GeoDataObject, InitRefusesCountsBeyondTheMostRecordsAndMakesNone)
{
    DataPoints points;
    DataLines lines;
    DataTriangles triangles;
    const std::string refusal = "init: a data set is made with at most 1000000 records, not ";
    for (GeoData* data : std::vector<GeoData*>{&points, &lines, &triangles}) {
        // The first count does not fit an int, the second does, and the third is one past the
        // limit; together with the accepted 1000000 below it fixes the limit exactly.
        for (const char* count : {"99999999999", "2000000000", "1000001"}) {
            EXPECT_EQ(tell(*data, {"init", count}), TCL_ERROR) << count;
            // The refusal quotes the count as it was typed and not the number it wraps to.
            EXPECT_EQ(result(), refusal + count);
            EXPECT_EQ(data->getNumRecords(), 0) << count;
        }
        // This works only because the refused calls made no records: init also refuses a set that
        // already has some.
        EXPECT_EQ(tell(*data, {"init", "1000000"}), TCL_OK) << result();
        EXPECT_EQ(data->getNumRecords(), 1000000);
    }
}

// The words that fill a data set made through Tcl say why they refuse.
TEST_F(GeoDataObject, FillingWordsSayWhyTheyRefuse)
{
    DataPoints points;
    DataLines lines;
    DataTriangles triangles;
    // The colours come from codes and the file sets no sizes, so the points have neither colours
    // nor sizes that color and size could change.
    auto palette = load<DataPoints>("p.gdp", "BEGIN DATA_POINTS 1.0\nN_RECORDS 2\nXYZ\nCOLOR CODE 4\nLOCAL_ORIGIN 0 0 0\n"
                                             "1 2 3 R\n4 5 6 G\n");
    auto three = load<DataTriangles>("t.gdt", "BEGIN DATA_TRIANGLES 1.0\nN_RECORDS 1\nXYZ\nLOCAL_ORIGIN 0 0 0\n"
                                              "NEW 3\n0 0 0\n1 0 0\n0 1 0\n");
    ASSERT_TRUE(palette && three);
    // The first entry stands for the record number and is skipped by withQuad; the twelve after it
    // are the four corners.
    const char* quad[] = {"0", "0", "0", "0", "1", "0", "0", "0", "1", "0", "1", "1", "0"};
    // Builds a full command of fourteen words: the word, the record and twelve numbers. With the
    // count right, the refusal has to come from the record itself.
    auto withQuad = [&](const char* word, const char* record) {
        std::vector<const char*> words{word, record};
        words.insert(words.end(), std::begin(quad) + 1, std::end(quad));
        return words;
    };
    // An empty answer means that the word succeeds. The cases share their objects and run in
    // order: the points are first asked while empty, then made by init 2, and the later cases rely
    // on those two records. Moving a case can change its answer.
    struct Case {
        Object* object;
        std::vector<const char*> words;
        const char* answer;
    } cases[] = {
        {&points, {"init"}, "usage: init <count>"},
        {&points, {"init", "0"}, "init: the count 0 is less than 1"},
        {&points, {"position", "0", "1", "2", "3"}, "position: no point 0; the set has 0"},
        {&points, {"init", "2"}, ""},
        {&points, {"init", "3"}, "init: the set has 2 points already"},
        {&points, {"position", "1", "9", "8"}, "usage: position <i> <x> <y> <z>"},
        {&points, {"position", "2", "1", "2", "3"}, "position: no point 2; the set has 2"},
        {&points, {"color", "-1", "1", "1", "1"}, "color: no point -1; the set has 2"},
        {&points, {"size", "5", "1"}, "size: no point 5; the set has 2"},
        {palette.get(), {"color", "0", "1", "1", "1"}, "color: the points have no colours of their own"},
        {palette.get(), {"size", "0", "3"}, "size: the points have no sizes of their own"},
        {&lines, {"init"}, "usage: init <n>"},
        {&lines, {"init", "3"}, ""},
        {&lines, {"init", "3"}, "init: the set has 3 lines already"},
        {&lines, {"position", "3", "0", "0", "0", "10", "0", "0"}, "position: no line 3; the set has 3"},
        {&lines, {"color", "1", "1"}, "usage: color <line> <r> <g> <b>"},
        {&lines, {"size", "5", "2"}, "size: no line 5; the set has 3"},
        {&triangles, {"init", "-1"}, "init: the count -1 is negative"},
        {&triangles, {"init", "2"}, ""},
        {&triangles, {"init", "2"}, "init: the set has 2 records already"},
        {&triangles, withQuad("position", "2"), "position: no record 2; the set has 2"},
        {&triangles, {"color", "0", "1", "0", "0"},
         "usage: color <r> <r0> <g0> <b0> <r1> <g1> <b1> <r2> <g2> <b2> <r3> <g3> <b3>"},
        {&triangles, {"size", "2", "3"}, "size: no record 2; the set has 2"},
        {three.get(), withQuad("position", "0"), "position: record 0 is not of four points"},
        {three.get(), withQuad("color", "0"), "color: record 0 has no four colours of its own"},
    };
    for (const Case& c : cases) {
        // Names the case in a failure message; a command may consist of the word alone, so the
        // second word is tested for.
        const std::string shown = c.words[0] + std::string(" ") + (c.words.size() > 1 ? c.words[1] : "");
        EXPECT_EQ(tell(*c.object, c.words), *c.answer ? TCL_ERROR : TCL_OK) << shown;
        EXPECT_EQ(result(), c.answer) << shown;
    }
}

TEST_F(GeoDataObject, TimeAttributeAndTrailingSectionWords)
{
    auto p = load<DataPoints>("t.gdp", "BEGIN DATA_POINTS 1.0\nN_RECORDS 1\nXYZ\nDATA COLUMN 4 depth\nDATA COLUMN 5 speed\n"
                                       "LOCAL_ORIGIN 0 0 0\n0 0 0 1 2\n");
    // The cases build on each other: depth is set, read back and cleared with -, the refused name
    // changes nothing, and speed is left for the check after the loop. An offset that is no number
    // reads as 0. The answer to now is formatted while the table is built, so it matches only
    // while the scene time stands still.
    struct {
        std::vector<const char*> words;
        int code;
        std::string answer;
    } cases[] = {
        {{"timeAttribute", "name"}, TCL_OK, ""},
        {{"timeAttribute", "name", "depth"}, TCL_OK, "depth"},
        {{"timeAttribute", "name"}, TCL_OK, "depth"},
        {{"timeAttribute", "name", "-"}, TCL_OK, ""},
        {{"timeAttribute", "name", "visible"}, TCL_ERROR, "Invalid timeAttribute visible.  Try using listAttributes to find a valid attribute."},
        {{"timeAttribute", "name", "speed"}, TCL_OK, "speed"},
        {{"timeAttribute", "scale"}, TCL_OK, "1.000000"},
        {{"timeAttribute", "scale", "60"}, TCL_OK, "60.000000"},
        {{"timeAttribute", "offset", "abc"}, TCL_OK, "0.000000"},
        {{"timeAttribute", "offset", "now"}, TCL_OK, formatC("%f", SceneClock::getKYTime())},
        {{"timeAttribute"}, TCL_ERROR, "Invalid syntax.  Usage:\ntimeAttribute name [<attribute> | -]\n"
                                       "timeAttribute offset [<startingTime> | now]\ntimeAttribute scale [<timeScale>]\n"},
        {{"timeAttribute", "when"}, TCL_ERROR, "Invalid syntax.  Usage:\ntimeAttribute name [<attribute> | -]\n"
                                               "timeAttribute offset [<startingTime> | now]\ntimeAttribute scale [<timeScale>]\n"},
        {{"trailingSection"}, TCL_OK, "0.000000"},
        {{"trailingSection", "30"}, TCL_OK, "30.000000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tell(*p, c.words), c.code) << c.words[0] << " " << (c.words.size() > 1 ? c.words[1] : "");
        EXPECT_EQ(result(), c.answer);
    }
    // The index counts the data attributes from 0 in the order of their DATA lines, so speed is 1.
    EXPECT_EQ(p->getTimeAttribute(), 1);
    // The data attributes follow the object's own in the attribute list.
    EXPECT_EQ(p->getAttributeName(p->getAttributeIndex("speed")), "speed");
    EXPECT_EQ(tell(*p, {"listAttributes"}), TCL_OK);
    // hud is the last of the object's own attributes; the data names follow it directly, in file
    // order.
    EXPECT_NE(result().find("hud\ndepth\nspeed"), std::string::npos) << result();
    EXPECT_EQ(tell(*p, {"list"}), TCL_OK);
    EXPECT_NE(result().find("trailingSection timeAttribute "), std::string::npos);
}

TEST_F(GeoDataObject, TheTrailingWindowFollowsTheSceneTime)
{
    // The points carry the times 0, 10, 20, 30 and 40 in column 4, so index and time are easy to
    // match in the cases below.
    auto d = load<DataLines>("w.gdl", "BEGIN DATA_LINES 1.0\nN_RECORDS 1\nXYZ\nDATA COLUMN 4 time\nLOCAL_ORIGIN 0 0 0\n"
                                      "NEW 5\n0 0 0 0\n1 0 0 10\n2 0 0 20\n3 0 0 30\n4 0 0 40\n");
    EXPECT_EQ(tell(*d, {"timeAttribute", "name", "time"}), TCL_OK);
    EXPECT_EQ(tell(*d, {"trailingSection", "15"}), TCL_OK);
    EXPECT_EQ(tell(*d, {"timeAttribute", "offset", "1000"}), TCL_OK);
    // The data time is now less 1000, and the window reaches 15 back from it. At 1025 it runs from
    // 10 to 25: the first index is the last point not later than 10, which is 1, and the last
    // index is the first point later than 25, which is 3. At 1041 no point is later than 41, so
    // the last index stays at the end, 4. At 990 the whole window lies before the data and both
    // are 0.
    struct {
        double now;
        int first, last;
    } cases[] = {{1025, 1, 3}, {1041, 2, 4}, {1000, 0, 1}, {990, 0, 0}};
    for (const auto& c : cases) {
        // The clock is left alone and the offset moved instead. The scene time less this offset is
        // now less 1000: for 1025 the offset is the scene time less 25, which gives the data time
        // 25.
        const std::string offset = formatC("%f", 1000 - (c.now - SceneClock::getKYTime()));
        EXPECT_EQ(tell(*d, {"timeAttribute", "offset", offset.c_str()}), TCL_OK);
        d->updateTrailingIndexes(0);
        EXPECT_EQ(d->getTrailingFirst(), c.first) << c.now;
        EXPECT_EQ(d->getTrailingLast(), c.last) << c.now;
    }
}

TEST_F(GeoDataObject, AClickSelectsTheLineAndPointAndShowsThem)
{
    Scene3D scene;
    auto d = load<DataLines>("c.gdl", "BEGIN DATA_LINES 1.0\nN_RECORDS 8\nXYZ\nLOCAL_ORIGIN 0 0 0\n"
                                      "NEW 2\n0 0 0\n1 1 1\nNEW 2\n0 0 0\n1 1 1\nNEW 2\n0 0 0\n1 1 1\nNEW 2\n0 0 0\n1 1 1\n"
                                      "NEW 2\n0 0 0\n1 1 1\nNEW 2\n0 0 0\n1 1 1\nNEW 2\n0 0 0\n1 1 1\nNEW 2\n0 0 0\n1 1 1\n");
    d->setEditable(1);
    unsigned names[] = {2, 7, 12};
    EXPECT_EQ(d->pickAction(1, nullptr, names, 1), 1);
    EXPECT_EQ(d->getSelectedLine(), 7);
    EXPECT_EQ(d->getSelectedPoint(), 12);
    const std::string info = Tcl_GetVar(interp, "info", TCL_GLOBAL_ONLY);
    // Tcl puts braces round list elements that hold spaces or line ends, hence the form of the
    // text. Position 0 means that the selection is reported before the generic part.
    EXPECT_EQ(info.find("{Selected line: } {7\n} {Selected point: } {12\n} {--- Generic Info:---\n}"), 0u) << info;
    // Deleting the selected line clears the selection; an earlier one moves it.
    EXPECT_TRUE(d->deleteItem(1, 0, 2));
    EXPECT_EQ(d->getSelectedLine(), 6);
    EXPECT_TRUE(d->deleteItem(1, 0, 6));
    EXPECT_EQ(d->getSelectedLine(), -1);
}

TEST_F(GeoDataObject, WrappersStandOnPointsMoveThemAndInsertAndDelete)
{
    auto d = load<DataLines>("p.gdl", "BEGIN DATA_LINES 1.0\nN_RECORDS 2\nXYZ\nDATA COLUMN 4 depth\nLOCAL_ORIGIN 100 0 0\n"
                                      "NEW 3\n0 0 0 1\n4 0 0 2\n4 8 0 3\nNEW 2\n0 5 0 7\n1 5 0 8\n");
    ASSERT_EQ(d->getNumLines(), 2u);
    // Three attributes come before the data ones, so depth has index 3, which
    // requestAssociativeAttribute uses further down. The qualified call picks the list meant for
    // wrappers and not the object's own attribute list.
    ASSERT_EQ(d->PosableWrapperSupport::getNumAttributes(nullptr), 4u);
    EXPECT_STREQ(d->PosableWrapperSupport::getAttributeName(nullptr, 3), "depth");
    std::vector<std::unique_ptr<TranslatableWrapper>> w;
    for (float x : {1.25f, 1.0f, 2.0f, 0.0f}) {
        w.emplace_back(new TranslatableWrapper(nullptr, ""));
        w.back()->setNumDimensions(3);
        // Dimension 2 is the line and dimension 0 the place along it. Both are set before
        // attachTo, so the wrapper is attached with its place already known.
        w.back()->setIndex(0, 2);
        w.back()->setIndex(x, 0);
        w.back()->attachTo(d.get());
    }
    // A wrapper between points is placed on the line, relative to the object.
    EXPECT_EQ(w[0]->getPosition(PoseMask::CurrentPosition), kyrx::Point<double>(104, 2, 0));
    EXPECT_EQ(w[2]->getPosition(PoseMask::CurrentPosition), kyrx::Point<double>(104, 8, 0));
    // Moving a wrapper that stands on a point moves the point and the
    // wrappers that stand on it or beside it.
    w[1]->setPosition(110, 1, 0, PoseMask::CurrentPosition);
    // The wrapper was placed at x 110; the point is stored without the object's origin, so it
    // becomes 10.
    EXPECT_EQ(d->getPoints(0)[1], kyrx::Point<double>(10, 1, 0));
    EXPECT_EQ(d->getLine(0)->points[1], kyrx::Point<double>(10, 1, 0));
    // Inserting before point 1 moves the wrappers after it on by one.
    EXPECT_TRUE(w[1]->insertValue(1, 0) == 0);
    ASSERT_EQ(d->getNumPoints(0), 4);
    // The new point lies halfway between its neighbours (0,0,0) and (10,1,0).
    EXPECT_EQ(d->getPoints(0)[1], kyrx::Point<double>(5, 0.5, 0));
    // This wrapper keeps index 1 and so now stands on the new point, while the one at the end of
    // the line moves from 2 to 3.
    EXPECT_EQ(w[1]->getIntegerIndex(0), 1);
    EXPECT_EQ(w[2]->getIntegerIndex(0), 3);
    EXPECT_EQ(w[3]->getIntegerIndex(0), 0);
    // The data attributes have to grow with the points, or values and points would no longer
    // match.
    EXPECT_EQ(d->getDataRepository(0)->store[0].size(), 4);
    // Deleting point 1 moves the later ones back.
    EXPECT_TRUE(w[1]->deleteValue(0) == 0);
    EXPECT_EQ(d->getNumPoints(0), 3);
    EXPECT_EQ(w[2]->getIntegerIndex(0), 2);
    // Inserting a line after line 0 moves the wrappers of line 1 on.
    TranslatableWrapper onSecond(nullptr, "");
    onSecond.setNumDimensions(3);
    onSecond.setIndex(1, 2);
    onSecond.setIndex(1.0f, 0);
    onSecond.attachTo(d.get());
    EXPECT_TRUE(w[3]->insertValue(0, 2) == 0);
    EXPECT_EQ(d->getNumRecords(), 3);
    EXPECT_EQ(d->getNumLines(), 3u);
    EXPECT_EQ(onSecond.getIntegerIndex(2), 2);
    // The wrapper's line number went from 1 to 2 with its line, so its place in the scene is
    // unchanged: (1,5,0) plus the origin.
    EXPECT_EQ(onSecond.getPosition(PoseMask::CurrentPosition), kyrx::Point<double>(101, 5, 0));

    // A wrapper placed by the values of an associative attribute.
    ASSERT_TRUE(d->requestAssociativeAttribute(3));
    EXPECT_TRUE(d->setWrapperIndexFromAttribute(w[0].get(), 1.5f));
    EXPECT_FLOAT_EQ(w[0]->getFloatIndex(0), 0.5f);

    // Beyond the last point a wrapper is not placed, and interpolationBounds fires.
    unsigned bounds = 0;
    // Counts the interpolationBounds events. A local class cannot use the local variables of the
    // function around it, so the counter is handed in as a reference.
    struct Catch : public Interactor {
        explicit Catch(unsigned& n) : Interactor(0), count(n) {}
        int HandleInput(unsigned code, InputInfo*) override
        {
            if (code == InterpolationSupport::interpolationBoundsEvent()) ++count;
            return 0;
        }
        unsigned& count;
    } catcher(bounds);
    // The catcher listens only around the one setIndex, so the count of 1 belongs to that call. It
    // lives on the stack and has to be removed before the test ends.
    highLevelEventMediator->PushInteractor(&catcher, -1);
    w[0]->setIndex(5.0f, 0);
    highLevelEventMediator->RemoveInteractor(&catcher, -1);
    EXPECT_EQ(bounds, 1u);
    // The wrappers are detached while the object they stand on is still alive.
    for (auto& wrapper : w) wrapper->detach();
    onSecond.detach();
}

} // namespace
