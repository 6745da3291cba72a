// Point markers, triangle strips, tubes and sound markers through the real
// program: each shows in the view in its colours, bad files are refused
// with their message while the program goes on, and a movie recorded
// across a sound marker's interval carries its sound there and silence
// elsewhere.
#include "objects/annotations/tests/WaveTestSupport.h"

#include "testsupport/PictureTools.h"
#include "testsupport/ProgramRun.h"

#include "kyrx/testsupport/MovieProbe.h"
#include "kyrx/image/Pixel.h"
#include "kyrx/image/TypedImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Most of these tests hand a good and a bad file to show(), which runs the program with a start-up
// script, collects its output and counts coloured pixels in two pictures of the view. The tests
// then look for the refusal message and for enough pixels of the expected hue, since exact
// pictures would be too strict. The last test drives the video recorder frame by frame instead. It
// decodes the movie's sound to raw samples and measures loudness and pitch in time windows before,
// inside and after the marker's interval.
struct Hues {
    long red = 0, green = 0, blue = 0, lit = 0;
};

// The picture is walked as three bytes per pixel with no gap between rows, which the RGB8 pixel
// type and the raw pointer rely on.
Hues hues(const std::string& png)
{
    kyrx::TypedImage<kyrx::Pixel<kyrx::RGB8>> shot;
    shot.Load(png);
    const auto& raster = shot.GetRaster();
    const unsigned char* p = static_cast<const unsigned char*>(raster.raw());
    Hues h;
    for (unsigned i = 0; i < raster.GetColumns() * raster.GetRows(); ++i, p += 3) {
        const int r = p[0], g = p[1], b = p[2];
        // A hue counts when it is above 90 and more than about twice the other two, so shaded
        // parts of a cone still count. For example (200, 80, 40) is red because 80 and 40 are
        // below 100, while (200, 120, 0) is no hue and adds to lit alone. A pixel cannot count for
        // two hues.
        if (r > 90 && g < r / 2 && b < r / 2) ++h.red;
        if (g > 90 && r < g / 2 && b < g / 2) ++h.green;
        if (b > 90 && r < b / 2 && g < b / 2) ++h.blue;
        if (std::max(r, std::max(g, b)) > 100) ++h.lit;
    }
    return h;
}

// One program run that loads a file and a bad file of the same type and
// photographs the view.
struct Shown {
    std::string out, err;
    // The view as the window shows it, and as it draws it afresh into a
    // picture of its own.
    Hues hues, shot;
};

// The bad file takes the good one's extension, so buoys.point is paired with bad.point and both
// reach the same reader. The good file loads uncaught, and the bad one inside a Tcl catch, which
// yields 1 for an error; that is the "refused 1" the tests look for.
Shown show(const std::string& name, const std::string& text, const std::string& bad)
{
    ProgramRun run;
    run.ownDisplay = true;
    run.write("work/" + name, text);
    run.write("work/bad." + name.substr(name.rfind('.') + 1), bad);
    // The name is spliced between raw string pieces, so it must be a plain word for Tcl. The loop
    // of 30 updates with 50 ms pauses gives the view at least 1.5 seconds to draw before it is
    // photographed. The pictures land in the work folder, where they are read back below.
    run.write("kyronax/KyronaX.conf", whenReadyScript(1500) + PictureTools::photographScript() + R"(
whenReady {
    ky loadobject )" +
                  name + R"(
    puts "refused [catch {ky loadobject bad.)" +
                  name.substr(name.rfind('.') + 1) + R"(} message]"
    for {set i 0} {$i < 30} {incr i} { update; after 50 }
    photograph shown.png
    $::toglPath(main) screenShot 640 480 [file join [pwd] shot.png]
    ky exit
}
)");
    Shown s;
    // EXPECT is used because the ASSERT macros need a function that returns void. After a failed
    // run the code still goes on to the pictures.
    EXPECT_EQ(run.run({}, 90), 0) << run.out << run.err;
    s.out = run.out;
    s.err = run.err;
    s.hues = hues(run.path("work/shown.png"));
    s.shot = hues(run.path("work/shot.png"));
    return s;
}

