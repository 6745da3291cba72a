// Point markers: the marker file in its formats, the colour letters, the
// quoted texts, the cone on its stalk in both passes, and files that end
// early or hold what the reader cannot take.
#include "objects/annotations/Points.h"
#include "objects/annotations/tests/MarkerTestSupport.h"

#include "engine/window/ToglWindow.h"
#include "testsupport/KyTestSupport.h"
#include "testsupport/ReportCatcher.h"

#include <algorithm>
#include <cmath>

namespace {

// The tests write small marker files, load them through the fixture and compare the result code,
// the kept records and the caught messages. Drawing is checked from OpenGL feedback, where the
// fixture's view makes window positions equal to scene positions plus 500. High-detail drawing is
// a sequence spread over several calls, so the order of calls in that test matters. The last test
// runs in the Tcl fixture and reads what a picked marker puts in a Tcl variable.
class PointMarkers : public MarkerFiles {};

// The extent in window x and y of what a drawing sent.
struct Extent {
    // The limits start inside out, so the first vertex replaces them; with no polygons x0 stays
    // above x1.
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
};

// Lines are left out, so the stalk does not count and the extent is that of the cone.
Extent extentOf(const SentShapes& s)
{
    Extent e;
    for (const auto& p : s.polygons)
        for (const auto& v : p) {
            e.x0 = std::min(e.x0, v[0]), e.x1 = std::max(e.x1, v[0]);
            e.y0 = std::min(e.y0, v[1]), e.y1 = std::max(e.y1, v[1]);
        }
    return e;
}

} // namespace

TEST_F(PointMarkers, FormatsColoursSizesAndTexts)
{
    auto plain = load<Points>("a.point", "any words before\nBEGIN POINTS 1.0\nN 2\nXYZ\nORIGIN 100 200 -3\n1 2 3\n4 5 6\n");
    ASSERT_EQ(plain->getCount(), 2) << err;
    EXPECT_NE(out.find("2 points\n"), std::string::npos) << out;
    EXPECT_FALSE(plain->getHasColors() || plain->getHasSizes() || plain->getHasTexts());
    // A format without colour or size gives every marker colour 5 and size 1.
    EXPECT_EQ(plain->getColorIndex(0), 5);
    EXPECT_FLOAT_EQ(plain->getSize(1), 1.0f);
    EXPECT_EQ(plain->getPoint(1), (std::array<float, 3>{4, 5, 6}));
    EXPECT_DOUBLE_EQ(plain->GetPosition(0), 100);
    EXPECT_DOUBLE_EQ(plain->GetPosition(2), -3);

    // Only the first letter counts, and only in upper case; the word is at
    // most seven letters long.
    auto coloured = load<Points>("c.point", "BEGIN P 1\nN 9\nXYZC\nO 0 0 0\n"
                                            "0 0 0 R\n0 0 0 rouge\n0 0 0 Yello\n0 0 0 G\n0 0 0 B\n"
                                            "0 0 0 M\n0 0 0 A\n0 0 0 Cyan\n0 0 0 Q\n");
    ASSERT_EQ(coloured->getCount(), 9);
    // The lower-case rouge and the unknown Q both fall back to 5, the same index a file without
    // colours gets.
    const int expected[] = {0, 5, 3, 1, 2, 4, 6, 7, 5};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(coloured->getColorIndex(i), expected[i]) << i;

    auto sized = load<Points>("s.point", "BEGIN P 1\nN 2\nXYZDC\nO 0 0 0\n10 20 -5 3 R\n1 1 1 0.5 E\n");
    ASSERT_EQ(sized->getCount(), 2);
    // The D in XYZDC puts the size before the colour letter, so 3 is read as a size and R as a
    // colour.
    EXPECT_FLOAT_EQ(sized->getSize(0), 3);
    EXPECT_EQ(sized->getColorIndex(1), 9);

    // Names in UTF-8 as they are, in ISO 8859-1 (Latin-1) as Tcl keeps text.
    auto texts = load<Points>("t.point", "BEGIN P 1\nN 5\nXYZDCT\nO 0 0 0\n"
                                         "1 2 3 1 D \"a buoy, lit\"\n4 5 6 2 C \"two\nlines\"\n7 8 9 1 R \"\"\n"
                                         "1 1 1 1 R \"Sk\xe6r \xf8st, caf\xe9\"\n2 2 2 1 R \"Sk\xc3\xa6r \xc3\xb8st\"\n");
    ASSERT_EQ(texts->getCount(), 5) << err;
    // The quotes mark the bounds of a text, so a comma, a line break or nothing at all may stand
    // between them.
    EXPECT_EQ(texts->getText(0), "a buoy, lit");
    EXPECT_EQ(texts->getText(1), "two\nlines");
    EXPECT_EQ(texts->getText(2), "");
    // The single byte E6 has become the UTF-8 pair C3 A6. The next text already holds that pair
    // and must not be converted a second time.
    EXPECT_EQ(texts->getText(3), "Sk\xc3\xa6r \xc3\xb8st, caf\xc3\xa9");
    EXPECT_EQ(texts->getText(4), "Sk\xc3\xa6r \xc3\xb8st");
    EXPECT_EQ(texts->getColorIndex(0), 8);
}

