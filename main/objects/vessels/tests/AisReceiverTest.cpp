// The AIS receiver with its targets in the scene: position reports make
// and move a vessel per MMSI, static reports name it, and what is wrong
// with a sentence or a message is refused with one message per kind.
#include "objects/vessels/tests/VesselFixture.h"
#include "testsupport/NmeaSentence.h"

#include "engine/clock/SceneClock.h"
#include "engine/event/EventHandler.h"
#include "engine/event/InputInfo.h"
#include "engine/event/InputMediator.h"
#include "engine/model/ObjectSceneXml.h"
#include "engine/pose/RelationshipManager.h"
#include "objects/vessels/BasicAisVessel.h"
#include "feeds/Ais.h"
#include "utilities/BBox.h"
#include "utilities/DottedAddress.h"
#include "utilities/XmlElement.h"

#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

class Receiver : public Ais {
public:
    Receiver() : Ais(boost::filesystem::path()) {}
    void feed(std::string text) { handleText(&text[0], text.size()); }
};

// What the counting handlers saw: objectChanged events, and the masks of
// objectPoseChanged events of the pose being watched.
int objectChanges = 0;
PosableStateBase* watched = nullptr;
std::vector<long> watchedMasks;

int countObjectChanges(unsigned code, InputInfo*)
{
    if (EventCode::sameEvent(code, Scene3D::objectChangedEvent())) ++objectChanges;
    return 0;
}

int notePoseChanges(unsigned code, InputInfo* info)
{
    if (EventCode::sameEvent(code, Object::objectPoseChangedEvent()) && info && info->value1.pointer == watched)
        watchedMasks.push_back(info->value2.longValue);
    return 0;
}

class AisReceiverTest : public VesselFixture {
protected:
    BasicAisVessel* target(const char* label)
    {
        ObjectCollection* targets = Ais::getTargets();
        return targets ? dynamic_cast<BasicAisVessel*>(targets->GetObjectPtr(std::string(label))) : nullptr;
    }
    size_t targetCount()
    {
        ObjectCollection* targets = Ais::getTargets();
        size_t n = 0;
        if (targets && !targets->Reset())
            for (Object* o = targets->GetObjectPtr(); o; o = targets->Next()) ++n;
        return n;
    }
};

TEST_F(AisReceiverTest, PositionReportsMakeAndMoveOneTargetPerShip)
{
    Receiver ais;
    SceneClock::currentKYTime = 5000;
    ais.feed("!AIVDM,1,1,,B,177KQJ5000G?tO`K>RA1wUbN0TKH,0*5C\r\n");
    BasicAisVessel* ship = target("477553000");
    ASSERT_NE(nullptr, ship);
    EXPECT_EQ(scene->GetObjectPtr("AIS_Targets"), Ais::getTargets());
    EXPECT_EQ(477553000, ship->mmsi);
    EXPECT_NEAR(47.582833, ship->latitude, 1e-6);
    EXPECT_NEAR(-122.345833, ship->longitude, 1e-6);
    EXPECT_FLOAT_EQ(51, ship->courseOverGround);
    EXPECT_FLOAT_EQ(0, ship->speedOverGround);
    EXPECT_DOUBLE_EQ(5000, ship->reportTime);
    EXPECT_TRUE(ship->asWireframe());
    EXPECT_DOUBLE_EQ(51, angles(ship->getCmgPose())[1]);
    // The scene took the UTM zone of the first report; the target moves
    // there along its history.
    ship->Idle(5000);
    kyrx::Point<double> p = position(ship);
    kyrx::geo::Projection utm = kyrx::geo::UTMProjection(10, true);
    kyrx::Point<double> expected = utm(47.582833333, -122.345833333, 0);
    EXPECT_NEAR(expected[0], p[0], 0.1);
    EXPECT_NEAR(expected[1], p[1], 0.1);
    EXPECT_DOUBLE_EQ(181, angles(ship->getPosable())[1]) << "the true heading";
    // The target's own reference is geographic; the collection keeps none.
    EXPECT_TRUE(ship->getSpatialReference().IsGeographic());
    EXPECT_FALSE(Ais::getTargets()->getSpatialReference());

    // A second report of the ship moves the same target; VDO reports of
    // this station change nothing.
    SceneClock::currentKYTime = 5010;
    ais.feed(nmeaSentence("!AIVDM,1,1,,A,15RTgt0PAso;90TKcjM8h6g208CQ,0"));
    EXPECT_EQ(2u, targetCount());
    EXPECT_NEAR(48.38163333, target("371798000")->latitude, 1e-6);
    ais.feed(nmeaSentence("!AIVDO,1,1,,A,177KQJ5000G?tO`K>RA1wUbN0TKH,0"));
    EXPECT_NEAR(47.582833, ship->latitude, 1e-6);
    EXPECT_EQ(2u, targetCount());

    // An alarm answers 12 and is neither echoed nor acted on.
    ReportCatcher messages;
    char alr[] = "$AIALR,000000,007,A,V,AIS: general failure";
    EXPECT_EQ(12, ais.process(alr));
    EXPECT_TRUE(messages.lines.empty());
}

TEST_F(AisReceiverTest, AReportOfATargetDeletedInTheSceneMakesItAgain)
{
    Receiver ais;
    ais.feed(nmeaSentence("!AIVDM,1,1,,A,15RTgt0PAso;90TKcjM8h6g208CQ,0"));
    ObjectCollection* targets = Ais::getTargets();
    ASSERT_NE(nullptr, targets);
    scene->getRootCollection()->RemoveObject(targets);
    delete targets;
    ais.feed(nmeaSentence("!AIVDM,1,1,,A,15RTgt0PAso;90TKcjM8h6g208CQ,0"));
    ASSERT_NE(nullptr, Ais::getTargets());
    EXPECT_EQ(scene->GetObjectPtr("AIS_Targets"), Ais::getTargets());
    EXPECT_NE(nullptr, target("371798000"));

    // A collection taken out of the scene but kept is left to its keeper:
    // the next report makes one in the scene, and the old one's end leaves
    // the new one in place.
    ObjectCollection* kept = Ais::getTargets();
    scene->getRootCollection()->RemoveObject(kept);
    ais.feed(nmeaSentence("!AIVDM,1,1,,A,15RTgt0PAso;90TKcjM8h6g208CQ,0"));
    ObjectCollection* made = Ais::getTargets();
    ASSERT_NE(nullptr, made);
    EXPECT_NE(kept, made);
    EXPECT_EQ(scene->GetObjectPtr("AIS_Targets"), made);
    delete kept;
    EXPECT_EQ(made, Ais::getTargets());
    EXPECT_NE(nullptr, target("371798000"));
}

