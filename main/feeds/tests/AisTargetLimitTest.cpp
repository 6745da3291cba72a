// The AIS receiver keeps at most aisTargetLimit targets in the scene: a new
// ship past the limit drops the target heard from least recently, from the
// collection, the index and the scene alike, with one message per feed.
#include "feeds/Ais.h"

#include "engine/clock/SceneClock.h"
#include "engine/model/ObjectCollection.h"
#include "engine/scene/Scene3D.h"
#include "feeds/AisTarget.h"
#include "objects/ObjectTypes.h"
#include "testsupport/NmeaSentence.h"
#include "testsupport/ReportCatcher.h"
#include "utilities/ProgramInterp.h"

#include <gtest/gtest.h>

#include <boost/filesystem/path.hpp>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class Receiver : public Ais {
public:
    Receiver() : Ais(boost::filesystem::path()) {}
    void feed(std::string text) { handleText(&text[0], text.size()); }
    void hear(unsigned mmsi) { feed(report(mmsi)); }
    static std::string report(unsigned mmsi)
    {
        return nmeaSentence("!AIVDM,1,1,,A," + aisPositionReport(mmsi, 10.0 + 1e-4 * (mmsi % 1000), 54.0, 80, 900, 90) + ",0");
    }
};

class AisTargetLimit : public ::testing::Test {
protected:
    void SetUp() override
    {
        installObjectTypes();
        interp = Tcl_CreateInterp();
        Tcl_Eval(interp, "proc addobj args {}\nproc addobjs args {}\nproc removeobj args {}\n"
                         "proc appendObjectInfo args {}\nproc clearObjectInfo args {}\n");
        setProgramInterp(interp);
        scene = new Scene3D;
        SceneClock::currentKYTime = 0;
        limit = Ais::targetLimit;
        Ais::targetLimit = 3;
    }
    void TearDown() override
    {
        Ais::targetLimit = limit;
        delete scene;
        setProgramInterp(nullptr);
        Tcl_DeleteInterp(interp);
    }
    // The MMSIs of the targets in the collection that are not going, in
    // the collection's order.
    std::vector<unsigned> kept()
    {
        std::vector<unsigned> mmsis;
        ObjectCollection* targets = Ais::getTargets();
        if (targets && !targets->Reset())
            for (Object* o = targets->GetObjectPtr(); o; o = targets->Next())
                if (!o->IsGarbage()) mmsis.push_back(static_cast<unsigned>(std::stoul(o->GetLabel())));
        return mmsis;
    }
    std::size_t members()
    {
        std::size_t n = 0;
        ObjectCollection* targets = Ais::getTargets();
        if (targets && !targets->Reset())
            for (Object* o = targets->GetObjectPtr(); o; o = targets->Next()) ++n;
        return n;
    }

    Tcl_Interp* interp = nullptr;
    Scene3D* scene = nullptr;
    int limit = 0;
};

// Three ships, the first heard from again, then a fourth and a fifth: the
// second and third go, in that order, each from the collection (once swept),
// the index and the scene; the message comes once for the feed, once more
// for another feed.
TEST_F(AisTargetLimit, ANewShipPastTheLimitDropsTheTargetHeardFromLeastRecently)
{
    ReportCatcher messages;
    Receiver ais;
    for (unsigned mmsi : {211000001u, 211000002u, 211000003u, 211000001u}) ais.hear(mmsi);
    EXPECT_EQ((std::vector<unsigned>{211000001, 211000002, 211000003}), kept());
    EXPECT_EQ(0, messages.count("aisTargetLimit")) << messages.all();
    ais.hear(211000004);
    EXPECT_EQ((std::vector<unsigned>{211000001, 211000003, 211000004}), kept());
    EXPECT_EQ(nullptr, Ais::findTarget(211000002));
    ais.hear(211000005);
    EXPECT_EQ((std::vector<unsigned>{211000001, 211000004, 211000005}), kept());
    EXPECT_EQ(nullptr, Ais::findTarget(211000003));
    scene->getRootCollection()->sweepGarbage();
    EXPECT_EQ(3u, members());
    EXPECT_EQ(1, messages.count("more than 3 AIS targets (aisTargetLimit)")) << messages.all();
    // The ship dropped is a new target when heard from again.
    ais.hear(211000002);
    EXPECT_EQ((std::vector<unsigned>{211000004, 211000005, 211000002}), kept());
    ASSERT_NE(nullptr, Ais::findTarget(211000002));
    EXPECT_EQ(1, messages.count("aisTargetLimit")) << messages.all();
    Receiver other;
    other.hear(211000006);
    EXPECT_EQ(2, messages.count("aisTargetLimit")) << messages.all();
}

// What else happens to the targets does not confuse the drops: one deleted
// in the scene, one taken out of the collection, and a flood of ships in
// one go, far past the limit, which never piles up more than a share of
// the limit of dropped targets waiting for the scene's sweep.
TEST_F(AisTargetLimit, DropsStepOverTargetsDeletedOrTakenOutAndAFloodNeverPilesUp)
{
    ReportCatcher messages;
    Receiver ais;
    Ais::targetLimit = 10;
    for (unsigned mmsi = 1; mmsi <= 10; ++mmsi) ais.hear(230000000 + mmsi);
    ObjectCollection* targets = Ais::getTargets();
    ASSERT_NE(nullptr, targets);
    // The least recent two: one deleted, one taken out and kept.
    Object* deleted = dynamic_cast<Object*>(Ais::findTarget(230000001));
    Object* taken = dynamic_cast<Object*>(Ais::findTarget(230000002));
    ASSERT_NE(nullptr, deleted);
    ASSERT_NE(nullptr, taken);
    deleted->markGarbage();
    scene->getRootCollection()->sweepGarbage();
    targets->RemoveObject(taken);
    for (unsigned mmsi = 11; mmsi <= 12; ++mmsi) ais.hear(230000000 + mmsi);
    EXPECT_EQ(nullptr, taken->getParent());
    EXPECT_EQ(10u, kept().size());
    delete taken;

    std::size_t most = 0;
    for (unsigned mmsi = 1000; mmsi < 6000; ++mmsi) {
        ais.hear(240000000 + mmsi);
        most = std::max(most, members());
    }
    EXPECT_EQ((std::vector<unsigned>{240005990, 240005991, 240005992, 240005993, 240005994, 240005995, 240005996,
                                     240005997, 240005998, 240005999}),
              kept());
    EXPECT_LE(most, 10u + 10u / 8 + 65);
    ais.hear(240005990);
    ais.hear(250000000);
    EXPECT_NE(nullptr, Ais::findTarget(240005990));
    EXPECT_EQ(nullptr, Ais::findTarget(240005991));
    scene->getRootCollection()->sweepGarbage();
    EXPECT_EQ(10u, members());
    EXPECT_EQ(1, messages.count("aisTargetLimit")) << messages.all();
}

} // namespace
