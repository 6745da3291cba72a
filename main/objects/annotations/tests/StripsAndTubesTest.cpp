// Triangle strips and tubes: their files, the face normals of the strips,
// the rings, colours and radii of the tubes, the detail steps of the fast
// pass, the refining chunks, and files that end early or hold bad values.
#include "objects/annotations/Triangles.h"
#include "objects/annotations/Tube.h"
#include "objects/annotations/tests/MarkerTestSupport.h"

#include "engine/window/ToglWindow.h"

#include <algorithm>
#include <cmath>

namespace {

// These tests write small strip and tube files, load them and compare the geometry, the messages
// and the triangles that are drawn. The helpers build the file text, the fixture's load gives back
// the object together with its result and the text in out and err, and captureShapes collects the
// polygons that a draw call sends. Both kinds of object draw a thinned fast pass from a detail
// value, where 0 means everything, and then a refining pass that goes on from a stored position
// with each call. A result of 1 means that the file was refused, and 0 that it loaded, perhaps
// with fewer strips or records than it announced.
class StripsAndTubes : public MarkerFiles {};

// A strip file of one strip of n pairs along x, 10 apart, the rows at y 0
// and y 10.
std::string pairStrip(int pairs)
{
    // The header is a title, the strip count, an origin and a box of six numbers; each strip then
    // gives its vertex count, two for each pair. The box stays 100 by 10 whatever the number of
    // pairs.
    std::string text = "mesh\n1\n0 0 0\n0 0 0 100 10 0\n" + std::to_string(2 * pairs) + "\n";
    for (int c = 0; c < pairs; ++c)
        text += std::to_string(10 * c) + " 0 0 " + std::to_string(10 * c) + " 10 0\n";
    return text;
}

std::string tubeFile(const std::string& header, const std::string& records)
{
    // LOCAL_ORIGIN closes the header, so the header text must come before it and the records after
    // it.
    return "BEGIN TUBE 1.0\n" + header + "LOCAL_ORIGIN 0 0 0\n" + records;
}

// n records along x, 1 apart, with the extra text after each.
std::string straight(int n, const std::string& extra = "")
{
    // The extra text has to begin with a space, or it would run into the last coordinate.
    std::string text;
    for (int i = 0; i < n; ++i) text += std::to_string(i) + " 0 0" + extra + "\n";
    return text;
}

// Measures only the first vertex of the ring, which is enough where the test expects a round ring
// about its centre.
double ringRadius(const Tube& t, int ring)
{
    const auto& centre = t.getCenterLine()[ring];
    const auto& v = t.getRing(ring)[0];
    return std::sqrt(std::pow(v[0] - centre[0], 2) + std::pow(v[1] - centre[1], 2) + std::pow(v[2] - centre[2], 2));
}

} // namespace

