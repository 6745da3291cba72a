// Curtain files read into columns, panels and panel pictures: the summary
// of a load, the refusals of bad files with their messages, the variants
// of the column lines, the grouping into panels of 512, the texel layout,
// the colour table of CLUT data and the refusal to save.
#include "objects/curtains/Curtain.h"

#include "engine/texture/Clut.h"
#include "objects/data/tests/DataTestSupport.h"
#include "testsupport/ReportCatcher.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

namespace {

// Runs each test on a curtain written out as text and loaded back. The tests read the load's
// result along with the out and err text that the base class supplies.
class CurtainFiles : public DataFiles {
protected:
    // Pass result to learn whether the load succeeded: the tests expect 0 for success and 1 for a
    // refusal. The curtain comes back in both cases, so a refused one can still be inspected.
    std::unique_ptr<Curtain> curtain(const std::string& text, int* result = nullptr)
    {
        // The fixed name matters: the summary test looks for it in the printed text, and the save
        // test builds the path of the same file from it.
        return load<Curtain>("section.ctn", text, result);
    }
};

// Each sample is six hex digits, so the twelve digits of a line make the 2 samples its fourth
// number announces. The save test also compares the file with this string byte for byte.
const std::string rgbExample = "BEGIN CURTAIN 1.0\nRGB\nNCOLS 2\nZ_STEP 0.5\nLOCAL_ORIGIN 0 0 0\n"
                               "10 20 -1 2 FF000000FF00\n12 20 -1 2 0000FFFFFFFF\n";

// A CLUT curtain of n columns along x, each of the given number of samples.
std::string clutCurtain(int n, int samples, const std::string& header = "")
{
    std::ostringstream text;
    text << "BEGIN CURTAIN 1.0\nCLUT\n"
         << header << "NCOLS " << n << "\nZ_STEP 1\nLOCAL_ORIGIN 0 0 0\n";
    // Column i stands at (i, 0, 0), so neighbours are one unit apart. Each sample is the index 3,
    // which picks the fourth node of a colour table.
    for (int i = 0; i < n; ++i) {
        text << i << " 0 0 " << samples << " ";
        for (int k = 0; k < samples; ++k) text << "03";
        text << "\n";
    }
    return text.str();
}

} // namespace

TEST_F(CurtainFiles, TheRgbExampleLoadsItsColumnsAndPrintsItsSummary)
{
    // Starting at -1, which is neither the success nor the failure value, shows up a load that
    // never sets its result.
    int result = -1;
    auto c = curtain(rgbExample, &result);
    ASSERT_EQ(result, 0) << err;
    EXPECT_NE(out.find("Loading "), std::string::npos);
    // The path length is measured between the outer panel boundaries, 13 - 9 = 4, while the
    // bounding box takes the column positions themselves, x from 10 to 12.
    EXPECT_NE(out.find("Creating panels...\nCurtain: section.ctn\n"
                       "  data type RGB, 2 columns, depth interval =  0.5\n"
                       "  path length = 4 mean horizontal interval = 4\n"
                       "  bounding box = [10, 20, -2]  [12, 20, -1]\n"),
              std::string::npos)
        << out;
    ASSERT_EQ(c->getNumColumns(), 2);
    const auto& columns = c->getColumns();
    // Colours are held as four bytes a sample even for RGB data: FF0000 becomes 255, 0, 0 with an
    // alpha of 255 added.
    const unsigned char expected[2][8] = {{255, 0, 0, 255, 0, 255, 0, 255}, {0, 0, 255, 255, 255, 255, 255, 255}};
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(columns[i].nSteps, 2);
        for (int b = 0; b < 8; ++b) EXPECT_EQ(columns[i].colors[b], expected[i][b]) << i << " " << b;
        // A straight east-west path faces north.
        EXPECT_FLOAT_EQ(columns[i].normal[0], 0.0f);
        EXPECT_FLOAT_EQ(columns[i].normal[1], 1.0f);
    }
    EXPECT_DOUBLE_EQ(c->getColumnPositions()[1][0], 12.0);
    // The samples hang downwards from the column's z: -1 minus 2 samples of 0.5 gives -2.
    EXPECT_DOUBLE_EQ(c->GetBoundingBox().bottom, -2.0);
    ASSERT_EQ(c->getPanels().size(), 1u);
    const Panel& panel = c->getPanels()[0];
    // Each column gets a segment of its own, so 2 columns need 3 boundary vertices. The inner one
    // lies midway between the columns, at (10 + 12) / 2 = 11.
    EXPECT_EQ(panel.nSegs, 2);
    // The boundaries: extrapolated half an interval at both ends.
    EXPECT_FLOAT_EQ(panel.vertex(0)[0], 9.0f);
    EXPECT_FLOAT_EQ(panel.vertex(1)[0], 11.0f);
    EXPECT_FLOAT_EQ(panel.vertex(2)[0], 13.0f);
    ASSERT_TRUE(panel.panelTexture);
    EXPECT_EQ(panel.panelTexture->width, 2);
    EXPECT_EQ(panel.panelTexture->height, 2);
    // Texel (1, 1): the second column's second sample, white.
    EXPECT_EQ(panel.panelTexture->texel(1, 1)[0], 255);
    // Texels are addressed as (column, sample), counted from 0 at the top. This is the first
    // column's second sample, 00FF00, so green is full and red is 0.
    EXPECT_EQ(panel.panelTexture->texel(0, 1)[1], 255);
    EXPECT_EQ(panel.panelTexture->texel(0, 1)[0], 0);
}

