#include "engine/window/VideoRecorder.h"

#include "engine/clock/SoundTrack.h"

#include "kyrx/testsupport/GLTest.h"
#include "kyrx/testsupport/MovieProbe.h"
#include "kyrx/testsupport/TempFolder.h"

#include <GL/glew.h>
#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A sound of a steady tone that advances its time as the sound of a movie
// does, by the samples filled at 88200 a second, scaled; or one whose time
// stands still.
class Tone : public SoundTrack {
public:
    explicit Tone(bool advancing) : advancing(advancing) {}
    void fill(std::vector<short>& buffer, double& time, double scale) override
    {
        ++fills;
        for (size_t i = 0; i < buffer.size(); ++i)
            buffer[i] = static_cast<short>((i / 2) % 50 < 25 ? 8000 : -8000);
        if (advancing)
            time += buffer.size() / 88200.0 * scale;
    }
    bool advancing;
    int fills = 0;
};

class VideoRecorderTest : public kyrx::test::GLTest {
protected:
    void TearDown() override
    {
        SoundTrack::currentSound = nullptr;
        kyrx::test::GLTest::TearDown();
    }
    // Sets a parameter as the window command does.
    bool set(const char* name, const std::string& value)
    {
        const char* words[] = {"set", name, value.c_str()};
        return recorder.setParameter(3, words);
    }
    void start(const std::string& file, int width, int height)
    {
        ASSERT_TRUE(set("preview", "false"));
        ASSERT_TRUE(set("filename", file));
        ASSERT_TRUE(set("width", std::to_string(width)));
        ASSERT_TRUE(set("height", std::to_string(height)));
        ASSERT_TRUE(recorder.Init());
    }
    // Clears the rendering framebuffer to a colour.
    void paint(float r, float g, float b)
    {
        recorder.bind();
        glClearColor(r, g, b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    kyrx::test::TempFolder folder;
    VideoRecorder recorder;
};

TEST_F(VideoRecorderTest, SubFramesAddUpWithTheirWeightsAndBandsCompose)
{
    ASSERT_TRUE(kyrx::test::haveFfmpegTools());
    const std::string file = (folder / "frames.avi").string();
    start(file, 64, 48);
    EXPECT_EQ(recorder.getWidth(), 64);
    // A new size waits for the next recording.
    EXPECT_TRUE(set("width", "128"));
    EXPECT_EQ(recorder.getWidth(), 64);

    paint(1, 0, 0);
    recorder.AddFrame(0.5f, 0, -1, true);
    paint(0, 0, 1);
    recorder.AddFrame(0.5f, -5, -1, true);
    EXPECT_TRUE(recorder.WriteFrame());

    // Rows 0 to 23 (the bottom) from one rendering, the rest from another.
    paint(0, 1, 0);
    recorder.AddFrame(1, 0, 24, false);
    paint(1, 1, 1);
    recorder.AddFrame(1, 24, 48, true);
    EXPECT_TRUE(recorder.WriteFrame());
    recorder.unbind();
    recorder.Done();
    EXPECT_EQ(recorder.getFrameCount(), 2);
    EXPECT_EQ(recorder.getWidth(), 128);

    std::vector<unsigned char> first = kyrx::test::movieFrameRGB(file, 0);
    ASSERT_EQ(first.size(), 64u * 48 * 3);
    EXPECT_NEAR(first[0], 128, 12);
    EXPECT_NEAR(first[1], 0, 12);
    EXPECT_NEAR(first[2], 128, 12);
    std::vector<unsigned char> second = kyrx::test::movieFrameRGB(file, 1);
    ASSERT_EQ(second.size(), 64u * 48 * 3);
    // Decoded rows run from the top: white above, green below.
    const size_t top = (4 * 64 + 32) * 3, bottom = (44 * 64 + 32) * 3;
    EXPECT_GT(second[top], 230);
    EXPECT_GT(second[top + 1], 230);
    EXPECT_GT(second[top + 2], 230);
    EXPECT_LT(second[bottom], 30);
    EXPECT_GT(second[bottom + 1], 230);
    EXPECT_LT(second[bottom + 2], 30);
}

TEST_F(VideoRecorderTest, AReadingAtFullWeightIsTheFrameUntilAnotherReadingJoinsIt)
{
    ASSERT_TRUE(kyrx::test::haveFfmpegTools());
    const std::string file = (folder / "full.avi").string();
    start(file, 64, 48);
    // One rendering at weight 1: the frame as read.
    paint(0.5f, 0.25f, 0.75f);
    recorder.AddFrame(1, 0, -1, true);
    EXPECT_TRUE(recorder.WriteFrame());
    // A second rendering adds to the first.
    paint(1, 0, 0);
    recorder.AddFrame(1, 0, -1, true);
    paint(0, 0, 1);
    recorder.AddFrame(1, 0, -1, true);
    EXPECT_TRUE(recorder.WriteFrame());
    // Rows read afterwards without adding them leave the frame as it was.
    paint(1, 0, 0);
    recorder.AddFrame(1, 0, -1, true);
    paint(0, 1, 0);
    recorder.AddFrame(1, 0, 24, false);
    EXPECT_TRUE(recorder.WriteFrame());
    // Nothing added: black, whatever the last frame was.
    EXPECT_TRUE(recorder.WriteFrame());
    recorder.unbind();
    recorder.Done();

    struct Expected {
        int frame;
        int r, g, b;
    };
    const Expected expected[] = {{0, 128, 64, 191}, {1, 255, 0, 255}, {2, 255, 0, 0}, {3, 0, 0, 0}};
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.frame);
        const std::vector<unsigned char> rgb = kyrx::test::movieFrameRGB(file, e.frame);
        ASSERT_EQ(rgb.size(), 64u * 48 * 3);
        for (size_t at : {(4u * 64 + 32) * 3, (44u * 64 + 32) * 3}) {
            EXPECT_NEAR(rgb[at], e.r, 12) << at;
            EXPECT_NEAR(rgb[at + 1], e.g, 12) << at;
            EXPECT_NEAR(rgb[at + 2], e.b, 12) << at;
        }
    }
}