TEST_F(PointMarkers, BadFilesAreRefusedOrEndAtTheirLastGoodRecord)
{
    // Both are longer than the reader accepts: the long text costs its record, while the long
    // format word makes the header unreadable.
    const std::string longText(1024, 'x'), longWord(160, 'w');
    struct {
        std::string text;
        // A result of 1 means the header was refused and no marker exists. A result of 0 means the
        // load succeeded, even if it stopped at a bad record; the count then covers the records
        // before it, as with N 1000000000, where one record was present and one is kept.
        int result, count;
        const char* message;
    } cases[] = {
        {"no begin here\n1 2 3\n", 1, 0, "Points: no BEGIN word in"},
        {"BEGIN P 1\nN 2\nXYZ\n", 1, 0, "cannot be read"},
        {"BEGIN P 1\nN -4\nXYZ\nO 0 0 0\n", 1, 0, "a negative number of points (-4)"},
        {"BEGIN P 1\nN 2\n" + longWord + "\nO 0 0 0\n1 2 3\n", 1, 0, "cannot be read"},
        {"BEGIN P 1\nN 5\nXYZ\nO 0 0 0\n1 2 3\n4 5 6\n7 8\n", 0, 2, "record 3 of b.point cannot be read"},
        {"BEGIN P 1\nN 1000000000\nXYZ\nO 0 0 0\n1 2 3\n", 0, 1, "record 2 of"},
        {"BEGIN P 1\nN 2\nXYZ\nO 0 0 0\n1 2 3\n4 five 6\n", 0, 1, "record 2 of"},
        {"BEGIN P 1\nN 2\nXYZDCT\nO 0 0 0\n1 2 3 1 R \"ok\"\n4 5 6 1 R \"never closed\n", 0, 1, "record 2 of"},
        {"BEGIN P 1\nN 2\nXYZDCT\nO 0 0 0\n1 2 3 1 R \"" + longText + "\"\n", 0, 0, "record 1 of"},
        {"BEGIN P 1\nN 2\nXYZC\nO 0 0 0\n1 2 3 Redderer\n", 0, 0, "record 1 of"},
        {"BEGIN P 1\nN 1\nXYZ\nO 0 0 0\n1 2 nan\n", 0, 0, "record 1 of b.point, line 5: nan does not fit"},
    };
    for (const auto& c : cases) {
        // Starting from -1, which is neither expected result, shows a load that never reported
        // one.
        int result = -1;
        auto p = load<Points>("b.point", c.text, &result);
        EXPECT_EQ(result, c.result) << c.text;
        EXPECT_EQ(p->getCount(), c.count) << c.text;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.text << "\n"
                                                          << err;
    }
}