TEST_F(CurtainFiles, BadFilesAreRefusedWithTheirMessage)
{
    const std::string head = "BEGIN CURTAIN 1.0\n";
    // Columns are numbered from 1 in the messages. A CLUT sample takes two hex digits, so FF00 is
    // 2 samples and clashes with a count of 3. Under XY_ONLY a line has no z, so the z in "1 2 3 1
    // 00" makes one field too many.
    const struct {
        std::string text, message;
    } cases[] = {
        {head + "RGB\nNCOLS 1\nZ_STEP 0\nLOCAL_ORIGIN 0 0 0\n1 2 3 0\n", "Z_STEP cannot be 0\n"},
        {head + "RGB\nNCOLS 1\nLOCAL_ORIGIN 0 0 0\n1 2 3 0\n", "Z_STEP cannot be 0\n"},
        {head + "RGB\nZ_STEP 1\nLOCAL_ORIGIN 0 0 0\n1 2 3 0\n", "Curtain contains no columns. No data loaded.\n\n"},
        {head + "RGB\nNCOLS -4\nZ_STEP 1\nLOCAL_ORIGIN 0 0 0\n1 2 3 0\n",
         "Curtain contains no columns. No data loaded.\n\n"},
        {head + "RGB\nNCOLS 1\nZ_STEP 1\n1 2 3 0\n",
         "Number 1 where a keyword is expected: the keywords end with LOCAL_ORIGIN, and the numbers come after it\n"},
        {head + "CLUT\nNCOLS 1\nZ_STEP 1\nLOCAL_ORIGIN 0 0 0\n1 2 3 3 FF00\n",
         "Curtain column 1 number of samples 3 does not match amount of data 2!\n"},
        {head + "CLUT\nNCOLS 1\nZ_STEP 1\nLOCAL_ORIGIN 0 0 0\n1 2 3 -2 FF00\n",
         "Curtain column 1 number of samples -2 does not match amount of data 2!\n"},
        {head + "CLUT\nNCOLS 1\nZ_STEP 1\nLOCAL_ORIGIN 0 0 0\n1 2 3 2\n", "Curtain column 1 missing data!\n"},
        {head + "RGB\nNCOLS 1\nZ_STEP 1\nLOCAL_ORIGIN 0 0 0\n1 2 3 1 FF00G0\n",
         "Column 1 invalid hex number in data line!\n"},
        {head + "CLUT\nNCOLS 3\nZ_STEP 1\nLOCAL_ORIGIN 0 0 0\n1 2 3 0\n2 2 3 0\n", "Error reading curtain column 3!\n"},
        // A count far beyond what the file holds fails at its end, having
        // made room only for what the file can hold.
        {head + "CLUT\nNCOLS 2000000000\nZ_STEP 1\nLOCAL_ORIGIN 0 0 0\n1 2 3 0\n2 2 3 0\n",
         "Error reading curtain column 3!\n"},
        {head + "CLUT\nNCOLS 2\nZ_STEP 1\nLOCAL_ORIGIN 0 0 0\n1 2 3 0\n2 2 3 1 00 7\n",
         "Curtain column 2 has missing/extra fields, should be <x, y, z, n, data>!\n"},
        {head + "CLUT\nXY_ONLY\nNCOLS 1\nZ_STEP 1\nLOCAL_ORIGIN 0 0 0\n1 2 3 1 00\n",
         "Curtain column 1 has missing/extra fields, should be <x, y, z, n, data>!\n"},
        {head + "CLUT\nNCOLS 1\nZ_STEP 1\nLOCAL_ORIGIN 0 0 0\nbogus 2 3 0\n", "Error reading curtain column 1!\n"},
    };
    for (const auto& c : cases) {
        int result = -1;
        auto object = curtain(c.text, &result);
        EXPECT_EQ(result, 1) << c.text;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.text << "\n--- " << err;
        // A refused file must leave no panels behind, even when some of its columns were read
        // before the fault.
        EXPECT_TRUE(object->getPanels().empty()) << c.text;
    }
}