// A target taken out of the collection is its ship's no more: the next
// report makes another, unless it is back in the collection by then. One
// deleted there is made again.
TEST_F(AisReceiverTest, ATargetTakenOutOfTheCollectionIsItsShipsNoMore)
{
    struct Case {
        const char* what;
        bool putBack;
        bool deleted;
    };
    const Case cases[] = {{"taken out and kept", false, false},
                          {"taken out and put back", true, false},
                          {"taken out and deleted", false, true}};
    const std::string report = nmeaSentence("!AIVDM,1,1,,A,15RTgt0PAso;90TKcjM8h6g208CQ,0");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Receiver ais;
        ais.feed(report);
        ObjectCollection* targets = Ais::getTargets();
        ASSERT_NE(nullptr, targets);
        BasicAisVessel* first = target("371798000");
        ASSERT_NE(nullptr, first);
        ASSERT_EQ(first, Ais::findTarget(371798000));
        targets->RemoveObject(first);
        if (c.putBack) targets->AddObject(first, 1);
        if (c.deleted) delete first;
        ais.feed(report);
        BasicAisVessel* now = target("371798000");
        ASSERT_NE(nullptr, now);
        EXPECT_EQ(now, Ais::findTarget(371798000));
        // (A deleted one's memory may well hold the new one.)
        if (!c.deleted) {
            EXPECT_EQ(c.putBack, now == first);
        }
        EXPECT_EQ(1u, targetCount());
        if (!c.putBack && !c.deleted) {
            EXPECT_EQ(nullptr, first->getParent());
            delete first;
            EXPECT_EQ(now, Ais::findTarget(371798000)) << "the kept one's end leaves the new one";
        }
        scene->getRootCollection()->RemoveObject(targets);
        delete targets;
    }
}

// The targets come back from the receivers of a saved scene's vessels: the
// collection writes no element, which read back as a second, empty
// collection beside the one they make.
TEST_F(AisReceiverTest, TheTargetsCollectionWritesNothingIntoAScene)
{
    Receiver ais;
    ais.feed(nmeaSentence("!AIVDM,1,1,,A,15RTgt0PAso;90TKcjM8h6g208CQ,0"));
    ASSERT_NE(nullptr, Ais::getTargets());
    XmlElement holder("KY");
    EXPECT_TRUE(Ais::getTargets()->SaveXMLelement(holder, boost::filesystem::path()));
    EXPECT_TRUE(holder.children().empty()) << holder.str();
    EXPECT_TRUE(ObjectSceneXml::takeUnwritten().empty()) << "nothing is lost";
}

TEST_F(AisReceiverTest, ATargetShowsItsAisIdentity)
{
    Receiver ais;
    // The type 5 report of the public sample: MMSI 351759000, EVER DIADEM.
    const std::string part1 = "!AIVDM,2,1,1,A,55?MbV02;H;s<HtKR20EHE:0@T4@Dn2222222216L961O5Gf0NSQEp6ClRp8,0*1C\r\n";
    const std::string part2 = "!AIVDM,2,2,1,A,88888888880,2*25\r\n";
    // First a position report, so that the ship has a target.
    ais.feed(nmeaSentence("!AIVDM,1,1,,A," + aisPositionReport(351759000, -70, 43, 100, 900, 45) + ",0"));
    BasicAisVessel* ship = target("351759000");
    ASSERT_NE(nullptr, ship);
    clearCalls();
    ship->ShowInfo(nullptr, 0);
    EXPECT_EQ(0u, info().find("Type:\tBasicVessel\nName:\t351759000\n")) << info();
    ais.feed(part1 + part2);
    EXPECT_EQ("EVER DIADEM", ship->getAisName());
    EXPECT_EQ("3FOF8", ship->getCallsign());
    EXPECT_EQ("NEW YORK", ship->getDestination());
    clearCalls();
    ship->ShowInfo(nullptr, 0);
    EXPECT_EQ(0u, info().find("Type:\tBasicVessel\nAIS Nam:EVER DIADEM\nMMSI:\t351759000\nCallsgn:3FOF8\n"))
        << info();
    EXPECT_EQ(TCL_OK, tell(ship, {"toggle", "1"}));
    EXPECT_EQ(1, ship->getToggle());
}

TEST_F(AisReceiverTest, PartsAreJoinedByTheirSequenceAndChannelInOrder)
{
    ReportCatcher messages;
    Receiver ais;
    const std::string a1 = nmeaSentence("!AIVDM,2,1,6,B,542M92h00001@<7;?G0PD4i@R0<tqA8tj37>220o0h:2240Ht50000000000,0");
    const std::string a2 = nmeaSentence("!AIVDM,2,2,6,B,00000000000,2");
    const std::string b1 = nmeaSentence("!AIVDM,2,1,2,A,542M92h00001@<7;?G0PD4i@R0<tqA8tj37>220o0h:2240Ht500000000000000,0");
    const std::string b2 = nmeaSentence("!AIVDM,2,2,2,A,0000002,2");
    // Interleaved on two channels, in two texts or one.
    ais.feed(a1);
    ais.feed(b1);
    ais.feed(b2 + a2);
    EXPECT_EQ(2, ais.getMessagesDecoded());
    // A last part without its first, or parts out of order, are dropped.
    ais.feed(a2);
    ais.feed(a1 + b2);
    EXPECT_EQ(2, ais.getMessagesDecoded());
    EXPECT_EQ(1, messages.count("without the parts before them"));
    ais.feed(a2);
    EXPECT_EQ(3, ais.getMessagesDecoded()) << "the first part is still waiting";
    // First parts whose others never come give way to newer ones, with a
    // message once.
    for (std::size_t i = 0; i < Ais::maxJoining + 2; ++i)
        ais.feed(nmeaSentence("\\s:r" + std::to_string(i), false) + "\\" +
                 nmeaSentence("!AIVDM,2,1," + std::to_string(i % 10) + ",A,55?MbV02;H;s<HtKR20EHE:0,0"));
    EXPECT_EQ(1, messages.count("never all arrived"));
    EXPECT_EQ(Ais::maxJoining, ais.getMessagesJoining());
    // Joined parts may not outgrow the longest message.
    const std::string long1 = nmeaSentence("!AIVDM,3,1,7,A," + std::string(80, '0') + ",0");
    const std::string long2 = nmeaSentence("!AIVDM,3,2,7,A," + std::string(80, '0') + ",0");
    const std::string long3 = nmeaSentence("!AIVDM,3,3,7,A," + std::string(20, '0') + ",0");
    ais.feed(long1 + long2 + long3);
    EXPECT_EQ(1, messages.count("longer than 171"));
}