// Samples of mono 16-bit sound.
std::vector<short> readShorts(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    std::vector<short> samples;
    // The bytes go straight into a short, so the file must have the machine's byte order. A lone
    // byte at the end fails the read and is dropped.
    short v;
    while (in.read(reinterpret_cast<char*>(&v), sizeof v)) samples.push_back(v);
    return samples;
}

// The root mean square and the zero crossings per second of the samples
// from second a to second b at 44100 per second.
void measure(const std::vector<short>& s, double a, double b, double& rms, double& crossings)
{
    // The end is cut to the samples at hand, but the start is not. Seconds 1 to 2 become samples
    // 44100 to 88200; a window past the end leaves nothing to loop over, and both results are 0.
    const std::size_t from = static_cast<std::size_t>(a * 44100), to = std::min(s.size(), std::size_t(b * 44100));
    double sum = 0;
    long n = 0;
    for (std::size_t i = from; i < to; ++i) {
        sum += double(s[i]) * s[i];
        // A crossing is a change of sign between neighbours, with zero counted as positive. The
        // first sample is left out because its neighbour lies outside the window.
        if (i > from && (s[i - 1] < 0) != (s[i] < 0)) ++n;
    }
    rms = to > from ? std::sqrt(sum / (to - from)) : 0;
    crossings = to > from ? n / ((to - from) / 44100.0) : 0;
}

} // namespace

TEST(MarkerProgram, PointMarkersShowAsColouredConesOnStalks)
{
    REQUIRE_PROGRAM();
    const Shown s = show("buoys.point", "BEGIN POINTS 1.0\nN 3\nXYZDC\nORIGIN 500 500 0\n"
                                        "0 0 0 8 R\n40 0 0 8 G\n80 0 0 8 B\n",
                         "no begin word at all\n");
    EXPECT_NE(s.out.find("refused 1"), std::string::npos) << s.out;
    EXPECT_NE(s.err.find("Points: no BEGIN word in bad.point!"), std::string::npos) << s.err;
    EXPECT_GT(s.hues.red, 100) << "the cone of R";
    EXPECT_GT(s.hues.green, 100) << "the cone of G";
    EXPECT_GT(s.hues.blue, 100) << "the cone of B";
}

TEST(MarkerProgram, TriangleStripsShowAsLitSurfaces)
{
    REQUIRE_PROGRAM();
    // A roof of two strips: faces turned two ways show two brightnesses.
    const Shown s = show("roof.strip", "roof\n2\n0 0 0\n-45 -50 0 45 50 40\n"
                                       "8\n-45 -50 0 -45 0 40 -15 -50 0 -15 0 40 15 -50 0 15 0 40 45 -50 0 45 0 40\n"
                                       "8\n-45 0 40 -45 50 0 -15 0 40 -15 50 0 15 0 40 15 50 0 45 0 40 45 50 0\n",
                         "roof\n2\n0 0\n");
    // The bad file's third line has two numbers where the good file has three, so reading stops in
    // the header before any strip.
    EXPECT_NE(s.out.find("refused 1"), std::string::npos) << s.out;
    EXPECT_NE(s.err.find("Triangles: the header of bad.strip cannot be read!"), std::string::npos) << s.err;
    // The slope turned to the light shows lit; the one turned away stays
    // dark.
    EXPECT_GT(s.shot.lit, 5000) << "the lit slope";
    // The screenshot is used here because its size is fixed at 640 by 480, which gives the limits
    // a known scale: half of it is 153600 pixels.
    EXPECT_LT(s.shot.lit, 640 * 480 / 2) << "the slope turned away";
}

