// The scene pictures as a tool: compare answers the pixels that differ per
// picture and fails on any difference, and take writes each view of a
// scene once it came out the same twice.
#include "kyrx/testsupport/CommandOutput.h"
#include "kyrx/testsupport/TempFolder.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace fs = boost::filesystem;

namespace {

const std::string tool = std::string(KYRX_BINARY_DIR) + "/bench/frame_shots";

// What take says of the scenes (options first), this build's program
// taking them into the folder's "shots".
std::string take(const kyrx::test::TempFolder& folder, const std::string& scenes, int& status)
{
    return kyrx::test::commandOutput(tool + " take '" + KYRX_BINARY_DIR + "/bin/kyronax' '" + folder.file("shots") + "' " +
                                         scenes + " 2>&1",
                                     &status);
}

// Takes the one scene, which must come out taken; answers the scene's log,
// what the program said in its run.
std::string takeOne(const kyrx::test::TempFolder& folder, const std::string& scene)
{
    int status = -1;
    const std::string said = take(folder, scene, status);
    EXPECT_EQ(status, 0) << said;
    EXPECT_EQ(said, scene + ".png: taken\n");
    return kyrx::test::commandOutput("cat '" + folder.file("shots/" + scene + ".log") + "'");
}

// A picture of w x h pixels of one colour, with one red pixel where asked.
void writePicture(const fs::path& file, int w, int h, bool marked)
{
    fs::create_directories(file.parent_path());
    int status = -1;
    const std::string said = kyrx::test::commandOutput(
        "convert -size " + std::to_string(w) + "x" + std::to_string(h) + " xc:#204080 " +
            (marked ? "-fill red -draw 'point 2,3' " : "") + "'" + file.string() + "' 2>&1",
        &status);
    ASSERT_EQ(status, 0) << said;
}

TEST(FrameShots, CompareCountsTheDifferingPixelsOfEachPictureAndFailsOnAny)
{
    struct Picture {
        std::string name;
        int w, h;
        bool marked;
    };
    const struct {
        const char* what;
        std::vector<Picture> before, after;
        std::string said;
        int status;
    } cases[] = {
        {"equal", {{"a", 8, 6, false}, {"b", 8, 6, true}}, {{"a", 8, 6, false}, {"b", 8, 6, true}}, "a: 0\nb: 0\n", 0},
        {"one pixel", {{"a", 8, 6, false}, {"b", 8, 6, false}}, {{"a", 8, 6, false}, {"b", 8, 6, true}},
         "a: 0\nb: 1\n", 1},
        {"another size", {{"a", 8, 6, false}}, {{"a", 9, 6, false}}, "a: not compared: sizes differ: 8x6 and 9x6\n", 1},
        {"missing", {{"a", 8, 6, false}, {"b", 8, 6, false}}, {{"a", 8, 6, false}, {"c", 8, 6, false}},
         "a: 0\nb: missing in AFTER\nc: missing in BEFORE\n", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        kyrx::test::TempFolder folder("frame-shots-test");
        for (const Picture& p : c.before) writePicture(folder / "before" / (p.name + ".png"), p.w, p.h, p.marked);
        for (const Picture& p : c.after) writePicture(folder / "after" / (p.name + ".png"), p.w, p.h, p.marked);
        // What take leaves beside the pictures counts for nothing.
        folder.write("before/a.log", "");
        writePicture(folder / "after" / "a.again.png", 8, 6, true);
        int status = -1;
        std::string said = kyrx::test::commandOutput(
            tool + " compare '" + folder.file("before") + "' '" + folder.file("after") + "'", &status);
        for (const char* side : {"before", "after"})
            for (std::size_t at; (at = said.find(folder.file(side))) != std::string::npos;)
                said.replace(at, folder.file(side).size(), side == std::string("before") ? "BEFORE" : "AFTER");
        EXPECT_EQ(said, c.said);
        EXPECT_EQ(status, c.status);
    }
}

TEST(FrameShotsProgram, TakeWritesAViewThatCameOutTheSameTwiceAtTheViewsSize)
{
    kyrx::test::TempFolder folder("frame-shots-test");
    // The log names the view's size as the program saw it.
    const std::string log = takeOne(folder, "dxf");
    const std::size_t at = log.find("\nview  ");
    ASSERT_NE(at, std::string::npos) << log;
    const std::string size = log.substr(at + 7, log.find('\n', at + 1) - at - 7);
    EXPECT_EQ(kyrx::test::commandOutput("identify -format %wx%h '" + folder.file("shots/dxf.png") + "'"), size);
    EXPECT_FALSE(fs::exists(folder / "shots" / "dxf.again.png"));
}

TEST(FrameShotsProgram, AViewMovedThroughAndBackComesOutAsBefore)
{
    // Translucent grounds refined over the last fast frame: that frame's
    // level of detail, which the fast frames of the move lowered, shows.
    kyrx::test::TempFolder folder("frame-shots-test");
    // The view did move: away from the scene's framing at 452600 5712450,
    // heading -20.
    const std::string log = takeOne(folder, "textures");
    const std::size_t at = log.find("moved to ");
    ASSERT_NE(at, std::string::npos) << log;
    std::istringstream pose(log.substr(at + 9));
    double x = 0, y = 0, z = 0, pitch = 0, heading = 0;
    pose >> x >> y >> z >> pitch >> heading;
    EXPECT_GT(std::hypot(x - 452600, y - 5712450) + std::fabs(heading + 20), 1.0) << log;
}

TEST(FrameShotsProgram, ASceneSavedAndLoadedBackComesOutAsBefore)
{
    // The chart scene shows the soundings its cell loads hidden.
    kyrx::test::TempFolder folder("frame-shots-test");
    takeOne(folder, "chart");
    EXPECT_TRUE(fs::exists(folder / "shots" / "chart.png"));
    EXPECT_FALSE(fs::exists(folder / "shots" / "chart.resaved.png"));
}

TEST(FrameShotsProgram, TakesTheBigScenesAtTheirSmallSizeTheSameTwice)
{
    kyrx::test::TempFolder folder("frame-shots-test");
    int status = -1;
    const std::string said = take(folder, "--small texts-100k chart-100k ais-10k dxf-200k", status);
    ASSERT_EQ(status, 0) << said;
    EXPECT_EQ(said, "texts-100k.png: taken\nchart-100k.png: taken\nais-10k.png: taken\ndxf-200k.png: taken\n");
}

} // namespace