// An aggregated feed of many stations, each with its static report's two
// parts under the same sequence id and channel, interleaved: every report
// is joined. A first part waits for its others as long as fewer than
// joiningLifetime AIS sentences come after it; lone first parts of ever
// new stations keep at most maxJoining messages waiting.
TEST_F(AisReceiverTest, AnAggregatedFeedOfManyStationsLosesNoMessage)
{
    const std::string a1 = "!AIVDM,2,1,3,A,542M92h00001@<7;?G0PD4i@R0<tqA8tj37>220o0h:2240Ht50000000000,0";
    const std::string a2 = "!AIVDM,2,2,3,A,00000000000,2";
    auto from = [](int station, const std::string& sentence) {
        return nmeaSentence("\\s:r" + std::to_string(station), false) + "\\" + nmeaSentence(sentence);
    };
    ReportCatcher messages;
    Receiver ais;
    const int stations = 60;
    for (int i = 0; i < stations; ++i) ais.feed(from(i, a1));
    EXPECT_EQ(std::size_t(stations), ais.getMessagesJoining());
    for (int i = stations - 1; i >= 0; --i) ais.feed(from(i, a2));
    EXPECT_EQ(stations, ais.getMessagesDecoded()) << messages.all();
    EXPECT_EQ(0, ais.getSentencesRefused()) << messages.all();
    EXPECT_EQ(0u, ais.getMessagesJoining());

    // Position reports between a first part and its last: within the
    // lifetime the message is joined, beyond it given up.
    const std::string report = nmeaSentence("!AIVDM,1,1,,A," + aisPositionReport(271010059, -70, 43, 100, 900, 45) + ",0");
    for (long between : {Ais::joiningLifetime - 1, Ais::joiningLifetime + 1}) {
        SCOPED_TRACE(between);
        const long decoded = ais.getMessagesDecoded();
        ais.feed(from(1, a1));
        for (long i = 0; i < between; ++i) ais.feed(report);
        ais.feed(from(1, a2));
        EXPECT_EQ(decoded + between + (between < Ais::joiningLifetime ? 1 : 0), ais.getMessagesDecoded());
    }
    EXPECT_EQ(1, messages.count("never all arrived")) << messages.all();

    // Lone first parts of ever new stations.
    for (int i = 0; i < 3000; ++i) ais.feed(from(1000 + i, a1));
    EXPECT_EQ(Ais::maxJoining, ais.getMessagesJoining());
}

