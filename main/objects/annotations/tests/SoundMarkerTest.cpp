// Sound markers: their scene attributes, the interval that starts and
// stops them with the scene clock, the Tcl words and info text, the sound
// file reader and what the output stream and movies get of the sounds.
#include "objects/annotations/Sound.h"
#include "objects/annotations/SoundMixer.h"
#include "objects/annotations/WaveFile.h"
#include "objects/annotations/tests/WaveTestSupport.h"

#include "kyrx/XmlDoc.h"
#include "kyrx/testsupport/CommandOutput.h"
#include "kyrx/testsupport/TempFolder.h"
#include "testsupport/KyTestSupport.h"
#include "testsupport/ReportCatcher.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// These tests put sound markers into a scene from text attributes, move the clock by hand through
// Idle, and compare the samples that come out with worked values. The fixture writes wave files
// into a temporary folder, loads each marker from a one-element document and keeps the messages of
// that load. Samples are read along three paths: the mixer's stream, the movie buffer with its own
// clock, and the marker's own buffer. The SoundFiles tests need no scene: they build wave files
// byte by byte and give them straight to the decoder. The mixer is a single shared instance, so
// the checks that no sound is current count on every earlier marker being gone.
class SoundMarkers : public KyFixture {
protected:
    // Labels run snd1, snd2 and so on, so that one test can hold several markers. Files named in
    // the attributes are looked up in the temporary folder and must be written before this call.
    Sound* make(const std::string& attributes)
    {
        ReportCatcher caught;
        Sound* s = add<Sound>("snd" + std::to_string(++made));
        kyrx::xml::Doc doc;
        doc.Parse("<Object type=\"Sound\" " + attributes + "/>");
        EXPECT_EQ(s->LoadXML(doc.GetFirstNode(), folder.path(), kyrx::netcdf::File()), s);
        // This replaces the text of the previous call, so a test has to look at err before it
        // makes its next marker.
        err = caught.errors;
        return s;
    }
    int made = 0;
    std::string err;
    kyrx::test::TempFolder folder{"kysound"};
};

} // namespace

TEST_F(SoundMarkers, AttributesAndTheIntervalOfTheSceneClock)
{
    Sound* s = make("starttime=\"10\" endtime=\"20\" spheresize=\"5\" pointsize=\"3\" color=\"1 0.5 0\" volume=\"0.25\"");
    EXPECT_DOUBLE_EQ(s->getStartTime(), 10);
    EXPECT_DOUBLE_EQ(s->getEndTime(), 20);
    EXPECT_TRUE(s->getHasInterval());
    EXPECT_FLOAT_EQ(s->getSphereSize(), 5);
    EXPECT_FLOAT_EQ(s->getPointSize(), 3);
    EXPECT_FLOAT_EQ(s->getColor()[1], 0.5f);
    EXPECT_FLOAT_EQ(s->getVolume(), 0.25f);
    struct {
        // Both ends belong to the interval: 10 and 20 play, 9.99 and 20.01 do not. The step from
        // 20.01 back to 12 shows that re-entering starts the sound again, and the jump to 5 that
        // leaving through the start stops it too.
        double t;
        bool playing;
    } steps[] = {{9.99, false}, {10, true}, {15, true}, {20, true}, {20.01, false}, {12, true}, {5, false}};
    for (const auto& step : steps) {
        s->Idle(step.t);
        EXPECT_EQ(s->isPlaying(), step.playing) << step.t;
    }
    // The last step left the marker stopped, so this call starts it, and the position is the clock
    // less the start time: 12.5 - 10 = 2.5.
    s->Idle(12.5);
    EXPECT_DOUBLE_EQ(s->getPosition(), 2.5);

    // Without a start time the interval starts at 0 and leaving it stops
    // nothing.
    Sound* open = make("endtime=\"4\"");
    // An end time alone does not count as an interval. The clock still has to reach 0 to start the
    // sound, but 30, far past the end of 4, leaves it playing.
    EXPECT_FALSE(open->getHasInterval());
    open->Idle(-1);
    EXPECT_FALSE(open->isPlaying());
    open->Idle(2);
    EXPECT_TRUE(open->isPlaying());
    open->Idle(30);
    EXPECT_TRUE(open->isPlaying());
    EXPECT_NE(err.find("created Sound with id: " + std::to_string(open->GetId())), std::string::npos) << err;
}