// A number that no float holds is refused with its file and line, and only
// its record is left out: the records after it load.
TEST_F(PointMarkers, NumbersBeyondAFloatLeaveOutTheirRecordOnly)
{
    struct {
        const char* record;
        const char* message;
    } cases[] = {
        {"1e39 5 6 1", "Points: record 2 of f.point, line 6: 1e39 does not fit a coordinate; the record is left out."},
        {"4 5\n-1e39 1", "Points: record 2 of f.point, line 7: -1e39 does not fit a coordinate; the record is left out."},
        {"4 5 6 1e39", "Points: record 2 of f.point, line 6: 1e39 does not fit a size; the record is left out."},
        {"4 5 1e400 1", "line 6: 1e400 does not fit a coordinate"},
        {"4 inf 6 1", "line 6: inf does not fit a coordinate"},
        {"nan 5 6 1", "line 6: nan does not fit a coordinate"},
    };
    for (const auto& c : cases) {
        const std::string text = std::string("BEGIN P 1\nN 3\nXYZDC\nO 100 0 0\n1 2 3 1 R\n") + c.record +
            " G\n7 8 9 2 B\n";
        int result = -1;
        auto p = load<Points>("f.point", text, &result);
        EXPECT_EQ(result, 0) << c.record;
        ASSERT_EQ(p->getCount(), 2) << c.record << "\n" << err;
        // The third record has moved up to index 1 with its own size and colour, so nothing of the
        // bad record was left behind in any of the three.
        EXPECT_EQ(p->getPoint(1), (std::array<float, 3>{7, 8, 9})) << c.record;
        EXPECT_FLOAT_EQ(p->getSize(1), 2) << c.record;
        EXPECT_EQ(p->getColorIndex(1), 2) << c.record;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.record << "\n" << err;
        const BBox box = p->GetBoundingBox();
        // East is the origin's 100 plus x 7, and top is z 9. The size of 2 does not widen the box,
        // and neither does the record left out.
        EXPECT_DOUBLE_EQ(box.east, 107) << c.record;
        EXPECT_DOUBLE_EQ(box.top, 9) << c.record;
    }
    // The largest float is kept.
    auto largest = load<Points>("l.point", "BEGIN P 1\nN 1\nXYZ\nO 0 0 0\n3.4028234e38 0 0\n");
    ASSERT_EQ(largest->getCount(), 1) << err;
    EXPECT_FLOAT_EQ(largest->getPoint(0)[0], 3.4028234e38f);
}

TEST_F(PointMarkers, TheConeStandsOnItsStalk)
{
    // No file is loaded, so the cone's shape is there from construction. The rim has radius 2 at z
    // -1, with the apex at index 32 and the stalk's end at 33.
    Points p;
    EXPECT_EQ(p.getConeVertex(32), (std::array<float, 3>{0, 0, 1}));
    EXPECT_EQ(p.getConeVertex(33), (std::array<float, 3>{0, 0, -50}));
    EXPECT_EQ(p.getConeVertex(0), (std::array<float, 3>{0, 2, -1}));
    // Point 0 lies on the y axis and point 8 on the x axis, a quarter turn later, so the rim runs
    // from y towards x.
    EXPECT_NEAR(p.getConeVertex(8)[0], 2, 1e-6);
    EXPECT_NEAR(p.getConeVertex(8)[1], 0, 1e-6);
    // Every face normal points out of the cone and up, at its own angle.
    for (int i = 0; i < Points::rimPoints; ++i) {
        const auto& n = p.getConeNormal(i);
        // A face spans two neighbouring rim points, so its normal points along the angle halfway
        // between them, hence the added 0.5.
        const double theta = (i + 0.5) * 2 * M_PI / Points::rimPoints;
        const double length = std::sqrt(double(n[0]) * n[0] + double(n[1]) * n[1] + double(n[2]) * n[2]);
        // Normals are scaled to 32767, and the margin of 3 leaves room for rounding in the
        // components.
        EXPECT_NEAR(length, 32767, 3) << i;
        // The angle is measured from the y axis, so x comes first in atan2. Its result lies
        // between -pi and pi, and remainder folds theta into the same range: face 24 of 32 at 4.81
        // becomes -1.47.
        EXPECT_NEAR(std::atan2(n[0], n[1]), std::remainder(theta, 2 * M_PI), 1e-3) << i;
        EXPECT_GT(n[2], 0) << i;
    }
}