// Parts of an aggregated feed, whose stations number their messages alike,
// are joined by the station and group their tag blocks name: interleaved,
// each ship gets its own static report (as gpsdecode -j decodes each
// station's two lines: 271010059 "HEALTH CONTROL 13", call sign TCA2350, no
// destination; 351759000 "EVER DIADEM", 3FOF8, "NEW YORK"). A part that no
// part of its own station waits for is dropped.
TEST_F(AisReceiverTest, PartsOfDifferentStationsAreJoinedByTheirTagBlocks)
{
    // The sentence after a tag block of the fields.
    auto tagged = [](const std::string& fields, const std::string& sentence) {
        const std::string block = nmeaSentence("\\" + fields, false);
        return block + "\\" + nmeaSentence(sentence);
    };
    const std::string a1 = "!AIVDM,2,1,3,A,542M92h00001@<7;?G0PD4i@R0<tqA8tj37>220o0h:2240Ht50000000000,0";
    const std::string a2 = "!AIVDM,2,2,3,A,00000000000,2";
    const std::string b1 = "!AIVDM,2,1,3,A,55?MbV02;H;s<HtKR20EHE:0@T4@Dn2222222216L961O5Gf0NSQEp6ClRp8,0";
    const std::string b2 = "!AIVDM,2,2,3,A,88888888880,2";
    struct Case {
        const char* name;
        std::string a1Tag, a2Tag, b1Tag, b2Tag;
    } cases[] = {
        {"stations", "s:r1,c:1700000000", "s:r1,c:1700000000", "s:r2,c:1700000000", "s:r2,c:1700000001"},
        {"groups", "g:1-2-17,s:r1", "g:2-2-17", "g:1-2-17,s:r2", "g:2-2-17,s:r2"},
        {"group ids", "g:1-2-17", "g:2-2-17", "g:1-2-18", "g:2-2-18"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ais::targetsGone(Ais::getTargets());
        ReportCatcher messages;
        Receiver ais;
        ais.feed(nmeaSentence("!AIVDM,1,1,,A," + aisPositionReport(271010059, -70, 43, 100, 900, 45) + ",0"));
        ais.feed(nmeaSentence("!AIVDM,1,1,,A," + aisPositionReport(351759000, -71, 43, 100, 900, 45) + ",0"));
        ais.feed(tagged(c.b1Tag, b1) + tagged(c.a1Tag, a1));
        ais.feed(tagged(c.b2Tag, b2));
        ais.feed(tagged(c.a2Tag, a2));
        EXPECT_EQ(4, ais.getMessagesDecoded());
        EXPECT_EQ(0, ais.getSentencesRefused()) << messages.all();
        BasicAisVessel* health = target("271010059");
        BasicAisVessel* diadem = target("351759000");
        ASSERT_NE(nullptr, health);
        ASSERT_NE(nullptr, diadem);
        EXPECT_EQ("HEALTH CONTROL 13", health->getAisName());
        EXPECT_EQ("TCA2350", health->getCallsign());
        EXPECT_EQ("", health->getDestination());
        EXPECT_EQ("EVER DIADEM", diadem->getAisName());
        EXPECT_EQ("3FOF8", diadem->getCallsign());
        EXPECT_EQ("NEW YORK", diadem->getDestination());
        // The other station's last part is dropped; the first part still
        // waits for its own.
        ais.feed(tagged(c.a1Tag, a1) + tagged(c.b2Tag, b2));
        EXPECT_EQ(4, ais.getMessagesDecoded());
        EXPECT_EQ(1, messages.count("without the parts before them")) << messages.all();
        ais.feed(tagged(c.a2Tag, a2));
        EXPECT_EQ(5, ais.getMessagesDecoded());
    }
}

// A tag block whose own checksum does not match is not used: its
// sentence is read as one without a tag block (its data kept, its parts
// joined by sequence id and channel), with one message for the feed. A
// block without a checksum, and one that matches, are used.
TEST_F(AisReceiverTest, ATagBlockWhoseChecksumDoesNotMatchIsNotUsed)
{
    const std::string a1 = nmeaSentence("!AIVDM,2,1,3,A,542M92h00001@<7;?G0PD4i@R0<tqA8tj37>220o0h:2240Ht50000000000,0");
    const std::string a2 = nmeaSentence("!AIVDM,2,2,3,A,00000000000,2");
    const std::string good = nmeaSentence("\\s:r1,c:1700000000", false) + "\\";
    // The station r1 garbled into r9 on the way: the checksum is r1's.
    std::string garbled = good;
    garbled[3] = '9';
    ReportCatcher messages;
    Receiver ais;
    ais.feed(good + a1);
    ais.feed(garbled + a2);
    EXPECT_EQ(1, ais.getMessagesDecoded()) << messages.all();
    EXPECT_EQ(0, ais.getSentencesRefused()) << messages.all();
    EXPECT_EQ(1, ais.getBadTagBlocks());
    // A one-part report behind a garbled block is decoded all the same.
    ais.feed(garbled + nmeaSentence("!AIVDM,1,1,,A," + aisPositionReport(271010059, -70, 43, 100, 900, 45) + ",0"));
    EXPECT_EQ(2, ais.getMessagesDecoded());
    EXPECT_NE(nullptr, target("271010059"));
    // A checksum that is no two hex digits does not match either; a block
    // without one is used as it is.
    ais.feed("\\s:r9*G1\\" + a1);
    ais.feed(good + a2);
    EXPECT_EQ(3, ais.getMessagesDecoded()) << messages.all();
    ais.feed("\\s:r9\\" + a1);
    ais.feed(good + a2);
    EXPECT_EQ(3, ais.getMessagesDecoded()) << "station r9's part waits for r9's";
    EXPECT_EQ(3, ais.getBadTagBlocks());
    EXPECT_EQ(1, messages.count("tag blocks whose checksum does not match are not used")) << messages.all();
}

// The receiver's own log keeps each sentence's tag block before it, and
// stamps the sentences with the scene time since the log was opened: the
// log replayed at the pace of the scene clock joins the parts of an
// aggregated feed's stations as the live feed did.
TEST_F(AisReceiverTest, ItsLogKeepsTheTagBlocksAndReplaysAsTheFeedCame)
{
    kyrx::test::TempFolder folder("kyrx-aislog");
    const std::string a1 = "!AIVDM,2,1,3,A,542M92h00001@<7;?G0PD4i@R0<tqA8tj37>220o0h:2240Ht50000000000,0";
    const std::string a2 = "!AIVDM,2,2,3,A,00000000000,2";
    const std::string b1 = "!AIVDM,2,1,3,A,55?MbV02;H;s<HtKR20EHE:0@T4@Dn2222222216L961O5Gf0NSQEp6ClRp8,0";
    const std::string b2 = "!AIVDM,2,2,3,A,88888888880,2";
    auto from = [](const std::string& station, const std::string& sentence) {
        return nmeaSentence("\\s:" + station, false) + "\\" + nmeaSentence(sentence);
    };
    const std::string received = from("r1", a1) + from("r2", b1) + from("r1", a2) + from("r2", b2);
    ReportCatcher messages;
    {
        // A network source with nothing to connect to: only its log.
        SceneClock::currentKYTime = 1000;
        Ais live(std::string(), 0, false, folder / "ais.log");
        ASSERT_TRUE(live.hasLog());
        SceneClock::currentKYTime = 1000.5;
        std::string text = received;
        live.handleText(&text[0], text.size());
        EXPECT_EQ(2, live.getMessagesDecoded()) << messages.all();
    }
    std::ifstream in((folder / "ais.log").string(), std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Each sentence on a line of its own, after its tag block.
    std::string lines;
    for (const std::string& sentence : {from("r1", a1), from("r2", b1), from("r1", a2), from("r2", b2)})
        lines += sentence.substr(0, sentence.size() - 2) + "\n";
    EXPECT_EQ(0u, log.find("@KYTOF,1000.000000\n@KYTIM,0.500\n")) << log;
    std::string unstamped;
    std::istringstream logLines(log);
    for (std::string line; std::getline(logLines, line);)
        if (line.compare(0, 3, "@KY") != 0) unstamped += line + "\n";
    EXPECT_EQ(lines, unstamped) << log;
    Ais replay(folder / "ais.log");
    for (int i = 0; i < 50 && replay.isConnected(); ++i) replay.Idle(1);
    EXPECT_EQ(2, replay.getMessagesDecoded()) << messages.all();
    EXPECT_EQ(0, replay.getSentencesRefused()) << messages.all();
}

// A receiver's log in the forms of NMEA 4 (tag blocks before the
// sentences, other talkers, lowercase and missing checksums, a static
// report in two parts between others) decodes as gpsdecode decodes it,
// and a tag block is no sentence the receiver complains of.
TEST_F(AisReceiverTest, TagBlockedLogsDecodeAsTheReferenceDecodes)
{
    ReportCatcher messages;
    Receiver ais;
    const std::string data = std::string(KYRX_TESTDATA) + "/feeds/tag-blocks.aivdm";
    std::ifstream log(data, std::ios::binary);
    std::string line;
    int lines = 0;
    while (std::getline(log, line)) {
        ais.feed(line + "\n");
        ++lines;
    }
    ASSERT_EQ(6, lines) << data;
    EXPECT_EQ(5, ais.getMessagesDecoded());
    EXPECT_EQ(0, ais.getBadChecksums());
    EXPECT_EQ(0, messages.count("ignores sentences")) << messages.all();
    // gpsdecode -j < tag-blocks.aivdm: the last position report of each ship.
    std::ifstream json(data + ".json");
    std::map<std::string, std::string> last;
    while (std::getline(json, line)) {
        auto value = [&line](const std::string& name) {
            const std::size_t at = line.find("\"" + name + "\":");
            return at == std::string::npos ? std::string() : line.substr(at + name.size() + 3, line.find_first_of(",}", at) - at - name.size() - 3);
        };
        if (value("type") == "1") last[value("mmsi")] = line;
    }
    ASSERT_EQ(4u, last.size());
    for (const auto& [mmsi, report] : last) {
        SCOPED_TRACE(report);
        BasicAisVessel* ship = target(mmsi.c_str());
        ASSERT_NE(nullptr, ship);
        auto number = [&text = report](const std::string& name) {
            const std::size_t at = text.find("\"" + name + "\":");
            return std::stod(text.substr(at + name.size() + 3));
        };
        EXPECT_NEAR(number("lat"), ship->latitude, 1e-6);
        EXPECT_NEAR(number("lon"), ship->longitude, 1e-6);
        EXPECT_NEAR(number("speed"), ship->speedOverGround, 1e-5);
        EXPECT_NEAR(number("course"), ship->courseOverGround, 1e-4);
        // The information text shows the speed in knots, as gpsdecode does.
        clearCalls();
        ship->ShowInfo(nullptr, 0);
        const std::size_t sog = info().find("\nSOG:\t");
        ASSERT_NE(std::string::npos, sog) << info();
        EXPECT_NEAR(number("speed"), std::stod(info().substr(sog + 6)), 1e-5) << info();
    }
    EXPECT_EQ("EVER DIADEM", target("351759000")->getAisName());
    EXPECT_EQ("NEW YORK", target("351759000")->getDestination());
}

// Logs that stamp each line before its sentence, as loggers and network
// forwarders write them: the stamp is no sentence the receiver ignores.
TEST_F(AisReceiverTest, StampsBeforeTheSentencesOfALogAreNoSentences)
{
    ReportCatcher messages;
    Receiver ais;
    const std::string report = "!AIVDM,1,1,,B,177KQJ5000G?tO`K>RA1wUbN0TKH,0*5C";
    for (const char* stamp : {"1700000000.123 ", "2023-11-14T22:13:20.123Z,", "[12:00:01] "})
        ais.feed(stamp + report + "\r\n");
    EXPECT_EQ(3, ais.getMessagesDecoded());
    EXPECT_EQ(0, messages.count("ignores sentences")) << messages.all();
    // A line of no sentence at all is still named.
    ais.feed("hello\r\n");
    EXPECT_EQ(1, messages.count("ignores sentences other than AIS messages, such as hello")) << messages.all();
}

TEST_F(AisReceiverTest, BadSentencesAndPayloadsAreRefusedOncePerKind)
{
    ReportCatcher messages;
    Receiver ais;
    for (int i = 0; i < 3; ++i) {
        ais.feed(nmeaSentence("!AIVDM,1,1,,B,x77KQJ5000G?tO`K>RA1wUbN0TKH,0"));
        ais.feed(nmeaSentence("!AIVDM,1,1,,B,177KQJ5000G?tO`K>RA1wUbN0TKH,7"));
        ais.feed(nmeaSentence("!AIVDM,1,1,,B,177KQJ5000G?tO`K>RA1wUbN0TKH,x"));
        ais.feed(nmeaSentence("!AIVDM,0,1,,B,177KQJ5000G?tO`K>RA1wUbN0TKH,0"));
        ais.feed(nmeaSentence("!AIVDM,2,3,,B,177KQJ5000G?tO`K>RA1wUbN0TKH,0"));
        ais.feed(nmeaSentence("!AIVDM,1,1,,B,,0"));
        ais.feed("!AIVDM,1,1,,B,177KQJ5000G?tO`K>RA1wUbN0TKH,0*00\r\n");
        ais.feed(nmeaSentence("$GPGGA,1,2,3"));
    }
    EXPECT_EQ(1, messages.count("Invalid AIS byte 120"));
    EXPECT_EQ(1, messages.count("fill bits"));
    EXPECT_EQ(1, messages.count("numbered part"));
    EXPECT_EQ(1, messages.count("Empty AIS packet!"));
    EXPECT_EQ(1, messages.count("checksum does not match"));
    EXPECT_EQ(1, messages.count("$GPGGA,1,2,3")) << "the first sentence it does not know is shown";
    EXPECT_EQ(0, ais.getMessagesDecoded());
    EXPECT_EQ(nullptr, target("477553000"));
}

// A sentence the receiver ignores is shown as the text it is, read as
// ISO 8859-1 (Latin-1) when it is not UTF-8, control characters as '?'.
TEST_F(AisReceiverTest, AnIgnoredSentenceIsShownAsItsText)
{
    for (const std::string& sentence : {std::string("$GPTXT,01,01,02,Skib \xf8st\x01 caf\xe9"),
                                        std::string("$GPTXT,01,01,02,Skib \xc3\xb8st\x01 caf\xc3\xa9")}) {
        ReportCatcher messages;
        Receiver ais;
        ais.feed(nmeaSentence(sentence));
        EXPECT_EQ(1, messages.count("such as $GPTXT,01,01,02,Skib \xc3\xb8st? caf\xc3\xa9")) << messages.all();
    }
}

TEST_F(AisReceiverTest, ValuesThatMeanNotAvailableAreShownSoAndReportsWithoutAPositionSkipped)
{
    ReportCatcher messages;
    Receiver ais;
    auto report = [&ais](double longitude, double latitude, unsigned speed, unsigned course, unsigned heading) {
        ais.feed(nmeaSentence("!AIVDM,1,1,,A," + aisPositionReport(111, longitude, latitude, speed, course, heading) + ",0"));
    };
    auto shown = [this](BasicAisVessel* ship) {
        clearCalls();
        ship->ShowInfo(nullptr, 0);
        const std::string text = info();
        const std::size_t at = text.find("SOG:");
        return at == std::string::npos ? text : text.substr(at, text.find("Last Pos:") - at);
    };
    // No position (longitude 181, latitude 91): skipped, with one message
    // for the feed however often it comes.
    for (int i = 0; i < 3; ++i) report(181, 91, 50, 900, 45);
    EXPECT_EQ(3, ais.getMessagesDecoded());
    EXPECT_EQ(nullptr, target("111"));
    EXPECT_EQ(1, messages.count("without a position (longitude 181, latitude 91) are skipped")) << messages.all();

    // Speed 1023 and course 3600 are not available, and shown so.
    report(-70, 43, 1023, 3600, 511);
    BasicAisVessel* ship = target("111");
    ASSERT_NE(nullptr, ship);
    EXPECT_TRUE(std::isnan(ship->speedOverGround));
    EXPECT_TRUE(std::isnan(ship->courseOverGround));
    EXPECT_EQ("SOG:\tnot available\nCOG:\tnot available\n", shown(ship));
    // Known again, they show as numbers; without a heading the course
    // stands in.
    report(-70, 43, 50, 900, 511);
    ship->Idle(0);
    EXPECT_DOUBLE_EQ(90, angles(ship->getPosable())[1]) << "no heading: the course stands in";
    EXPECT_FLOAT_EQ(5, ship->speedOverGround);
    EXPECT_EQ("SOG:\t5.000000\nCOG:\t90.000000\n", shown(ship));
    // A report without a position changes nothing of the ship.
    report(181, 91, 1023, 3600, 511);
    EXPECT_FLOAT_EQ(5, ship->speedOverGround);
    EXPECT_FLOAT_EQ(90, ship->courseOverGround);
    EXPECT_NEAR(43, ship->latitude, 1e-9);
    EXPECT_EQ(1, messages.count("without a position")) << "once per feed";
    // Only the speed unknown: the course is kept, the speed shown so.
    report(-70.001, 43, 1023, 1800, 511);
    EXPECT_EQ("SOG:\tnot available\nCOG:\t180.000000\n", shown(ship));
    // A western longitude, with the top bit of its 28.
    EXPECT_NEAR(-70.001, ship->longitude, 1e-9);

    // Another feed says it once for itself.
    Receiver other;
    other.feed(nmeaSentence("!AIVDM,1,1,,A," + aisPositionReport(222, 181, 91, 50, 900, 45) + ",0"));
    EXPECT_EQ(2, messages.count("without a position"));
}

// The rate of turn in degrees per minute keeps the sign of the report's
// value (negative: to port), as gpsdecode -u reads it; 127 and -127 turn
// faster than 5 degrees in 30 seconds without saying how fast, and -128
// is not available.
TEST_F(AisReceiverTest, TheRateOfTurnKeepsItsDirection)
{
    Receiver ais;
    const struct {
        int sent;
        double degreesPerMinute;
    } cases[] = {{0, 0}, {1, 0.0446403}, {20, 17.856115}, {-20, -17.856115}, {126, 708.70922},
                 {-126, -708.70922}, {127, INFINITY}, {-127, -INFINITY}, {-128, NAN}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent);
        ais.feed(nmeaSentence("!AIVDM,1,1,,A," + aisPositionReport(801, -70, 43, 50, 900, 90, c.sent) + ",0"));
        BasicAisVessel* ship = target("801");
        ASSERT_NE(nullptr, ship);
        if (std::isnan(c.degreesPerMinute))
            EXPECT_TRUE(std::isnan(ship->rateOfTurn)) << ship->rateOfTurn;
        else if (std::isinf(c.degreesPerMinute))
            EXPECT_EQ(c.degreesPerMinute, ship->rateOfTurn);
        else
            EXPECT_NEAR(c.degreesPerMinute, ship->rateOfTurn, 1e-4);
    }
}

// A ship heads as its true heading says, and its course-made-good line
// and information text show its course over ground, from the report on,
// while it follows its history and after it moved; without a true heading
// (511) the course stands in.
TEST_F(AisReceiverTest, ATargetHeadsAsItsTrueHeadingAndShowsItsCourse)
{
    Receiver ais;
    struct Case {
        unsigned mmsi, heading;
        double shownHeading;
    };
    for (const Case& c : {Case{501, 181, 181}, Case{502, 511, 51}}) {
        SCOPED_TRACE(c.mmsi);
        auto report = [&](double longitude, double time) {
            SceneClock::currentKYTime = time;
            ais.feed(nmeaSentence("!AIVDM,1,1,,A," + aisPositionReport(c.mmsi, longitude, 43, 100, 510, c.heading) + ",0"));
        };
        report(-70, 7000);
        BasicAisVessel* ship = target(std::to_string(c.mmsi).c_str());
        ASSERT_NE(nullptr, ship);
        auto expectHeadingAndCourse = [&](const char* when) {
            EXPECT_DOUBLE_EQ(c.shownHeading, angles(ship->getPosable())[1]) << when;
            EXPECT_DOUBLE_EQ(51, angles(ship->getCmgPose())[1]) << when;
            clearCalls();
            ship->ShowInfo(nullptr, 0);
            EXPECT_NE(std::string::npos, info().find("\nCOG:\t51.000000\n")) << when << info();
        };
        expectHeadingAndCourse("at the report");
        ship->Idle(7000);
        expectHeadingAndCourse("following its history");
        report(-69.999, 7001);
        expectHeadingAndCourse("at the second report");
        ship->Idle(7001);
        ship->Idle(7001.5);
        expectHeadingAndCourse("after it moved");
    }
}

// Reports that come while the clock runs, heard live or replayed, are
// stamped with the time of their arrival, and the scene clock runs on past
// the newest of them; the reports of a file read whole at once (a
// preload) leave the clock wrapping round at the end of their range.
TEST_F(AisReceiverTest, ReportsThatComeAsTheClockRunsKeepItRunningPastThem)
{
    enum How { live, replayed, preloaded };
    for (How how : {live, replayed, preloaded}) {
        SCOPED_TRACE(how == live ? "live" : how == replayed ? "replayed" : "preloaded");
        double now = 9000;
        SceneClock clock;
        clock.clockSource = [&now] { return now; };
        BBox box;
        clock.setBBox(&box);
        box.expandTime(8990);
        clock.updateCurrentTime(0);
        if (how == live) {
            Receiver ais;
            ais.feed(nmeaSentence("!AIVDM,1,1,,A," + aisPositionReport(601, -70, 43, 50, 900, 90) + ",0"));
        } else {
            Ais ais(boost::filesystem::path(KYRX_TESTDATA) / "feeds/tag-blocks.aivdm");
            ais.setPreloading(how == preloaded);
            for (int line = 0; line < 10; ++line) ais.Idle(0);
            EXPECT_EQ(5, ais.getMessagesDecoded());
        }
        box.expandTime(SceneClock::getKYTime());
        now += 5;
        clock.updateCurrentTime(0);
        EXPECT_DOUBLE_EQ(how == preloaded ? 8990 : 9005, SceneClock::getKYTime());
        clock.setBBox(nullptr);
    }
}

TEST_F(AisReceiverTest, AStaticReportBeforeTheFirstPositionNamesTheShipOnceItIsATarget)
{
    Receiver ais;
    // The type 5 report of the public sample: MMSI 351759000, EVER DIADEM,
    // heard before the ship's first position.
    ais.feed("!AIVDM,2,1,1,A,55?MbV02;H;s<HtKR20EHE:0@T4@Dn2222222216L961O5Gf0NSQEp6ClRp8,0*1C\r\n"
             "!AIVDM,2,2,1,A,88888888880,2*25\r\n");
    EXPECT_EQ(nullptr, target("351759000"));
    const std::size_t waiting = Ais::pendingStaticReports();
    EXPECT_GE(waiting, 1u);
    ais.feed(nmeaSentence("!AIVDM,1,1,,A," + aisPositionReport(351759000, -70, 43, 100, 900, 45) + ",0"));
    BasicAisVessel* ship = target("351759000");
    ASSERT_NE(nullptr, ship);
    EXPECT_EQ("EVER DIADEM", ship->getAisName());
    EXPECT_EQ("3FOF8", ship->getCallsign());
    EXPECT_EQ("NEW YORK", ship->getDestination());
    EXPECT_EQ(waiting - 1, Ais::pendingStaticReports()) << "a report is kept only until its target exists";
    clearCalls();
    ship->ShowInfo(nullptr, 0);
    EXPECT_EQ(0u, info().find("Type:\tBasicVessel\nAIS Nam:EVER DIADEM\nMMSI:\t351759000\n")) << info();
}

TEST_F(AisReceiverTest, AReportChangesTheCourseMadeGoodOnceWhereNobodyCouldTellTheChangesApart)
{
    // Two ships with the same reports: one while an interactor takes
    // objectPoseChanged, which then sees every change of the course made
    // good as before, and one while nothing does, whose course made good
    // changes once a report. Both end alike. Couplings move at once, as
    // with a window to draw in.
    bool (*probe)() = RelationshipManager::contextProbe;
    RelationshipManager::contextProbe = [] { return true; };
    Receiver ais;
    struct Case {
        unsigned mmsi;
        bool listened;
        std::size_t cmgEvents;
        int objectChanges;
    };
    const Case cases[] = {{301, true, 3, 4}, {302, false, 0, 2}};
    std::vector<PosableStateInfo> ends;
    for (const Case& c : cases) {
        auto report = [&](double longitude, unsigned speed, unsigned course) {
            ais.feed(nmeaSentence("!AIVDM,1,1,,A," + aisPositionReport(c.mmsi, longitude, 43, speed, course, 511) + ",0"));
        };
        report(-70, 50, 900);
        report(-70.001, 60, 1000);
        BasicAisVessel* ship = target(std::to_string(c.mmsi).c_str());
        ASSERT_NE(nullptr, ship);
        EventHandler counter("objectChangesR"), poses("poseChangesR");
        counter.setCallback(countObjectChanges);
        poses.setCallback(notePoseChanges);
        globalInputMediator->PushInteractor(&counter, -1);
        if (c.listened) highLevelEventMediator->PushInteractor(&poses, -1);
        objectChanges = 0;
        watched = ship->getCmgPose();
        watchedMasks.clear();
        report(-70.002, 70, 1100);
        globalInputMediator->RemoveInteractor(&counter, -1);
        highLevelEventMediator->RemoveInteractor(&poses, -1);
        EXPECT_EQ(c.cmgEvents, watchedMasks.size()) << c.mmsi;
        EXPECT_EQ(c.objectChanges, objectChanges) << "the ship's own change and each of its course made good";
        ends.push_back(ship->getCmgPose()->getPoseInfo(PoseMask::AllCurrent));
    }
    RelationshipManager::contextProbe = probe;
    ASSERT_EQ(2u, ends.size());
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(ends[0].position[i], ends[1].position[i]);
        EXPECT_DOUBLE_EQ(ends[0].orientation.axis[i], ends[1].orientation.axis[i]);
    }
    EXPECT_DOUBLE_EQ(70, ends[1].scale) << "ten times the speed";
    EXPECT_DOUBLE_EQ(ends[0].scale, ends[1].scale);
    EXPECT_DOUBLE_EQ(110, ends[1].orientation.axis[1]);
}

