// The live vessel: its keyword file and sources, the fixes it records
// from its feeds (over loopback and from replay files), the cross-track
// error to a reference path, and its Tcl words.
#include "objects/vessels/tests/VesselFixture.h"
#include "testsupport/NmeaSentence.h"

#include "engine/pose/PoseSnapshotNode.h"
#include "objects/data/DataLines.h"
#include "objects/vessels/Vessel.h"
#include "objects/vessels/VesselHistory.h"
#include "objects/vessels/VesselPredictor.h"
#include "utilities/CLocale.h"
#include "utilities/DottedAddress.h"
#include "feeds/Gps.h"
#include "testsupport/ReportCatcher.h"

#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

namespace {

// A GGA sentence of a fix near 44.5 N, 70.25 W at the time of day.
std::string gga(const std::string& time, const std::string& lat = "4430.000,N", const std::string& lon = "07015.000,W")
{
    // The altitude field is fixed at 10.0 m, which is what the getGPSinfo altitude word answers as
    // 10.00 in TclWords. Tests that need a moving vessel pass their own latitude, in degrees and
    // decimal minutes run together.
    return nmeaSentence("$GNGGA," + time + "," + lat + "," + lon + ",1,08,0.9,10.0,M,0,M,,");
}

// Takes the speed in m/s and writes it in the knots field, so 3 m/s goes out as 5.8315. The
// magnetic course and the km/h speed stay empty. Rounding to four decimals shifts a speed by less
// than 0.00003 m/s, within the 1e-4 the tests allow; the course keeps one decimal, so pass courses
// such as 12.5 and not finer ones.
std::string vtg(double course, double metresPerSecond)
{
    char text[96];
    std::snprintf(text, sizeof text, "$GNVTG,%.1f,T,,M,%.4f,N,,K", course, metresPerSecond / 0.5144444);
    return nmeaSentence(text);
}

// Tests load a vessel from a description, push sentences through feed or a replay file, and read
// back its readings, its history or its Tcl answers. A datagram shows its effect only after an
// Idle call, because that is where the vessel polls its sources.
class VesselTest : public VesselFixture {
protected:
    // Sends a datagram to the port and gives the vessel an idle cycle.
    void feed(Vessel* v, int port, const std::string& text, double time)
    {
        send(port, text);
        // Sending returns before the datagram is sure to be readable at the other socket. Without
        // the pause Idle could poll an empty port and the following expectations would fail now
        // and then.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        v->Idle(time);
    }
    std::string readFile(const boost::filesystem::path& p)
    {
        std::ifstream in(p.string());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Adds the lines to the scene under the label route, which the Tcl word crosstrack path looks
    // up. A test that wants the path gone takes it out of the root collection and then deletes it
    // itself.
    DataLines* path(std::initializer_list<kyrx::Point<double>> points)
    {
        DataLines* lines = new DataLines;
        lines->SetLabel("route");
        lines->addLine(points);
        scene->getRootCollection()->AddObject(lines, 0);
        return lines;
    }
};

TEST_F(VesselTest, KeywordFilesKeepTheAnchorAndRefuseSourceKeywords)
{
    boost::filesystem::path file =
        folder.write("boat.vessel", "BEGIN VESSEL 1.0\nANCHOR_OFFSET 1 2\nHULL_SIZE 20 60 10\nLOCAL_ORIGIN 0 0 0\n");
    Vessel v;
    v.SetFilename(file);
    {
        // Collects the reports of this load within the block, apart from the catchers of the
        // refused files below.
        ReportCatcher quiet;
        ASSERT_EQ(0, v.Load());
    }
    EXPECT_EQ(1, v.getAnchorOffset()[0]);
    EXPECT_EQ(2, v.getAnchorOffset()[1]);
    // The file gives only two numbers for the anchor offset, so the third component is 0.
    EXPECT_EQ(0, v.getAnchorOffset()[2]);
    // The length of the hull is the second number of HULL_SIZE 20 60 10.
    EXPECT_FLOAT_EQ(60, v.getPartLength(BasicVessel::Hull));
    EXPECT_EQ("Vessel", v.getRegistrationEntry()->className);
    // Sources cannot be given in a keyword file. The same file name is rewritten for each keyword,
    // and a new vessel and catcher per round keep one refusal from hiding the next.
    for (const char* keyword : {"GPS_ADDRESS", "GPS_FILENAME", "GPS_PORT", "GPS_OFFSET", "GPS_UDP"}) {
        Vessel refused;
        refused.SetFilename(folder.write("bad.vessel", std::string("BEGIN VESSEL 1.0\n") + keyword + " 5\n"));
        ReportCatcher caught;
        // Load returns 0 for a file it accepts, as above, and 1 here, where one keyword is
        // refused.
        EXPECT_EQ(1, refused.Load()) << keyword;
        EXPECT_NE(std::string::npos, caught.output.find(std::string("Invalid keyword ") + keyword));
    }
}

TEST_F(VesselTest, SourcesComeFromTheDescription)
{
    const std::vector<int> ports = freeLoopbackUdpPorts(4);
    const int gps1 = ports[0], gps2 = ports[1], rudder = ports[2], sounder = ports[3];
    // The description covers three spellings of the udp flag (1, yes, true), two sources of the
    // same type, and a Source without a type, which must not keep the vessel from loading.
    Vessel* v = loadXml<Vessel>("<Object type='Vessel' label='boat' anchor_offset='3 4 5'>"
                                "<Source type='gps' udp='1' port='" +
                                std::to_string(gps1) +
                                "'/>"
                                "<Source type='gps' udp='yes' port='" +
                                std::to_string(gps2) +
                                "' filter_prefix='GP~'/>"
                                "<Source type='rudder' udp='1' port='" +
                                std::to_string(rudder) +
                                "'/>"
                                "<Source type='sounder' udp='true' port='" +
                                std::to_string(sounder) +
                                "' offset='0 0 0.5' filter_prefix='SD'/>"
                                "<Source port='9'/>"
                                "</Object>");
    EXPECT_EQ(3, v->getAnchorOffset()[0]);
    EXPECT_EQ(5, v->getAnchorOffset()[2]);
    const Vessel::DataSource* gps = v->getSource("gps");
    ASSERT_NE(nullptr, gps);
    EXPECT_EQ(gps2, gps->port) << "the second gps counts";
    ASSERT_NE(nullptr, gps->source);
    // The tilde at the end of GP~ turns the prefix into an excluding filter: sentences of talker
    // GP are dropped and others pass. SD on the sounder has no tilde and lets its own talker
    // through.
    EXPECT_EQ(NmeaSource::FILTER_EXCLUDE, gps->source->getFilterType());
    EXPECT_FALSE(v->isCmgFromWake());
    ASSERT_NE(nullptr, v->getSource("rudder"));
    EXPECT_FLOAT_EQ(-20, v->getSource("rudder")->offset[1]) << "a rudder without offset sits at the stern";
    EXPECT_FLOAT_EQ(0.5f, v->getSource("sounder")->offset[2]);
    EXPECT_NE(nullptr, v->getPredictor());
    // The sources are reachable below the vessel.
    DottedAddress* node = v->getAddress();
    ASSERT_NE(nullptr, node);
    EXPECT_EQ(v->getSource("sounder")->source, node->findItem("sourceDepthSounder"));
    EXPECT_EQ(gps->source, node->findItem("sourceGPS"));
    EXPECT_EQ(v->getSource("rudder")->source, node->findItem("sourceRudder"));

    // The sounder watches DBS of its talker; the excluded GPS talker moves
    // nothing, another talker does.
    feed(v, sounder, nmeaSentence("$IIDBS,1.0,f,99.0,M,1.0,F") + nmeaSentence("$SDDBS,67.3,f,20.5,M,11.2,F"), 100);
    EXPECT_FLOAT_EQ(20.5f, v->getSounderReading());
    feed(v, gps2, nmeaSentence("$GPGGA,120001,4430.000,N,07015.000,W,1,08,0.9,10.0,M,0,M,,"), 100);
    // The history is made by the first fix that gets through, so a null history shows that the GP
    // fix was dropped.
    EXPECT_EQ(nullptr, v->getVesselHistory());
    // GGA carries a time of day without a date, and ZDA supplies the date. It goes out under
    // talker GN because this source drops GP.
    feed(v, gps2, nmeaSentence("$GNZDA,120000,04,07,2010,00,00"), 100);
    feed(v, gps2, gga("120001"), 100);
    ASSERT_NE(nullptr, v->getVesselHistory());
    EXPECT_EQ(1u, v->getVesselHistory()->getSnapshotCount());
    feed(v, rudder, nmeaSentence("$RARSA,12.5,A,,V"), 100);
    EXPECT_FLOAT_EQ(12.5f, v->getRudderReading());
    ASSERT_NE(nullptr, v->getLastSnapshot()->getRudderOrientation());
    // The rudder angle lands in the snapshot the earlier fix made; a rudder sentence adds no
    // snapshot of its own.
    EXPECT_FLOAT_EQ(12.5f, v->getLastSnapshot()->getRudderOrientation()->axis[1]);
    // The depth arrived before there was a snapshot to hold it, and the last snapshot carries it
    // all the same.
    EXPECT_FLOAT_EQ(20.5f, v->getLastSnapshot()->getSounderDepth());
    // Read back at the scene time: the fix's time.
    const double fixTime = v->getVesselHistory()->getStartTime();
    // The shown values come from the history at the time given to Idle, while getRudderReading and
    // getSounderReading give the latest sentence. Idle had scene time 100 until here, so the time
    // has to move to the fix before the shown values can be checked.
    v->Idle(fixTime + 1);
    EXPECT_FLOAT_EQ(12.5f, v->getShownRudderAngle());
    EXPECT_FLOAT_EQ(20.5f, v->getShownDepth());
    // A reading the sensor marks invalid (V) is no reading, as an empty
    // one is none; the next valid one counts again.
    feed(v, rudder, nmeaSentence("$RARSA,30.0,V,,V"), 100);
    // NaN stands for no reading. It compares unequal to everything, itself included, so it has to
    // be tested with isnan.
    EXPECT_TRUE(std::isnan(v->getRudderReading())) << v->getRudderReading();
    // An invalid reading clears the current value but leaves the recorded one: the snapshot still
    // holds the 12.5 of the last valid sentence.
    EXPECT_FLOAT_EQ(12.5f, v->getLastSnapshot()->getRudderOrientation()->axis[1]);
    feed(v, rudder, nmeaSentence("$RARSA,,A,,V"), 100);
    EXPECT_TRUE(std::isnan(v->getRudderReading())) << v->getRudderReading();
    feed(v, rudder, nmeaSentence("$RARSA,30.0,V,,V") + nmeaSentence("$RARSA,-5.0,A,,V"), 100);
    EXPECT_FLOAT_EQ(-5.0f, v->getRudderReading());
    EXPECT_FLOAT_EQ(-5.0f, v->getLastSnapshot()->getRudderOrientation()->axis[1]);
    // A status is its own sentence's: a reading without a status field
    // after an invalid one in the same poll is read.
    feed(v, rudder, nmeaSentence("$RARSA,30.0,V,,V") + nmeaSentence("$RARSA,7.5"), 100);
    EXPECT_FLOAT_EQ(7.5f, v->getRudderReading());
    EXPECT_FLOAT_EQ(7.5f, v->getLastSnapshot()->getRudderOrientation()->axis[1]);
    // An invalid reading after a valid one in the same poll is none.
    feed(v, rudder, nmeaSentence("$RARSA,8.0,A,,V") + nmeaSentence("$RARSA,31.0,V,,V"), 100);
    EXPECT_TRUE(std::isnan(v->getRudderReading())) << v->getRudderReading();
    // The last sentence of a poll decides. The valid 8.0 before it does not reach the snapshot
    // either, which keeps the 7.5 of the poll before.
    EXPECT_FLOAT_EQ(7.5f, v->getLastSnapshot()->getRudderOrientation()->axis[1]);
}

TEST_F(VesselTest, FixesAreRecordedWithTheirCourseAndSpeed)
{
    const int port = freeLoopbackUdpPorts(1)[0];
    Vessel* v = loadXml<Vessel>("<Object type='Vessel' label='boat'><Source type='gps' udp='1' port='" +
                                std::to_string(port) + "'/></Object>");
    boost::filesystem::path dump = folder / "dump.txt";
    // The log is opened before the first fix so that the first snapshot is in it.
    ASSERT_EQ(TCL_OK, tell(v, {"dumplog", dump.string().c_str()}));
    // Before any sentence nothing is recorded.
    v->Idle(0);
    EXPECT_EQ(nullptr, v->getVesselHistory());
    feed(v, port, nmeaSentence("$GNZDA,120000,04,07,2010,00,00"), 0);
    // Speeds of 3, 0 and 2 m/s record 3, 3 and 2: a single zero while
    // under way is a dropout.
    const double speeds[3] = {3, 0, 2};
    // The speed goes before the fix in the same datagram. The fixes are one second apart, at
    // 120001, 120002 and 120003, so t0 + i below falls exactly on sample i and no interpolation
    // blurs the values. The time is built from a single digit, which holds for up to nine fixes.
    for (int i = 0; i < 3; ++i) feed(v, port, vtg(90, speeds[i]) + gga("12000" + std::to_string(i + 1)), 0);
    VesselHistory* h = v->getVesselHistory();
    ASSERT_NE(nullptr, h);
    EXPECT_EQ(3u, h->getSnapshotCount());
    const double t0 = h->getStartTime();
    float course, speed;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(h->getInterpolatedCourseAndSpeed(t0 + i, course, speed));
        // The second fix was sent with speed 0 and must read 3, the speed before it.
        EXPECT_NEAR(i == 1 ? 3.0 : speeds[i], speed, 1e-4) << i;
        EXPECT_NEAR(90, course, 1e-4);
    }
    // Without a heading the course is the recorded heading.
    EXPECT_DOUBLE_EQ(90, v->getLastSnapshot()->orientation.axis[1]);
    // A heading is recorded as such; the course goes to the course made
    // good only.
    feed(v, port, nmeaSentence("$HEHDT,45.0,T") + vtg(80, 2) + gga("120004"), 0);
    EXPECT_DOUBLE_EQ(45, v->getLastSnapshot()->orientation.axis[1]);
    EXPECT_FLOAT_EQ(80, v->getLastSnapshot()->getCourse());
    // The same fix again, in a cycle without sentences, records nothing.
    v->Idle(0);
    // Four fixes were sent, 120001 to 120004, and the idle cycle in between adds none.
    EXPECT_EQ(4u, h->getSnapshotCount());