TEST_F(StripsAndTubes, StripsCarryTheirFaceNormalsOnTheLastVertex)
{
    // The first strip lies flat in z, so its normals point along z; the second lies in the x-z
    // plane and gets y. For the first face, (1,0,0) x (0,1,0) = (0,0,1), stored as 32767. The
    // fifth vertex of the second strip lies outside the header's box.
    auto t = load<Triangles>("a.strip", "surface\n2\n1000 2000 -5\n-1 -1 -1 1 1 1\n"
                                        "4\n0 0 0\n0 1 0\n1 0 0\n1 1 0\n"
                                        "5\n0 0 0\n1 0 0\n0 0 1\n1 0 1\n9 9 9\n");
    ASSERT_EQ(t->getStripCount(), 2) << err;
    for (const char* line : {"Loading ", "surface\n", "Strips 2\n", "Calculating normals...\n", "Done.\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line << out;
    // (C - A) x (B - A) for the first face, (C - B) x (D - B) for the second.
    EXPECT_EQ(t->getNormals(0)[2], (Triangles::Normal{0, 0, 32767}));
    // The second face is (1,-1,0) x (1,0,0) = (0,0,1). Swapping the factors in step with the
    // strip's alternating winding keeps both faces pointing the same way.
    EXPECT_EQ(t->getNormals(0)[3], (Triangles::Normal{0, 0, 32767}));
    EXPECT_EQ(t->getNormals(1)[2], (Triangles::Normal{0, 32767, 0}));
    EXPECT_EQ(t->getNormals(1)[3], (Triangles::Normal{0, 32767, 0}));
    // The box is the file's, even where the vertices lie outside it.
    const BBox box = t->GetBoundingBox();
    // The box stays relative to the origin: west is -1 although the object stands at 1000.
    EXPECT_EQ(box.west, -1);
    EXPECT_EQ(box.top, 1);
    EXPECT_DOUBLE_EQ(t->GetPosition(0), 1000);
    // The odd fifth vertex is never drawn: both strips are two triangles.
    EXPECT_EQ(triangleCount(captureShapes([&] { t->DrawShadedStrip(0, 1); })), 2u);
    EXPECT_EQ(triangleCount(captureShapes([&] { t->DrawShadedStrip(1, 1); })), 2u);
    // Three points on one line have a cross product of zero length, which cannot be scaled to
    // 32767, so the result has to be zero.
    const Triangles::Normal flat = Triangles::CalcNormal({0, 0, 0}, {1, 0, 0}, {2, 0, 0});
    EXPECT_EQ(flat, (Triangles::Normal{0, 0, 0})) << "a triangle without area";
}

TEST_F(StripsAndTubes, StripsThinByTheDetailAndRefineOneStripPerCall)
{
    // Ten pairs reach from x 0 to 90.
    auto t = load<Triangles>("p.strip", pairStrip(10));
    ASSERT_EQ(t->getStripCount(), 1);
    // Detail 0.5 joins pairs 0, 3, 6 and 9: three quads of six triangles.
    const SentShapes coarse = captureShapes([&] { t->DrawLowRes(0.5f, DrawContext()); });
    ASSERT_EQ(triangleCount(coarse), 6u);
    float right = -1e9f;
    for (const auto& p : coarse.polygons)
        for (const auto& v : p) right = std::max(right, v[0]);
    // Captured x values lie 500 to the right of the file's, so the pair at 90 shows up at 590.
    EXPECT_NEAR(right, 500 + 90, 0.01) << "the last pair is joined";
    // At detail 0 all ten pairs are joined: nine quads, 18 triangles.
    EXPECT_EQ(triangleCount(captureShapes([&] { t->DrawLowRes(0, DrawContext()); })), 18u);

    auto three = load<Triangles>("t.strip", "m\n3\n0 0 0\n0 0 0 1 1 0\n4\n0 0 0 0 1 0 1 0 0 1 1 0\n"
                                            "4\n0 0 0 0 1 0 1 0 0 1 1 0\n4\n0 0 0 0 1 0 1 0 0 1 1 0\n");
    ASSERT_EQ(three->getStripCount(), 3);
    // A pass for the eye that is not dominant must not move the refinement on, or the strips would
    // be used up before they were drawn for the other one. It returns 0 and stays at strip 0.
    const int other = ToglWindow::dominantEye == 0 ? 1 : 0;
    EXPECT_EQ(three->DrawHighRes(other, DrawContext()), 0);
    EXPECT_EQ(three->getNextHighResStrip(), 0);
    // Each call draws one strip of two triangles and returns 0, the third included. Only a fourth
    // call, with nothing left to draw, returns 1.
    for (int call = 1; call <= 3; ++call) {
        const SentShapes s = captureShapes([&] { EXPECT_EQ(three->DrawHighRes(2, DrawContext()), 0) << call; });
        EXPECT_EQ(triangleCount(s), 2u) << call;
    }
    EXPECT_EQ(three->DrawHighRes(2, DrawContext()), 1);
    // After a reset both the position and the finished flag are back at the start, so the strips
    // can be refined again.
    three->ResetHighRes();
    EXPECT_EQ(three->getNextHighResStrip(), 0);
    EXPECT_EQ(three->isHighResDone(), 0);
}

TEST_F(StripsAndTubes, BadStripFilesAreRefusedOrEndAtTheirLastWholeStrip)
{
    // A header that is short or has a negative count refuses the file. After a good header, a bad
    // strip ends the reading and the whole strips before it stay. A count of 2000000000 with one
    // vertex behind it ends the same way as a strip that is merely short.
    struct {
        std::string text;
        int result, strips;
        const char* message;
    } cases[] = {
        {"", 1, 0, "the header of b.strip cannot be read"},
        {"m\n2\n0 0 0\n0 0 0 1 1\n", 1, 0, "the header of b.strip cannot be read"},
        {"m\n-2\n0 0 0\n0 0 0 1 1 1\n", 1, 0, "the header of b.strip cannot be read"},
        {"m\n2\n0 0 0\n0 0 0 1 1 1\n2\n0 0 0 1 1 1\n2\n0 0 0\n", 0, 1, "strip 2 of b.strip cannot be read"},
        {"m\n3\n0 0 0\n0 0 0 1 1 1\n-5\n", 0, 0, "strip 1 of"},
        {"m\n1\n0 0 0\n0 0 0 1 1 1\n2000000000\n1 2 3\n", 0, 0, "strip 1 of"},
        {"m\n1\n0 0 0\n0 0 0 1 1 1\n2\n1 2 3 4 x 6\n", 0, 0, "strip 1 of"},
    };
    for (const auto& c : cases) {
        // Starting at -1, which is neither outcome, shows up a load that never sets the result.
        int result = -1;
        auto t = load<Triangles>("b.strip", c.text, &result);
        EXPECT_EQ(result, c.result) << c.text;
        EXPECT_EQ(t->getStripCount(), c.strips) << c.text;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.text << "\n"
                                                          << err;
    }
}

// A number that no float holds leaves out its strip, with its file and
// line, and the strips after it load; in the box of the header it refuses
// the file.
TEST_F(StripsAndTubes, NumbersBeyondAFloatLeaveOutTheirStripOnly)
{
    struct {
        const char* vertex;
        const char* message;
    } cases[] = {
        {"1e39 0 0", "Triangles: strip 2 of f.strip, line 9: 1e39 does not fit a coordinate; the strip is left out."},
        {"0 -1e39\n0", "Triangles: strip 2 of f.strip, line 9: -1e39 does not fit a coordinate; the strip is left out."},
        {"0 0 1e400", "line 9: 1e400 does not fit a coordinate"},
        {"nan 0 0", "line 9: nan does not fit a coordinate"},
        {"0 inf 0", "line 9: inf does not fit a coordinate"},
    };
    for (const auto& c : cases) {
        const std::string text = std::string("m\n3\n0 0 0\n0 0 0 20 10 0\n4\n0 0 0 0 10 0 10 0 0 10 10 0\n4\n0 0 0\n") +
            c.vertex + "\n0 0 0 0 0 0\n4\n10 0 0 10 10 0 20 0 0 20 10 5\n";
        int result = -1;
        auto t = load<Triangles>("f.strip", text, &result);
        EXPECT_EQ(result, 0) << c.vertex;
        ASSERT_EQ(t->getStripCount(), 2) << c.vertex << "\n" << err;
        // The third strip moves up to index 1. Its last vertex, the only one with z 5, shows that
        // the rest of the bad strip was read over and the reader stayed aligned.
        EXPECT_EQ(t->getStrip(1)[3], (Triangles::Vertex{20, 10, 5})) << c.vertex;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.vertex << "\n" << err;
        EXPECT_EQ(triangleCount(captureShapes([&] { t->DrawShadedStrip(1, 1); })), 2u) << c.vertex;
    }
    int result = -1;
    auto boxed = load<Triangles>("b.strip", "m\n1\n0 0 0\n0 0 0\n20 1e39 0\n2\n0 0 0 1 1 1\n", &result);
    EXPECT_EQ(result, 1);
    EXPECT_NE(err.find("Triangles: the header of b.strip, line 5: 1e39 does not fit a coordinate; the surface is not loaded."),
              std::string::npos)
        << err;
}

TEST_F(StripsAndTubes, TubeColoursAndRadii)
{
    // Without colour fractions the segments alternate, the second colour first.
    auto striped = load<Tube>("s.tube", tubeFile("N_RECORDS 4\nCOLOR 1 0 0 0 0 1\n", straight(4)));
    ASSERT_EQ(striped->getRecordCount(), 4) << err;
    EXPECT_EQ(striped->segmentColor(0), (Tube::Vertex{0, 0, 1}));
    EXPECT_EQ(striped->segmentColor(1), (Tube::Vertex{1, 0, 0}));
    EXPECT_EQ(striped->segmentColor(2), (Tube::Vertex{0, 0, 1}));
    EXPECT_NEAR(ringRadius(*striped, 1), 2, 1e-5) << "the default factor";

    // XYZ 1 announces one extra column, the colour fraction: 1 gives the first colour, 0 the
    // second, and 0.5 an even mix.
    auto blended = load<Tube>("b.tube", tubeFile("N_RECORDS 3\nXYZ 1\nCOLOR 1 0 0 0 0 1\n", "0 0 0 1\n1 0 0 0.5\n2 0 0 0\n"));
    ASSERT_EQ(blended->getRecordCount(), 3);
    EXPECT_EQ(blended->segmentColor(0), (Tube::Vertex{1, 0, 0}));
    EXPECT_EQ(blended->segmentColor(1), (Tube::Vertex{0.5f, 0, 0.5f}));
    EXPECT_EQ(blended->segmentColor(2), (Tube::Vertex{0, 0, 1}));

    // The diameter value enters multiplied by the factor twice.
    auto thick = load<Tube>("d.tube", tubeFile("N_RECORDS 3\nXYZ 2\nDIA 2\n", "0 0 0 1 3\n1 0 0 1 1\n2 0 0 1 3\n"));
    ASSERT_EQ(thick->getRecordCount(), 3);
    EXPECT_NEAR(ringRadius(*thick, 0), 12, 1e-4);
    EXPECT_NEAR(ringRadius(*thick, 1), 4, 1e-4);
    EXPECT_NEAR(ringRadius(*thick, 2), 12, 1e-4);

    // A third extra column is read over: the records stay aligned, and the
    // radius stays the factor.
    auto wide = load<Tube>("w.tube", tubeFile("N_RECORDS 3\nXYZ 3\n", "0 0 0 1 3 7\n1 0 0 1 3 7\n2 0 0 1 3 7\n"));
    ASSERT_EQ(wide->getRecordCount(), 3) << err;
    // Had the third column been left unread, the 7s would be taken for coordinates and this x
    // would not be 2.
    EXPECT_DOUBLE_EQ(wide->getCenterLine()[2][0], 2);
    EXPECT_NEAR(ringRadius(*wide, 2), 2, 1e-5);

    // The file gives y first, so 5 7 becomes x 7 and y 5.
    auto swapped = load<Tube>("r.tube", tubeFile("N_RECORDS 2\nREVERSED_XY\n", "5 7 1\n6 8 1\n"));
    EXPECT_DOUBLE_EQ(swapped->getCenterLine()[0][0], 7);
    EXPECT_DOUBLE_EQ(swapped->getCenterLine()[0][1], 5);
}

// A DIA or COLOR line whose number no tube can be drawn with (not a number,
// infinite, beyond a float) is left out with its file, and the tube keeps
// its diameter and colours; a colour past 0 to 1 (drawn at its end of the
// range) and a negative diameter (drawn at its size) load as they are.
TEST_F(StripsAndTubes, UnusableDiametersAndColoursAreLeftOut)
{
    // The first six cases must end at the defaults, radius 2 and grey. In the last, -3 is drawn as
    // 3, and segment 0 shows the second colour of the line, (0, -1, 2), unchanged.
    struct {
        const char* line;
        const char* message;
        double radius;
        Tube::Vertex first;
    } cases[] = {
        {"DIA nan\n", "Tube: nan in the DIA line of f.tube does not fit a diameter; the line is left out.", 2, {0.5f, 0.5f, 0.5f}},
        {"DIA -inf\n", "Tube: -inf in the DIA line of f.tube does not fit a diameter; the line is left out.", 2, {0.5f, 0.5f, 0.5f}},
        {"DIA 1e39\n", "Tube: 1e39 in the DIA line of f.tube does not fit a diameter; the line is left out.", 2, {0.5f, 0.5f, 0.5f}},
        {"COLOR 1 0 0 nan 0 1\n", "Tube: nan in the COLOR line of f.tube does not fit a colour; the line is left out.", 2,
         {0.5f, 0.5f, 0.5f}},
        {"COLOR 1 0 0 0 0 1e39\n", "Tube: 1e39 in the COLOR line of f.tube does not fit a colour; the line is left out.", 2,
         {0.5f, 0.5f, 0.5f}},
        {"DIA -3\nCOLOR 255 0 0 0 -1 2\n", nullptr, 3, {0, -1, 2}},
    };
    for (const auto& c : cases) {
        int result = -1;
        auto t = load<Tube>("f.tube", tubeFile(std::string("N_RECORDS 3\n") + c.line, straight(3)), &result);
        EXPECT_EQ(result, 0) << c.line;
        ASSERT_EQ(t->getRecordCount(), 3) << c.line << err;
        EXPECT_NEAR(ringRadius(*t, 1), c.radius, 1e-5) << c.line;
        EXPECT_EQ(t->segmentColor(0), c.first) << c.line;
        // The case without a message must load silently; a null pointer cannot be given to find.
        if (c.message)
            EXPECT_NE(err.find(c.message), std::string::npos) << c.line << err;
        else
            EXPECT_EQ(err, "") << c.line;
    }
}

TEST_F(StripsAndTubes, RingsStandAcrossTheCentreLine)
{
    // A factor of 1 gives rings of radius 1, so an offset from the centre line is also its unit
    // normal and the two can be compared directly.
    auto t = load<Tube>("l.tube", tubeFile("N_RECORDS 3\nDIA 1\n", "0 0 0\n1 0 0\n2 0 0\n"));
    ASSERT_EQ(t->getRecordCount(), 3);
    EXPECT_NE(out.find("Calculating normals..."), std::string::npos) << out;
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(t->getRing(i).size(), 20u);
        for (int k = 0; k < 20; ++k) {
            const auto& v = t->getRing(i)[k];
            const auto& n = t->getRingNormals(i)[k];
            EXPECT_NEAR(v[0], i, 1e-6) << "a ring across the line";
            EXPECT_NEAR(std::hypot(v[1], v[2]), 1, 1e-5);
            EXPECT_EQ(n[0], 0);
            // Normals are stored as whole numbers up to 32767, so the comparison leaves room for
            // rounding.
            EXPECT_NEAR(n[1], v[1] * 32767, 1.5);
            EXPECT_NEAR(n[2], v[2] * 32767, 1.5);
        }
    }
    // Neighbouring sides are 18 degrees apart.
    const auto& a = t->getRing(0)[0];
    const auto& b = t->getRing(0)[1];
    // Both offsets have length 1, so their dot product is the cosine of the angle between them:
    // 360 / 20 = 18 degrees.
    EXPECT_NEAR(std::acos(a[1] * b[1] + a[2] * b[2]), M_PI / 10, 1e-5);
    EXPECT_EQ(t->GetBoundingBox().east, 2);
}

TEST_F(StripsAndTubes, TubesThinByTheDetailAndRefineTenSegmentsPerCall)
{
    // Ten records at x 0 to 9 make nine segments.
    auto t = load<Tube>("ten.tube", tubeFile("N_RECORDS 10\n", straight(10)));
    // Detail 0.5: every fourth ring and side, so segments 0-4 and 4-8 of
    // five sides each.
    const SentShapes coarse = captureShapes([&] { t->DrawLowRes(0.5f, DrawContext()); });
    EXPECT_EQ(triangleCount(coarse), 2u * 5 * 2) << "two segments of five quads";
    float x1 = -1e9f;
    for (const auto& p : coarse.polygons)
        for (const auto& v : p) x1 = std::max(x1, v[0]);
    // Steps of four reach rings 0, 4 and 8, and 508 is 500 plus 8. Unlike a strip, the tube does
    // not add its last ring at 9 to the coarse pass.
    EXPECT_NEAR(x1, 508, 0.01);
    EXPECT_EQ(triangleCount(captureShapes([&] { t->DrawLowRes(0, DrawContext()); })), 9u * 20 * 2);

    // 25 records are 24 segments, refined as 10, 10 and 4. The call that draws the last four
    // already returns 1, where the strips need one more call, and later calls keep returning 1.
    auto long25 = load<Tube>("t25.tube", tubeFile("N_RECORDS 25\n", straight(25)));
    const int other = ToglWindow::dominantEye == 0 ? 1 : 0;
    EXPECT_EQ(long25->DrawHighRes(other, DrawContext()), 0);
    EXPECT_EQ(long25->getNextHighResRing(), 0);
    EXPECT_EQ(long25->DrawHighRes(2, DrawContext()), 0);
    EXPECT_EQ(long25->DrawHighRes(2, DrawContext()), 0);
    const SentShapes last = captureShapes([&] { EXPECT_EQ(long25->DrawHighRes(2, DrawContext()), 1); });
    EXPECT_EQ(triangleCount(last), 4u * 20 * 2) << "segments 20 to 24";
    EXPECT_EQ(long25->DrawHighRes(2, DrawContext()), 1);
}

TEST_F(StripsAndTubes, ASplineGivesNinePointsARecord)
{
    // Every record carries fraction 1, so every ring must come out in the first colour.
    auto t = load<Tube>("sp.tube", tubeFile("N_RECORDS 5\nSPLINE\nXYZ 1\nCOLOR 1 0 0 0 0 1\n", straight(5, " 1")));
    ASSERT_EQ(t->getRecordCount(), 45);
    ASSERT_EQ(t->getCenterLine().size(), 45u);
    // From the first record to one step short of the last, in order.
    EXPECT_DOUBLE_EQ(t->getCenterLine()[0][0], 0);
    // The last point lies short of the final record at x 4, and the x values must rise all the
    // way, so the curve neither doubles back nor repeats a point.
    EXPECT_GT(t->getCenterLine()[44][0], 3.8);
    EXPECT_LT(t->getCenterLine()[44][0], 4);
    for (int i = 1; i < 45; ++i) EXPECT_GT(t->getCenterLine()[i][0], t->getCenterLine()[i - 1][0]) << i;
    // Every ring takes the colour of the record it comes from.
    EXPECT_EQ(t->segmentColor(44), (Tube::Vertex{1, 0, 0}));
    EXPECT_EQ(triangleCount(captureShapes([&] { t->DrawLowRes(0, DrawContext()); })), 44u * 20 * 2);
    // The later header line wins: NO_SPLINE cancels the SPLINE before it, and the five records
    // stay as they are.
    auto straightOn = load<Tube>("ns.tube", tubeFile("N_RECORDS 5\nSPLINE\nNO_SPLINE\n", straight(5)));
    EXPECT_EQ(straightOn->getRecordCount(), 5);
}

// A number that no float holds leaves out its record, with its file and
// line, and the records after it load.
TEST_F(StripsAndTubes, NumbersBeyondATubeFloatLeaveOutTheirRecordOnly)
{
    struct {
        const char* record;
        const char* message;
    } cases[] = {
        {"1e39 0 0 1 1", "Tube: record 2 of f.tube, line 8: 1e39 does not fit a coordinate; the record is left out."},
        {"5 0\n-1e39 1 1", "Tube: record 2 of f.tube, line 9: -1e39 does not fit a coordinate; the record is left out."},
        {"5 0 0 1e39 1", "Tube: record 2 of f.tube, line 8: 1e39 does not fit a colour fraction; the record is left out."},
        {"5 0 0 1 1e39", "Tube: record 2 of f.tube, line 8: 1e39 does not fit a diameter; the record is left out."},
        {"5 nan 0 1 1", "line 8: nan does not fit a coordinate"},
        {"5 0 0 inf 1", "line 8: inf does not fit a colour fraction"},
    };
    for (const auto& c : cases) {
        const std::string records = std::string("0 0 0 1 1\n") + c.record + "\n10 0 0 0 2\n20 0 0 0 3\n";
        int result = -1;
        auto t = load<Tube>("f.tube", tubeFile("N_RECORDS 4\nXYZ 2\nDIA 1\nCOLOR 1 0 0 0 0 1\n", records), &result);
        EXPECT_EQ(result, 0) << c.record;
        ASSERT_EQ(t->getRecordCount(), 3) << c.record << "\n" << err;
        // The record at x 10 moves up into the gap. Its colour and diameter must move with it, so
        // the checks below look for fraction 0, the second colour, at index 1 and diameter 3 at
        // index 2.
        EXPECT_EQ(t->getCenterLine()[1], kyrx::Point<double>(10, 0, 0)) << c.record;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.record << "\n" << err;
        EXPECT_EQ(t->segmentColor(1), (Tube::Vertex{0, 0, 1})) << c.record;
        EXPECT_DOUBLE_EQ(ringRadius(*t, 2), 3) << c.record;
        // A ring's direction depends on its neighbours, so a bad record that got through could
        // spoil rings other than its own.
        for (int ring = 0; ring < 3; ++ring)
            for (const Tube::Vertex& v : t->getRing(ring))
                EXPECT_TRUE(std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2])) << c.record;
        const BBox box = t->GetBoundingBox();
        EXPECT_DOUBLE_EQ(box.east, 20) << c.record;
        // The box follows the centre line only: north is 0 although the tube has thickness. East
        // 20 shows that the rejected record did not widen it.
        EXPECT_DOUBLE_EQ(box.north, 0) << c.record;
    }
}