// A target's course made good is made when something first looks at it,
// standing as it would had it been made with the target; until then the
// reports announce its changes as they would with it.
TEST_F(AisReceiverTest, ATargetsCourseMadeGoodIsMadeWhenFirstLookedAtAsItWouldStand)
{
    bool (*probe)() = RelationshipManager::contextProbe;
    RelationshipManager::contextProbe = [] { return true; };
    Receiver ais;
    // Moving and turning; then without a course, without a true heading,
    // without a speed, and without any of them.
    struct Report {
        double longitude, latitude;
        unsigned speed, course, heading;
    };
    const Report reports[] = {{-70, 43, 50, 900, 511},
                              {-70.001, 43.0005, 60, 3600, 95},
                              {-70.002, 43.001, 70, 1100, 511},
                              {-70.0025, 43.0015, 1023, 1200, 130},
                              {-70.003, 43.001, 1023, 3600, 511}};
    const std::size_t reportCount = sizeof reports / sizeof reports[0];
    EventHandler counter("objectChangesL"), poses("poseChangesL");
    counter.setCallback(countObjectChanges);
    poses.setCallback(notePoseChanges);
    // The ship's reports, with the objectChanged events of each.
    auto sail = [&](unsigned mmsi, const std::function<void(BasicAisVessel*)>& afterFirst) {
        std::vector<int> changes;
        for (const Report& r : reports) {
            globalInputMediator->PushInteractor(&counter, -1);
            objectChanges = 0;
            ais.feed(nmeaSentence("!AIVDM,1,1,,A," +
                                  aisPositionReport(mmsi, r.longitude, r.latitude, r.speed, r.course, r.heading) + ",0"));
            globalInputMediator->RemoveInteractor(&counter, -1);
            changes.push_back(objectChanges);
            if (changes.size() == 1 && afterFirst) afterFirst(target(std::to_string(mmsi).c_str()));
        }
        return changes;
    };
    // Made with the target: an interactor takes the pose events meanwhile.
    watched = nullptr;
    highLevelEventMediator->PushInteractor(&poses, -1);
    sail(501, nullptr);
    highLevelEventMediator->RemoveInteractor(&poses, -1);
    BasicAisVessel* made = target("501");
    ASSERT_NE(nullptr, made);
    ASSERT_TRUE(made->hasCmgPose());
    const PosableStateInfo expected = made->getCmgPose()->getPoseInfo(PoseMask::AllCurrent);
    EXPECT_DOUBLE_EQ(0, expected.scale) << "no speed";
    // Looked at after the first report: the pose is there for the rest.
    const std::vector<int> lookedAtFirst = sail(502, [](BasicAisVessel* ship) { ship->getCmgPose(); });
    ASSERT_EQ(reportCount, lookedAtFirst.size());
    EXPECT_EQ(6, lookedAtFirst[0]) << "a new target's first report";
    for (std::size_t i = 1; i < reportCount; ++i)
        EXPECT_EQ(2, lookedAtFirst[i]) << "report " << i << ": the ship's change and its course made good's";

    struct Look {
        const char* how;
        std::function<PosableStateBase*(BasicAisVessel*)> look;
    };
    const Look looks[] = {
        {"asked for", [](BasicAisVessel* ship) { return ship->getCmgPose(); }},
        {"its address looked up",
         [](BasicAisVessel* ship) {
             DottedAddress* node = ship->getAddress()->find("courseMadeGood");
             return node ? dynamic_cast<PosableStateBase*>(node->getItem()) : nullptr;
         }},
        {"relationships asked for",
         [](BasicAisVessel* ship) {
             RelationshipManager::instance()->getConcerning(ship->getPosable());
             return ship->hasCmgPose() ? ship->getCmgPose() : nullptr;
         }},
    };
    unsigned mmsi = 510;
    for (const Look& l : looks) {
        EXPECT_EQ(lookedAtFirst, sail(++mmsi, nullptr)) << l.how << ": the same events, report by report";
        BasicAisVessel* ship = target(std::to_string(mmsi).c_str());
        ASSERT_NE(nullptr, ship);
        EXPECT_FALSE(ship->hasCmgPose()) << l.how << ": nothing looked";
        PosableStateBase* cmg = l.look(ship);
        ASSERT_NE(nullptr, cmg) << l.how;
        const PosableStateInfo seen = cmg->getPoseInfo(PoseMask::AllCurrent);
        for (int i = 0; i < 3; ++i) {
            EXPECT_DOUBLE_EQ(expected.position[i], seen.position[i]) << l.how;
            EXPECT_DOUBLE_EQ(expected.orientation.axis[i], seen.orientation.axis[i]) << l.how;
        }
        EXPECT_DOUBLE_EQ(expected.scale, seen.scale) << l.how;
        // Coupled as made with the target: the ship's next move carries it.
        const kyrx::Point<double> before = seen.position;
        ship->getPosable()->moveBy(10, 0, 0, PoseMask::CurrentPosition);
        EXPECT_DOUBLE_EQ(before[0] + 10, cmg->getPosition(PoseMask::CurrentPosition)[0]) << l.how;
    }
    RelationshipManager::contextProbe = probe;
}

