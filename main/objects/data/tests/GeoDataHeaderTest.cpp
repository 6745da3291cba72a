// The header every column data file shares: each line's effect on the
// object, the messages of bad lines, and the data attributes filled from
// the records.
#include "objects/data/DataLines.h"
#include "objects/data/DataPoints.h"
#include "objects/data/DataTriangles.h"

#include "objects/data/tests/DataTestSupport.h"

#include <functional>

namespace {

// One header to try. The text goes between the BEGIN line and LOCAL_ORIGIN and may hold several
// lines. An empty message means that the output is not looked at, and a null check that the state
// is not.
struct HeaderCase {
    const char* header;
    bool loads;
    const char* message;
    std::function<void(DataPoints&)> check;
};

class GeoDataHeader : public DataFiles {};

TEST_F(GeoDataHeader, EachLineSetsItsStateOrFailsTheLoadWithItsMessage)
{
    using G = GeoData;
    // Columns count from 1 in the file and from 0 in the slots, with -1 for a slot not set. The
    // low digit of the colour mode tells where the colour comes from: 1 for columns, 2 for the
    // record, 4 for a constant. The order of lines matters: a column is held against the N_COLUMNS
    // read before it, so COLOR CODE 4 fails after N_COLUMNS 3 but loads ahead of it. Without
    // N_COLUMNS there is no upper limit, yet column 0 is still refused.
    const HeaderCase cases[] = {
        {"COLOR CONSTANT CODE r", true, "", [](DataPoints& p) { EXPECT_EQ(p.getConstantColor()[0], 8); EXPECT_EQ(p.getColorMode(), 0x44); }},
        {"COLOR CONSTANT CODE R", true, "", [](DataPoints& p) { EXPECT_EQ(p.getConstantColor()[0], 10); }},
        {"COLOR CONSTANT RGB 0.5 0.25", true, "", [](DataPoints& p) {
             // Compared with the 0x221 of RGB_COLUMNS, just the low digit differs: 4 for the
             // constant in place of 1 for columns.
             EXPECT_EQ(p.getColorMode(), 0x224); // the points own their triples
             EXPECT_FLOAT_EQ(p.getConstantColor()[1], 0.25f);
             // The line gives two numbers; the missing blue reads as 0.
             EXPECT_FLOAT_EQ(p.getConstantColor()[2], 0.0f);
         }},
        {"COLOR ATTRIBUTE 3 AS_HEIGHT", true, "", [](DataPoints& p) { EXPECT_EQ(p.getColorMode(), 0x1111); EXPECT_EQ(p.getColumnSlot(G::SlotValue), 2); }},
        {"COLOR ATTRIBUTE 3 as_height", true, "", [](DataPoints& p) { EXPECT_EQ(p.getColorMode(), 0x111); }},
        {"COLOR RGB_COLUMNS 4 5 6", true, "", [](DataPoints& p) { EXPECT_EQ(p.getColorMode(), 0x221); EXPECT_EQ(p.getColumnSlot(G::SlotBlue), 5); }},
        {"COLOR CODE 4", true, "", [](DataPoints& p) { EXPECT_EQ(p.getColorMode(), 0x41); }},
        {"COLOR TEXTURE", true, "", [](DataPoints& p) { EXPECT_EQ(p.getColorMode(), 0x80); }},
        {"COLOR TEXTURE_COLUMNS 4", true, "", [](DataPoints& p) {
             EXPECT_EQ(p.getColorMode(), 0x81);
             EXPECT_EQ(p.getColumnSlot(G::SlotS), 3);
             // The second texture column may be left out. Its slot then stays -1 and the mode
             // lacks the 0x400 that the case with two columns has.
             EXPECT_EQ(p.getColumnSlot(G::SlotT), -1);
         }},
        {"COLOR TEXTURE_COLUMNS 4 5", true, "", [](DataPoints& p) { EXPECT_EQ(p.getColorMode(), 0x481); EXPECT_EQ(p.getColumnSlot(G::SlotT), 4); }},
        {"COLOR PER_RECORD CODE", true, "", [](DataPoints& p) { EXPECT_EQ(p.getColorMode(), 0x42); }},
        {"COLOR PER_RECORD ATTRIBUTE", true, "", [](DataPoints& p) { EXPECT_EQ(p.getColorMode(), 0x112); }},
        {"SIZE COLUMNS CX 4 5", true, "", [](DataPoints& p) {
             // The letters pair with the columns in order, so C takes column 4 and X column 5. The
             // mode is 9, which is the 1 of a plain SIZE COLUMN plus 8. In the XCK case below, K
             // takes the number after the two columns as the scale.
             EXPECT_EQ(p.getSizeMode(), 9);
             EXPECT_EQ(p.getColumnSlot(G::SlotSize), 3);
             EXPECT_EQ(p.getColumnSlot(G::SlotSizeX), 4);
         }},
        {"SIZE COLUMNS XCK 4 5 2", true, "", [](DataPoints& p) { EXPECT_EQ(p.getSizeMode(), 9); EXPECT_FLOAT_EQ(p.getSizeScale(), 2.0f); }},
        {"SIZE COLUMN 4 3.5", true, "", [](DataPoints& p) { EXPECT_EQ(p.getSizeMode(), 1); EXPECT_FLOAT_EQ(p.getSizeScale(), 3.5f); }},
        {"SIZE CONSTANT 7", true, "", [](DataPoints& p) { EXPECT_EQ(p.getSizeMode(), 4); EXPECT_FLOAT_EQ(p.getSizeScale(), 7.0f); }},
        {"TEXT COLUMN 4", true, "", [](DataPoints& p) { EXPECT_EQ(p.getTextMode(), 1); EXPECT_EQ(p.getColumnSlot(G::SlotText), 3); }},
        {"N_COLUMNS 5\nXYZ_COLUMNS 3 4 5", true, "", [](DataPoints& p) { EXPECT_EQ(p.getColumnSlot(G::SlotX), 2); }},
        {"COLOR CODE 4\nN_COLUMNS 3", true, "", nullptr},
        {"DATA COLUMN 4 depth", true, "", [](DataPoints& p) {
             // An ASSERT inside a lambda returns from the lambda alone: the test is marked as
             // failed, but the loop goes on with the next header.
             ASSERT_EQ(p.getNumDataAttributes(), 1);
             EXPECT_EQ(p.getDataNames()[0], "depth");
             // Without an AS_ word the attribute holds numbers. The AS_WHATEVER case shows that an
             // unknown word is reported and leaves this default in place without failing the load.
             EXPECT_TRUE(p.getDataRepository(0)->isNumber());
         }},
        {"DATA PER_RECORD \"sea depth\" AS_STRING", true, "", [](DataPoints& p) {
             ASSERT_EQ(p.getNumDataAttributes(), 1);
             // The quotes make one name out of two words and are not part of it.
             EXPECT_EQ(p.getDataNames()[0], "sea depth");
             EXPECT_FALSE(p.getDataRepository(0)->isNumber());
         }},
        {"DATA COLUMN 4 depth AS_WHATEVER", true, "Invalid keyword AS_WHATEVER in", [](DataPoints& p) { EXPECT_TRUE(p.getDataRepository(0)->isNumber()); }},
        {"SIZE COLUMNS W 4", false, "Invalid SIZE dimension: W.  Must be X, Y, or Z.", nullptr},
        {"N_COLUMNS 3\nCOLOR CODE 4", false, "Invalid column 4 in COLOR CODE.  Must be between 1 and N_COLUMNS (3).", nullptr},
        {"N_COLUMNS 6\nCOLOR RGB_COLUMNS 5 6 7", false, "Invalid column 7 in COLOR RGB_COLUMNS.  Must be between 1 and N_COLUMNS (6).", nullptr},
        {"XYZ_COLUMNS 0 1 2", false, "Invalid column 0 in XYZ_COLUMNS.  Must be between 1 and N_COLUMNS (0).", nullptr},
        {"DATA COLUMN 4", false, "Missing name for DATA line.", nullptr},
        {"COLOR 5", false, "Invalid COLOR argument: 5.  Must be ATTRIBUTE, RGB_COLUMNS, CODE, TEXTURE, TEXTURE_COLUMNS or PER_RECORD.", nullptr},
        {"COLOR PER_RECORD TEXTURE", false, "Invalid COLOR PER_RECORD argument: TEXTURE.  Must be ATTRIBUTE, RGB_COLUMNS, or CODE.", nullptr},
        {"COLOR CONSTANT ATTRIBUTE", false, "Invalid COLOR CONSTANT argument: ATTRIBUTE.  Must be RGB or CODE.", nullptr},
        {"COLOR WIBBLE", false, "Invalid keyword WIBBLE in", nullptr},
        {"SIZE NONE", false, "Invalid SIZE argument: NONE.  Must be CONSTANT, COLUMN, or PER_RECORD.", nullptr},
        {"TEXT CODE", false, "Invalid TEXT argument: CODE.  Must be NONE, COLUMN, or PER_RECORD.", nullptr},
        {"DATA NONE x", false, "Invalid DATA argument: NONE.  Must be COLUMN or PER_RECORD.", nullptr},
        {"REVERSED_XY", false, "REVERSED_XY keyword is not supported because of the alternate syntax available.", nullptr},
        {"N_RECORDS -5", false, "Invalid N_RECORDS value -5.  Must be 0 or more.", nullptr},
        {"POINT", false, "Invalid keyword POINT", nullptr},
    };
    for (const HeaderCase& c : cases) {
        // Set anew for each header, so a result left by the previous case cannot pass for this
        // one.
        int result = -1;
        auto points = load<DataPoints>("h.gdp", std::string("BEGIN DATA_POINTS 1.0\n") + c.header + "\nLOCAL_ORIGIN 0 0 0\n", &result);
        // The object comes back even when its load fails, so the result code and not the pointer
        // tells whether the header was good.
        ASSERT_TRUE(points) << c.header;
        // A result of 0 means success. The captured output is shown on failure because it names
        // the line that was refused.
        EXPECT_EQ(result == 0, c.loads) << c.header << "\n"
                                        << out << err;
        if (*c.message) {
            // Messages may go to either stream, so both are searched together.
            EXPECT_NE((out + err).find(c.message), std::string::npos) << c.header << "\n"
                                                                      << out << err;
        }
        if (c.check) c.check(*points);
    }
}

// A header number that no float holds leaves out its line with the file
// and the keyword; the description of the lines before it stays, and the
// load goes on.
TEST_F(GeoDataHeader, NumbersBeyondAFloatLeaveOutTheirHeaderLine)
{
    // Each case first sets a state with a good line and then spoils it with a bad one, and the
    // check expects the first state whole. 1e39 is beyond the largest float, about 3.4e38, but
    // fits a double; -1e400 is beyond a double as well. In the XCK and RGB cases good values stand
    // before the bad number, so a line has to be read to its end before any of it is stored.
    const HeaderCase cases[] = {
        {"SIZE CONSTANT 7\nSIZE CONSTANT 1e39", true, "DataPoints: 1e39 in the SIZE line of h.gdp does not fit a size; the line is left out.",
         [](DataPoints& p) { EXPECT_EQ(p.getSizeMode(), 4); EXPECT_FLOAT_EQ(p.getSizeScale(), 7.0f); }},
        {"SIZE CONSTANT 7\nSIZE COLUMN 4 -1e400", true, "DataPoints: -1e400 in the SIZE line of h.gdp does not fit a size; the line is left out.",
         [](DataPoints& p) { EXPECT_EQ(p.getSizeMode(), 4); EXPECT_FLOAT_EQ(p.getSizeScale(), 7.0f); }},
        {"SIZE CONSTANT 7\nSIZE COLUMNS XCK 4 5 1e39", true, "DataPoints: 1e39 in the SIZE line of h.gdp does not fit a size; the line is left out.",
         [](DataPoints& p) { EXPECT_EQ(p.getSizeMode(), 4); EXPECT_EQ(p.getColumnSlot(GeoData::SlotSizeX), -1); }},
        {"COLOR CONSTANT CODE R\nCOLOR CONSTANT RGB 0.5 1e39 0", true,
         "DataPoints: 1e39 in the COLOR line of h.gdp does not fit a colour; the line is left out.",
         [](DataPoints& p) { EXPECT_EQ(p.getColorMode(), 0x44); EXPECT_EQ(p.getConstantColor()[0], 10); }},
    };
    for (const HeaderCase& c : cases) {
        int result = -1;
        auto points = load<DataPoints>("h.gdp", std::string("BEGIN DATA_POINTS 1.0\n") + c.header + "\nLOCAL_ORIGIN 0 0 0\n", &result);
        ASSERT_TRUE(points) << c.header;
        // A line left out is no failure of the load, unlike the wrong keywords and columns of the
        // test above.
        EXPECT_EQ(result, 0) << c.header << "\n" << out << err;
        EXPECT_NE((out + err).find(c.message), std::string::npos) << c.header << "\n" << out << err;
        // Called without a null test, as each case of this table has a check; a case added without
        // one would throw here.
        c.check(*points);
    }
    auto lines = load<DataLines>("s.gdl", "BEGIN DATA_LINES 1.0\nN_RECORDS 1\nXYZ\nSTRETCH_X 2\nSTRETCH_X 1e39\nSTRETCH_Y -1e39\n"
                                          "LOCAL_ORIGIN 0 0 0\nNEW 1\n1 2 3\n");
    EXPECT_EQ(lines->getNumRecords(), 1);
    // The first STRETCH_X stands, as the second is left out.
    EXPECT_FLOAT_EQ(lines->getStretchX(), 2.0f);
    // 1 is the stretch of an object whose file sets none; the one STRETCH_Y line was left out.
    EXPECT_FLOAT_EQ(lines->getStretchY(), 1.0f);
    EXPECT_NE(err.find("DataLines: -1e39 in the STRETCH_Y line of s.gdl does not fit a stretch; the line is left out."),
              std::string::npos)
        << err;
    auto triangles = load<DataTriangles>("n.gdt", "BEGIN DATA_TRIANGLES 1.0\nN_RECORDS 0\nXYZ\nNORMALS XYZ_COLUMNS 4 5 6 SCALE_Z 2\n"
                                                  "NORMALS RIGHT_HANDED SCALE_Z 1e39\nLOCAL_ORIGIN 0 0 0\n");
    EXPECT_FLOAT_EQ(triangles->getNormalZScale(), 2.0f);
    // RIGHT_HANDED itself is valid and stands before the bad number, but the mode must not change
    // either, or the columns would no longer be used for the normals.
    EXPECT_EQ(triangles->getNormalsMode(), GeoData::Kw::XYZColumns);
    EXPECT_NE(err.find("DataTriangles: 1e39 in the NORMALS line of n.gdt does not fit a scale; the line is left out."),
              std::string::npos)
        << err;
}

TEST_F(GeoDataHeader, AHeaderWithoutLocalOriginFailsAtTheFirstRecordLine)
{
    // Starts as success, so the 1 below has to come from the load.
    int result = 0;
    load<DataPoints>("n.gdp", "BEGIN DATA_POINTS 1.0\nN_RECORDS 1\nXYZ\n1 2 3\n", &result);
    EXPECT_EQ(result, 1);
    // Put back to 0, or the 1 of the points file would satisfy the check for the lines file.
    result = 0;
    load<DataLines>("n.gdl", "BEGIN DATA_LINES 1.0\nN_RECORDS 1\nXYZ\nNEW 1\n1 2 3\n", &result);
    EXPECT_EQ(result, 1);
    EXPECT_NE(out.find("Invalid keyword NEW"), std::string::npos) << out;
}

TEST_F(GeoDataHeader, DataValuesAreConvertedAsTheirTypeSays)
{
    // AS_OFFSET adds each value to the sum so far, and = starts the sum afresh: 10, then 10 + 2 =
    // 12, then =5 gives 5, then 5 + 1 = 6. AS_EXPONENTIAL keeps the power of two: 8 becomes 3 and
    // 0.5 becomes -1. The last row has no sixth column.
    auto points = load<DataPoints>("d.gdp", "BEGIN DATA_POINTS 1.0\nN_RECORDS 4\nXYZ\n"
                                            "DATA COLUMN 4 sum AS_OFFSET\nDATA COLUMN 5 power AS_EXPONENTIAL\n"
                                            "DATA COLUMN 6 name AS_STRING\nLOCAL_ORIGIN 0 0 0\n"
                                            "0 0 0 10 8 one\n0 0 0 2 1 \"two words\"\n0 0 0 =5 0.5 three\n0 0 0 1 4\n");
    ASSERT_EQ(points->getNumRecords(), 4);
    const DataColumn& sum = points->getDataRepository(0)->store[0];
    EXPECT_EQ(sum.allNumbers(), (std::vector<float>{10, 12, 5, 6}));
    const DataColumn& power = points->getDataRepository(1)->store[0];
    EXPECT_FLOAT_EQ(power.number(0), 3.0f);
    EXPECT_FLOAT_EQ(power.number(2), -1.0f);
    // The reading flags are gone once the body is read.
    EXPECT_EQ(points->getDataRepository(0)->type, 2);
    const DataColumn& name = points->getDataRepository(2)->store[0];
    EXPECT_EQ(name.text(1), "two words");
    // A text column missing from a row reads as an empty string, and the row keeps its place, so
    // the values stay in step with the points.
    EXPECT_EQ(name.text(3), "");
}

TEST_F(GeoDataHeader, ColourCodesAndTheirLetters)
{
    // The position of a letter in this string is its code, from K as 0 to W as 11.
    const std::string letters = "KDGCBEMAPYRW";
    for (int i = 0; i < 12; ++i) {
        // Two overloads are at work: a char argument gives the code and an int argument gives the
        // letter. The type of the argument picks the direction, so passing a letter as an int
        // would look up a letter instead.
        EXPECT_EQ(GeoData::convertColorCode(letters[i]), i);
        EXPECT_EQ(GeoData::convertColorCode(i), letters[i]);
        EXPECT_EQ(GeoData::convertRGBToColorCode(Object::palette[i]), i);
    }
    // Letters outside the list, small ones included, fall back to 8, the code of P; codes outside
    // 0 to 11 likewise give P.
    EXPECT_EQ(GeoData::convertColorCode('x'), 8);
    EXPECT_EQ(GeoData::convertColorCode(12), 'P');
    EXPECT_EQ(GeoData::convertColorCode(-1), 'P');
    const float offPalette[3] = {0.5f, 0.5f, 0.5f};
    // A colour that is not in the palette has no fallback: the -1 tells the caller that no code
    // stands for it.
    EXPECT_EQ(GeoData::convertRGBToColorCode(offPalette), -1);
}

} // namespace