    // The dump log: a snapshot is written when the next fix completes it.
    std::string log = readFile(dump);
    std::istringstream lines(log);
    std::string header, first;
    std::getline(lines, header);
    EXPECT_EQ(0u, header.find("time          cog       sog"));
    int written = 0;
    // The header has been taken off, so this counts the records. Four fixes are recorded by now
    // and the fourth still waits for its successor, which leaves three lines.
    for (std::string line; std::getline(lines, line);) ++written;
    EXPECT_EQ(3, written) << log;
    EXPECT_NE(std::string::npos, log.find(formatC("%13.2f  90.000   3.000", t0))) << log;
    // A dash ends the log.
    ASSERT_EQ(TCL_OK, tell(v, {"dumplog", "-"}));
    // Appending: a new header, then records.
    ASSERT_EQ(TCL_OK, tell(v, {"dumplog", dump.string().c_str()}));
    EXPECT_EQ(0u, readFile(dump).find(log));
    // The file grew by one header and its line end, the 1 that getline stripped. The fourth
    // snapshot, still waiting when the log was closed, is written neither by closing nor by
    // opening again.
    EXPECT_EQ(log.size() + header.size() + 1, readFile(dump).size());

    // Speeds 0.8 then 0: 0.8, then 0 (slow enough to stop).
    feed(v, port, vtg(90, 0.8) + gga("120005"), 0);
    feed(v, port, vtg(90, 0) + gga("120006"), 0);
    EXPECT_FLOAT_EQ(0, v->getLastSnapshot()->getSpeed());
}

// A single zero speed while under way (over 1 m/s) is taken for a
// dropout and passed over; a second zero in a row is the speed, so a
// vessel that stops shows 0. Each reading counts once, whether it comes
// before its fix or after it.
TEST_F(VesselTest, AZeroSpeedWhileUnderWayIsPassedOverOnceOnly)
{
    // Entry i of recorded is what fix i must hold after entry i of speeds was sent. In the case of
    // a zero between two runs, the first 0 is passed over and 3 stays; 2 is taken; the next 0 is
    // passed over and 2 stays; the 0 after it is the second in a row and counts; 4 is taken.
    const struct {
        const char* name;
        std::vector<double> speeds;
        std::vector<double> recorded;
        bool speedAfterFix;
    } cases[] = {
        {"one zero", {3, 0, 2}, {3, 3, 2}, false},
        {"the vessel stops", {3, 0, 0, 0}, {3, 3, 0, 0}, false},
        {"a zero between two runs", {3, 0, 2, 0, 0, 4}, {3, 3, 2, 2, 0, 4}, false},
        {"slow enough to stop", {0.8, 0}, {0.8, 0}, false},
        {"speeds after their fixes", {3, 0, 0, 2}, {3, 3, 0, 2}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int port = freeLoopbackUdpPorts(1)[0];
        // A new vessel for each case starts with an empty history and no zero already passed over,
        // so the cases do not depend on their order.
        Vessel* v = loadXml<Vessel>("<Object type='Vessel' label='boat'><Source type='gps' udp='1' port='" +
                                    std::to_string(port) + "'/></Object>");
        feed(v, port, nmeaSentence("$GNZDA,120000,04,07,2010,00,00"), 0);
        for (std::size_t i = 0; i < c.speeds.size(); ++i) {
            const std::string fix = gga("12000" + std::to_string(i + 1));
            const std::string speed = vtg(90, c.speeds[i]);
            // With the speed after the fix, the sentence has to reach the snapshot already made by
            // the fix before it in the datagram, and a zero must still be counted once and not
            // once per fix and once per speed.
            feed(v, port, c.speedAfterFix ? fix + speed : speed + fix, 0);
        }
        VesselHistory* h = v->getVesselHistory();
        ASSERT_NE(nullptr, h);
        // Passing over a zero replaces the speed only; the fix itself is still recorded, so there
        // are as many snapshots as speeds.
        ASSERT_EQ(c.speeds.size(), h->getSnapshotCount());
        const double t0 = h->getStartTime();
        for (std::size_t i = 0; i < c.recorded.size(); ++i) {
            float course, speed;
            ASSERT_TRUE(h->getInterpolatedCourseAndSpeed(t0 + i, course, speed));
            EXPECT_NEAR(c.recorded[i], speed, 1e-4) << "fix " << i;
        }
    }
}

// A new input file starts a new history on its first fix, with the
// file's own times: a log replayed again gives the same samples again,
// not fixes held at the end of the last run.
TEST_F(VesselTest, AnInputFileGivenAgainReplaysWithItsOwnTimes)
{
    std::string log = nmeaSentence("$GPZDA,120000,04,07,2010,00,00");
    for (int i = 0; i < 10; ++i) {
        char lat[24];
        // The decimals of the minutes need their leading zeros: i = 1 gives 4430.010, where an
        // unpadded 10 would read as a tenth of a minute. The latitudes run from 4430.000 to
        // 4430.090, so no two samples have the same position.
        std::snprintf(lat, sizeof lat, "4430.%03d,N", 10 * i);
        log += gga("12000" + std::to_string(i), lat);
    }
    folder.write("track.nmea", log);
    const std::string file = (folder.path() / "track.nmea").string();
    Vessel* v = loadXml<Vessel>("<Object type='Vessel' label='boat'><Source type='gps' filename='track.nmea'/></Object>");
    // Lists the time and the northward position of the samples in track order by walking the
    // linked nodes. The cast relies on the payloads being PoseSnapshotNode, which holds for a
    // track made of fixes. Without a history the list is empty.
    auto samples = [&v]() {
        std::vector<std::pair<double, double>> taken;
        VesselHistory* h = v->getVesselHistory();
        if (!h) return taken;
        for (TimeSequence::TimeSequenceNode* n = h->getHead(); n; n = n->next)
            taken.emplace_back(n->time, static_cast<const PoseSnapshotNode*>(n->payload)->position[1]);
        return taken;
    };
    // Twice as many cycles as there are fixes, so the file is read to its end and the idle cycles
    // after it are shown to add nothing.
    for (int i = 0; i < 20; ++i) v->Idle(0);
    const std::vector<std::pair<double, double>> first = samples();
    ASSERT_EQ(10u, first.size());
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        ASSERT_EQ(TCL_OK, tell(v, {"infile", "gps", file.c_str()})) << answer;
        // The old history is dropped at once, and the new one appears only with a fix read in a
        // later Idle. Without this check, samples left from the last run could pass for a good
        // replay.
        EXPECT_EQ(nullptr, v->getVesselHistory());
        for (int i = 0; i < 20; ++i) v->Idle(0);
        // The pairs are compared exactly. The same text must give the same times and positions,
        // down to the last bit.
        EXPECT_EQ(first, samples());
    }
}

TEST_F(VesselTest, AReplayFileIsPrimedAndAPreloadedOneReadWhole)
{
    std::string log;
    log += nmeaSentence("$GPZDA,120000,04,07,2010,00,00");
    // Eighty fixes one second apart, from 120001 to 120120, each with a speed before it. The
    // latitude climbs one minute per fix and falls back to 4400 at i = 60, so checks for northward
    // movement must stay within the first sixty seconds.
    for (int i = 0; i < 80; ++i) {
        char time[16];
        std::snprintf(time, sizeof time, "12%02d%02d", (i + 1) / 60, (i + 1) % 60);
        char lat[24];
        std::snprintf(lat, sizeof lat, "44%02d.000,N", i % 60);
        log += vtg(0, 2) + gga(time, lat);
    }
    folder.write("track.nmea", log);
    Vessel* replay = loadXml<Vessel>("<Object type='Vessel' label='replay'><Source type='gps' filename='track.nmea'/></Object>");
    // Fifty lines were read while loading: the vessel stands at the fix
    // they gave.
    EXPECT_NE(kyrx::Point<double>(0, 0, 0), position(replay));
    ASSERT_NE(nullptr, replay->getSource("gps")->source);
    // The file has 161 lines, so most of it is still to be read and the source stays connected.
    EXPECT_TRUE(replay->getSource("gps")->source->isConnected());

    // Forgets the calls recorded while the first vessel loaded, so that the gps file entry below
    // can only come from the second one.
    clearCalls();
    Vessel* preloaded = loadXml<Vessel>(
        "<Object type='Vessel' label='preloaded'><Source type='gps' filename='track.nmea' preload='1'/></Object>");
    EXPECT_NE(std::string::npos, calls().find("gps file")) << calls();
    ASSERT_NE(nullptr, preloaded->getVesselHistory());
    EXPECT_EQ(80u, preloaded->getVesselHistory()->getSnapshotCount()) << "every fix of the file";
    // Preloading reads to the end of the file and leaves the source disconnected.
    EXPECT_FALSE(preloaded->getSource("gps")->source->isConnected());
    // Idle does not poll it; the vessel moves along its track.
    const double t0 = preloaded->getVesselHistory()->getStartTime();
    preloaded->Idle(t0 + 30);
    kyrx::Point<double> p30 = position(preloaded);
    preloaded->Idle(t0 + 50);
    // Samples 30 and 50 lie at 4430 and 4450, both before the latitude falls back.
    EXPECT_GT(position(preloaded)[1], p30[1]) << "northwards along the preloaded track";
    EXPECT_EQ(80u, preloaded->getVesselHistory()->getSnapshotCount());
    float course, speed;
    ASSERT_TRUE(preloaded->getVesselHistory()->getInterpolatedCourseAndSpeed(t0 + 30, course, speed));
    EXPECT_NEAR(2, speed, 1e-4);
}

// A source of a type the vessel does not know, and a file source holding no
// NMEA sentences, say so; the vessel loads and its other sources feed it.
TEST_F(VesselTest, SourcesThatCannotFeedTheVesselSaySo)
{
    folder.write("notes.txt", "depth log, written by hand\n12.5 m at noon\n");
    folder.write("empty.nmea", "");
    folder.write("depth.nmea", nmeaSentence("$SDDBS,67.3,f,20.5,M,11.2,F"));
    // The complaints are made while the vessel loads, so the catcher has to exist first.
    ReportCatcher messages;
    // One source per kind of trouble: an unknown type on a good file, a file of plain text, an
    // empty preloaded file and a port that is no number. The sounder between them is in order and
    // shows that the others do not stop it.
    Vessel* v = loadXml<Vessel>("<Object type='Vessel' label='boat'>"
                                "<Source type='radar' filename='depth.nmea'/>"
                                "<Source type='rudder' filename='notes.txt'/>"
                                "<Source type='ais' filename='empty.nmea' preload='1'/>"
                                "<Source type='sounder' filename='depth.nmea'/>"
                                "<Source type='gps' port='telnet'/>"
                                "</Object>");
    ASSERT_NE(nullptr, v);
    EXPECT_EQ(1, messages.count("Source port \"telnet\" of boat is not a port number")) << messages.all();
    EXPECT_EQ(1, messages.count("Source type \"radar\" of boat is not one of gps, ais, rudder and sounder"))
        << messages.all();
    EXPECT_EQ(1, messages.count("notes.txt holds no NMEA sentences")) << messages.all();
    EXPECT_EQ(1, messages.count("empty.nmea holds no NMEA sentences")) << messages.all();
    // The radar and the sounder name the same good file; the radar is refused for its type, not
    // for its file.
    EXPECT_EQ(0, messages.count("depth.nmea holds no")) << messages.all();
    // There is no Idle call in this test: the depth comes from the lines read while loading.
    EXPECT_FLOAT_EQ(20.5f, v->getSounderReading());
    // A file without sentences is reported, but its source object stays.
    EXPECT_NE(nullptr, v->getSource("rudder")->source);
}

// A replayed track keeps every fix of its file, those of the lines read
// while it was primed among them; saved and loaded back, the vessel has the
// whole track at once, and replaying its file again adds no fix twice.
TEST_F(VesselTest, AReplayedTrackSavedAndLoadedBackKeepsEveryFix)
{
    std::string log = nmeaSentence("$GPZDA,120000,04,07,2010,00,00");
    // Enough fixes to outlast the fifty lines read while loading. Those give 24 fixes, and the
    // other 97 have to come from idle cycles, so both ways into the track are covered.
    const int fixes = 121;
    for (int i = 1; i <= fixes; ++i) {
        char time[16], lat[24];
        std::snprintf(time, sizeof time, "12%02d%02d", i / 60, i % 60);
        std::snprintf(lat, sizeof lat, "4430.%03d,N", 5 * i);
        log += vtg(0, 2) + gga(time, lat);
    }
    folder.write("track.nmea", log);
    auto replayed = [](Vessel* v) {
        // The file holds 243 sentences, the ZDA and 121 pairs. With 252 cycles the end is reached
        // even if a cycle reads a single sentence.
        for (int i = 0; i < 2 * fixes + 10; ++i) v->Idle(0);
        return v->getHistory() ? v->getHistory()->size() : 0u;
    };
    Vessel* first = loadXml<Vessel>("<Object type='Vessel' label='boat'><Source type='gps' filename='track.nmea'/></Object>");
    EXPECT_EQ(static_cast<std::size_t>(fixes), replayed(first));

    const boost::filesystem::path saved = folder.path() / "saved.kyx";
    std::FILE* out = std::fopen(saved.string().c_str(), "w");
    ASSERT_NE(nullptr, out);
    first->SaveXML(out, folder.path());
    // Closing flushes the text; reading the file back before that could miss its end.
    std::fclose(out);
    const std::string text = readFile(saved);
    std::size_t positions = 0;
    // Each sample is saved as one Position element, so their number is the number of fixes saved.
    for (std::size_t at = text.find("<Position"); at != std::string::npos; at = text.find("<Position", at + 1)) ++positions;
    EXPECT_EQ(static_cast<std::size_t>(fixes), positions);

    Vessel* again = loadXml<Vessel>(text);
    ASSERT_NE(nullptr, again->getHistory());
    // Checked before the first idle cycle, so the samples come from the saved text and the lines
    // primed on top of it added no duplicates.
    EXPECT_EQ(static_cast<std::size_t>(fixes), again->getHistory()->size()) << "the saved track, from the start";
    EXPECT_DOUBLE_EQ(first->getHistory()->getStartTime(), again->getHistory()->getStartTime());
    // The replay passes through fixes the loaded track already has, and the size must stay at 121
    // instead of growing.
    EXPECT_EQ(static_cast<std::size_t>(fixes), replayed(again)) << "its file replayed again";
}

// The track a vessel is loaded with keeps what its samples carry once the
// fixes of its replay file join it: the heights above the terrain of its
// Position children, and samples that placed it without turning it.
TEST_F(VesselTest, ALoadedTrackKeepsItsHeightsAboveTheTerrainWhenFixesJoinIt)
{
    std::string log = nmeaSentence("$GPZDA,120000,04,07,2010,00,00");
    // Eleven lines in all, fewer than the fifty read while loading, so the five fixes have joined
    // the track before the first check without an Idle call.
    for (int i = 1; i <= 5; ++i) log += vtg(0, 2) + gga("12000" + std::to_string(i), "4430.00" + std::to_string(i) + ",N");
    folder.write("fixes.nmea", log);
    Vessel* v = loadXml<Vessel>("<Object type='Vessel' label='boat'>"
                                "<Position position='10 20 0' time='1000' altitude='5' orientation='0 0 90'/>"
                                "<Position position='30 20 0' time='2000' altitude='7' orientation='0 0 90'/>"
                                "<Position position='50 20 0' time='3000' orientation='0 0 90'/>"
                                "<Source type='gps' filename='fixes.nmea'/></Object>");
    ASSERT_NE(nullptr, v->getVesselHistory()) << "the primed lines gave fixes";
    // The loaded samples and the fixes share one track; the vessel does not keep a second one
    // beside it.
    EXPECT_EQ(v->getHistory(), v->getVesselHistory());
    EXPECT_EQ(8u, v->getHistory()->size()) << "three loaded samples and five fixes";
    // The scale returned with a position carries the altitude of the Position child. At 1500,
    // halfway between the first two samples, x is 20 and the scale (5 + 7) / 2 = 6. The sample at
    // 3000 was given no altitude and answers -1.
    struct {
        double time, x, scale;
    } cases[] = {{1000, 10, 5}, {1500, 20, 6}, {2000, 30, 7}, {3000, 50, -1}};
    for (const auto& c : cases) {
        kyrx::Point<double> at;
        OrientationInfo o;
        double scale = 0;
        ASSERT_TRUE(v->getHistory()->getPositionOrientation(c.time, at, o, scale)) << c.time;
        EXPECT_DOUBLE_EQ(c.x, at[0]) << c.time;
        EXPECT_DOUBLE_EQ(c.scale, scale) << c.time;
        // The heading is the third number of the orientation attribute and comes back as axis[1].
        EXPECT_DOUBLE_EQ(90, o.axis[1]) << c.time;
    }

    Vessel* placed = loadXml<Vessel>("<Object type='Vessel' label='placed'/>");
    // Places the vessel at time 500 with a scale of 3 and no orientation. The call at 600 then
    // asks for a vessel history, which has to take this earlier sample over with its scale and its
    // missing orientation.
    placed->SetPosition(1, 2, 0, 500, 3);
    OrientationInfo north;
    placed->SetVesselPositionOrientation(1, 12, 0, north, 600);
    ASSERT_NE(nullptr, placed->getVesselHistory());
    const PoseSnapshotNode* first = static_cast<const PoseSnapshotNode*>(placed->getHistory()->getHead()->payload);
    ASSERT_NE(nullptr, first);
    EXPECT_FALSE(first->oriented) << "a sample that only placed the vessel";
    EXPECT_FLOAT_EQ(3, first->scale);
}

TEST_F(VesselTest, TheCrosstrackErrorFollowsThePath)
{
    Vessel* v = loadXml<Vessel>("<Object type='Vessel' label='boat'/>");
    float ex = -1, ey = -1, eh = 0;
    EXPECT_FALSE(v->calculateTrackLocation(1, 2, 0, ex, ey, eh)) << "without a path";
    // Without a path the call still writes its results: ex was -1 and is now 0.
    EXPECT_EQ(0, ex);
    struct Case {
        std::initializer_list<kyrx::Point<double>> points;
        // Position and heading of the vessel, the inputs of the search.
        float x, y, heading;
        // A vessel before the start is measured to the first point: (3, -4) gives the errors 3 and
        // -4. One past the end, at (0, 150) on a path ending at (0, 100), is not found, and
        // neither is one on a path of a single point.
        bool found;
        // The errors ex and ey run from the nearest point of the path to the vessel; eh is the
        // heading less the bearing of that offset. At (10, 50) beside a northward leg the offset
        // is (10, 0), bearing 90, so heading 0 gives -90 and heading 90 gives 0.
        float ex, ey, eh;
        // The leg found, counted from 0. A leg of no length, between two equal points, is skipped,
        // so the path that starts with one answers 1.
        int segment;
    } cases[] = {
        {{{0, 0, 0}, {0, 100, 0}}, 10, 50, 0, true, 10, 0, -90, 0},
        {{{0, 0, 0}, {0, 100, 0}, {100, 100, 0}}, 50, 90, 0, true, 0, -10, 180, 1},
        {{{0, 0, 0}, {0, 100, 0}}, 3, -4, 10, true, 3, -4, 10 - 143.130102f, 0},
        {{{0, 0, 0}, {0, 0, 0}, {0, 100, 0}}, 10, 50, 90, true, 10, 0, 0, 1},
        {{{0, 0, 0}, {0, 100, 0}}, 0, 150, 0, false, -1, -1, 0, 0},
        {{{0, 0, 0}}, 1, 1, 0, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        DataLines* lines = path(c.points);
        // Setting a path starts the search at its first leg again. The second case leaves the
        // segment at 1, and the third, whose path has one leg, must answer 0.
        v->setCrosstrackPath(lines);
        // The -1 tells results left alone from results set to 0. Past the end of the path both
        // keep -1, while a path of one point sets both to 0.
        ex = ey = -1;
        EXPECT_EQ(c.found, v->calculateTrackLocation(c.x, c.y, c.heading, ex, ey, eh)) << c.x << " " << c.y;
        EXPECT_NEAR(c.ex, ex, 1e-4);
        EXPECT_NEAR(c.ey, ey, 1e-4);
        if (c.found) {
            EXPECT_NEAR(c.eh, eh, 1e-3);
        }
        EXPECT_EQ(c.segment, v->getCrosstrackSegment());
    }
    // The search goes on from the segment it found: a track that passes
    // the same place twice is followed in order.
    DataLines* loop = path({{0, 0, 0}, {0, 100, 0}, {100, 100, 0}, {100, 0, 0}, {5, 0, 0}, {5, 100, 0}});
    v->setCrosstrackPath(loop);
    // One point beside each leg in turn, with two on the first. The last, (6, 50), is 1 from the
    // final leg at x = 5 and 6 from the first leg at x = 0.
    const float track[][2] = {{1, 20}, {1, 90}, {50, 99}, {99, 50}, {50, 1}, {6, 50}};
    const int segments[] = {0, 0, 1, 2, 3, 4};
    for (int i = 0; i < 6; ++i) {
        // The calls must keep this order, since each one starts from the segment the one before it
        // found.
        ASSERT_TRUE(v->calculateTrackLocation(track[i][0], track[i][1], 0, ex, ey, eh)) << i;
        EXPECT_EQ(segments[i], v->getCrosstrackSegment()) << i;
    }
    EXPECT_NEAR(1, ex, 1e-4) << "on the last leg, not the first one it passes again";
    // A path deleted in the scene is no longer followed.
    scene->getRootCollection()->RemoveObject(loop);
    delete loop;
    // The vessel drops the pointer by itself when the lines are deleted; nobody called
    // setCrosstrackPath.
    EXPECT_EQ(nullptr, v->getCrosstrackPath());
    EXPECT_FALSE(v->calculateTrackLocation(1, 1, 0, ex, ey, eh));
}

TEST_F(VesselTest, TclWords)
{
    const int port = freeLoopbackUdpPorts(1)[0];
    Vessel* none = loadXml<Vessel>("<Object type='Vessel' label='plain'/>");
    // Without sources there is no reading to show.
    for (float reading : {none->getShownDepth(), none->getShownRudderAngle(), none->getSounderReading(),
                          none->getRudderReading()})
        EXPECT_TRUE(std::isnan(reading));
    Vessel* v = loadXml<Vessel>("<Object type='Vessel' label='boat'><Source type='gps' udp='1' port='" +
                                std::to_string(port) + "'/><Source type='rudder' udp='1' port='" +
                                std::to_string(port + 1) + "'/></Object>");
    // The speed is 5.5 knots turned into m/s, which vtg turns back, so sog answers 5.50. The
    // latitude of 30.9375 minutes is chosen for the formats: 0.515625 degrees rounds to 44.52, and
    // 0.9375 minutes is 56.25 seconds, shown as 56.
    feed(v, port, vtg(12.5, 5.5 * 0.5144444) + gga("120000", "4430.9375,N", "07015.000,W"), 0);
    // The degree sign in UTF-8, two bytes.
    const std::string deg = "\xC2\xB0";
    struct Case {
        Vessel* vessel;
        std::initializer_list<const char*> words;
        int code;
        std::string answer;
    } cases[] = {
        {none, {"getGPSinfo", "latitude"}, TCL_ERROR, none->getAddress()->getAddress() + " is not connected to a GPS source"},
        // A vessel never given a predictor, a current or a path answers the defaults.
        {none, {"predictor"}, TCL_OK, "1"},
        {none, {"current", "direction"}, TCL_OK, "0.000000"},
        {none, {"current", "strength"}, TCL_OK, "0.000000 in knots (0.000000 in m/s)"},
        {none, {"crosstrack", "show"}, TCL_OK, "0"},
        {none, {"crosstrack", "path"}, TCL_OK, "<none>"},
        {none, {"dumplog", "-"}, TCL_OK, ""},
        {v, {"getGPSinfo"}, TCL_ERROR, "usage: getGPSinfo {longitude | latitude | heading | altitude | cog | sog} [dms | dmh | dd]"},
        {v, {"getGPSinfo", "latitude"}, TCL_OK, "44.52"},
        {v, {"getGPSinfo", "latitude", "dms"}, TCL_OK, "44" + deg + "30'56\""},
        {v, {"getGPSinfo", "latitude", "dmh"}, TCL_OK, "44" + deg + "30.9'"},
        {v, {"getGPSinfo", "longitude", "dd"}, TCL_OK, "-70.250000"},
        {v, {"getGPSinfo", "longitude", "dms"}, TCL_OK, "-70" + deg + "15'00\""},
        {v, {"getGPSinfo", "sog"}, TCL_OK, "5.50"},
        {v, {"getGPSinfo", "cog"}, TCL_OK, "12.50"},
        {v, {"getGPSinfo", "altitude"}, TCL_OK, "10.00"},
        {v, {"current", "strength", "2"}, TCL_OK, "2.000000 in knots (1.028880 in m/s)"},
        {v, {"current", "direction", "45"}, TCL_OK, "45.000000"},
        {v, {"current"}, TCL_ERROR, "usage: current {direction | strength} [<val>]"},
        {v, {"predictor", "on"}, TCL_OK, "1"},
        {v, {"predictor", "0"}, TCL_OK, "0"},
        {v, {"predictor", "off"}, TCL_OK, "0"},
        {v, {"predictor"}, TCL_OK, "0"},
        {v, {"predictor", "array", "1"}, TCL_OK, "1"},
        {v, {"lookahead", "15"}, TCL_OK, "10"},
        {v, {"lookahead"}, TCL_OK, "10"},
        {none, {"lookahead", "3"}, TCL_ERROR, "No predictor is available for this vessel to apply a lookahead to."},
        {none, {"predictor", "array"}, TCL_ERROR, "No predictor is available for this vessel."},
        {v, {"logfile", "gps"}, TCL_ERROR, "usage: logfile [gps | ais | rudder | sounder] {<filename> | - | =}"},
        {v, {"logfile", "ais", "x"}, TCL_ERROR, "ais is not a source of boat"},
        {v, {"logfile", "rudder", "="}, TCL_OK, ""},
        {v, {"logfile", "rudder", "-"}, TCL_OK, ""},
        {v, {"infile", "gps"}, TCL_ERROR, "usage: infile [gps | ais | rudder | sounder] {<filename> | -}"},
        {v, {"dumplog"}, TCL_ERROR, "usage: dumplog {<filename> | -}"},
        {v, {"crosstrack"}, TCL_ERROR, "usage: crosstrack {show [0|1] | path [<pathname>]}"},
        {v, {"crosstrack", "show", "1"}, TCL_OK, "1"},
        {v, {"crosstrack", "path"}, TCL_OK, "<none>"},
        {v, {"crosstrack", "path", "plain"}, TCL_ERROR, "plain is not of type DataLines.  Discarding."},
        {v, {"crosstrack", "path"}, TCL_OK, "<none>"},
    };
    for (const Case& c : cases) {
        // The call to tell fills answer, so it must come before the comparison of the text.
        EXPECT_EQ(c.code, tell(c.vessel, c.words)) << *c.words.begin() << " " << answer;
        EXPECT_EQ(c.answer, answer) << *c.words.begin();
    }
    // Made after the loop, because the cases above expect a vessel without a path. The word takes
    // the label and answers the full address of the lines.
    DataLines* lines = path({{0, 0, 0}, {0, 10, 0}});
    EXPECT_EQ(TCL_OK, tell(v, {"crosstrack", "path", "route"}));
    EXPECT_EQ(lines->getAddress()->getAddress(), answer);
    EXPECT_EQ(TCL_OK, tell(v, {"infile", "gps", "-"}));
    EXPECT_EQ(nullptr, v->getVesselHistory()) << "infile starts a new history";
    tell(v, {"list"});
    // Only the start of the list is compared: the vessel's own words in this order, with other
    // words free to follow the last space.
    EXPECT_EQ(0u, answer.find("getGPSinfo predictor lookahead current logfile infile crosstrack truncateTail "));
}

} // namespace