TEST_F(AisReceiverTest, AShipThatStaysIsPlacedInTheScenesProjectionOfTheMoment)
{
    Receiver ais;
    auto report = [&ais](double longitude) {
        ais.feed(nmeaSentence("!AIVDM,1,1,,A," + aisPositionReport(401, longitude, 43, 0, 900, 90) + ",0"));
    };
    auto placed = [](BasicAisVessel* ship) { return ship->getPosable()->getPosition(PoseMask::CurrentPosition); };
    report(-70);
    BasicAisVessel* ship = target("401");
    ASSERT_NE(nullptr, ship);
    const kyrx::Point<double> first = kyrx::geo::UTMProjection(19, true)(43, -70, 0);
    EXPECT_NEAR(first[0], placed(ship)[0], 0.01);
    EXPECT_NEAR(first[1], placed(ship)[1], 0.01);
    report(-70);
    EXPECT_NEAR(first[0], placed(ship)[0], 0.01) << "the same place again";
    // The scene takes another projection: the ship that stays where it was
    // is placed in it.
    kyrx::ogr::SpatialReference zone18;
    zone18.init();
    zone18.SetUTM(18, true);
    ASSERT_TRUE(scene->setSpatialReference(zone18, true));
    report(-70);
    const kyrx::Point<double> second = kyrx::geo::UTMProjection(18, true)(43, -70, 0);
    EXPECT_NEAR(second[0], placed(ship)[0], 0.01);
    EXPECT_NEAR(second[1], placed(ship)[1], 0.01);
    report(-70.001);
    const kyrx::Point<double> moved = kyrx::geo::UTMProjection(18, true)(43, -70.001, 0);
    EXPECT_NEAR(moved[0], placed(ship)[0], 0.01);
}

// A live feed tells how many reports the scene's projection could not
// place when it ends: here, when its source goes.
TEST_F(AisReceiverTest, ALiveFeedTellsTheReportsItCouldNotPlaceWhenItEnds)
{
    ReportCatcher messages;
    {
        Receiver ais;
        auto report = [&ais](unsigned mmsi, double longitude, double latitude) {
            ais.feed(nmeaSentence("!AIVDM,1,1,,A," + aisPositionReport(mmsi, longitude, latitude, 0, 900, 90) + ",0"));
        };
        report(211000001, 11.5, 48.1);
        for (int i = 0; i < 3; ++i) report(563000001, 103.8, 1.3);
        EXPECT_EQ(3, ais.getReportsUnplaced());
        EXPECT_EQ(nullptr, target("563000001"));
        EXPECT_EQ(0, messages.count("cannot place")) << messages.all();
    }
    EXPECT_EQ(1, messages.count("3 AIS position reports lie where the scene's projection cannot place them")) << messages.all();
}

} // namespace
