/*
 * Attaches wrappers, poses that show one item of a data set picked by an index, to a plain list of
 * points and follows values both ways. A new index makes the support copy the item into the
 * wrapper; a write to the wrapper goes into the data and on to the other wrappers in that item's
 * list. The list counts its updates, so a test can tell whether a wrapper was re-read. The same
 * setup serves for recorded commands, delayed index changes, attribute numbers, Tcl words and the
 * order in which support and wrappers may be destroyed.
 */
#include "testsupport/PoseTestSupport.h"

#include "engine/command/SessionRecorder.h"
#include "engine/event/InputInfo.h"
#include "engine/event/InputMediator.h"
#include "engine/pose/PosableWrapperList.h"
#include "engine/pose/PosableWrapperSupport.h"
#include "engine/pose/TranslatableWrapper.h"
#include "utilities/DottedAddress.h"

#include <gtest/gtest.h>

#include <tcl.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <unistd.h>

namespace {

// A list of points: dimension 0 of a wrapper's index is the point number.
// The support is itself a pose user, so that its pose's attributes count.
class PointList : public PosableWrapperSupport, public PosableStateUser {
public:
    // Item i starts at (i, 10 i, 0), so a position tells which item was read. Each item has a list
    // head from the start, empty until a wrapper joins it.
    explicit PointList(int count) : PosableStateUser(nullptr), points(count), lists(count)
    {
        for (int i = 0; i < count; ++i) {
            points[i] = kyrx::Point<double>(i, 10 * i, 0);
            lists[i].reset(new PosableWrapperList);
        }
        // Both base classes have members called attributeNames and attributeCount, so each is
        // named with its class. The arrays are static to outlive the constructor.
        static const char* const supportNames[] = {"time", "depth", "speed", "x", "label"};
        PosableWrapperSupport::attributeNames = supportNames;
        PosableWrapperSupport::attributeCount = 5;
        static const char* const poseNames[] = {"red", "green", "blue", "alpha"};
        PosableStateUser::attributeNames = poseNames;
        PosableStateUser::attributeCount = 4;
    }
    // Tests hand in poses that live on their stack, so the pose is let go before the base class
    // could delete it.
    ~PointList() override { setPosable(nullptr); }

    bool indexContentsModifiable(PosableStateWrapper*) override { return modifiable; }
    // Takes an edit from the wrapper into the data. The mask is also the answer: 0 means nothing
    // was taken, otherwise it is cut down to the position, the only part stored here.
    void wrapperChangedValue(PosableStateWrapper* w, long& mask) override
    {
        int i = w->getIntegerIndex(0);
        if (!modifiable || i < 0 || i >= static_cast<int>(points.size())) {
            mask = 0;
            return;
        }
        points[i] = w->getPosition(0x803f00);
        mask &= 0x803f00;
    }
    // Copies the item into the wrapper and reports in the mask what was set; 0 means the index
    // names no item and the wrapper keeps its values.
    void updateWrapper(PosableStateWrapper* w, long& mask) override
    {
        // Counted before the index is checked, so a failed re-read counts too.
        ++updates;
        int i = w->getIntegerIndex(0);
        if (w->getIndexType(0) == SmartMemory::Invalid || i < 0 || i >= static_cast<int>(points.size())) {
            mask = 0;
            return;
        }
        // Marks the write as the support's own, so that it is not handled as an edit of the data.
        // That is why a wrapper can still be re-read while modifiable is false.
        w->beginLocalSet();
        w->setPosition(points[i], 0x803f00);
        w->endLocalSet();
        mask = 0x803f00;
    }
    // Finds the place of a wrapper in the lists. With existingOnly a wrapper not yet listed gives
    // null; without it the item's head is returned, where the wrapper can be added. With anyIndex
    // a wrapper already listed gives the head of its list instead of its own node.
    PosableWrapperList* findWrapperNode(PosableStateWrapper* w, unsigned char existingOnly,
                                        unsigned char anyIndex) override
    {
        int i = w->getIntegerIndex(0);
        // The type is checked as well as the number, because an empty index names no item whatever
        // number it is read as.
        bool inData = w->getIndexType(0) != SmartMemory::Invalid && i >= 0 && i < static_cast<int>(points.size());
        if (!inData) {
            // The index may have moved off the data while the wrapper is still in its former list,
            // so that list is searched for by identity.
            if (!anyIndex)
                return nullptr;
            // Any index: the list the wrapper is in, if any.
            for (auto& l : lists)
                if (w->getList() == l.get())
                    return l.get();
            return nullptr;
        }
        PosableWrapperList* head = lists[i].get();
        // An empty list still has its head, with no wrapper in it, so there is nothing to search.
        if (!head->wrapper)
            return existingOnly ? nullptr : head;
        PosableWrapperList* node = head->findWrapper(w);
        if (!node)
            return existingOnly ? nullptr : head;
        return anyIndex ? head : node;
    }
    void PoseChanged(PosableStateBase*, long) override {}