TEST(MarkerProgram, TubesFollowTheirRecordsAlongASpline)
{
    REQUIRE_PROGRAM();
    // A bend from red to blue, smoothed through a spline.
    const Shown s = show("pipe.tube", "BEGIN TUBE 1.0\nN_RECORDS 5\nSPLINE\nDIA 3\nXYZ 1\nCOLOR 1 0 0 0 0 1\n"
                                      "LOCAL_ORIGIN 0 0 0\n0 0 0 1\n30 10 0 1\n60 30 0 0.5\n80 60 0 0\n90 100 0 0\n",
                         "BEGIN TUBE 1.0\nN_RECORDS -1\nLOCAL_ORIGIN 0 0 0\n");
    // A negative count must be refused before any record is read.
    EXPECT_NE(s.out.find("refused 1"), std::string::npos) << s.out;
    EXPECT_NE(s.err.find("Tube: a negative N_RECORDS (-1) in bad.tube!"), std::string::npos) << s.err;
    EXPECT_GT(s.hues.red, 300) << "the red end";
    EXPECT_GT(s.hues.blue, 300) << "the blue end";
}

TEST(MarkerProgram, ATubeRecordBeyondAFloatIsLeftOutAndTheTubeStaysInView)
{
    REQUIRE_PROGRAM();
    const Shown s = show("pipe.tube", "BEGIN TUBE 1.0\nN_RECORDS 6\nSPLINE\nDIA 3\nXYZ 1\nCOLOR 1 0 0 0 0 1\n"
                                      "LOCAL_ORIGIN 0 0 0\n0 0 0 1\n30 10 0 1\n60 30 0 0.5\n80 1e39 0 0\n80 60 0 0\n"
                                      "90 100 0 0\n",
                         "BEGIN TUBE 1.0\nN_RECORDS 2\nLOCAL_ORIGIN 0 0 0\n0 0 0\n");
    EXPECT_NE(s.err.find("Tube: record 4 of pipe.tube, line 11: 1e39 does not fit a coordinate; the record is left out."),
              std::string::npos)
        << s.err;
    EXPECT_GT(s.hues.red, 300) << "the red end";
    EXPECT_GT(s.hues.blue, 300) << "the blue end";
}

TEST(MarkerProgram, ATubeWhoseDiameterNoFloatHoldsKeepsItsOwnAndShows)
{
    REQUIRE_PROGRAM();
    // The DIA line after the first is left out: the tube keeps 3.
    const Shown s = show("pipe.tube", "BEGIN TUBE 1.0\nN_RECORDS 5\nSPLINE\nDIA 3\nDIA 1e39\nXYZ 1\nCOLOR 1 0 0 0 0 1\n"
                                      "LOCAL_ORIGIN 0 0 0\n0 0 0 1\n30 10 0 1\n60 30 0 0.5\n80 60 0 0\n90 100 0 0\n",
                         "BEGIN TUBE 1.0\nN_RECORDS 2\nLOCAL_ORIGIN 0 0 0\n0 0 0\n");
    // The message names the DIA line and not a record, as the fault lies in the header. The good
    // DIA 3 before it must survive, or the tube would not show as wide as the limits below need.
    EXPECT_NE(s.err.find("Tube: 1e39 in the DIA line of pipe.tube does not fit a diameter; the line is left out."),
              std::string::npos)
        << s.err;
    EXPECT_GT(s.hues.red, 300) << "the red end";
    EXPECT_GT(s.hues.blue, 300) << "the blue end";
}