TEST_F(VideoRecorderTest, SoundCatchesUpWithTheFramesAndAStandingSoundEndsTheWait)
{
    ASSERT_TRUE(kyrx::test::haveFfmpegTools());
    Tone tone(true);
    SoundTrack::currentSound = &tone;
    const std::string file = (folder / "sound.avi").string();
    start(file, 32, 32);
    EXPECT_EQ(SoundTrack::isRecording(), 1);
    for (int i = 0; i < 10; ++i) {
        paint(0.2f, 0.4f, 0.6f);
        recorder.AddFrame(1, -1, -1, true);
        recorder.WriteFrame();
        // Before each frame after the first, sound up to that frame's time.
        if (i == 0) {
            EXPECT_EQ(tone.fills, 0);
        }
    }
    // Frame 9 is at 0.3 s: twelve blocks of 1152 samples reach past it.
    EXPECT_EQ(tone.fills, 12);
    recorder.unbind();
    recorder.Done();
    EXPECT_EQ(SoundTrack::isRecording(), 0);
    auto audio = kyrx::test::probeMovie(file, "a:0", "stream=codec_name,sample_rate,channels");
    EXPECT_EQ(audio["codec_name"], "mp2");
    EXPECT_EQ(audio["sample_rate"], "44100");
    EXPECT_EQ(audio["channels"], "2");
    EXPECT_EQ(kyrx::test::movieDecodeErrors(file), "");

    // A sound whose time stands still gives each frame one try, not an
    // endless wait.
    Tone still(false);
    SoundTrack::currentSound = &still;
    start((folder / "still.avi").string(), 32, 32);
    for (int i = 0; i < 3; ++i) {
        paint(0, 0, 0);
        recorder.AddFrame(1, -1, -1, true);
        recorder.WriteFrame();
    }
    EXPECT_EQ(still.fills, 2);
    recorder.unbind();
    recorder.Done();
}

TEST_F(VideoRecorderTest, SamplesFollowTheWholePartOfSpatialAAAndPreviewMakesNothing)
{
    GLint most = 0;
    glGetIntegerv(GL_MAX_SAMPLES_EXT, &most);
    // One sample per pixel (the default) is a buffer without multisampling,
    // not the driver's smallest multisample count.
    struct Case {
        const char* spatialAA;
        int samples;
    };
    for (const Case& c : {Case{"4.9", 4}, Case{"1", 1}, Case{"0.5", 0}}) {
        SCOPED_TRACE(c.spatialAA);
        EXPECT_TRUE(set("spatialAA", c.spatialAA));
        start((folder / "aa.avi").string(), 32, 32);
        EXPECT_EQ(recorder.getSamples(), c.samples);
        recorder.bind();
        GLint bound = -1;
        glGetIntegerv(GL_SAMPLES, &bound);
        if (c.samples <= 1) {
            EXPECT_EQ(bound, 0);
        } else if (most >= c.samples) {
            EXPECT_GE(bound, c.samples);
        }
        paint(1, 1, 1);
        recorder.AddFrame(1, -1, -1, true);
        recorder.WriteFrame();
        recorder.unbind();
        recorder.Done();
    }

    VideoRecorder preview;
    const std::string file = (folder / "preview.avi").string();
    const char* words[] = {"set", "filename", file.c_str()};
    ASSERT_TRUE(preview.setParameter(3, words));
    ASSERT_TRUE(preview.Init());
    EXPECT_FALSE(preview.isRecording());
    preview.AddFrame(1, -1, -1, true);
    EXPECT_TRUE(preview.WriteFrame());
    preview.Done();
    EXPECT_FALSE(boost::filesystem::exists(file));
}

} // namespace
