// The scene's idle cycles visit the objects that have idle work, in the
// order of their collections, and leave the others alone: an object with
// nothing to do after its first cycle, a replay read to its end until its
// file grows, a history that shows nothing until the time reaches it.
#include "testsupport/ObjectTestSupport.h"

#include "engine/clock/SceneClock.h"
#include "engine/pose/PosableStateBase.h"
#include "engine/event/Interactor.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// An object whose idle work is the base one, counted.
class Visited : public Marker {
public:
    explicit Visited(std::vector<std::string>* log = nullptr, std::string name = "") : log(log), name(name) {}
    void Idle(double time) override
    {
        ++visits;
        if (log) log->push_back(name);
        Object::Idle(time);
    }
    void HandlePacket(Packet& packet) override
    {
        ++handled;
        Object::HandlePacket(packet);
    }
    std::vector<std::string>* log;
    std::string name;
    int visits = 0;
    int handled = 0;
};

// A geographic position record of the replay files.
std::string positionRecord(double time)
{
    std::vector<char> p(62, 0);
    std::memcpy(p.data(), "kyrx", 4);
    const std::uint32_t size = 62;
    std::memcpy(p.data() + 6, &size, 4);
    std::memcpy(p.data() + 14, &time, 8);
    p[22] = 2;
    p[23] = 5;
    p[24] = 1;
    const double lat = 1, lon = 2;
    std::memcpy(p.data() + 30, &lat, 8);
    std::memcpy(p.data() + 38, &lon, 8);
    return std::string(p.begin(), p.end());
}

class ObjectIdle : public ObjectFixture {
protected:
    // One idle cycle of the scene at the scene time.
    void cycle(double time)
    {
        SceneClock::currentKYTime = time;
        scene.HandleInput(EventCode::BeginIdle, nullptr);
    }
    // The visits of n cycles, the time standing or moving by a second.
    int visitsOver(Visited& object, int n, double& time, bool moving)
    {
        const int before = object.visits;
        for (int i = 0; i < n; ++i) cycle(moving ? ++time : time);
        return object.visits - before;
    }
    Scene3D scene;
};

