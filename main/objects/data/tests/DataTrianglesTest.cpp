// Triangle data: vertex normals from the winding or from columns, the
// record body, colour-table colours by height, the Tcl quads and the
// writer.
#include "objects/data/DataTriangles.h"

#include "engine/texture/Clut.h"

#include "objects/data/tests/DataTestSupport.h"

#include <boost/make_shared.hpp>

#include <tcl.h>

#include <array>
#include <vector>

namespace {

// Goes first in the text of each file loaded here; the tests append their own header lines, with
// LOCAL_ORIGIN as the last one before the records.
const std::string begin = "BEGIN DATA_TRIANGLES 1.0\n";
// Four points in strip order. The triangle 0 1 2 winds towards +z, as (1,0,0) x (0,1,0) = (0,0,1),
// while 1 2 3 taken in the same order winds towards -z. The two agree only if the sign is turned
// for the second triangle of the strip.
const std::string square = "NEW 4\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n";

// Takes the z part of each vertex normal. Normals are stored as shorts with 32767 for length 1, so
// a flat strip in the xy plane gives 32767 facing up and -32767 facing down.
std::vector<short> zs(TriangleRecord& r)
{
    std::vector<short> z;
    for (const auto& n : r.normals) z.push_back(n[2]);
    return z;
}

class DataTrianglesFiles : public DataFiles {
protected:
    void TearDown() override
    {
        // The interpreter is made by the first call of tell, so it is still null in tests that
        // send no words.
        if (interp) Tcl_DeleteInterp(interp);
    }
    // Sends words to the object as Tcl would, with the command word first and the arguments after
    // it. One interpreter serves all calls of a test.
    int tell(DataTriangles& t, std::vector<const char*> words)
    {
        if (!interp) interp = Tcl_CreateInterp();
        return t.perform(static_cast<int>(words.size()), words.data(), interp);
    }
    Tcl_Interp* interp = nullptr;
};

TEST_F(DataTrianglesFiles, VertexNormalsFollowTheWindingOfTheStrip)
{
    // RIGHT_HANDED and LEFT_HANDED take the side from the winding, while UP and DOWN fix it: the
    // UP case swaps points 1 and 2 of the square and still expects +z. Two points make no
    // triangle, so their normals stay 0. In the strip of five, point 2 is shared by all three
    // triangles and comes out as 32766; the comparison is exact, so a change of the rounding shows
    // here.
    struct {
        const char* normals;
        std::string body;
        std::vector<short> z;
    } cases[] = {
        {"RIGHT_HANDED", square, {32767, 32767, 32767, 32767}},
        {"LEFT_HANDED", square, {-32767, -32767, -32767, -32767}},
        {"DOWN", square, {-32767, -32767, -32767, -32767}},
        {"UP", "NEW 4\n0 0 0\n0 1 0\n1 0 0\n1 1 0\n", {32767, 32767, 32767, 32767}},
        {"RIGHT_HANDED", "NEW 3\n0 0 0\n1 0 0\n0 1 0\n", {32767, 32767, 32767}},
        {"RIGHT_HANDED", "NEW 2\n0 0 0\n1 0 0\n", {0, 0}},
        {"RIGHT_HANDED", "NEW 5\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 2 0\n", {32767, 32767, 32766, 32767, 32767}},
    };
    for (const auto& c : cases) {
        auto t = load<DataTriangles>("n.gdt", begin + "N_RECORDS 1\nNORMALS " + c.normals + "\nXYZ\nLOCAL_ORIGIN 0 0 0\n" + c.body);
        // An assertion, because the next line reads record 0.
        ASSERT_EQ(t->getNumRecords(), 1) << c.normals << err;
        EXPECT_EQ(zs(*t->getRecord(0)), c.z) << c.normals << " " << c.body;
    }
    // SCALE_Z multiplies the z column before the normal is brought to length 1: (0, 1, 1) becomes
    // (0, 1, 2), and divided by the root of 5 and multiplied by 32767 that is (0, 14653.8,
    // 29307.7), cut to 14653 and 29307. The third point's (0, 0, 1) points straight up whatever
    // the scale.
    auto t = load<DataTriangles>("x.gdt", begin + "N_RECORDS 1\nNORMALS XYZ_COLUMNS 4 5 6 SCALE_Z 2\nXYZ\nLOCAL_ORIGIN 0 0 0\n"
                                                  "NEW 3\n0 0 0 0 1 1\n1 0 0 0 1 1\n0 1 0 0 0 1\n");
    EXPECT_FLOAT_EQ(t->getNormalZScale(), 2.0f);
    EXPECT_EQ(t->getRecord(0)->normals[0], (std::array<short, 3>{0, 14653, 29307}));
    EXPECT_EQ(t->getRecord(0)->normals[2], (std::array<short, 3>{0, 0, 32767}));
    EXPECT_NE(out.find("1 triangle records"), std::string::npos) << out;
    // Normals from columns stay as read when the exaggeration changes.
    t->useNewHeightExaggeration(3);
    EXPECT_EQ(t->getRecord(0)->normals[0], (std::array<short, 3>{0, 14653, 29307}));
    t->useNewHeightExaggeration(1);
}

TEST_F(DataTrianglesFiles, PointsWithoutAFinitePositionAreLeftOutWithTheirLines)
{
    auto t = load<DataTriangles>("f.gdt", begin + "N_RECORDS 2\nXYZ\nLOCAL_ORIGIN 0 0 0\n" + square + "NEW 3\n0 0 0\n1 0 inf\n0 nan 0\n");
    ASSERT_EQ(t->getNumRecords(), 1);
    const BBox box = t->GetBoundingBox();
    EXPECT_EQ(box.north, 1);
    // An infinite top would show that the point of the dropped record had reached the box.
    EXPECT_EQ(box.top, 0);
    EXPECT_EQ(err, "DataTriangles: record 2 of f.gdt, line 12: inf does not fit a coordinate; the record is left out.\n");
}

// A number that no float holds leaves out its record, as a strip without
// one of its points would join other triangles; the records after it load.
// The line named counts the comment and blank lines before it.
TEST_F(DataTrianglesFiles, NumbersBeyondAFloatLeaveOutTheirRecordOnly)
{
    auto t = load<DataTriangles>("f.gdt", begin + "N_RECORDS 3\nXYZ\nCOLOR RGB_COLUMNS 4 5 6\nLOCAL_ORIGIN 0 0 0\n"
                                                  "NEW 3\n0 0 0 1 0 0\n1 0 0 1 0 0\n0 1 0 1 0 0\n% the second\n\n"
                                                  "NEW 3\n0 0 0 1 0 0\n1 0 0 0 1e39 0\n0 1 0 1 0 0\n"
                                                  "NEW 3\n5 0 0 0 0 1\n6 0 0 0 0 1\n5 1 0 0 0 1\n");
    ASSERT_EQ(t->getNumRecords(), 2) << err;
    // Index 1 now holds the third record of the file, since the kept records close up over the one
    // left out.
    EXPECT_EQ(t->getRecord(1)->points[0], kyrx::Point<double>(5, 0, 0));
    EXPECT_EQ(t->getRecord(1)->colors[0][2], 1.0f);
    EXPECT_NE(err.find("DataTriangles: record 2 of f.gdt, line 14: 1e39 does not fit a colour; the record is left out."),
              std::string::npos)
        << err;
}

TEST_F(DataTrianglesFiles, TheBodyIsTruncatedAtItsFaults)
{
    // Starts at a value that is neither success nor failure, so the 0 expected below has to come
    // from the load.
    int result = -1;
    // Five records are announced and three are there. The count is lowered to what was read, and
    // the load still succeeds.
    auto t = load<DataTriangles>("s.gdt", begin + "N_RECORDS 5\nXYZ\nLOCAL_ORIGIN 0 0 0\n" + square + square + square, &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(t->getNumRecords(), 3);
    EXPECT_NE(err.find("Short file.  Truncated number of records to 3"), std::string::npos) << err;
    // The first record promises four points but the NEW of the square follows its second. It keeps
    // the two points it has, and that NEW line still opens the next record. The negative count
    // then ends the body, leaving two of the three announced records.
    auto cut = load<DataTriangles>("c.gdt", begin + "N_RECORDS 3\nXYZ\nLOCAL_ORIGIN 0 0 0\nNEW 4\n0 0 0\n1 0 0\n" + square + "NEW -2\n");
    ASSERT_EQ(cut->getNumRecords(), 2);
    EXPECT_EQ(cut->getRecord(0)->numPoints, 2);
    EXPECT_EQ(cut->getRecord(1)->numPoints, 4);
    EXPECT_NE(err.find("File ended while looking for point 3"), std::string::npos) << err;
    EXPECT_NE(err.find("nonsense value of -2.  Truncated number of records to 2"), std::string::npos) << err;
}

TEST_F(DataTrianglesFiles, ColourTableColoursAddTheObjectsHeightButKeepTheValues)
{
    auto clut = boost::make_shared<Clut>();
    const unsigned char red[4] = {255, 0, 0, 255}, blue[4] = {0, 0, 255, 255};
    // Nodes at both ends of each colour make 0 to 10 plain red and 10.5 to 20 plain blue, so the
    // heights looked up below, 5 and 15, do not depend on blending between the colours.
    for (double v : {0.0, 10.0, 10.5, 20.0}) {
        clutnode* node = new clutnode{};
        node->value = v;
        std::copy(v < 10.2 ? red : blue, (v < 10.2 ? red : blue) + 4, node->color);
        clut->AddNode(node);
    }
    // With the object at height 10 the value 5 is looked up as 15, which is blue, and -5 as 5,
    // which is red.
    auto t = load<DataTriangles>("h.gdt", begin + "N_RECORDS 1\nXYZ\nCOLOR ATTRIBUTE 4 AS_HEIGHT\nLOCAL_ORIGIN 0 0 10\n"
                                                  "NEW 3\n0 0 0 5\n1 0 0 5\n0 1 0 -5\n");
    boost::shared_ptr<TextureMap> texture = clut;
    t->SetCustomTexture(texture);
    // The reference is kept across SetPosition, so the last check sees the colours of this same
    // record worked out anew.
    TriangleRecord& r = *t->getRecord(0);
    EXPECT_EQ(r.values[0], 5.0f);
    EXPECT_EQ(r.tableColors[0], (std::array<unsigned char, 4>{0, 0, 255, 255}));
    EXPECT_EQ(r.tableColors[2], (std::array<unsigned char, 4>{255, 0, 0, 255}));
    // Lowered by 10, the same value is coloured as 5.
    t->SetPosition(0, 0, 0);
    EXPECT_EQ(r.tableColors[0], (std::array<unsigned char, 4>{255, 0, 0, 255}));
}

TEST_F(DataTrianglesFiles, TclQuadsAndTheirRefusals)
{
    auto loaded = load<DataTriangles>("l.gdt", begin + "N_RECORDS 1\nXYZ\nLOCAL_ORIGIN 0 0 0\nNEW 3\n0 0 0\n1 0 0\n0 1 0\n");
    // init is for empty sets; this one already has a record from its file.
    EXPECT_EQ(tell(*loaded, {"init", "2"}), TCL_ERROR);
    // A record of three points cannot take the four points of a quad.
    EXPECT_EQ(tell(*loaded, {"position", "0", "0", "0", "0", "1", "0", "0", "0", "1", "0", "1", "1", "0"}), TCL_ERROR);

    DataTriangles t;
    EXPECT_EQ(tell(t, {"init", "2"}), TCL_OK);
    ASSERT_EQ(t.getNumRecords(), 2);
    // init gives each record four points at the origin and white colours, ready for position and
    // color to fill.
    EXPECT_EQ(t.getRecord(1)->points[3], kyrx::Point<double>(0, 0, 0));
    EXPECT_EQ(t.getRecord(1)->colors[2], (kyrx::Vector<float, 3>(1.0f)));
    // Records count from 0, so 2 is one past the end of a set of two.
    EXPECT_EQ(tell(t, {"position", "2", "0", "0", "0", "1", "0", "0", "0", "1", "0", "1", "1", "0"}), TCL_ERROR);
    EXPECT_EQ(tell(t, {"position", "0", "0", "0", "0", "1", "0", "0", "0", "1", "0", "1", "1", "0"}), TCL_OK);
    // Setting the positions also works out the normals; the four points follow the strip order of
    // the square and face up.
    EXPECT_EQ(zs(*t.getRecord(0)), (std::vector<short>{32767, 32767, 32767, 32767}));
    EXPECT_EQ(tell(t, {"color", "0", "1", "0", "0", "1", "0", "0", "1", "0", "0", "1", "0", "0"}), TCL_OK);
    EXPECT_EQ(t.getRecord(0)->colors[3], (kyrx::Vector<float, 3>(1, 0, 0)));
    // A quad needs twelve colour numbers, three for each corner; a single triple is not spread
    // over the record.
    EXPECT_EQ(tell(t, {"color", "0", "1", "0", "0"}), TCL_ERROR);
    EXPECT_EQ(tell(t, {"size", "1", "3"}), TCL_OK);
    EXPECT_EQ(t.getSizes()[1], 3.0f);
    EXPECT_EQ(tell(t, {"size", "2", "3"}), TCL_ERROR);
}

TEST_F(DataTrianglesFiles, SavedTrianglesReadBackTheSame)
{
    // Columns 5 and 6 of the rows are filler that no header line names. The writer does not keep
    // them, which moves the columns in the saved header.
    auto t = load<DataTriangles>("w.gdt", begin + "N_RECORDS 2\nFILL PER_RECORD\nNORMALS XYZ_COLUMNS 7 8 9\nFAN ON\nXYZ\n"
                                                  "COLOR CODE 4\nTEXT PER_RECORD\nLOCAL_ORIGIN 5 6 7\n"
                                                  "NEW 3 OFF \"first strip\"\n0 0 0 R 0 0 0 0 0 1\n1 0 0 G 0 0 0 0 1 0\n0 1 0 B 0 0 0 1 0 0\n"
                                                  "NEW 3 FRAGILE second\n0 0 1 W 0 0 0 0 0 1\n1 0 1 W 0 0 0 0 0 1\n0 1 1 K 0 0 0 0 0 1\n");
    ASSERT_EQ(t->getNumRecords(), 2);
    EXPECT_EQ(t->getRecord(0)->fill, GeoData::Kw::Off);
    const std::string text = save(*t, "saved.gdt");
    // The saved rows hold x y z, the normal and then the code, so the normals move from columns 7
    // 8 9 to 4 5 6 and the code from 4 to 7.
    EXPECT_NE(text.find("FILL PER_RECORD\nNORMALS XYZ_COLUMNS 4 5 6\nFAN ON\nXYZ\nCOLOR CODE 7\n"), std::string::npos) << text;
    auto back = load<DataTriangles>("saved.gdt", text);
    ASSERT_EQ(back->getNumRecords(), 2);
    for (int i = 0; i < 2; ++i) {
        TriangleRecord& a = *t->getRecord(i);
        TriangleRecord& b = *back->getRecord(i);
        EXPECT_EQ(a.points, b.points);
        EXPECT_EQ(a.normals, b.normals);
        EXPECT_EQ(a.codes, b.codes);
        EXPECT_EQ(a.fill, b.fill);
    }
    EXPECT_EQ(back->getTexts()[0], "first strip");
    EXPECT_EQ(back->getFan(), GeoData::Kw::On);
    EXPECT_EQ(back->GetPosition(), kyrx::Point<double>(5, 6, 7));
    // Saving what was read back must give the same text, so nothing drifts over repeated saves.
    EXPECT_EQ(save(*back, "again.gdt"), text);
}

} // namespace