TEST_F(CurtainFiles, ColumnLineVariantsPlaceTheirSamples)
{
    int result = -1;
    // The lines end in CR LF here, so this also checks that a carriage return does not spoil a
    // keyword or the last field of a column. With REVERSED_XY the first number is y: "20 10" gives
    // x 10 and y 20.
    auto reversed = curtain("BEGIN CURTAIN 1.0\r\nRGBA\r\nREVERSED_XY\r\nNCOLS 2\r\nZ_STEP 2\r\nLOCAL_ORIGIN 0 0 0\r\n"
                            "20 10 5 1 11223344\r\n30 10 5 0\r\n",
                            &result);
    ASSERT_EQ(result, 0) << err;
    EXPECT_DOUBLE_EQ(reversed->getColumnPositions()[0][0], 10.0);
    EXPECT_DOUBLE_EQ(reversed->getColumnPositions()[0][1], 20.0);
    EXPECT_DOUBLE_EQ(reversed->getColumnPositions()[1][1], 30.0);
    // RGBA samples bring their own alpha as the fourth byte, here 44.
    EXPECT_EQ(reversed->getColumns()[0].colors[3], 0x44);
    // A count of 0 needs no data field, and the column still keeps its place among the others.
    EXPECT_EQ(reversed->getColumns()[1].nSteps, 0) << "an empty column";
    EXPECT_EQ(reversed->getTransparencyLevel(), 1) << "RGBA data";

    auto flat = curtain("BEGIN CURTAIN 1.0\nCLUT\nXY_ONLY\nNCOLS 1\nZ_STEP 1\nLOCAL_ORIGIN 0 0 0\n10 20 2 0a0B\n", &result);
    ASSERT_EQ(result, 0) << err;
    // With XY_ONLY the third number is the sample count, and z is taken as 0. CLUT samples go into
    // indices, one byte each, and 0a0B checks that both cases of hex digit are read.
    ASSERT_EQ(flat->getColumns()[0].indices.size(), 2u);
    EXPECT_EQ(flat->getColumns()[0].indices[0], 10);
    EXPECT_EQ(flat->getColumns()[0].indices[1], 11);
    EXPECT_DOUBLE_EQ(flat->getColumnPositions()[0][2], 0.0);
    // A lone column faces east and hangs as a strip one unit wide.
    EXPECT_FLOAT_EQ(flat->getColumns()[0].normal[0], 1.0f);
    // One column has no neighbour to measure an interval to, so the mean is 0 and the strip's
    // width cannot come from it.
    EXPECT_DOUBLE_EQ(flat->getMeanInterval(), 0.0);
    const Panel& lone = flat->getPanels()[0];
    EXPECT_FLOAT_EQ(lone.vertex(0)[0], 10.0f);
    // The strip runs along y, at right angles to the normal, with its second boundary one unit
    // south of the first.
    EXPECT_FLOAT_EQ(lone.vertex(1)[1] - lone.vertex(0)[1], -1.0f);
}

TEST_F(CurtainFiles, SixHundredColumnsMakePanelsOf512And88)
{
    int result = -1;
    auto c = curtain(clutCurtain(600, 1), &result);
    ASSERT_EQ(result, 0) << err;
    const auto& panels = c->getPanels();
    ASSERT_EQ(panels.size(), 2u);
    EXPECT_EQ(panels[0].nSegs, 512);
    EXPECT_EQ(panels[1].nSegs, 88);
    EXPECT_EQ(panels[1].startColumn, 512);
    EXPECT_EQ(panels[0].panelTexture->width, 512);
    // Picture widths go up to the next power of two, so 88 columns need 128 texels, whereas 512
    // already is one.
    EXPECT_EQ(panels[1].panelTexture->width, 128);
    // The last boundary of one panel must equal the first of the next, otherwise a gap or an
    // overlap would show between them.
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(panels[1].vertex(0)[k], panels[0].vertex(512)[k]) << k;
    // The last column stands at x 599, and the final boundary lies half an interval beyond it.
    EXPECT_FLOAT_EQ(panels[1].vertex(88)[0], 599.5f);
}