TEST_F(PointMarkers, CoarseConesFirstThenOneFullConePerCall)
{
    auto p = load<Points>("s.point", "BEGIN P 1\nN 3\nXYZDC\nO 0 0 0\n10 20 -5 3 R\n-100 0 0 1 G\n100 0 0 2 B\n");
    ASSERT_EQ(p->getCount(), 3);
    const SentShapes fast = captureShapes([&] { p->DrawLowRes(0.5f, DrawContext()); });
    EXPECT_EQ(triangleCount(fast), 3u * 4) << "four-sided pyramids";
    EXPECT_EQ(fast.lines.size(), 3u) << "one stalk each";
    // The sized marker: rim radius 6 around x 10, y 20; its stalk 150 long.
    const SentShapes first = captureShapes([&] {
        // The result is 0 while the sequence is unfinished, here with two markers still to come.
        EXPECT_EQ(p->DrawHighRes(ToglWindow::dominantEye, DrawContext()), 0);
    });
    EXPECT_EQ(triangleCount(first), 32u);
    const Extent e = extentOf(first);
    // The rim radius of 2 times size 3 gives 6, and x 10 lies at 510 in the window.
    EXPECT_NEAR(e.x0, 510 - 6, 0.01);
    EXPECT_NEAR(e.x1, 510 + 6, 0.01);
    EXPECT_NEAR(e.y1, 520 + 6, 0.01);
    ASSERT_EQ(first.lines.size(), 1u);
    // Seen from above, the stalk is a point under the apex.
    EXPECT_NEAR(first.lines[0][0], 510, 0.01);
    // A caught line holds x, y and z of one end, then of the other, so 0 and 3 are the x values
    // and 2 and 5 the depths. The apex is at z -5 + 3 = -2 and the stalk's end at -5 - 150 = -155,
    // which is 153 apart in a depth range of 2000.
    EXPECT_NEAR(first.lines[0][3], 510, 0.01);
    // Depth runs from 0 at z 1000 to 1 at z -1000.
    EXPECT_NEAR(first.lines[0][5] - first.lines[0][2], 153.0f / 2000, 1e-4) << "apex +3 to stalk end -150";
    // A pass that is not the last of the frame draws without moving on.
    const int other = ToglWindow::dominantEye == 0 ? 1 : 0;
    EXPECT_EQ(p->DrawHighRes(other, DrawContext()), 0);
    // The index is still the 1 left by the first call, so both eyes get the same marker before the
    // sequence moves on.
    EXPECT_EQ(p->getNextHighResPoint(), 1);
    // An eye value of 2 moves on as the dominant eye does: these two calls draw markers 1 and 2,
    // and the next finds none left and returns 1.
    EXPECT_EQ(p->DrawHighRes(2, DrawContext()), 0);
    EXPECT_EQ(p->DrawHighRes(2, DrawContext()), 0);
    const SentShapes done = captureShapes([&] { EXPECT_EQ(p->DrawHighRes(2, DrawContext()), 1); });
    EXPECT_TRUE(done.polygons.empty());
    // A low-detail drawing restarts the sequence, clearing both the index and the done flag.
    p->DrawLowRes(0, DrawContext());
    EXPECT_EQ(p->getNextHighResPoint(), 0);
    EXPECT_EQ(p->isHighResDone(), 0);

    auto none = load<Points>("n.point", "BEGIN P 1\nN 0\nXYZ\nO 0 0 0\n");
    EXPECT_EQ(captureShapes([&] { none->DrawLowRes(0, DrawContext()); }).polygons.size(), 0u);
    // With no markers the first call already reports the end, so a caller that waits for 1 is not
    // kept waiting.
    EXPECT_EQ(none->DrawHighRes(2, DrawContext()), 1);
}

class PointMarkerInfo : public KyFixture {};

TEST_F(PointMarkerInfo, APickedMarkerShowsItsText)
{
    kyrx::test::TempFolder folder("kypointinfo");
    Points* p = add<Points>("buoys");
    p->SetFilename(folder.write("i.point", "BEGIN P 1\nN 2\nXYZDCT\nO 0 0 0\n0 0 0 1 R \"north buoy\"\n"
                                           "5 0 0 1 G \"south, lit\"\n"));
    {
        ReportCatcher quiet;
        ASSERT_EQ(p->Load(), 0);
    }
    // Names count from zero, so 1 picks the second marker, the south buoy.
    unsigned names[] = {1};
    // The variable is emptied first, so its first element can come from this call alone.
    run("set ::info {}");
    p->ShowInfo(names, 1);
    run("lindex $::info 0");
    EXPECT_EQ(result, "south, lit\n");
    run("lindex $::info 1");
    EXPECT_EQ(result, "--- Generic Info:---\n");
    run("lindex $::info 2");
    // Searching backwards from position 0 can match at the start alone, which makes this a test of
    // the prefix.
    EXPECT_EQ(result.rfind("Type:\tPoints", 0), 0u) << result;
    // A name past the markers shows only the general info.
    unsigned outside[] = {7};
    run("set ::info {}");
    p->ShowInfo(outside, 1);
    run("lindex $::info 0");
    // With two markers loaded, 7 has no text to show. The type line then comes first, without the
    // heading that follows a marker's text.
    EXPECT_EQ(result.rfind("Type:", 0), 0u) << result;
}
