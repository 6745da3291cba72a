// Point data files: reading, writing and reading back, the glyph words,
// the Tcl words, point editing and the attributes pose wrappers read.
#include "objects/data/DataPoints.h"
#include "objects/glyphs/Glyph.h"

#include "engine/pose/TranslatableWrapper.h"
#include "utilities/SmartValue.h"

#include "objects/data/tests/DataTestSupport.h"
#include "testsupport/ReportCatcher.h"

#include <tcl.h>

#include <vector>

namespace {

// Checks point data files by writing short texts, loading them through the object registry and
// comparing what the object, its messages and its saved text say. Each load or save replaces the
// kept output and error text, so a message must be looked up before the next one runs. The Tcl
// tests send words straight to an object through one interpreter that the fixture makes at the
// first call and shares between the calls of a test. Expected values are worked out by hand from
// the numbers in the texts, so a changed column or line there shifts them.
class DataPointsFiles : public DataFiles {
protected:
    // The interpreter exists only in tests that called tell, hence the check before it is deleted.
    void TearDown() override
    {
        if (interp) Tcl_DeleteInterp(interp);
    }
    // The words go in as the whole argument list, so the first one is the command word itself and
    // no object name precedes it. The result is cleared before each call, so that text left by an
    // earlier word cannot pass for the answer to this one.
    int tell(DataPoints& p, std::vector<const char*> words)
    {
        if (!interp) interp = Tcl_CreateInterp();
        Tcl_ResetResult(interp);
        return p.perform(static_cast<int>(words.size()), words.data(), interp);
    }
    // Needs a call of tell first, as the interpreter is null until then.
    std::string result() const { return Tcl_GetStringResult(interp); }
    Tcl_Interp* interp = nullptr;
};

const std::string begin = "BEGIN DATA_POINTS 1.0\n";

TEST_F(DataPointsFiles, AShortBodyKeepsThePointsReadAndHugeCountsAllocateNothingAhead)
{
    // The header promises five records and the body holds three, so the count drops to three and
    // the points already read stay.
    auto p = load<DataPoints>("s.gdp", begin + "N_RECORDS 5\nXYZ\nLOCAL_ORIGIN 0 0 0\n1 2 3\n4 5 6\n7 8 9\n");
    EXPECT_EQ(p->getNumRecords(), 3);
    EXPECT_NE(err.find("Short file.  Truncated number of records to 3"), std::string::npos) << err;
    EXPECT_EQ(p->getPoints(0).size(), 3u);
    EXPECT_EQ(p->getPoints(0)[2], kyrx::Point<double>(7, 8, 9));

    // A count no file of this size could hold is held to what it can.
    int result = -1;
    // The result starts at -1, so the 0 below must come from the load: a short file is reported
    // but still counts as loaded. The data column here reuses column 1, which the position reads
    // too.
    auto huge = load<DataPoints>("h.gdp", begin + "N_RECORDS 2000000000\nXYZ\nDATA COLUMN 1 x\nLOCAL_ORIGIN 0 0 0\n1 2 3\n", &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(huge->getNumRecords(), 1);
    EXPECT_NE(err.find("Short file.  Truncated number of records to 1"), std::string::npos) << err;
}

// A position that is no finite number (nan, inf) leaves out its record with
// its file and line, as one past a float does; the extent, which the view is
// framed on, is that of the rest.
TEST_F(DataPointsFiles, PointsWithoutAFinitePositionAreLeftOutWithTheirLines)
{
    auto p = load<DataPoints>("f.gdp", begin + "N_RECORDS 5\nXYZ\nLOCAL_ORIGIN 100 200 0\n0 0 0\n40 40 -5\n-inf nan 0\n"
                                               "5 inf 0\n7 7 nan\n");
    EXPECT_EQ(p->getNumRecords(), 2);
    const BBox box = p->GetBoundingBox();
    EXPECT_EQ(box.west, 100);
    EXPECT_EQ(box.east, 140);
    EXPECT_EQ(box.south, 200);
    EXPECT_EQ(box.north, 240);
    EXPECT_EQ(box.bottom, -5);
    EXPECT_EQ(box.top, 0);
    // The whole text is compared, so a second message for one record would fail. Record 3 has two
    // bad numbers, -inf and nan, and only the first is named.
    EXPECT_EQ(err, "DataPoints: record 3 of f.gdp, line 7: -inf does not fit a coordinate; the record is left out.\n"
                   "DataPoints: record 4 of f.gdp, line 8: inf does not fit a coordinate; the record is left out.\n"
                   "DataPoints: record 5 of f.gdp, line 9: nan does not fit a coordinate; the record is left out.\n");
}

// A number that no float holds, in any column a point line is read as
// numbers from, leaves out its record with its file and line; the records
// after it, and the running sum of an offset attribute, read as before.
TEST_F(DataPointsFiles, NumbersBeyondAFloatLeaveOutTheirRecordOnly)
{
    struct {
        const char* record;
        const char* message;
    } cases[] = {
        {"1 1 1e39 1 1 1 1 1", "DataPoints: record 2 of f.gdp, line 10: 1e39 does not fit a coordinate; the record is left out."},
        {"1 1 1 1 1 1 1e39 1", "DataPoints: record 2 of f.gdp, line 10: 1e39 does not fit a size; the record is left out."},
        {"1 1 1 -1e39 1 1 1 1", "DataPoints: record 2 of f.gdp, line 10: -1e39 does not fit a colour; the record is left out."},
        {"1 1 1 1 1 1 1 1e400", "DataPoints: record 2 of f.gdp, line 10: 1e400 does not fit a value; the record is left out."},
    };
    for (const auto& c : cases) {
        auto p = load<DataPoints>("f.gdp", begin + "N_RECORDS 3\nGLYPH CUB\nXYZ\nCOLOR RGB_COLUMNS 4 5 6\nSIZE COLUMN 7 1\n"
                                                   "DATA COLUMN 8 depth AS_OFFSET\nLOCAL_ORIGIN 0 0 0\n0 0 0 1 0 0 2 10\n" +
                                      c.record + "\n5 5 5 0 1 0 3 20\n");
        // With record 2 gone, the third record moves to index 1, and position, size, colour and
        // attribute must all move together. The offset sum is 10, then 10 + 20 = 30; a 1 taken
        // from a refused record would make it 31.
        ASSERT_EQ(p->getNumRecords(), 2) << c.record << "\n" << err;
        EXPECT_EQ(p->getPoints(0)[1], kyrx::Point<double>(5, 5, 5)) << c.record;
        EXPECT_EQ(p->getSizes(), (std::vector<float>{2, 3})) << c.record;
        EXPECT_EQ(p->getRGB(1)[1], 1.0f) << c.record;
        EXPECT_EQ(p->getDataRepository(0)->store[0].allNumbers(), (std::vector<float>{10, 30})) << c.record;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.record << "\n" << err;
    }
}

TEST_F(DataPointsFiles, TheSharedHeaderIsWrittenAsTheFormatSaysAndReadsBack)
{
    // The values -12.5 and 0.125 are exact in binary, so they can be compared for equality after
    // the trip through text.
    auto p = load<DataPoints>("a.gdp", begin + "N_RECORDS 2\nXYZ\nCOLOR ATTRIBUTE 4\nSIZE CONSTANT 1\n"
                                               "DATA COLUMN 5 depth\nLOCAL_ORIGIN 0 0 0\n1 2 3 7 -12.5\n4 5 6 8 0.125\n");
    ASSERT_EQ(p->getNumRecords(), 2);
    const std::string text = save(*p, "saved.gdp");
    // The writer spells out settings the loaded file left unsaid, such as GLYPH POINT and TEXT
    // NONE, puts the column name in quotes and adds the number of columns. The exact comparison
    // also fixes the order of the header lines.
    EXPECT_EQ(text, "BEGIN DATA_POINTS 1.0\nN_RECORDS 2\nGLYPH POINT\nDROP_LINE FRAGILE\nSHOW_POINT OFF\n"
                    "XYZ\nCOLOR ATTRIBUTE 4\nSIZE CONSTANT 1\nTEXT NONE\nDATA COLUMN 5 \"depth\" AS_NUMBER\n"
                    "N_COLUMNS 5\nLOCAL_ORIGIN 0.000000 0.000000 0.000000\n1 2 3 7 -12.5\n4 5 6 8 0.125\n");
    auto back = load<DataPoints>("saved.gdp", text);
    EXPECT_EQ(back->getColorMode(), p->getColorMode());
    EXPECT_EQ(back->getSizeMode(), 4);
    // Slots count from 0 while the file counts columns from 1, so column 4 is slot 3.
    EXPECT_EQ(back->getColumnSlot(GeoData::SlotValue), 3);
    EXPECT_EQ(back->getValues(), p->getValues());
    EXPECT_EQ(back->getDataRepository(0)->store[0].allNumbers(), (std::vector<float>{-12.5f, 0.125f}));
    // Saving what was read back must give the same text again, so repeated saves do not drift.
    EXPECT_EQ(save(*back, "again.gdp"), text);
}

TEST_F(DataPointsFiles, EveryKindOfColumnReadsBackFromWhatIsWritten)
{
    // The twelve columns are each claimed by one header line: 1 to 3 position, 4 glyph, 5 to 7
    // colour, 8 and 9 size, 10 text, 11 and 12 data. Two texts hold a blank and need their double
    // quotes to stay one column.
    auto p = load<DataPoints>("r.gdp", begin + "N_RECORDS 2\nGLYPH COLUMN 4\nXYZ\nCOLOR RGB_COLUMNS 5 6 7\n"
                                               "SIZE COLUMNS XCK 8 9 2.5\nTEXT COLUMN 10\nDATA COLUMN 11 when\n"
                                               "DATA COLUMN 12 name AS_STRING\nLOCAL_ORIGIN 10 20 30\n"
                                               "1 2 3 CON 1 0 0 3 0.5 \"north buoy\" 1262304000.5 \"a b\"\n"
                                               "0.1 0.2 0.3 USP 0.2 0.4 0.6 4 2 south 1262304010.25 c\n");
    ASSERT_EQ(p->getNumRecords(), 2);
    EXPECT_EQ(p->getPointGlyph(0), DataPoints::convertGlyphCode(DataPoints::Pw::Con));
    EXPECT_EQ(p->getPointGlyph(1), DataPoints::baseGlyph(8));
    const std::string text = save(*p, "saved.gdp");
    EXPECT_NE(text.find("GLYPH COLUMN 4\n"), std::string::npos) << text;
    EXPECT_NE(text.find("COLOR RGB_COLUMNS 5 6 7\nSIZE COLUMNS XCK 8 9 2.5\nTEXT COLUMN 10\n"
                        "DATA COLUMN 11 \"when\" AS_NUMBER\nDATA COLUMN 12 \"name\" AS_STRING\nN_COLUMNS 12\n"),
              std::string::npos)
        << text;
    auto back = load<DataPoints>("saved.gdp", text);
    ASSERT_EQ(back->getNumRecords(), 2);
    for (int i = 0; i < 2; ++i) {
        // Equality is exact even for 0.1 or 0.6, which have no exact binary form, so the writer
        // has to print enough digits to give the same number back.
        EXPECT_EQ(back->getPoints(0)[i], p->getPoints(0)[i]);
        EXPECT_EQ(back->getPointGlyph(i), p->getPointGlyph(i));
        for (int c = 0; c < 3; ++c) EXPECT_EQ(back->getRGB(i)[c], p->getRGB(i)[c]);
        EXPECT_EQ(back->getSizes()[i], p->getSizes()[i]);
        EXPECT_EQ(back->getTexts()[i], p->getTexts()[i]);
        // Times of seconds since 1970 keep every digit a float holds.
        EXPECT_EQ(back->getDataRepository(0)->store[0].number(i), p->getDataRepository(0)->store[0].number(i));
        EXPECT_EQ(back->getDataRepository(1)->store[0].text(i), p->getDataRepository(1)->store[0].text(i));
    }
    EXPECT_EQ(back->getTexts()[0], "north buoy");
    EXPECT_EQ(back->GetPosition(), kyrx::Point<double>(10, 20, 30));

    // A text the reader could not read back makes the save fail, and the
    // file already there stays as it was.
    auto quoted = load<DataPoints>("q.gdp", begin + "N_RECORDS 1\nXYZ\nTEXT COLUMN 4\nLOCAL_ORIGIN 0 0 0\n1 2 3 'x'\n");
    // The text is set in memory because the double quotes inside it are what the writer has to
    // refuse; the file itself holds a plain x.
    quoted->SetText(0, "say \"hi\"");
    int result = 0;
    save(*quoted, "q.gdp", &result);
    EXPECT_EQ(result, 1);
    EXPECT_NE(err.find("holds a double quote"), std::string::npos) << err;
}

TEST_F(DataPointsFiles, GlyphWordsSelectTheirShapes)
{
    // The code counts shapes from CON as 0, and the last member is the header line a save writes.
    // Long words such as SPHERE are accepted but come out in their three-letter form. Words in a
    // file must be upper case, so sph is refused and falls back to a point.
    struct {
        const char* word;
        int code;
        bool message;
        const char* written;
    } cases[] = {
        {"SPHERE", 5, false, "GLYPH SPH"},
        {"CONE", 0, false, "GLYPH CON"},
        {"CYLINDER", 2, false, "GLYPH CYL"},
        {"UCU", 6, false, "GLYPH UCU"},
        {"POINT", DataPoints::PlainPoint, false, "GLYPH POINT"},
        {"sph", DataPoints::PlainPoint, true, "GLYPH POINT"},
        {"BOX", DataPoints::PlainPoint, true, "GLYPH POINT"},
    };
    for (const auto& c : cases) {
        auto p = load<DataPoints>("g.gdp", begin + "N_RECORDS 1\nGLYPH " + c.word + "\nXYZ\nLOCAL_ORIGIN 0 0 0\n1 2 3\n");
        EXPECT_EQ(p->getGlyphCode(), c.code) << c.word;
        // Comparing the search with the flag checks both ways: a bad word must be reported and a
        // good one must not be.
        EXPECT_EQ(err.find(std::string("Invalid glyph identifier ") + c.word +
                           ".  Expecting POINT, CON, CUB, CYL, DIA, INV, or SPH.\nDefaulting to POINT") != std::string::npos,
                  c.message)
            << c.word << err;
        EXPECT_NE(save(*p, "g2.gdp").find(std::string(c.written) + "\n"), std::string::npos) << c.word;
    }
    // A bad word in the glyph column is reported once and drawn as a point.
    auto p = load<DataPoints>("c.gdp", begin + "N_RECORDS 3\nGLYPH COLUMN 4\nXYZ\nLOCAL_ORIGIN 0 0 0\n"
                                               "0 0 0 BOX\n0 0 0 BOX\n0 0 0 DIA\n");
    // A plain point has no glyph shape, so the bad word yields null.
    EXPECT_EQ(p->getPointGlyph(0), nullptr);
    EXPECT_EQ(p->getPointGlyph(2), DataPoints::baseGlyph(3));
    // The first and last finds agree when the message occurs once, but also when it is missing;
    // the next check rules that out.
    EXPECT_EQ(err.find("Invalid glyph identifier BOX"), err.rfind("Invalid glyph identifier BOX")) << err;
    EXPECT_NE(err.find("Invalid glyph identifier BOX"), std::string::npos) << err;
    // Null does not convert back to a point: it gives the code of CUB.
    EXPECT_EQ(DataPoints::convertGlyphToCode(nullptr), DataPoints::Pw::Cub);
}

TEST_F(DataPointsFiles, TclWordsRefuseWhatTheObjectCannotTake)
{
    auto loaded = load<DataPoints>("t.gdp", begin + "N_RECORDS 2\nXYZ\nCOLOR CODE 4\nLOCAL_ORIGIN 0 0 0\n1 2 3 R\n4 5 6 G\n");
    // An object that already has points refuses init, whatever the count.
    EXPECT_EQ(tell(*loaded, {"init", "3"}), TCL_ERROR);
    // Two points take the indexes 0 and 1, so 2 is the first one past the end. The calls after it
    // try a negative index and a missing coordinate before one that is complete.
    EXPECT_EQ(tell(*loaded, {"position", "2", "1", "2", "3"}), TCL_ERROR);
    EXPECT_EQ(tell(*loaded, {"position", "-1", "0", "0", "0"}), TCL_ERROR);
    EXPECT_EQ(tell(*loaded, {"position", "1", "9", "8"}), TCL_ERROR);
    EXPECT_EQ(tell(*loaded, {"position", "1", "9", "8", "7"}), TCL_OK);
    EXPECT_EQ(loaded->getPoints(0)[1], kyrx::Point<double>(9, 8, 7));
    // Colours of palette codes are shared: they cannot be set.
    EXPECT_EQ(tell(*loaded, {"color", "0", "1", "1", "1"}), TCL_ERROR);
    // The palette keeps its 0.2 after the refused call; a 1 written into this shared entry would
    // show here.
    EXPECT_FLOAT_EQ(Object::palette[10][1], 0.2f);
    EXPECT_EQ(tell(*loaded, {"size", "0", "3"}), TCL_ERROR);
    EXPECT_EQ(tell(*loaded, {"dropline", "yes"}), TCL_OK);
    EXPECT_EQ(loaded->getDropLineMode(), GeoData::Kw::On);
    EXPECT_EQ(tell(*loaded, {"dropline", "no"}), TCL_OK);
    EXPECT_EQ(loaded->getDropLineMode(), GeoData::Kw::Off);
    EXPECT_EQ(tell(*loaded, {"dropline"}), TCL_ERROR);
    EXPECT_EQ(tell(*loaded, {"showpoint", "on"}), TCL_OK);
    EXPECT_EQ(loaded->getShowPointMode(), GeoData::Kw::On);

    // The refused forms of init come first, since the successful one leaves points behind and a
    // further init is then refused for that reason.
    DataPoints empty;
    EXPECT_EQ(tell(empty, {"init"}), TCL_ERROR);
    EXPECT_EQ(tell(empty, {"init", "0"}), TCL_ERROR);
    EXPECT_EQ(tell(empty, {"init", "3"}), TCL_OK);
    EXPECT_EQ(result(), "");
    EXPECT_EQ(empty.getNumRecords(), 3);
    // The glyph code is an offset from Con, not the keyword value, hence the subtraction.
    EXPECT_EQ(empty.getGlyphCode(), DataPoints::Pw::Usp - DataPoints::Pw::Con);
    EXPECT_FLOAT_EQ(empty.getSizeScale(), 1.0f);
    EXPECT_EQ(empty.getPoints(0)[2], kyrx::Point<double>(0, 0, 0));
    // Points made by init carry colours of their own, so setting one works here, unlike with the
    // palette codes above.
    EXPECT_EQ(tell(empty, {"color", "1", "1", "0", "0"}), TCL_OK);
    EXPECT_FLOAT_EQ(empty.getRGB(1)[0], 1.0f);
    EXPECT_FLOAT_EQ(empty.getRGB(1)[1], 0.0f);
    EXPECT_EQ(tell(empty, {"init", "3"}), TCL_ERROR);
    // The shared words come after the type's.
    EXPECT_EQ(tell(empty, {"trailingSection", "30"}), TCL_OK);
    EXPECT_EQ(result(), "30.000000");
}

TEST_F(DataPointsFiles, InsertedPointsContinueTheirNeighboursAndDeletionKeepsOnePoint)
{
    // Inserting and deleting change the object, so each case loads a new one: x runs 0, 1, 2, the
    // colours are red, green and blue, and the sizes 1, 2 and 3.
    auto make = [this]() {
        return load<DataPoints>("e.gdp", begin + "N_RECORDS 3\nXYZ\nCOLOR RGB_COLUMNS 4 5 6\nSIZE COLUMN 7\n"
                                                 "LOCAL_ORIGIN 0 0 0\n0 0 0 1 0 0 1\n1 0 0 0 1 0 2\n2 0 0 0 0 1 3\n");
    };
    // Before the first point the step between the first two is carried on backwards, 0 - 1 = -1.
    // Between two points the new one lies halfway, at 0.5. Index 5 lies past the end of three
    // points, so 3, 4 and 5 are all added with the last step of 1.
    struct {
        unsigned index;
        std::vector<double> xs;
    } cases[] = {{0, {-1, 0, 1, 2}}, {1, {0, 0.5, 1, 2}}, {5, {0, 1, 2, 3, 4, 5}}};
    for (const auto& c : cases) {
        auto p = make();
        EXPECT_TRUE(p->insertItem(0, c.index, 0));
        ASSERT_EQ(p->getNumRecords(), static_cast<int>(c.xs.size())) << c.index;
        for (std::size_t i = 0; i < c.xs.size(); ++i) EXPECT_EQ(p->getPoints(0)[i][0], c.xs[i]) << c.index << " " << i;
        ASSERT_EQ(p->getSizes().size(), c.xs.size());
        // An inserted point gets size 1 and not a neighbour's. For index 5 the first added point
        // is at 3, hence the minimum.
        EXPECT_FLOAT_EQ(p->getSizes()[std::min<unsigned>(c.index, 3)], 1.0f);
    }
    auto p = make();
    p->insertItem(0, 1, 0);
    // The new point takes the colour of the point after it.
    EXPECT_FLOAT_EQ(p->getRGB(1)[1], 1.0f);
    // The points form a single set, number 0, so set 1 is refused. The deletion then removes x = 0
    // and leaves the inserted 0.5 in front.
    EXPECT_FALSE(p->insertItem(1, 0, 0));
    EXPECT_TRUE(p->deleteItem(0, 0, 0));
    EXPECT_EQ(p->getPoints(0)[0][0], 0.5);
    EXPECT_FALSE(p->deleteItem(0, 9, 0));

    auto one = load<DataPoints>("one.gdp", begin + "N_RECORDS 1\nXYZ\nLOCAL_ORIGIN 0 0 0\n4 5 6\n");
    // The last remaining point cannot be deleted, so the object does not become empty this way.
    EXPECT_FALSE(one->deleteItem(0, 0, 0));
    EXPECT_EQ(one->getNumRecords(), 1);
}

TEST_F(DataPointsFiles, WrapperAttributesReadAndWriteThePointsData)
{
    auto p = load<DataPoints>("w.gdp", begin + "N_RECORDS 4\nXYZ\nDATA COLUMN 4 depth\nDATA COLUMN 5 when\n"
                                               "LOCAL_ORIGIN 0 0 0\n0 0 0 10 5\n1 0 0 20 20\n2 0 0 30 35\n3 0 0 40 50\n");
    TranslatableWrapper w(nullptr, "");
    w.setNumDimensions(3);
    w.setIndex(0, 2);
    SmartValue v;
    // Index 2.5 lies halfway between depths 30 and 40, which gives 35; the whole index 2 below
    // gives 30 itself.
    w.setIndex(2.5f, 0);
    ASSERT_EQ(p->getAttribute(&w, v, 3), 0);
    EXPECT_FLOAT_EQ(v.asFloat(), 35.0f);
    w.setIndex(2.0f, 0);
    ASSERT_EQ(p->getAttribute(&w, v, 3), 0);
    EXPECT_FLOAT_EQ(v.asFloat(), 30.0f);
    // Attributes 3 and 4 are the two data columns, so 5 is the first number past them and the call
    // answers 1.
    EXPECT_EQ(p->getAttribute(&w, v, 5), 1);
    ASSERT_EQ(p->getAttribute(&w, v, 1), 0);
    EXPECT_STREQ(v.asString(), "<none>");
    ASSERT_EQ(p->getAttribute(&w, v, 2), 0);
    EXPECT_STREQ(v.asString(), "POINT");
    // The glyph is read and written by its word, in any case.
    for (const char* word : {"Sphere", "POINT", "usp", "box"}) {
        SmartValue g;
        g.set(word);
        // The fixture keeps messages of loads and saves only, so those of setAttribute are caught
        // here and copied to err.
        ReportCatcher caught;
        p->setAttribute(&w, g, 2);
        err = caught.errors;
        SmartValue back;
        p->getAttribute(&w, back, 2);
        const std::string expected = std::string(word) == "Sphere" ? "SPH" : std::string(word) == "POINT" ? "POINT"
                                                                                                          : "USP";
        EXPECT_EQ(back.asString(), expected) << word;
        if (std::string(word) == "box") {
            EXPECT_NE(err.find("Invalid keyword box"), std::string::npos) << err;
        }
    }
    SmartValue size;
    size.set(4.0f);
    p->setAttribute(&w, size, 0);
    EXPECT_FLOAT_EQ(p->getSizeScale(), 4.0f);
    // A wrapper beyond the points reads nothing.
    w.setIndex(7.0f, 0);
    EXPECT_EQ(p->getAttribute(&w, v, 3), 1);
    EXPECT_EQ(p->setAttribute(&w, v, 3), 1);

    // The times are the offset plus the scale times the column: 1000 + 2 * 5 = 1010 for the
    // smallest and 1000 + 2 * 50 = 1100 for the largest.
    p->resetTimeBoundsOnAttribute(&w, 4, 1000, 2);
    EXPECT_EQ(p->GetBoundingBox().start, 1010);
    EXPECT_EQ(p->GetBoundingBox().end, 1100);
    EXPECT_FALSE(p->requestAssociativeAttribute(2));
    EXPECT_TRUE(p->requestAssociativeAttribute(4));
    // After the request for attribute 4 the values are those of its column, whose fourth entry is
    // 50.
    EXPECT_EQ(p->getAttributeValues(0, -1)[3], 50.0f);
    EXPECT_EQ(p->getAttributeValues(1, 0), nullptr);

    auto cylinder = load<DataPoints>("c.gdp", begin + "N_RECORDS 2\nGLYPH CYLINDER\nXYZ\nLOCAL_ORIGIN 0 0 0\n0 0 0\n1 1 1\n");
    // The wrapper still stands at index 7, past these two points, so it is moved back before the
    // read.
    w.setIndex(1.0f, 0);
    ASSERT_EQ(cylinder->getAttribute(&w, v, 2), 0);
    EXPECT_STREQ(v.asString(), "CYL");
}

} // namespace
