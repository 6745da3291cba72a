// Vehicles, instruments and platforms: keyword files, Remus records and
// their replay, the wake word and the information lines; the AUV marker's
// file, wake and view coupling.
#include "testsupport/KyTestSupport.h"
#include "testsupport/ReportCatcher.h"

#include "engine/pose/PosableStateInfo.h"
#include "engine/pose/RelationshipManager.h"
#include "engine/pose/RelationshipQueryResult.h"
#include "kyrx/geo/Projection.h"
#include "objects/vehicles/Hugin.h"
#include "objects/vehicles/Vip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>

namespace {

class Vehicles : public KyFixture {
protected:
    // Returns the full path. The stream is a temporary that closes at the end of its statement, so
    // the file is complete before anyone reads it.
    std::string write(const std::string& name, const std::string& text)
    {
        const std::string p = (dir.path / name).string();
        std::ofstream(p) << text;
        return p;
    }
    // An unset variable gives a null pointer, which a std::string can't be made from, hence the
    // empty text.
    std::string info() { return Tcl_GetVar(interp, "info", TCL_GLOBAL_ONLY) ? Tcl_GetVar(interp, "info", TCL_GLOBAL_ONLY) : ""; }
};

TEST(Remus, RecordsConvertOrAreRefused)
{
    // The refused lines lack a field, hold no record at all, have a latitude beyond 90 or a depth
    // that is not a number. Their zeros are only fillers, as the loop compares values for accepted
    // lines alone. In the first row, day 3 gives 259200 s and 10:30:15.5 gives 37815.5 s, together
    // 297015.5.
    struct Case {
        const char* line;
        bool ok;
        double depth, time, latitude, longitude;
    } cases[] = {
        {"12.5, 0, 10:30:15.5, 3, 41.5, -70.7,", true, 12.5, 3 * 86400 + 37815.5, 41.5, -70.7},
        // Hours and minutes with a leading zero are decimal, not octal.
        {"1, 2, 08:09:00, 1, 10, 20,\r\n", true, 1, 86400 + 8 * 3600 + 9 * 60, 10, 20},
        {"12.5, 0, 10:30:15.5, 3, 41.5,", false, 0, 0, 0, 0},
        {"garbage", false, 0, 0, 0, 0},
        {"", false, 0, 0, 0, 0},
        {"1, 2, 10:00:00, 1, 95, 20,", false, 0, 0, 0, 0},
        {"nan, 2, 10:00:00, 1, 5, 20,", false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        double depth = 0, time = 0, latitude = 0, longitude = 0;
        ASSERT_EQ(Vip::parseRemus(c.line, depth, time, latitude, longitude), c.ok) << c.line;
        if (!c.ok) continue;
        EXPECT_DOUBLE_EQ(depth, c.depth) << c.line;
        EXPECT_DOUBLE_EQ(time, c.time) << c.line;
        EXPECT_DOUBLE_EQ(latitude, c.latitude) << c.line;
        EXPECT_DOUBLE_EQ(longitude, c.longitude) << c.line;
    }
}

TEST_F(Vehicles, KeywordFilesSetClassSubclassAndName)
{
    // A class without a sub-class keeps TORPEDO, a number in place of the word gives sub-class 0,
    // and without NAME the label stays "AUV".
    struct Case {
        const char* body;
        int vehicleClass, subclass;
        const char* label;
    } cases[] = {
        {"VEHICLE ABE\nNAME boat\nSPEED 3\n", Vip::VEHICLE, Vip::ABE, "boat"},
        {"PLATFORM\n", Vip::PLATFORM, Vip::TORPEDO, "AUV"},
        {"VEHICLE 7\n", Vip::VEHICLE, 0, "AUV"},
        {"INSTRUMENT MOORING\n", Vip::INSTRUMENT, Vip::MOORING, "AUV"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // The counter gives each case a file of its own, with the header line put before the body.
        const std::string file = write("v" + std::to_string(n++) + ".vip", std::string("BEGIN VIP 1.0\n") + c.body);
        Vip* vip = dynamic_cast<Vip*>(load(file));
        ASSERT_TRUE(vip) << c.body << errors;
        EXPECT_EQ(vip->getVehicleClass(), c.vehicleClass) << c.body;
        EXPECT_EQ(vip->getVehicleSubclass(), c.subclass) << c.body;
        EXPECT_EQ(vip->GetLabel(), c.label) << c.body;
    }
    // An unknown sub-class word is reported once, but the object still loads and keeps its
    // default.
    ReportCatcher messages;
    Vip* vip = dynamic_cast<Vip*>(load(write("bad.vip", "BEGIN VIP 1.0\nVEHICLE FOO\n")));
    ASSERT_TRUE(vip);
    EXPECT_EQ(vip->getVehicleSubclass(), Vip::TORPEDO);
    EXPECT_EQ(messages.count("Invalid keyword FOO"), 1) << messages.all() << errors;

    // An untouched Vip writes its defaults, the class line directly before the quoted name.
    Vip fresh;
    const std::string saved = (dir.path / "saved.vip").string();
    ASSERT_EQ(fresh.SaveAs(saved), 0);
    std::ifstream in(saved);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("VEHICLE TORPEDO\nNAME \"AUV\"\n"), std::string::npos) << text.str();
}

TEST_F(Vehicles, RemusFilesReplayOneRecordACycleAndSkipBadLines)
{
    write("track.txt", "12.5, 0, 10:30:15.5, 3, 41.5, -70.7,\n"
                       "short, line\n"
                       "13, 0, 10:30:17, 3, 41.5001, -70.7,\r\n"
                       "13, 0, 10:30:16, 3, 41.5002, -70.7,\n"
                       "14, 0, 10:30:19, 3, 41.5003, -70.7,\n");
    write("scene.kyx", "<KY><Object type=\"Vip\" label=\"auv\" datafile=\"track.txt\" datatype=\"Remus\"/>"
                       "<Object type=\"Vip\" label=\"lost\" datafile=\"missing.txt\" datatype=\"Remus\"/></KY>");
    ReportCatcher messages;
    // The second object's data file doesn't exist: that costs one message, and the scene still
    // loads.
    ASSERT_TRUE(scene->getRootCollection()->LoadXML(dir.path / "scene.kyx"));
    EXPECT_EQ(messages.count("Vip: error opening datafile: "), 1) << messages.all();
    Vip* vip = dynamic_cast<Vip*>(scene->GetObjectPtr(std::string("auv")));
    ASSERT_TRUE(vip);
    EXPECT_TRUE(vip->isReplaying());
    EXPECT_TRUE(vip->isGeographic());
    // Each cycle takes one line, good or bad, so five cycles use up the file. Only the sixth finds
    // the end and closes the replay.
    for (int i = 0; i < 5; ++i) vip->Idle(0);
    EXPECT_TRUE(vip->isReplaying());
    vip->Idle(0);
    EXPECT_FALSE(vip->isReplaying());
    EXPECT_EQ(messages.count("line 2 is not a navigation record"), 1) << messages.all();
    EXPECT_EQ(messages.count("line 4 goes back in time"), 1) << messages.all();
    // The scene took UTM zone 19 north from the first record.
    const kyrx::Point<double> first = kyrx::geo::UTMProjection(19, true)(41.5, -70.7, 0);
    // The cycles were all given time 0, so this time can only come from the last record: three
    // days and 10:30:19.
    EXPECT_DOUBLE_EQ(vip->GetTickCount(), 3 * 86400 + 37819.0);
    // This is the time of the first record. With the replay over, the vehicle goes back to where
    // it was then, and the depth of 12.5 becomes z -12.5.
    vip->Idle(297015.5);
    const kyrx::Point<double> p = vip->getPosable()->getPosition(PoseMask::CurrentPosition);
    EXPECT_NEAR(p[0], first[0], 0.01);
    EXPECT_NEAR(p[1], first[1], 0.01);
    EXPECT_NEAR(p[2], -12.5, 1e-9);
    // The wake grew with the moves; truncateTail bounds it.
    EXPECT_GT(vip->getTail().getCount(), 0);
    ASSERT_EQ(run("ky tellObject auv truncateTail 1"), TCL_OK) << result;
    EXPECT_EQ(vip->getTail().getLimit(), 1);
    // Without its index the command fails and answers with its usage.
    EXPECT_EQ(run("ky tellObject auv truncateTail"), TCL_ERROR);
    EXPECT_EQ(result, "usage: truncateTail <index>");
}

TEST_F(Vehicles, TheInformationPanelShowsClassAndPosition)
{
    Vip* vip = add<Vip>("probe");
    // x is east, y is north and z is up, so the panel lists 2000 as N, 1000 as E and -35 as a
    // depth of 35.
    vip->SetPosition(1000, 2000, -35);
    // Emptied first, so that the text found below comes from this ShowInfo call.
    run("set info {}");
    vip->ShowInfo(nullptr, 0);
    const std::string text = info();
    EXPECT_NE(text.find("Type:\tVip\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Class:     VEHICLE\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Sub-class: TORPEDO\n"), std::string::npos) << text;
    // The brackets are expected with backslashes, since Tcl would take a bare one for the start of
    // a command.
    EXPECT_NE(text.find("Pos: \\[N\\]      2000.0 m\n"), std::string::npos) << text;
    EXPECT_NE(text.find("     \\[E\\]      1000.0 m\n"), std::string::npos) << text;
    EXPECT_NE(text.find("     \\[Depth\\]    35.0 m\n"), std::string::npos) << text;
    EXPECT_NE(text.find("File: <none>\n"), std::string::npos) << text;
}

TEST_F(Vehicles, TheAuvMarkerReadsItsFileGrowsAWakeAndCouplesTheView)
{
    // The marker has no extension: it is made by name and told its file.
    Hugin* marker = add<Hugin>("auv");
    // The first line of the file is passed over, and the three numbers of the second are x, y and
    // z, with z taken as it stands.
    marker->SetFilename(write("m.txt", "any text\n10 20 -5\n"));
    ASSERT_EQ(marker->Load(), 0);
    kyrx::Point<double> p = marker->getPosable()->getPosition(PoseMask::CurrentPosition);
    EXPECT_EQ(p[0], 10);
    EXPECT_EQ(p[1], 20);
    EXPECT_EQ(p[2], -5);
    marker->SetFilename(write("short.txt", "any text\n1 2\n"));
    // The return value is left unchecked: what counts is that an incomplete position changes
    // nothing.
    marker->Load();
    p = marker->getPosable()->getPosition(PoseMask::CurrentPosition);
    EXPECT_EQ(p[0], 10) << "two numbers leave the marker where it was";
    // Moves grow the wake; the same place twice shortens it by a ring.
    marker->SetPosition(12, 20, -5);
    marker->SetPosition(14, 20, -5);
    const int rings = marker->getTail().getCount();
    EXPECT_GE(rings, 2);
    // Called by hand with the marker unmoved, this gives the wake the same place a second time.
    marker->PoseChanged(marker->getPosable(), PoseMask::X);
    EXPECT_EQ(marker->getTail().getCount(), rings - 1);

    // The toggle returns the new state: true once the lock is made, false once it is removed.
    EXPECT_TRUE(marker->toggleViewLock(window));
    // The query result belongs to the caller, so the pointer deletes it here and again at the
    // reset below.
    std::unique_ptr<RelationshipQueryResult> locks(
        RelationshipManager::instance()->getLocksBetween(marker->getPosable(), window->getPoseInfo()));
    EXPECT_EQ(locks->numResults(), 1);
    EXPECT_FALSE(marker->toggleViewLock(window));
    // The locks are asked for anew, as the first result was taken before the second toggle.
    locks.reset(RelationshipManager::instance()->getLocksBetween(marker->getPosable(), window->getPoseInfo()));
    EXPECT_EQ(locks->numResults(), 0);
}

} // namespace
