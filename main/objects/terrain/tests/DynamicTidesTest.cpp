// Tide grids: their files, tide answers at any time, reloading, the web
// fetch through the interface procedures and bad files.
#include "objects/terrain/DynamicTides.h"

#include "testsupport/ObjectTestSupport.h"

#include "kyrx/XmlDoc.h"
#include "utilities/Report.h"

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// Passed as a time, NaN asks for the tide at the time of the last idle tick.
const double now = std::numeric_limits<double>::quiet_NaN();

// Gives each test a fresh set of small grid and series files, collects all reported messages in
// one string, and loads tide objects from an XML element built out of attributes.
class DynamicTidesTest : public ObjectFixture {
protected:
    void SetUp() override
    {
        ObjectFixture::SetUp();
        // The sink captures this fixture, so the previous one is kept and put back in TearDown
        // before the fixture goes away.
        previous = setReportSink([this](Severity, const std::string& text) { messages += text + "\n"; });
        // 3 columns, 2 rows: the file lists row 1 first; offsets in minutes.
        write("offsets.txt", "30 0 0\n0 0 -60\n");
        // The carriage returns are deliberate: the last number of a line must still read as 0.5.
        write("multipliers.txt", "2 1 1\r\n1 1 0.5\r\n");
        // A series file holds the sample count, the start time, the step in seconds and then the
        // samples. This one covers 1000 to 1000 + 4 * 60 = 1240.
        write("raw.txt", "4 1000 60\n1 2 3 4\n");
        // Covers 900 to 900 + 3 * 120 = 1260, so it reaches past the raw series at both ends.
        write("predicted.txt", "3 900 120 10 20 30\n");
    }
    void TearDown() override
    {
        setReportSink(previous);
        ObjectFixture::TearDown();
    }
    // Loads an element <Object type="DynamicTides" .../> with the attributes.
    DynamicTides* load(const std::string& attributes)
    {
        doc.Parse("<KY><Object type=\"DynamicTides\" label=\"tides\" " + attributes + "/></KY>");
        DynamicTides* t = new DynamicTides;
        Object* answer = t->LoadXML(doc.GetFirstNode("KY").GetFirstNode(), dir, kyrx::netcdf::File());
        // Frees the object of an earlier load, so a pointer from one call must not be used after
        // the next. A refused load leaves nothing held.
        made.reset(answer ? t : nullptr);
        return made.get();
    }
    // A complete, valid set of attributes; tests change what it loads by rewriting the files it
    // names.
    const std::string full = "width=\"3\" height=\"2\" spacing=\"10\" offset_file=\"offsets.txt\" "
                             "multiplier_file=\"multipliers.txt\" raw_file=\"raw.txt\" predicted_file=\"predicted.txt\"";
    kyrx::xml::Doc doc;
    std::unique_ptr<DynamicTides> made;
    std::string messages;
    ReportSink previous;
};