    std::vector<kyrx::Point<double>> points;
    std::vector<std::unique_ptr<PosableWrapperList>> lists;
    // Set to false by a test to make the data refuse edits.
    bool modifiable = true;
    int updates = 0;
};

// Points to a wrapper local to the running test, so a test has to set it before it speaks any
// words through it.
PosableStateBase* wrapperUnderTest = nullptr;

struct Recording {
    Recording()
    {
        // mkstemp completes the name in place; the member's initial value is there before this
        // body runs.
        int fd = mkstemp(path);
        close(fd);
        sessionRecorder->record(path);
    }
    ~Recording()
    {
        sessionRecorder->stop();
        std::remove(path);
    }
    std::vector<std::string> lines()
    {
        // Ends the recording before reading, so the file is complete and later changes leave no
        // trace in it.
        sessionRecorder->stop();
        std::ifstream in(path);
        std::vector<std::string> all;
        std::string line;
        while (std::getline(in, line))
            if (line.compare(0, 1, "#") != 0)
                all.push_back(line);
        return all;
    }
    char path[32] = "/tmp/wraprecXXXXXX";
};

TEST(PosableStateWrapper, IndexValuesAndTheirTypes)
{
    TranslatableWrapper w(nullptr, "");
    EXPECT_EQ(w.getNumDimensions(), 1);
    EXPECT_EQ(w.getIndexType(0), SmartMemory::Invalid);
    EXPECT_EQ(w.getStringIndex(0), nullptr);
    // Without support and user, only the index dimensions count as attributes.
    EXPECT_EQ(w.getNumAttributes(), 1);
    EXPECT_EQ(w.getAttributeName(0), "index0");

    w.setNumDimensions(3);
    // These setters return 1 for a refusal and 0 for success. With three dimensions the valid
    // numbers are 0 to 2.
    EXPECT_EQ(w.setIndex(5, 3), 1);
    EXPECT_EQ(w.setIndex(5, -1), 1);
    EXPECT_EQ(w.incrementIndex(1, 0), 1); // empty value
    w.setIndex(10, 0);
    w.setIndex(10.0f, 1);
    w.setIndex("end", 2);
    // On an integer the step itself is cut to -1, so 10 becomes 9; cutting the sum 8.3 would have
    // given 8. The float in dimension 1 takes the whole step.
    EXPECT_EQ(w.incrementIndex(-1.7f, 0), 0);
    EXPECT_EQ(w.incrementIndex(-1.7f, 1), 0);
    // A string cannot be stepped and stays as it is.
    EXPECT_EQ(w.incrementIndex(1, 2), 1);
    EXPECT_EQ(w.getIntegerIndex(0), 9);
    EXPECT_NEAR(w.getFloatIndex(1), 8.3, 1e-5);
    EXPECT_STREQ(w.getStringIndex(2), "end");
    EXPECT_STREQ(w.getStringIndex(0), "9");
    EXPECT_EQ(w.getIndexType(5), SmartMemory::Invalid);

    const void* values[3];
    SmartMemory::IndexType types[3];
    w.getIndecies(values, nullptr, types);
    EXPECT_EQ(types[0], SmartMemory::Integer);
    EXPECT_EQ(types[2], SmartMemory::String);
    TranslatableWrapper copy(nullptr, "");
    copy.setNumDimensions(2);
    // Entry k of the values goes to dimension dims[k], and -1 ends the list. So "end" goes to
    // dimension 0 and 8.3 to dimension 1, while the 9 is meant for dimension 2, which the copy
    // lacks.
    int dims[] = {2, 0, 1, -1};
    const void* reordered[3] = {values[0], values[2], values[1]};
    SmartMemory::IndexType reorderedTypes[3] = {types[0], types[2], types[1]};
    copy.setIndecies(reordered, dims, reorderedTypes); // dimension 2 is skipped
    EXPECT_STREQ(copy.getStringIndex(0), "end");
    EXPECT_NEAR(copy.getFloatIndex(1), 8.3, 1e-5);

    // Fewer dimensions drop the values at the end and keep the others.
    w.setNumDimensions(2);
    EXPECT_EQ(w.getNumDimensions(), 2);
    EXPECT_EQ(w.getIntegerIndex(0), 9);
    EXPECT_EQ(w.getStringIndex(2), nullptr);

    SmartValue v;
    EXPECT_EQ(w.getAttribute(v, 0), 0);
    EXPECT_EQ(v.asInteger(), 9);
    v.set(42);
    EXPECT_EQ(w.setAttribute(v, 1), 0);
    // The dimension held a float before; it takes over the type of the value it is given.
    EXPECT_EQ(w.getIndexType(1), SmartMemory::Integer);
}

TEST(PosableStateWrapper, IndexChangesAreRecordedAsTellLines)
{
    DottedAddress* posable = PosableStateBase::posableNeighborhood();
    if (!posable->getParent())
        getRootAddress()->addChild(posable);
    PointList data(4);
    // Attaching is recorded by the address of the data's pose, so the data needs a named pose in
    // the tree.
    TwoClassPose dataPose(&data, "pointData");
    data.setPosable(&dataPose);
    posable->addChild(dataPose.getAddress());
    TranslatableWrapper w(nullptr, "wrapperRec");
    posable->addChild(w.getAddress());

    Recording recording;
    w.setIndex(5, 3); // out of range: nothing
    w.setNumDimensions(3);
    w.setIndex(2.0f, 0);
    // Recorded as setting the result, 2.5, so that a replay does not depend on the value before.
    w.incrementIndex(0.5f, 0);
    w.setIndex("a b", 1);
    // A pointer would mean nothing in a replay, so this leaves no line in the recording.
    w.setIndex(static_cast<const void*>(&w), 2);
    w.attachTo(&data);
    // Attaching to nothing is recorded as detaching from the support held until then.
    w.attachTo(nullptr);
    EXPECT_EQ(recording.lines(), (std::vector<std::string>{
                                     "ky tellObject .Posable.wrapperRec index dimensions 3",
                                     "ky tellObject .Posable.wrapperRec index 0 set 2.000000 as Float",
                                     "ky tellObject .Posable.wrapperRec index 0 set 2.500000 as Float",
                                     "ky tellObject .Posable.wrapperRec index 1 set {a b} as String",
                                     "ky tellObject .Posable.wrapperRec attachTo .Posable.pointData",
                                     "ky tellObject .Posable.wrapperRec detachFrom .Posable.pointData",
                                 }));
}

TEST(PosableStateWrapper, DelayedIndexChangesReReadOnce)
{
    PointList data(10);
    TranslatableWrapper w(nullptr, "");
    w.setIndex(1, 0);
    w.attachTo(&data);
    // Taken after attaching, which reads the item itself.
    int before = data.updates;
    w.delayIndexNotification();
    w.setIndex(2, 0);
    w.setIndex(3, 0);
    EXPECT_EQ(data.updates, before);
    w.resumeIndexNotification(1);
    // Two changes, one re-read, made with the last index: item 3 at (3, 30, 0).
    EXPECT_EQ(data.updates, before + 1);
    EXPECT_EQ(w.getPosition(0x803f00), kyrx::Point<double>(3, 30, 0));
    w.delayIndexNotification();
    w.setIndex(4, 0);
    // With 0 the delay ends without a re-read.
    w.resumeIndexNotification(0);
    EXPECT_EQ(data.updates, before + 1);
}

TEST(PosableStateWrapper, EditsGoIntoTheDataAndEveryWrapperOfTheItem)
{
    ContextScope context(true);
    PointList data(5);
    RecordingUser userA, userB;
    TranslatableWrapper a(&userA, ""), b(&userB, "");
    a.setIndex(2, 0);
    b.setIndex(2, 0);
    a.attachTo(&data);
    b.attachTo(&data);
    ASSERT_NE(a.getList(), nullptr);
    // Wrappers of the same item share one list, which is how an edit through one finds the other.
    EXPECT_EQ(a.getList(), b.getList());
    EXPECT_EQ(b.getPosition(0x803f00), kyrx::Point<double>(2, 20, 0));
    RecordingRelationship coupling(0);
    coupling.manage(&a);
    // Attaching has already announced positions, so both records are emptied before the edit.
    userA.changes.clear();
    userB.changes.clear();

    a.setPosition(7, 8, 9, 0x803f00);
    EXPECT_EQ(data.points[2], kyrx::Point<double>(7, 8, 9));
    EXPECT_EQ(b.getPosition(0x803f00), kyrx::Point<double>(7, 8, 9));
    // The edit comes back through the data as well, yet the wrapper's own user hears of it once,
    // like the other's.
    EXPECT_EQ(userA.masks(), std::vector<long>{0x803f00});
    EXPECT_EQ(userB.masks(), std::vector<long>{0x803f00});
    EXPECT_EQ(coupling.delivered.size(), 1u);

    // Refused by the data: the pose does not take the write at all.
    data.modifiable = false;
    a.setPosition(0, 0, 0, 0x803f00);
    EXPECT_EQ(a.getPosition(0x803f00), kyrx::Point<double>(7, 8, 9));
    EXPECT_EQ(userA.changes.size(), 1u);

    // Moving the index re-reads the pose and leaves the old item's list.
    a.setIndex(4, 0);
    // The data still refuses edits, but reading from it is not affected.
    EXPECT_EQ(a.getPosition(0x803f00), kyrx::Point<double>(4, 40, 0));
    data.indexUpdated(&a);
    EXPECT_EQ(a.getList(), nullptr);
}

TEST(PosableStateWrapper, UnlistedUntilItsIndexNamesAnItem)
{
    PointList data(3);
    TranslatableWrapper w(nullptr, "");
    w.setIndex(7, 0);
    w.attachTo(&data);
    // Being attached and being listed are separate: index 7 is beyond the three points, so the
    // support is known but there is no list to join.
    EXPECT_TRUE(w.isAttached());
    EXPECT_EQ(w.getList(), nullptr);
    w.setIndex(1, 0);
    EXPECT_NE(w.getList(), nullptr);
    EXPECT_EQ(w.getPosition(0x803f00), kyrx::Point<double>(1, 10, 0));
}

class WrapperEventCatcher : public Interactor {
public:
    WrapperEventCatcher() : Interactor(0) {}
    int HandleInput(unsigned code, InputInfo* info) override
    {
        // Keeps the wrapper and the mask of each event, the mask coming from value2.
        if (code == PosableStateWrapper::wrapperPoseChangedEvent())
            seen.emplace_back(info->value1.address, info->value2.longValue);
        return 0;
    }
    std::vector<std::pair<Addressable*, long>> seen;
};

TEST(PosableStateWrapper, AWrapperWithoutUserAnnouncesOnTheUserMediator)
{
    PointList data(3);
    WrapperEventCatcher catcher;
    highLevelEventMediator->PushInteractor(&catcher, -1);
    TranslatableWrapper w(nullptr, "");
    w.setIndex(1, 0);
    w.attachTo(&data);
    ASSERT_FALSE(catcher.seen.empty());
    // The cast and the L give the pair the same types as the stored ones, without which the two
    // could not be compared.
    EXPECT_EQ(catcher.seen.back(), std::make_pair(static_cast<Addressable*>(&w), 0x803f00L));
    w.setIndex(9, 0);
    // An index outside the data is announced too, with a mask of 0, since nothing was read.
    EXPECT_EQ(catcher.seen.back().second, 0L);
    // The mediator would otherwise keep a pointer to a catcher on this test's stack.
    highLevelEventMediator->RemoveInteractor(&catcher, -1);
}

TEST(PosableStateWrapper, AttributeNumbersSpanIndexSupportAndPoses)
{
    PointList data(3);
    TwoClassPose dataPose(&data, "");
    data.setPosable(&dataPose);
    RecordingUser user;
    static const char* const own[] = {"v", "w", "x"};
    user.setNames(own, 3);
    TranslatableWrapper w(&user, "");
    w.setNumDimensions(3);
    w.attachTo(&data);
    // The numbers run on from one group to the next: 0 to 2 the index, 3 to 7 the support, 8 to 11
    // the pose of the data, 12 to 14 the wrapper's own user.
    EXPECT_EQ(w.getNumAttributes(), 3 + 5 + 4 + 3);
    // A prefix limits the search to one group: * the support, # the data's pose, ^ the wrapper's
    // user. Without one the first group that has the name wins, so x is 6 from the support, though
    // the user has an x at 14. green is the second of the data pose's names, 8 + 1 = 9.
    const std::pair<const char*, int> names[] = {
        {"index2", 2},
        {"index7", -1},
        {"time", 3},
        {"*time", 3},
        {"#time", -1},
        {"green", 9},
        {"#green", 9},
        {"*green", -1},
        {"^x", 14},
        {"x", 6},
        {"w", 13},
        {"^time", -1},
    };
    for (auto& n : names)
        EXPECT_EQ(w.getAttributeIndex(n.first), n.second) << n.first;
    EXPECT_EQ(w.getAttributeName(3), "time");
    EXPECT_EQ(w.getAttributeName(9), "green");
    EXPECT_EQ(w.getAttributeName(14), "x");
    EXPECT_EQ(w.getAttributeName(15), "");
    EXPECT_FALSE(w.setIndexingAttribute(1)); // an index attribute
    EXPECT_FALSE(w.setIndexingAttribute(4)); // the support grants none
    EXPECT_EQ(w.getIndexingAttribute(), -1);
    // The list does not take part in inserting or deleting, so both answer 1 for refused.
    EXPECT_EQ(w.insertValue(1, 0), 1);
    EXPECT_EQ(w.deleteValue(0), 1);
    data.setPosable(nullptr);
}

TEST(PosableStateWrapper, NothingPointsToASupportOrWrapperThatIsGone)
{
    TranslatableWrapper survivor(nullptr, "");
    PosableWrapperList* list = nullptr;
    {
        // The block ends the data's life while the survivor is still attached to it.
        PointList data(3);
        survivor.setIndex(1, 0);
        survivor.attachTo(&data);
        auto* doomed = new TranslatableWrapper(nullptr, "");
        doomed->setIndex(1, 0);
        doomed->attachTo(&data);
        // The list belongs to the data, so it may only be looked at inside this block.
        list = survivor.getList();
        ASSERT_NE(list->findWrapper(doomed), nullptr);
        delete doomed;
        // The two shared a list; after the deletion the survivor is its only entry, whichever of
        // them stood first.
        EXPECT_EQ(list->wrapper, &survivor);
        EXPECT_EQ(list->next, nullptr);
    }
    EXPECT_FALSE(survivor.isAttached());
    EXPECT_EQ(survivor.getList(), nullptr);
    survivor.setPosition(1, 1, 1, 0x803f00); // a plain pose again
    EXPECT_EQ(survivor.getPosition(0x803f00), kyrx::Point<double>(1, 1, 1));
}

TEST(PosableStateWrapper, ConversionTakesOverTheListPlaceAndTheIndex)
{
    PointList data(3);
    auto* old = new TranslatableWrapper(nullptr, "");
    old->setNumDimensions(2);
    old->setIndex(2, 0);
    old->setIndex("cubic_spline", 1);
    old->attachTo(&data);
    PosableWrapperList* list = old->getList();
    // Built from the old wrapper, the new one steps into its entry in the list, so the list never
    // points to two wrappers for one place.
    auto* replacement = new TranslatableWrapper(old, true);
    EXPECT_EQ(list->wrapper, replacement);
    EXPECT_EQ(replacement->getList(), list);
    EXPECT_EQ(replacement->getIntegerIndex(0), 2);
    // The old wrapper had two dimensions; only the first comes over. The new one is in the list
    // but does not count as attached.
    EXPECT_EQ(replacement->getNumDimensions(), 1);
    EXPECT_FALSE(replacement->isAttached());
    delete replacement;
    // The head itself stays, as it belongs to the data; only its wrapper is taken out.
    EXPECT_EQ(list->wrapper, nullptr);
}

// The wrapper's answer to Tcl words, and its code.
std::string tell(PosableStateBase& pose, std::vector<const char*> words, int expected, Tcl_Interp* interp)
{
    // Clears the former answer, so that a command which sets no result is seen to return an empty
    // string. The result is returned as a copy, because the next command replaces it.
    Tcl_ResetResult(interp);
    int code = pose.perform(static_cast<int>(words.size()), words.data(), interp);
    EXPECT_EQ(code, expected) << words[0] << ": " << Tcl_GetStringResult(interp);
    return Tcl_GetStringResult(interp);
}

TEST(PosableStateWrapper, TclWordsSetAndReadTheIndex)
{
    Tcl_Interp* interp = Tcl_CreateInterp();
    auto say = [&](std::vector<const char*> words, int expected = TCL_OK) {
        return tell(*wrapperUnderTest, words, expected, interp);
    };
    TranslatableWrapper w(nullptr, "");
    wrapperUnderTest = &w;
    const std::string usage = "Incorrect usage.  Should be one of:\nindex [<dimension>] set <value> [as <type>]\n"
                              "index [<dimension>] get [type]\nindex dimensions [<numDimensions>]\n";
    EXPECT_EQ(say({"index"}, TCL_ERROR), usage);
    EXPECT_EQ(say({"index", "1"}, TCL_ERROR),
              "Invalid index.  Use \"index dimensions\" to get or set the current limit.");
    // Without "as" the value takes the type already there, and an empty index has none. Once it is
    // an Integer, the plain "set 4" below works.
    EXPECT_EQ(say({"index", "set", "3"}, TCL_ERROR), "Unsupported index type.  Should be one of:\nString\nFloat\nInteger\n");
    EXPECT_EQ(say({"index", "set", "3", "as", "Integer"}), "");
    EXPECT_EQ(say({"index", "set", "4"}), "");
    EXPECT_EQ(say({"index", "get", "type"}), "Integer");
    EXPECT_EQ(say({"index", "get"}), "4");
    EXPECT_EQ(say({"index", "set", "4", "to", "Integer"}, TCL_ERROR), usage);
    // A dimension left out means 0, so this and the next command work on the same value.
    EXPECT_EQ(say({"index", "0", "set", "2.5", "as", "Float"}), "");
    EXPECT_EQ(say({"index", "get"}), "2.500000");
    // A pointer index can be set from code but not by words.
    EXPECT_EQ(say({"index", "set", "x", "as", "Pointer"}, TCL_ERROR).rfind("Unsupported index type.", 0), 0u);

    EXPECT_EQ(say({"index", "dimensions"}), "1");
    EXPECT_EQ(say({"index", "dimensions", "0"}, TCL_ERROR), "Number of dimensions must be at least 1.\n");
    EXPECT_EQ(say({"index", "dimensions", "3"}), "");
    // Dimension 1 exists by now, so the complaint is about the words that should follow and no
    // longer about the index.
    EXPECT_EQ(say({"index", "1"}, TCL_ERROR), usage);
    EXPECT_EQ(say({"index", "2", "get", "type"}), "Invalid");
    EXPECT_EQ(say({"index", "0", "dimensions"}, TCL_ERROR), usage);
    EXPECT_EQ(say({"index", "1", "set", "cubic_spline", "as", "String"}), "");
    EXPECT_EQ(say({"index", "1", "get"}), "cubic_spline");
    EXPECT_EQ(say({"index", "1", "get", "type"}), "String");

    // The words are checked before the attachment: this wrapper has no data, yet wrong arguments
    // still get the usage text.
    EXPECT_EQ(say({"insert", "after", "x"}, TCL_ERROR), "usage: insert [after] [<dimension>]\n");
    EXPECT_EQ(say({"delete", "-1"}, TCL_ERROR), "usage: delete [<dimension>]\n");
    EXPECT_EQ(say({"insert"}, TCL_ERROR), "insert: the wrapper is attached to no data");
    EXPECT_EQ(say({"delete", "0"}, TCL_ERROR), "delete: the wrapper is attached to no data");
    EXPECT_EQ(say({"objectType"}), "TranslatableWrapper");
    // The wrapper's own words come before those every pose has; only the start of the list is
    // compared.
    EXPECT_EQ(say({"list"}).rfind("attachTo detachFrom index insert delete freeze thaw objectType continuousChange ", 0), 0u);
    Tcl_DeleteInterp(interp);
}

TEST(PosableStateWrapper, TclWordsAttachFreezeAndThaw)
{
    Tcl_Interp* interp = Tcl_CreateInterp();
    PointList points(4);
    TwoClassPose listPose(&points, "wordPoints");
    points.setPosable(&listPose);
    PosableStateBase::posableNeighborhood()->addChild(listPose.getAddress());
    // A user that is no wrapper support, so its pose has an address but nothing can attach to it.
    RecordingUser stranger;
    TwoClassPose plain(&stranger, "wordPlain");
    PosableStateBase::posableNeighborhood()->addChild(plain.getAddress());

    TranslatableWrapper w(nullptr, "");
    wrapperUnderTest = &w;
    auto say = [&](std::vector<const char*> words, int expected = TCL_OK) {
        return tell(w, words, expected, interp);
    };
    EXPECT_EQ(say({"attachTo"}, TCL_ERROR), "usage: attachTo <posable>");
    EXPECT_EQ(say({"attachTo", "nowhere"}, TCL_ERROR), "Invalid address: nowhere");
    EXPECT_EQ(say({"attachTo", "wordPlain"}, TCL_ERROR), "wordPlain does not support wrapper attachment/detachment.");
    say({"index", "set", "2", "as", "Integer"});
    EXPECT_EQ(say({"attachTo", "wordPoints"}), "");
    // The name given was relative to the Posable neighbourhood; the support was found as the user
    // of the pose there.
    EXPECT_EQ(w.getSupport(), &points);
    EXPECT_EQ(w.getPosition(0x803f00), kyrx::Point<double>(2, 20, 0));
    // The list takes no values in and gives none up.
    EXPECT_EQ(say({"insert", "after"}, TCL_ERROR), "insert: the wrapper's data refused it");
    EXPECT_EQ(say({"delete"}, TCL_ERROR), "delete: the wrapper's data refused it");

    // Frozen, index changes wait; thaw 256 (0 in eight bits) does not re-read.
    const int before = points.updates;
    say({"freeze"});
    say({"index", "set", "3"});
    say({"index", "set", "1"});
    EXPECT_EQ(points.updates, before);
    say({"thaw", "256"});
    EXPECT_EQ(points.updates, before);
    say({"freeze"});
    // Without a number thaw re-reads, and once only, although the index changed twice since the
    // first freeze.
    say({"thaw"});
    EXPECT_EQ(points.updates, before + 1);
    EXPECT_EQ(w.getPosition(0x803f00), kyrx::Point<double>(1, 10, 0));

    EXPECT_EQ(say({"detachFrom", "wordPoints"}), "");
    EXPECT_FALSE(w.isAttached());
    // The pose is on the stack, so the list has to let go of it.
    points.setPosable(nullptr);
    Tcl_DeleteInterp(interp);
}

} // namespace