TEST(MarkerProgram, AMovieAcrossASoundMarkerCarriesItsSound)
{
    REQUIRE_PROGRAM();
    ASSERT_TRUE(kyrx::test::haveFfmpegTools()) << "ffmpeg and ffprobe are needed (package ffmpeg)";
    ProgramRun run;
    run.write("work/tone.wav", toneFile(440, 1.0));
    // The file ends right after the word that opens a format chunk, so the reader never gets a
    // complete one.
    run.write("work/bad.wav", "RIFF\x7f\x7f\x7f\x7fWAVEfmt ");
    // The broken marker spans the whole movie, so the silent windows measured later also show that
    // a refused file adds no sound.
    run.write("work/scene.kyx", "<KY>\n"
                                "<Object type=\"Sound\" label=\"bell\" wavfile=\"tone.wav\" starttime=\"1\" endtime=\"2\" "
                                "spheresize=\"5\" color=\"1 0 0\"/>\n"
                                "<Object type=\"Sound\" label=\"broken\" wavfile=\"bad.wav\" starttime=\"0\" endtime=\"9\"/>\n"
                                "</KY>\n");
    // Time is set by hand to i / 30 seconds, so the 90 frames run from 0 to about 2.97 whatever
    // the speed of the machine. The idle callback follows each time step, so the scene has taken
    // up the new time before the frame is added and recorded.
    run.write("kyronax/KyronaX.conf", whenReadyScript(500) + R"(
whenReady {
    set w $toglPath(main)
    ky loadobject scene.kyx
    set v [list $w videoRecorder]
    {*}$v set preview false
    {*}$v set filename [file join [pwd] movie.avi]
    {*}$v set width 160
    {*}$v set height 120
    kytime set 0 0
    $w idleCallBack
    puts "start=[catch {{*}$v start} message] $message"
    for {set i 0} {$i < 90} {incr i} {
        kytime set [expr {$i / 30.0}] 0
        $w idleCallBack
        {*}$v addFrame 1
        {*}$v recordFrame
    }
    {*}$v stop
    puts "play=[ky tellObject broken play] [ky tellObject broken stop]"
    ky exit
}
)");
    ASSERT_EQ(run.run({}, 120), 0) << run.out << run.err;
    // Zero from catch and an empty message leave just the space before the line end.
    EXPECT_NE(run.out.find("start=0 \n"), std::string::npos) << run.out << run.err;
    // Both commands on the broken marker return nothing, which leaves the space between them.
    EXPECT_NE(run.out.find("play= \n"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("bad.wav refused: no format chunk before the end of the file."), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("created Sound with id: "), std::string::npos) << run.err;
    // The output stream is opened once, whether or not a device is there.
    const std::size_t said = run.err.find("Audio output: ");
    ASSERT_NE(said, std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("Audio output: ", said + 1), std::string::npos) << run.err;

    const std::string movie = run.path("work/movie.avi");
    EXPECT_EQ(kyrx::test::movieDecodeErrors(movie), "");
    auto audio = kyrx::test::probeMovie(movie, "a:0", "stream=codec_type,sample_rate,channels");
    EXPECT_EQ(audio["codec_type"], "audio");
    EXPECT_EQ(audio["sample_rate"], "44100");
    EXPECT_EQ(audio["channels"], "2");
    // Mono at 44100 in signed 16-bit samples is what readShorts and measure assume; another rate
    // here would shift both the windows and the measured pitch.
    ASSERT_TRUE(PictureTools::run("ffmpeg -v error -y -i " + movie + " -vn -ac 1 -ar 44100 -f s16le " +
                                  run.path("work/sound.raw")));
    const std::vector<short> sound = readShorts(run.path("work/sound.raw"));
    // This asks for more than 123480 samples, or 2.8 seconds. Without it a short track could pass
    // the last silence check with an empty window.
    EXPECT_GT(sound.size(), 44100u * 28 / 10) << "the sound track lasts as long as the movie";
    double rms, crossings;
    // The windows keep at least 0.1 seconds away from the marker's edges at 1 and 2, so a small
    // shift of the sound does not upset them.
    measure(sound, 0.1, 0.9, rms, crossings);
    EXPECT_LT(rms, 300) << "silence before the interval";
    measure(sound, 1.15, 1.9, rms, crossings);
    // The floor is about 8192, a quarter of full scale and far above the 300 allowed for silence.
    EXPECT_GT(rms, 0.5 * 32767 * 0.5) << "the tone inside the interval";
    // A tone crosses zero twice per cycle, so 440 Hz gives 880; the margin of 30 allows 425 to 455
    // Hz.
    EXPECT_NEAR(crossings, 880, 30) << "a tone of 440 Hz";
    measure(sound, 2.2, 2.9, rms, crossings);
    EXPECT_LT(rms, 300) << "silence after the interval";
}