TEST_F(ObjectIdle, ObjectsWithNothingToDoAreLeftAloneAndTheirWorkBringsThemBack)
{
    struct Case {
        const char* what;
        // Gives the object (in the scene, visited once) its work.
        std::function<void(Visited&, Tcl_Interp*)> work;
        bool timeMoves;
        // Visits in the three cycles after the work.
        int visits;
    };
    const std::vector<Case> cases = {
        {"nothing to do, the time standing", [](Visited&, Tcl_Interp*) {}, false, 0},
        {"nothing to do, the time moving", [](Visited&, Tcl_Interp*) {}, true, 0},
        {"a sample arrives", [](Visited& o, Tcl_Interp*) { o.SetPosition(1, 2, 3, 10.0, -1.0f); }, false, 1},
        {"a live feed is connected", [](Visited& o, Tcl_Interp*) { ASSERT_GT(o.connectFeed(), 0); }, false, 3},
        {"its history moves it with the time",
         [](Visited& o, Tcl_Interp*) {
             o.SetPosition(0, 0, 0, 0.0, -1.0f);
             o.SetPosition(100, 0, 0, 1e6, -1.0f);
         },
         true, 3},
        {"its history moves it, the time standing",
         [](Visited& o, Tcl_Interp*) {
             o.SetPosition(0, 0, 0, 0.0, -1.0f);
             o.SetPosition(100, 0, 0, 1e6, -1.0f);
         },
         false, 1},
        {"its history lies ahead of the time",
         [](Visited& o, Tcl_Interp*) {
             o.SetPosition(0, 0, 0, 1e6, -1.0f);
             o.SetPosition(100, 0, 0, 2e6, -1.0f);
         },
         true, 1},
        {"a word is told to it",
         [](Visited& o, Tcl_Interp* in) {
             const char* words[] = {"hud", "1"};
             o.getPosable()->perform(2, words, in);
         },
         false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        double time = 100;
        auto* object = new Visited;
        scene.AddObject(object, interp);
        EXPECT_EQ(1, visitsOver(*object, 3, time, c.timeMoves)) << "the cycle after it came";
        c.work(*object, interp);
        EXPECT_EQ(c.visits, visitsOver(*object, 3, time, c.timeMoves));
        scene.getRootCollection()->RemoveObject(object);
        delete object;
    }
}

// A history that shows nothing at the time is visited again when the time
// reaches it, forward or back (a jump of the clock), and then shows the
// object where its samples say.
TEST_F(ObjectIdle, TheTimeReachingAHistoryBringsItsObjectBack)
{
    double time = 100;
    auto* object = new Visited;
    scene.AddObject(object, interp);
    object->SetPosition(50, 0, 0, 1000.0, -1.0f);
    object->SetPosition(60, 0, 0, 1010.0, -1.0f);
    EXPECT_EQ(1, visitsOver(*object, 5, time, true)) << "added with its samples";
    time = 1004;
    EXPECT_EQ(1, visitsOver(*object, 1, time, false));
    EXPECT_NEAR(54, object->GetPosition(0), 1e-6);
    EXPECT_EQ(3, visitsOver(*object, 3, time, true)) << "it moves with the time";
    time = 2000;
    EXPECT_EQ(1, visitsOver(*object, 3, time, true)) << "past its end, once";
    time = 1002;
    EXPECT_EQ(1, visitsOver(*object, 1, time, false)) << "back within it";
    EXPECT_NEAR(52, object->GetPosition(0), 1e-6);
}

// A replay is visited at every cycle while it plays, no more once its file
// is read to its end, and again when the file grows.
TEST_F(ObjectIdle, AReplayIsVisitedWhileItPlaysAndWhenItsFileGrows)
{
    std::string records;
    for (int i = 0; i < 120; ++i) records += positionRecord(i);
    const boost::filesystem::path file = write("replay.bin", records);
    double time = 100;
    auto* object = new Visited;
    scene.AddObject(object, interp);
    EXPECT_EQ(1, visitsOver(*object, 3, time, false));
    object->ensureFeed().queueReplayFile(file);
    EXPECT_EQ(3, visitsOver(*object, 3, time, false)) << "50, 50 and the last 20 records";
    EXPECT_EQ(120, object->handled);
    EXPECT_EQ(0, visitsOver(*object, 3, time, false)) << "read to its end";
    {
        std::ofstream out(file.string(), std::ios::binary | std::ios::app);
        out << positionRecord(500);
    }
    EXPECT_EQ(1, visitsOver(*object, 3, time, false)) << "the file grew";
    EXPECT_EQ(121, object->handled);
}

// The objects with work are visited in the order of their collections, a
// nested collection's children after it, whatever order their work came
// in.
TEST_F(ObjectIdle, VisitsFollowTheOrderOfTheCollections)
{
    std::vector<std::string> log;
    ObjectCollection* root = scene.getRootCollection();
    auto* first = new Visited(&log, "first");
    auto* nested = new ObjectCollection(1, 0);
    auto* inner = new Visited(&log, "inner");
    auto* last = new Visited(&log, "last");
    root->AddObject(first, 0);
    root->AddObject(nested, 0);
    nested->AddObject(inner, 0);
    root->AddObject(last, 0);
    double time = 100;
    cycle(time);
    EXPECT_EQ((std::vector<std::string>{"first", "inner", "last"}), log);
    log.clear();
    cycle(time);
    EXPECT_TRUE(log.empty());
    for (Visited* o : {last, inner, first}) o->SetPosition(1, 1, 1, time, -1.0f);
    cycle(time);
    EXPECT_EQ((std::vector<std::string>{"first", "inner", "last"}), log);
}

} // namespace