TEST_F(SoundMarkers, TclWordsDoubleClickAndInfo)
{
    // The end is given before the start to show that the order of the attributes does not matter.
    Sound* s = make("endtime=\"8\" starttime=\"2\"");
    const std::string me = "ky tellObject " + id(s);
    ASSERT_EQ(run(me + " play"), TCL_OK) << result;
    EXPECT_EQ(result, "");
    EXPECT_TRUE(s->isPlaying());
    // With the interval from 2 to 8, clock 5 is 3 seconds into a sound of 6, which is what the
    // info line has to say.
    s->Idle(5);
    // Emptying the list first makes sure that the text at index 0 comes from the next ShowInfo and
    // not from an earlier one.
    run("set ::info {}");
    s->ShowInfo(nullptr, 0);
    run("lindex $::info 0");
    EXPECT_EQ(result, "Playing: Now at 3 of 6 seconds.\n");
    ASSERT_EQ(run(me + " stop"), TCL_OK);
    EXPECT_FALSE(s->isPlaying());
    run("set ::info {}");
    s->ShowInfo(nullptr, 0);
    run("lindex $::info 0");
    EXPECT_EQ(result, "Not playing.\n");
    run("lindex $::info 1");
    EXPECT_EQ(result.rfind("Type:\tSound", 0), 0u) << result;
    ASSERT_EQ(run(me + " list"), TCL_OK);
    // Searching backwards from position 0 can match only at the very start, so the marker's own
    // words must come before any others.
    EXPECT_EQ(result.rfind("play stop ", 0), 0u) << result;
    // A double click toggles, a single click does not.
    s->pickAction(4, nullptr, nullptr, 0);
    EXPECT_TRUE(s->isPlaying());
    s->pickAction(1, nullptr, nullptr, 0);
    EXPECT_TRUE(s->isPlaying());
    s->pickAction(4, nullptr, nullptr, 0);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(SoundMarkers, TheSamplesReachTheStreamAndMoviesWhilePlaying)
{
    // Three stereo frames. Divided by 32768 they are 0.5, -0.5, then 0.25, -0.25, then 0.125,
    // -0.125, so each later check can tell which frame it got.
    folder.write("ramp.wav", waveFile(1, 2, 44100, 16, pcm16({16384, -16384, 8192, -8192, 4096, -4096})));
    EXPECT_FALSE(Sound::haveCurrentSound());
    Sound* s = make("wavfile=\"ramp.wav\" starttime=\"1\" endtime=\"2\" volume=\"0.5\"");
    ASSERT_EQ(s->getSoundFile().filename().string(), "ramp.wav") << err;
    EXPECT_TRUE(Sound::haveCurrentSound()) << "a movie gets a sound track";
    // Before the interval: silence, and the movie clock still advances.
    std::vector<short> movie(4410, 7);
    // The buffer starts full of 7s, so zeros prove that silence was written. Its 4410 values are
    // 2205 stereo frames, and 2205 / 44100 moves the clock by 0.05 seconds.
    double clock = 0;
    Sound::fillBufferFromCurrent(movie, clock, 1);
    EXPECT_NEAR(clock, 0.05, 1e-12);
    EXPECT_EQ(movie, std::vector<short>(4410, 0));
    float stream[8];
    SoundMixer::instance().fillStream(stream, 4);
    EXPECT_EQ(std::vector<float>(stream, stream + 8), std::vector<float>(8, 0.0f));

    // The clock enters half a second into the interval, yet the stream begins at the first frame:
    // 0.5 of the file times the volume 0.5. Frame three gives index 4, and frame four, past the
    // end, is zero.
    s->Idle(1.5);
    ASSERT_TRUE(s->isPlaying());
    SoundMixer::instance().fillStream(stream, 4);
    const float half = 0.5f;
    EXPECT_FLOAT_EQ(stream[0], half * 0.5f);
    EXPECT_FLOAT_EQ(stream[1], -half * 0.5f);
    EXPECT_FLOAT_EQ(stream[4], half * 0.125f);
    EXPECT_FLOAT_EQ(stream[6], 0.0f) << "past the end of the sound";
    // The movie has its own position: it starts from the sound's start too,
    // and the scale of the scene clock does not stretch the track.
    Sound::fillBufferFromCurrent(movie, clock, 0);
    EXPECT_NEAR(clock, 0.1, 1e-12);
    // The movie takes 16-bit values: 0.5 * 0.5 * 32768 = 8192 on the left of frame one, and -0.25
    // * 0.5 * 32768 = -4096 on the right of frame two. The stream has already run to the end here,
    // so a shared position would give silence.
    EXPECT_EQ(movie[0], 8192);
    EXPECT_EQ(movie[3], -4096);
    EXPECT_EQ(movie[6], 0);

    // A second sound adds to the first; both restart when played.
    Sound* other = make("wavfile=\"ramp.wav\" endtime=\"9\"");
    // The first marker had played out, so it is heard again only because play goes back to the
    // start. It adds 0.25 at half volume to the other's 0.5 at full volume.
    s->play();
    other->play();
    SoundMixer::instance().fillStream(stream, 1);
    EXPECT_FLOAT_EQ(stream[0], 0.25f + 0.5f);
    std::vector<float> alone(4);
    // The mixer took one frame of this marker just before, and its own buffer goes on from there.
    other->fillBuffer(alone.data(), 2);
    EXPECT_FLOAT_EQ(alone[0], 0.25f) << "its own second frame";

    s->Idle(3);
    EXPECT_FALSE(s->isPlaying());
    // One loaded sound is enough for a movie track, so the answer changes only when the second
    // marker is deleted too.
    run("ky deleteobject " + id(s));
    EXPECT_TRUE(Sound::haveCurrentSound());
    run("ky deleteobject " + id(other));
    EXPECT_FALSE(Sound::haveCurrentSound()) << "no sound is left to play";
}

TEST_F(SoundMarkers, BadSoundFilesAreRefusedAndTheMarkerStaysSilent)
{
    // The length is passed because the text holds zero bytes. The format chunk claims 32 bytes
    // (0x20), but only 4 follow.
    folder.write("short.wav", std::string("RIFF\x10\0\0\0WAVEfmt \x20\0\0\0\1\0\1\0", 24));
    Sound* s = make("wavfile=\"short.wav\" starttime=\"0\" endtime=\"5\"");
    EXPECT_NE(err.find("refused: the chunk \"fmt \" runs past the end of the file"), std::string::npos) << err;
    EXPECT_TRUE(s->getSoundFile().empty());
    EXPECT_FALSE(Sound::haveCurrentSound());
    s->Idle(1);
    EXPECT_TRUE(s->isPlaying()) << "the marker works without its sound";
    make("wavfile=\"missing.wav\"");
    EXPECT_NE(err.find("missing.wav refused: cannot read"), std::string::npos) << err;
}

TEST_F(SoundMarkers, MarkersOfOneFileShareItsSoundUntilTheFileChanges)
{
    // A mono sample goes to both sides, so two samples become four values.
    folder.write("ping.wav", waveFile(1, 1, 44100, 16, pcm16({16384, 8192})));
    std::string problem;
    auto first = WaveFile::loadShared(folder.path() / "ping.wav", problem);
    auto again = WaveFile::loadShared(folder.path() / "ping.wav", problem);
    ASSERT_TRUE(first) << problem;
    EXPECT_EQ(first.get(), again.get()) << "the same bytes are decoded once";
    EXPECT_EQ(*first, (std::vector<float>{0.5f, 0.5f, 0.25f, 0.25f}));

    // Markers read before and after the file changed each play what the
    // file held when they read it.
    Sound* before = make("wavfile=\"ping.wav\"");
    // The new file is exactly as long as the old one, so the change cannot be seen from the size.
    folder.write("ping.wav", waveFile(1, 1, 44100, 16, pcm16({-16384, 8192})));
    Sound* after = make("wavfile=\"ping.wav\"");
    auto changed = WaveFile::loadShared(folder.path() / "ping.wav", problem);
    // The first sound is still held here, so its address cannot have been reused and different
    // pointers mean different sounds.
    EXPECT_NE(changed.get(), first.get());
    EXPECT_EQ(*first, (std::vector<float>{0.5f, 0.5f, 0.25f, 0.25f})) << "earlier holders keep theirs";
    std::vector<float> out(4);
    before->play();
    before->fillBuffer(out.data(), 2);
    EXPECT_EQ(out, (std::vector<float>{0.5f, 0.5f, 0.25f, 0.25f}));
    after->play();
    after->fillBuffer(out.data(), 2);
    EXPECT_EQ(out, (std::vector<float>{-0.5f, -0.5f, 0.25f, 0.25f}));

    // The mixer keeps the others, in their order, when one goes.
    Sound* third = make("wavfile=\"ping.wav\"");
    // The third marker read the changed file. With the second gone, the mix is 0.5 - 0.5 = 0 in
    // the first frame and 0.25 + 0.25 = 0.5 in the second.
    run("ky deleteobject " + id(after));
    EXPECT_TRUE(SoundMixer::instance().has(before));
    EXPECT_FALSE(SoundMixer::instance().has(after));
    EXPECT_TRUE(SoundMixer::instance().has(third));
    before->play();
    third->play();
    SoundMixer::instance().fillStream(out.data(), 2);
    EXPECT_EQ(out, (std::vector<float>{0.0f, 0.0f, 0.5f, 0.5f}));
    EXPECT_FALSE(WaveFile::loadShared(folder.path() / "gone.wav", problem));
    EXPECT_EQ(problem, "cannot read " + (folder.path() / "gone.wav").string());
}

TEST(SoundFiles, SampleFormatsChannelsAndRates)
{
    auto bytesOf = [](std::initializer_list<int> v) {
        std::string s;
        for (int b : v) s += static_cast<char>(b);
        return s;
    };
    // leBytes takes an integer, so the float's bit pattern is copied over unchanged; a conversion
    // would turn 0.75 into 0.
    float one = 0.75f;
    std::uint32_t bits;
    std::memcpy(&bits, &one, 4);
    const std::string float32 = leBytes(bits, 4) + leBytes(bits, 4);
    // Every format ends as stereo floats from -1 to 1. Eight-bit samples are unsigned around 128,
    // so 192 gives 64 / 128 = 0.5 and 0 gives -1. The wider integers are signed: 0x400000 of 24
    // bits is half of the full scale and 0xC00000 is minus half.
    struct {
        std::string file;
        std::vector<float> samples;
    } cases[] = {
        {waveFile(1, 1, 44100, 16, pcm16({16384, -32768})), {0.5f, 0.5f, -1, -1}},
        {waveFile(1, 2, 44100, 8, bytesOf({128, 192, 0, 255})), {0, 0.5f, -1, 127 / 128.0f}},
        {waveFile(1, 1, 44100, 24, bytesOf({0, 0, 0x40, 0, 0, 0xC0})), {0.5f, 0.5f, -0.5f, -0.5f}},
        {waveFile(1, 1, 44100, 32, leBytes(0x40000000u, 4)), {0.5f, 0.5f}},
        {waveFile(3, 2, 44100, 32, float32), {0.75f, 0.75f}},
        {waveFile(3, 1, 44100, 64, leBytes(0x3FE0000000000000ull, 8)), {0.5f, 0.5f}},
        // Three channels: the first two are heard.
        {waveFile(1, 3, 44100, 16, pcm16({16384, 8192, 32767})), {0.5f, 0.25f}},
    };
    for (const auto& c : cases) {
        WaveFile w;
        std::string problem;
        ASSERT_TRUE(w.decode(c.file, problem)) << problem;
        EXPECT_EQ(w.samples, c.samples);
    }
    // Half the rate: twice the frames, the new ones half way between.
    WaveFile slow;
    std::string problem;
    // The samples are interleaved, so index 2 is the left side of the second frame, half way
    // between 0 and 0.5, and index 4 is the original middle sample.
    ASSERT_TRUE(slow.decode(waveFile(1, 1, 22050, 16, pcm16({0, 16384, 0})), problem));
    ASSERT_EQ(slow.frames(), 6u);
    EXPECT_FLOAT_EQ(slow.samples[2], 0.25f);
    EXPECT_FLOAT_EQ(slow.samples[4], 0.5f);
    EXPECT_NEAR(slow.seconds(), 6.0 / 44100, 1e-12);
    // The extensible header names its sample kind in the sub-format.
    std::string extensible = waveFile(0xFFFE, 1, 44100, 16, pcm16({16384}));
    // The extension is 24 bytes: its own size of 22, the valid bits, the speaker mask, and a
    // sub-format whose first two bytes are 1 for integer samples.
    const std::string ext = leBytes(22, 2) + leBytes(16, 2) + leBytes(4, 4) + leBytes(1, 2) + std::string(14, '\0');
    // The format chunk grows from 16 to 40 bytes, and the extension goes in at 36, right after the
    // 16 bytes that start at 20. The outer size is set last because it depends on the final
    // length.
    extensible.replace(16, 4, leBytes(40, 4));
    extensible.insert(36, ext);
    extensible.replace(4, 4, leBytes(extensible.size() - 8, 4));
    WaveFile e;
    ASSERT_TRUE(e.decode(extensible, problem)) << problem;
    EXPECT_EQ(e.samples, (std::vector<float>{0.5f, 0.5f}));
}

// A sound written to a pipe cannot have its sizes filled in afterwards:
// ffmpeg then gives the data chunk the largest size, and a recording cut
// short has fewer bytes than its chunk says. Such a data chunk is read to
// the end of the file, its whole frames, as ffmpeg reads it.
TEST(SoundFiles, DataChunksThatRunPastTheEndAreReadToTheEnd)
{
    // Three samples in two channels are 6 bytes, one whole frame of 4 and half of another. The
    // size field at offset 40 claims 1000, and the half frame is dropped.
    std::string cut = waveFile(1, 2, 44100, 16, pcm16({16384, -16384, 8192}));
    cut.replace(40, 4, leBytes(1000, 4));
    std::string unsized = waveFile(1, 1, 44100, 16, pcm16({16384, 8192}));
    unsized.replace(4, 4, leBytes(0xFFFFFFFFu, 4));
    unsized.replace(40, 4, leBytes(0xFFFFFFFFu, 4));
    struct {
        std::string file;
        std::vector<float> samples;
    } cases[] = {
        {cut, {0.5f, -0.5f}},
        {unsized, {0.5f, 0.5f, 0.25f, 0.25f}},
    };
    for (const auto& c : cases) {
        WaveFile w;
        std::string problem;
        ASSERT_TRUE(w.decode(c.file, problem)) << problem;
        EXPECT_EQ(w.samples, c.samples);
    }

    // ffmpeg's own output to a pipe: half a second of 8000 samples a
    // second, as ffprobe measures it.
    kyrx::test::TempFolder folder{"kysound"};
    const std::string piped = (folder.path() / "piped.wav").string();
    // Writing to pipe: makes ffmpeg treat its output as a stream it cannot go back in, even though
    // the shell sends it to a file. The test needs ffmpeg and ffprobe on the path.
    ASSERT_EQ(std::system(("ffmpeg -loglevel error -f lavfi -i sine=frequency=440:duration=0.5 -ac 1 -ar 8000 "
                           "-f wav pipe: > " + piped).c_str()),
              0)
        << "ffmpeg is needed (package ffmpeg)";
    EXPECT_EQ(kyrx::test::commandOutput("ffprobe -v error -show_entries stream=duration -of csv=p=0 " + piped),
              "0.500000\n");
    WaveFile w;
    std::string problem;
    ASSERT_TRUE(w.load(piped, problem)) << problem;
    // The duration may be off by one sample at the file's own rate.
    EXPECT_NEAR(w.seconds(), 0.5, 1.0 / 8000);
}

TEST(SoundFiles, BadFilesAreRefusedWithTheirReason)
{
    // The extra chunk sits right after the WAVE word and claims far more bytes than follow. Only a
    // data chunk may run past the end; any other is refused.
    std::string listFirst = waveFile(1, 1, 44100, 16, pcm16({1}));
    listFirst.insert(12, "LIST" + leBytes(0x7FFFFFF0, 4));
    // Cutting at 36 bytes keeps the header and format chunk but no data chunk. The last argument,
    // where given, sets a block size that disagrees with the channels. The long file uses 1000
    // samples a second so that 31 minutes take under 4 MB.
    struct {
        std::string file;
        const char* problem;
    } cases[] = {
        {"", "not a RIFF WAVE file"},
        {"RIFF\x04\0\0\0AVI LIST", "not a RIFF WAVE file"},
        {listFirst, "the chunk \"LIST\" runs past the end of the file"},
        {"RIFF" + leBytes(12, 4) + "WAVEdata" + leBytes(0, 4), "no format chunk before the end of the file"},
        {waveFile(1, 1, 44100, 16, "").substr(0, 36), "no data chunk"},
        {waveFile(2, 1, 44100, 4, "ab"), "unsupported sample format 2 of 4 bits"},
        {waveFile(1, 1, 44100, 12, "ab"), "unsupported sample format 1 of 12 bits"},
        {waveFile(1, 0, 44100, 16, "ab", 2), "inconsistent channels (0) and block size (2)"},
        {waveFile(1, 2, 44100, 16, "abcd", 2), "inconsistent channels (2) and block size (2)"},
        {waveFile(1, 1, 0, 16, "ab"), "unsupported sample rate 0"},
        {waveFile(1, 1, 1000, 16, std::string(2 * 1000 * 60 * 31, '\0')), "longer than 30 minutes"},
    };
    for (const auto& c : cases) {
        WaveFile w;
        std::string problem;
        EXPECT_FALSE(w.decode(c.file, problem)) << c.problem;
        EXPECT_EQ(problem, c.problem);
        // A refused file must leave no samples behind, whichever check it failed.
        EXPECT_TRUE(w.samples.empty());
    }
}