TEST_F(StripsAndTubes, BadTubeFilesAreRefusedOrEndAtTheirLastGoodRecord)
{
    // A wrong type, a negative count, an unknown header word or a missing LOCAL_ORIGIN refuses the
    // file. Otherwise the records before the first bad one stay, also when the header announces
    // 900000000. A single record loads, but is reported because a tube needs two.
    struct {
        std::string text;
        int result, records;
        const char* message;
    } cases[] = {
        {"BEGIN LINE 1.0\nN_RECORDS 2\nLOCAL_ORIGIN 0 0 0\n0 0 0\n1 0 0\n", 1, 0, "Incorrect file type! Expecting TUBE"},
        {"BEGIN TUBE 1.0\nN_RECORDS -3\nLOCAL_ORIGIN 0 0 0\n", 1, 0, "a negative N_RECORDS (-3)"},
        {"BEGIN TUBE 1.0\nN_RECORDS 2\nWIDTH 3\nLOCAL_ORIGIN 0 0 0\n0 0 0\n1 0 0\n", 1, 0, ""},
        {"BEGIN TUBE 1.0\nN_RECORDS 2\n", 1, 0, "does not end with LOCAL_ORIGIN"},
        {tubeFile("N_RECORDS 5\n", "0 0 0\n1 0 0\n2 0\n"), 0, 2, "record 3 of b.tube cannot be read"},
        {tubeFile("N_RECORDS 900000000\n", "0 0 0\n1 0 0\n"), 0, 2, "record 3 of"},
        {tubeFile("N_RECORDS 3\nXYZ 2\n", "0 0 0 1 1\n1 0 0 1\n"), 0, 1, "record 2 of"},
        {tubeFile("N_RECORDS 1\n", "0 0 0\n"), 0, 1, "has one record; a tube needs two"},
    };
    for (const auto& c : cases) {
        int result = -1;
        auto t = load<Tube>("b.tube", c.text, &result);
        EXPECT_EQ(result, c.result) << c.text;
        // The record count is compared, and drawing tried, only for files that loaded.
        if (result == 0) {
            EXPECT_EQ(t->getRecordCount(), c.records) << c.text;
            EXPECT_NO_FATAL_FAILURE(t->DrawLowRes(0, DrawContext()));
            // Two records at most are one segment, which fits into the first call, so refinement
            // is finished at once; the same holds when there is no segment at all.
            EXPECT_EQ(t->DrawHighRes(2, DrawContext()), 1) << c.text;
        }
        // Both texts are searched together, so the check does not depend on which of the two a
        // message goes to.
        EXPECT_NE((out + err).find(c.message), std::string::npos) << c.text << "\n"
                                                                  << out << err;
    }
}