TEST_F(DynamicTidesTest, CellsAnswerTheirSeriesSampleShiftedAndScaled)
{
    DynamicTides* t = load(full);
    ASSERT_TRUE(t) << messages;
    // Puts the grid's origin at (100, 200). With spacing 10, the point (105, 215) falls in column
    // 0, row 1.
    t->SetPosition(100, 200, 0);
    float offset, multiplier;
    // Column comes before row. Row 1 is the first line of the file, so cell (0, 1) reads its first
    // number, 30.
    t->getTimeOffsetAndMultiplier(0, 1, offset, multiplier);
    EXPECT_EQ(offset, 1800.0f) << "30 minutes";
    EXPECT_EQ(multiplier, 2.0f);
    t->getTimeOffsetAndMultiplier(0, 0, offset, multiplier);
    EXPECT_EQ(offset, 0.0f);
    EXPECT_EQ(multiplier, 1.0f);
    t->getTimeOffsetAndMultiplier(2, 0, offset, multiplier);
    EXPECT_EQ(offset, -3600.0f);
    EXPECT_EQ(multiplier, 0.5f);
    t->getTimeOffsetAndMultiplier(3, 0, offset, multiplier);
    EXPECT_EQ(offset, 0.0f);
    EXPECT_EQ(multiplier, 0.0f) << "outside the grid";
    EXPECT_EQ(t->getRaw().end, 1240);
    // Both ends come from the predicted series here, as the raw one, 1000 to 1240, lies inside it.
    EXPECT_EQ(t->GetBoundingBoxPtr()->start, 900);
    EXPECT_EQ(t->GetBoundingBoxPtr()->end, 1260);

    // The cell's offset is subtracted from the time, the sample at or before the result is taken,
    // and the multiplier scales it. In column 0, row 1, time 2800 becomes 2800 - 1800 = 1000,
    // whose sample 1 doubles to 2. The raw series is preferred; the predicted one answers where
    // the raw one has no sample, as at 1240, where (1240 - 900) / 120 rounds down to position 2,
    // the value 30.
    struct Case {
        double x, y, t;
        float tide;
        const char* why;
    } cases[] = {
        {105, 205, 1000, 1, "the raw series' start gives sample 0"},
        {105, 205, 1059, 1, "no interpolation: the sample at or before"},
        {105, 205, 1180, 4, ""},
        {105, 205, 1240, 30, "the raw count is passed: the predicted series"},
        {105, 205, 950, 10, "before the raw series"},
        {105, 205, 1260, 0, "the predicted count is passed too"},
        {105, 205, 1500, 0, "after both"},
        {105, 205, 800, 0, "before both"},
        {95, 195, 1000, 1, "less than a cell west and south is still cell 0"},
        {89, 205, 1000, 0, "a cell or more outside"},
        {105, 215, 2800, 2, "row 1 runs 30 minutes behind at twice the range"},
        {125, 205, 1000 - 3600, 0.5f, "column 2, row 0 runs an hour ahead at half the range"},
        {115, 215, 1100, 2, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(t->getTideOffset(c.x, c.y, c.t), c.tide) << c.x << " " << c.y << " " << c.t << " " << c.why;
    EXPECT_EQ(t->getTideOffset(0, 0, now), 0.0f) << "before the first tick the time is 0";
    t->Idle(1130);
    // (1130 - 1000) / 60 rounds down to position 2, the sample 3.
    EXPECT_EQ(t->getTideOffset(0, 0, now), 3.0f);
    // Here the offset and multiplier are given directly: 1130 - 60 = 1070 falls on position 1, and
    // the sample 2 times 2 is 4.
    EXPECT_EQ(t->getTideOffsetGiven(60, 2, now), 4.0f);
}

TEST_F(DynamicTidesTest, TodaysTimesPickTheirSampleExactly)
{
    // A float holds 1.7e9 seconds only to 128 s: 100 s after the start it
    // would read 128 s, the sample after the right one.
    write("raw.txt", "3 1700000000 60 1 2 3\n");
    DynamicTides* t = load(full);
    ASSERT_TRUE(t);
    // 100 / 60 rounds down to position 1. The sample must hold until the full 120 seconds have
    // passed, so 119.5 still answers 2 and 120 is the first time to answer 3.
    EXPECT_EQ(t->getTideOffsetGiven(0, 1, 1700000100.0), 2.0f);
    EXPECT_EQ(t->getTideOffsetGiven(0, 1, 1700000119.5), 2.0f);
    EXPECT_EQ(t->getTideOffsetGiven(0, 1, 1700000120.0), 3.0f);
}

TEST_F(DynamicTidesTest, TheIdleTickRedrawsWhenTheRawSampleChanges)
{
    DynamicTides* t = load(full);
    ASSERT_TRUE(t);
    EventRecorder changes(globalInputMediator);
    const unsigned changed = Scene3D::objectChangedEvent();
    // The positions are 0, 0, 0, 1, 2 and 2. The first tick counts as a change, so events come at
    // 1000, 1060 and 1130 only.
    for (double time : {1000.0, 1010.0, 1059.0, 1060.0, 1130.0, 1130.0}) t->Idle(time);
    EXPECT_EQ(changes.count(changed), 3);
    // Without a raw series nothing fires, whatever the predicted one holds.
    write("raw.txt", "");
    // With a step of 1 every tick below lands on a different predicted sample, so an event caused
    // by that series would show.
    write("predicted.txt", "3 0 1 1 2 3\n");
    DynamicTides* quiet = load(full);
    ASSERT_TRUE(quiet);
    // Cleared after the load, so that only events from the ticks that follow are counted.
    changes.codes.clear();
    for (double time : {0.0, 1.0, 2.0}) quiet->Idle(time);
    EXPECT_EQ(changes.count(changed), 0);
}

TEST_F(DynamicTidesTest, ConfigAndUpdateReadAndReloadTheSeriesFromThePaths)
{
    DynamicTides* t = load(full);
    ASSERT_TRUE(t);
    // The paths used by update start at default names in the object's directory, not at the files
    // the element named. An update therefore reads other files than the load did.
    EXPECT_EQ(t->getRawPath(), dir / "auto_raw_tides.txt");
    EXPECT_EQ(t->getPredictedPath(), dir / "auto_predicted_tides.txt");
    // Runs one command on the object and answers the Tcl return code and the result text in one
    // string, so "0 2" means TCL_OK with the result 2.
    auto tell = [&](std::vector<const char*> words) {
        // Without this, a command that sets no result would seem to answer with the text of the
        // one before.
        Tcl_ResetResult(interp);
        int code = t->perform(static_cast<int>(words.size()), words.data(), interp);
        return std::to_string(code) + " " + Tcl_GetStringResult(interp);
    };
    EXPECT_EQ(tell({"config", "daysAhead"}), "0 2");
    // A word that is no number is not an error: the setting becomes 0.
    EXPECT_EQ(tell({"config", "daysAhead", "abc"}), "0 0");
    EXPECT_EQ(tell({"config", "daysBack", "5"}), "0 5");
    // A relative name is taken from the object's directory. The path set here is the one "update
    // raw" reads further down.
    EXPECT_EQ(tell({"config", "raw", "x.txt"}), "0 " + (dir / "x.txt").string());
    EXPECT_EQ(tell({"config", "predicted"}), "0 " + (dir / "auto_predicted_tides.txt").string());
    // A missing or unknown setting answers with the usage text and still returns TCL_OK.
    EXPECT_EQ(tell({"config"}), std::string("0 ") + DynamicTides::configUsage);
    EXPECT_EQ(tell({"config", "colour"}), std::string("0 ") + DynamicTides::configUsage);
    EXPECT_EQ(tell({"update", "sideways"}), std::string("0 ") + DynamicTides::updateUsage);
    // Compares only the first 21 characters, the return code and the three leading command names,
    // so whatever follows in the list is left open.
    EXPECT_EQ(tell({"list"}).compare(0, 21, "0 update config hide "), 0) << tell({"list"});

    write("x.txt", "2 5000 10 7 8\n");
    write("auto_predicted_tides.txt", "1 6000 10 9\n");
    EXPECT_EQ(tell({"update", "raw"}), "0 ");
    // (5015 - 5000) / 10 rounds down to position 1, the sample 8.
    EXPECT_EQ(t->getTideOffsetGiven(0, 1, 5015), 8.0f);
    // The new predicted file is already on disk, but "update raw" must not read it. The old series
    // still answers, with (1000 - 900) / 120 giving position 0.
    EXPECT_EQ(t->getTideOffsetGiven(0, 1, 1000), 10.0f) << "the predicted series is kept";
    // Without a further word both series are read again, so the predicted one now starts at 6000.
    EXPECT_EQ(tell({"update"}), "0 ");
    EXPECT_EQ(t->getTideOffsetGiven(0, 1, 6005), 9.0f);
    // The time span follows the reload and covers both series: the start is the raw one's, the end
    // is 6000 + 1 * 10 from the predicted one.
    EXPECT_EQ(t->GetBoundingBoxPtr()->start, 5000);
    EXPECT_EQ(t->GetBoundingBoxPtr()->end, 6010);
    // A file that cannot be opened leaves the series as it was.
    messages.clear();
    boost::filesystem::remove(dir / "x.txt");
    EXPECT_EQ(tell({"update", "raw"}), "0 ");
    EXPECT_EQ(messages, "Could not open " + (dir / "x.txt").string() + "\n");
    EXPECT_EQ(t->getTideOffsetGiven(0, 1, 5015), 8.0f);
}

TEST_F(DynamicTidesTest, TheWebFetchAsksTheInterfaceProceduresWithTheAddressAsOneWord)
{
    // Loaded here rather than through the helper, whose label is fixed. The space and the brackets
    // matter: pasted unquoted into a Tcl script they would split the word and run "tides" as a
    // command.
    doc.Parse("<KY><Object type=\"DynamicTides\" label=\"my [tides]\" " + full + "/></KY>");
    std::unique_ptr<DynamicTides> t(new DynamicTides);
    ASSERT_EQ(t->LoadXML(doc.GetFirstNode("KY").GetFirstNode(), dir, kyrx::netcdf::File()), t.get());
    // The procedures record their arguments as lists, which keeps word boundaries visible. The
    // second one also fails, to show that its error ends up in bgerror and not in the result of
    // perform.
    Tcl_Eval(interp, "proc dtGetRawTides args { lappend ::calls [list raw {*}$args] }\n"
                     "proc dtGetPredictedTides args { lappend ::calls [list predicted {*}$args]; error broken }\n"
                     "proc bgerror m { lappend ::calls [list bgerror $m] }\n");
    clearCalls();
    const char* words[] = {"update", "web"};
    EXPECT_EQ(t->perform(2, words, interp), TCL_OK);
    // Lets Tcl work off its pending events; background errors are delivered to bgerror from there.
    Tcl_Eval(interp, "update");
    std::string address = t->getAddress()->getAddress();
    // The space in the label has become an underscore, and the address ends with the 10 characters
    // of "my_[tides]".
    EXPECT_EQ(address.find("my_[tides]"), address.size() - 10) << address;
    // Built as a Tcl list so that braces and quoting come out just as lappend writes them; a
    // hand-written string would depend on those details.
    Tcl_Obj* expected = Tcl_NewListObj(0, nullptr);
    auto add = [&](std::vector<std::string> words) {
        Tcl_Obj* item = Tcl_NewListObj(0, nullptr);
        for (const auto& w : words) Tcl_ListObjAppendElement(interp, item, Tcl_NewStringObj(w.c_str(), -1));
        Tcl_ListObjAppendElement(interp, expected, item);
    };
    add({"raw", address, "2"});
    add({"predicted", address, "2", "2"});
    add({"bgerror", "broken"});
    // A new Tcl object starts with a reference count of 0; taking one reference here lets the
    // matching decrement free it.
    Tcl_IncrRefCount(expected);
    EXPECT_EQ(calls(), Tcl_GetString(expected));
    Tcl_DecrRefCount(expected);
}

TEST_F(DynamicTidesTest, ShortGarbledAndMissingFilesAreReported)
{
    // In turn a missing width, a width with a trailing letter and a spacing of zero. Each must be
    // refused with one message of its own, as the exact comparison shows.
    EXPECT_EQ(load("height=\"2\" spacing=\"10\" offset_file=\"offsets.txt\" multiplier_file=\"multipliers.txt\""), nullptr);
    EXPECT_EQ(load("width=\"3x\" height=\"2\" spacing=\"10\""), nullptr);
    EXPECT_EQ(load("width=\"3\" height=\"2\" spacing=\"0\""), nullptr);
    EXPECT_EQ(messages, std::string() + "Invalid or missing width, hieght, or spacing field in DynamicTides specification\n"
                                        "Invalid or missing width, hieght, or spacing field in DynamicTides specification\n"
                                        "Invalid or missing width, hieght, or spacing field in DynamicTides specification\n");
    messages.clear();
    EXPECT_EQ(load("width=\"3\" height=\"2\" spacing=\"10\" multiplier_file=\"multipliers.txt\""), nullptr);
    EXPECT_EQ(load("width=\"3\" height=\"2\" spacing=\"10\" offset_file=\"offsets.txt\""), nullptr);
    EXPECT_EQ(messages, "No offset_file given!\nNo multiplier_file given!\n");

    // A grid file with fewer numbers than cells, or a word that is no number,
    // is refused.
    messages.clear();
    write("short.txt", "1 2 3 4 5\n");
    write("garbled.txt", "1 2 3 x 5 6\n");
    // The file none.txt is not written by this test, so it stands for a grid that cannot be
    // opened.
    for (const char* grid : {"short.txt", "garbled.txt", "none.txt"})
        EXPECT_EQ(load(std::string("width=\"3\" height=\"2\" spacing=\"10\" offset_file=\"") + grid +
                       "\" multiplier_file=\"multipliers.txt\""),
                  nullptr)
            << grid;
    EXPECT_NE(messages.find("short.txt holds 5 of the 3 x 2 values of the tide grid"), std::string::npos) << messages;
    EXPECT_NE(messages.find("Line 1 of " + (dir / "garbled.txt").string() +
                            " holds \"x\", which is not a number: the tide grid is not loaded"),
              std::string::npos)
        << messages;
    EXPECT_NE(messages.find("Could not open " + (dir / "none.txt").string()), std::string::npos) << messages;

    // A series holding fewer samples than it announces keeps those it has;
    // one without a count is empty; one without a step answers nothing.
    messages.clear();
    // Announces 100 samples from time 0 with step 1 but holds only 40.
    std::string forty = "100 0 1";
    for (int i = 1; i <= 40; ++i) forty += " " + std::to_string(i);
    write("raw.txt", forty);
    write("predicted.txt", "lots 0 1 1 2 3");
    DynamicTides* t = load(full);
    // Faulty series are reported but do not stop the load, unlike the faulty grids above.
    ASSERT_TRUE(t);
    EXPECT_EQ(t->getRaw().count(), 40);
    // The end follows from the samples held, 0 + 40 * 1, and not from the 100 announced.
    EXPECT_EQ(t->getRaw().end, 40);
    EXPECT_EQ(t->getPredicted().count(), 0);
    EXPECT_NE(messages.find("raw.txt holds 40 of the 100 samples it announces"), std::string::npos) << messages;
    EXPECT_NE(messages.find("predicted.txt does not begin with a sample count"), std::string::npos) << messages;
    // Two samples from time 100 with a step of 0, by which no position can be worked out. The
    // predicted file still lacks a count, so no other series can answer instead.
    write("raw.txt", "2 100 0 5 6");
    t = load(full);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->getTideOffsetGiven(0, 1, 100), 0.0f);
    // The idle tick looks up a raw sample as well, so it too must cope with a step of 0.
    t->Idle(100);
    EXPECT_NE(messages.find("raw.txt has no usable step"), std::string::npos) << messages;
}

} // namespace