TEST_F(CurtainFiles, PanelPicturesArePowersOfTwoAndCarryEachColumnsSamples)
{
    std::string text = "BEGIN CURTAIN 1.0\nRGB\nNCOLS 3\nZ_STEP 1\nLOCAL_ORIGIN 0 0 0\n";
    const int samples[3] = {100, 300, 5};
    for (int i = 0; i < 3; ++i) {
        text += std::to_string(i) + " 0 0 " + std::to_string(samples[i]) + " ";
        // The third column has a colour of its own, so a texel taken from the wrong column would
        // be noticed.
        for (int k = 0; k < samples[i]; ++k) text += i == 2 ? "00FF80" : "102030";
        text += "\n";
    }
    int result = -1;
    auto c = curtain(text, &result);
    ASSERT_EQ(result, 0) << err;
    const PanelTexture& t = *c->getPanels()[0].panelTexture;
    EXPECT_EQ(t.width, 4);
    // The tallest column sets the height for the whole panel: 300 samples round up to 512. Shorter
    // columns leave the texels below them transparent.
    EXPECT_EQ(t.height, 512);
    // Sample 4 is the last of the third column's five, and the FF of 00FF80 is its green.
    EXPECT_EQ(t.texel(2, 4)[1], 255);
    EXPECT_EQ(t.texel(2, 4)[3], 255);
    EXPECT_EQ(t.texel(2, 5)[3], 0) << "below the last sample";
    EXPECT_EQ(t.texel(1, 299)[2], 0x30);
    EXPECT_EQ(t.texel(3, 0)[3], 0) << "no fourth column";
}

TEST_F(CurtainFiles, ClutSamplesTakeTheColoursOfTheTablesNodes)
{
    int result = -1;
    auto c = curtain(clutCurtain(2, 2), &result);
    ASSERT_EQ(result, 0) << err;
    const PanelTexture& t = *c->getPanels()[0].panelTexture;
    // Opaque black until a colour table arrives.
    EXPECT_EQ(t.texel(0, 0)[0], 0);
    EXPECT_EQ(t.texel(0, 0)[3], 255);

    // The samples hold index 3, so four nodes just cover it and three do not. Running the shorter
    // table second also checks that an update replaces the colour left by the one before.
    for (int nodes : {4, 3}) {
        boost::shared_ptr<TextureMap> table(new Clut);
        Clut& clut = static_cast<Clut&>(*table);
        // The table is emptied first so that the nodes added below are the ones the indices count:
        // node 3 gets red 10 * 3 = 30.
        clut.Destroy();
        for (int i = 0; i < nodes; ++i)
            clut.AddNode(new clutnode{nullptr, nullptr, double(i), {static_cast<unsigned char>(10 * i), 20, 30, 40}});
        c->UpdateTexture(table);
        // The texel is fetched again through the panel after the update, so the check does not
        // depend on whether the picture was rewritten or replaced.
        const unsigned char* texel = c->getPanels()[0].panelTexture->texel(1, 1);
        if (nodes == 4) {
            EXPECT_EQ(texel[0], 30) << "the fourth node";
            EXPECT_EQ(texel[3], 40);
        } else {
            EXPECT_EQ(texel[0], 0) << "no fourth node: opaque black";
            EXPECT_EQ(texel[3], 255);
        }
    }
}

TEST_F(CurtainFiles, ACurtainIsNeverSavedOverItsFile)
{
    int result = -1;
    auto c = curtain(rgbExample, &result);
    ASSERT_EQ(result, 0);
    // This is the very file the curtain was loaded from, the case where a save could destroy the
    // data.
    const std::string path = (folder / "section.ctn").string();
    // The catcher has to exist before SaveAs runs in order to collect the error it reports.
    ReportCatcher caught;
    EXPECT_EQ(c->SaveAs(path), 1);
    const std::string message = caught.errors;
    EXPECT_NE(message.find("cannot be saved"), std::string::npos) << message;
    std::ifstream in(path);
    // Reading through stream buffer iterators keeps the whitespace, so the comparison covers every
    // byte of the file.
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), rgbExample);
}

TEST(CurtainHex, DigitsOfEitherCaseMakeBytes)
{
    // The first digit counts sixteens: Af is 10 * 16 + 15 = 175. A bad digit in either place gives
    // -1, which no byte from 0 to 255 can equal, so callers must test the int before narrowing it.
    const struct {
        const char* text;
        int value;
    } cases[] = {{"00", 0}, {"ff", 255}, {"Af", 175}, {"9A", 154}, {"G0", -1}, {"0g", -1}, {"-1", -1}, {"", -1}};
    for (const auto& c : cases) EXPECT_EQ(Curtain::fromhex(c.text), c.value) << c.text;
}
