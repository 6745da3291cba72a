// Screenshots and movies of the real program's main view, compared with
// the pictures the view shows and checked with FFmpeg's own tools.
#include "testsupport/ProgramRun.h"

#include "kyrx/testsupport/CommandOutput.h"
#include "kyrx/testsupport/MovieProbe.h"
#include "kyrx/image/Pixel.h"
#include "kyrx/image/TypedImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

typedef kyrx::TypedImage<kyrx::Pixel<kyrx::RGB8>> RGBImage;

// A route gives the scene a time range, so that the time strip draws its scale.
const char* const routeScene = "<KY><Object type=\"NavigationPath\" label=\"route\" startTime=\"1000\">"
                               "<Waypoint position=\"400 700 -40\"/><Waypoint position=\"1400 700 -40\"/>"
                               "</Object></KY>";

// A terrain of varied heights in front of the view, drawn and refined, and
// procedures that answer a command's code and result.
const std::string sceneHelper = whenReadyScript(200) + R"(
set ioPort 0
proc answer {script} {
    set code [catch {uplevel #0 $script} result]
    return "$code {$result}"
}
proc showScene {} {
    set w $::toglPath(main)
    set f [open [file join [pwd] g.tarn] w]
    puts $f "BEGIN TARN 1.1\nCOLS_ROWS 4 4\nCELLSIZE 10\nSHAPE FULLGRID\nLOCAL_ORIGIN 500 600 -5"
    puts $f "1 2 3 4\n4 9 6 2\n7 8 19 3\n0 5 10 15"
    close $f
    ky loadobject [file join [pwd] g.tarn]
    $w bgcolor #204080
    for {set i 0} {$i < 12} {incr i} { $w idleCallBack; update }
}
# The view's own picture, as its framebuffer holds it.
proc windowPicture {file} {
    image create photo kyShown
    $::toglPath(main) takephoto kyShown
    kyShown write $file -format png
    image delete kyShown
}
)";

RGBImage load(const std::string& file)
{
    RGBImage image;
    image.Load(file);
    return image;
}

// The mean difference of the colour components of two pictures of one size.
double meanDifference(const RGBImage& a, const RGBImage& b)
{
    // One index runs through both rasters up to a's pixel count, so b must have at least as many
    // pixels; the callers compare pictures meant to be of one size.
    const auto& ra = a.GetRaster();
    const auto& rb = b.GetRaster();
    double sum = 0;
    const size_t n = static_cast<size_t>(ra.GetColumns()) * ra.GetRows();
    for (size_t i = 0; i < n; ++i)
        for (unsigned c = 0; c < 3; ++c)
            sum += std::abs(int(ra.front()[i][c]) - int(rb.front()[i][c]));
    // Three components per pixel: two pictures of 2 pixels that differ by 6 in a single component
    // give 6 / 6 = 1. With no pixels at all this is 0 / 0, a NaN, which fails every EXPECT_LT, so
    // empty pictures do not count as alike.
    return sum / (3.0 * n);
}

// One run of the program does all the work and the checks follow once it has ended. The script
// saves the window's picture before the first screenshot, as a reference no screenshot has
// touched, and again after the smallest one, to show that drawing offscreen leaves the view as it
// was.
TEST(CaptureProgram, ScreenshotsAreDrawnOffscreenAndLookLikeTheWindow)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.ownDisplay = true;
    // The commands expected to fail go through answer, which catches the error and prints it as a
    // name, a code and a message; uncaught, the first failure would end the script before the
    // later cases. The size is one string of two numbers, so {*} has to split it into two
    // arguments.
    run.write("kyronax/KyronaX.conf", sceneHelper + R"(
whenReady {
    set w $toglPath(main)
    showScene
    set size "[winfo width $w] [winfo height $w]"
    windowPicture [file join [pwd] shown.png]
    $w screenShot {*}$size [file join [pwd] same.png]
    puts "big=[answer [list $w screenShot 1920 1080 [file join [pwd] big.png]]]"
    $w screenShot 63 47 [file join [pwd] odd.png]
    # The view draws at its own size again.
    $w postredisplay
    for {set i 0} {$i < 12} {incr i} { $w idleCallBack; update }
    windowPicture [file join [pwd] again.png]
    puts "usage=[answer [list $w screenShot 10 10]]"
    puts "kind=[answer [list $w screenShot 10 10 [file join [pwd] shot.xyz]]]"
    puts "folder=[answer [list $w screenShot 10 10 [file join [pwd] no-such-folder shot.png]]]"
    file mkdir [file join [pwd] taken.png] [file join [pwd] taken.tif]
    puts "directory=[answer [list $w screenShot 10 10 [file join [pwd] taken.png]]]"
    puts "tiffFolder=[answer [list $w screenShot 10 10 [file join [pwd] no-such-folder shot.tif]]]"
    puts "nothing=[answer [list $w screenShot 0 10 [file join [pwd] empty.png]]]"
    puts "huge=[answer [list $w screenShot 100000 10 [file join [pwd] huge.png]]]"
    ky exit
}
)");
    // Asserted rather than expected, because the pictures read below exist only if the script got
    // to its end.
    ASSERT_EQ(run.run({}, 60), 0) << run.out << run.err;
    EXPECT_NE(run.out.find("big=0 {}\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("usage=1 {usage: .pane.view.main screenShot width height filename}\n"),
              std::string::npos)
        << run.out;
    // A picture that is not written answers an error that says why.
    EXPECT_NE(run.out.find("kind=1 {Screenshot failed: Unknown image file type}\n"), std::string::npos) << run.out;
    // A file that cannot be created says why, after the path.
    EXPECT_NE(run.out.find("folder=1 {Screenshot failed: Error opening file: "), std::string::npos) << run.out;
    // The path of the run's folder stands between the two parts of the message, so they are
    // matched separately. The pattern runs on into the name of the next line, which proves that
    // the system's reason ends the answer.
    EXPECT_NE(run.out.find("/no-such-folder/shot.png: No such file or directory}\ndirectory="), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("directory=1 {Screenshot failed: Error opening file: "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("/taken.png: Is a directory}\ntiffFolder="), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("tiffFolder=1 {Screenshot failed: Error opening file: "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("/no-such-folder/shot.tif: No such file or directory}\nnothing="), std::string::npos)
        << run.out;
    // The failures are reported on the error stream as well as in the command's result, so a
    // caller that drops the result still leaves a trace.
    EXPECT_NE(run.err.find("/taken.png: Is a directory"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Screenshot failed: Unknown image file type"), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("nothing=1 {Screenshot failed: the size 0 x 10 is outside"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("Screenshot failed: the size 0 x 10 is outside"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Screenshot failed: the size 100000 x 10 is outside"), std::string::npos) << run.err;

    RGBImage shown = load(run.path("work/shown.png"));
    RGBImage same = load(run.path("work/same.png"));
    // meanDifference walks both rasters by the first one's size, so unequal sizes have to stop the
    // test here.
    ASSERT_EQ(same.GetRaster().GetColumns(), shown.GetRaster().GetColumns());
    ASSERT_EQ(same.GetRaster().GetRows(), shown.GetRaster().GetRows());
    // The two pictures come from different framebuffers, so small differences are allowed: a mean
    // of less than 2 steps out of 255 per component.
    EXPECT_LT(meanDifference(same, shown), 2.0);
    // The corner shows the background colour, and the terrain shows too.
    const auto& corner = same.GetRaster().GetRow(0)[0];
    // The three parts of the #204080 that showScene sets as the background. PNG loses nothing, so
    // the values must match exactly.
    EXPECT_EQ(int(corner[0]), 0x20);
    EXPECT_EQ(int(corner[1]), 0x40);
    EXPECT_EQ(int(corner[2]), 0x80);
    // Counts the pixels whose blue is not the background's. Without this, a view that drew nothing
    // but its background would pass both the corner check and the comparison with the window.
    int other = 0;
    const auto& raster = same.GetRaster();
    for (size_t i = 0; i < size_t(raster.GetColumns()) * raster.GetRows(); ++i)
        if (raster.front()[i][2] != 0x80)
            ++other;
    EXPECT_GT(other, 100);

    RGBImage again = load(run.path("work/again.png"));
    // Tighter than the limit above, since both pictures are read from the window's own
    // framebuffer. A view still drawing at 63 x 47 after the screenshot would exceed it.
    EXPECT_LT(meanDifference(again, shown), 0.5);

    RGBImage big = load(run.path("work/big.png"));
    EXPECT_EQ(big.GetRaster().GetColumns(), 1920u);
    EXPECT_EQ(big.GetRaster().GetRows(), 1080u);
    RGBImage odd = load(run.path("work/odd.png"));
    EXPECT_EQ(odd.GetRaster().GetColumns(), 63u);
    EXPECT_EQ(odd.GetRaster().GetRows(), 47u);
    // The very last pixel, still background. A row of 63 pixels takes 189 bytes, which is not a
    // multiple of four, so rows padded on one side and not on the other would shift the picture
    // and show up here.
    EXPECT_EQ(int(odd.GetRaster().GetRow(46)[62][2]), 0x80);
    // A refused screenshot must not leave an empty file behind; a stream that opens would mean the
    // file exists.
    EXPECT_FALSE(std::ifstream(run.path("work/shot.xyz")).good());
    EXPECT_FALSE(std::ifstream(run.path("work/empty.png")).good());
}

// The script first tries wrong calls and a preview, then records two movies and at last two starts
// that must fail. The first movie tests the count and the look of the frames, the second the
// weighting of sub-frames.
TEST(CaptureProgram, MoviesOfWeightedSubFramesAreWhatFFmpegReadsAndLookLikeTheWindow)
{
    REQUIRE_PROGRAM();
    ASSERT_TRUE(kyrx::test::haveFfmpegTools()) << "ffmpeg and ffprobe are needed (package ffmpeg)";
    ProgramRun run;
    // Nine rounds of 0.5 + 0.5 make nine whole frames, and the single 0.5 after them must not
    // become a tenth. The reference screenshot is taken before the background changes, so it shows
    // the same scene as the movie.
    run.write("kyronax/KyronaX.conf", sceneHelper + R"(
whenReady {
    set w $toglPath(main)
    showScene
    set v [list $w videoRecorder]
    puts "noaction=[answer $v] [answer [concat $v nonsense]] get=[answer [concat $v get width]]"
    puts "badset=[answer [concat $v set width 0]] [answer [concat $v set colour red]] [answer [concat $v set fps]]"
    # A preview makes no file and no frames.
    {*}$v set filename [file join [pwd] preview.avi]
    puts "preview=[answer [concat $v start]] [answer [concat $v addFrame 1]] [answer [concat $v recordFrame]] [answer [concat $v stop]]"

    {*}$v set preview false
    puts "noframe=[answer [concat $v addFrame 1]]"
    {*}$v set filename [file join [pwd] movie.avi]
    {*}$v set width 320
    {*}$v set height 240
    puts "start=[answer [concat $v start]]"
    # A size set during a recording waits for the next one.
    {*}$v set width 1280
    for {set i 0} {$i < 9} {incr i} {
        {*}$v addFrame 0.5
        {*}$v addFrame 0.5
        {*}$v recordFrame
    }
    # Half of a frame, then the end: the movie keeps its whole frames.
    {*}$v addFrame 0.5
    puts "stop=[answer [concat $v stop]]"
    $w screenShot 320 240 [file join [pwd] reference.png]

    # Two sub-frames of half weight: one frame, their average.
    {*}$v set width 64
    {*}$v set height 48
    {*}$v set filename [file join [pwd] average.avi]
    {*}$v start
    $w bgcolor #ff0000
    {*}$v addFrame 0.5
    $w bgcolor #0000ff
    {*}$v addFrame 0.5
    {*}$v recordFrame
    {*}$v stop

    {*}$v set filename /nonexistent/folder/movie.avi
    puts "unwritable=[answer [concat $v start]]"
    puts "after=[answer [concat $v addFrame 1]]"
    {*}$v set filename [file join [pwd] movie.mp4]
    puts "kind=[answer [concat $v start]]"
    ky exit
}
)");
    ASSERT_EQ(run.run({}, 90), 0) << run.out << run.err;
    // The lines for the unwritable folder and the unknown kind stop after the command's name,
    // leaving the reason open. The others are matched in full, including the empty result of each
    // success.
    for (const char* line : {
             "noaction=1 {usage: videoRecorder {start | stop | addFrame | recordFrame | set | get} [<argument>...]} "
             "1 {videoRecorder: no action nonsense; usage: videoRecorder {start | stop | addFrame | recordFrame | set | "
             "get} [<argument>...]} get=0 {}\n",
             "badset=1 {videoRecorder: width must be above 0, not 0.} 1 {videoRecorder: unknown parameter colour.} "
             "1 {usage: videoRecorder set <name> <value>}\n",
             "preview=0 {} 0 {} 0 {} 0 {}\n",
             "noframe=1 {videoRecorder addFrame: no movie is being recorded.}\n",
             "start=0 {}\n",
             "stop=0 {}\n",
             "unwritable=1 {videoRecorder start: ",
             "after=1 {videoRecorder addFrame: no movie is being recorded.}\n",
             "kind=1 {videoRecorder start: ",
         })
        EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n"
                                                         << run.out << run.err;
    EXPECT_NE(run.out.find(".avi"), run.out.rfind("kind=")) << run.out;
    EXPECT_NE(run.err.find("spatial AA: 1\n"), std::string::npos) << run.err;
    // The preview answered success to every action, so only the absent file shows that nothing was
    // recorded.
    EXPECT_FALSE(std::ifstream(run.path("work/preview.avi")).good());
    EXPECT_FALSE(std::ifstream(run.path("work/movie.mp4")).good());

    const std::string movie = run.path("work/movie.avi");
    EXPECT_EQ(kyrx::test::movieDecodeErrors(movie), "");
    auto video = kyrx::test::probeMovie(movie, "v:0", "stream=codec_name,width,height,r_frame_rate,nb_read_frames");
    EXPECT_EQ(video["codec_name"], "msmpeg4v2");
    // The width is 320 although 1280 was set after the start: the size is taken when a recording
    // begins.
    EXPECT_EQ(video["width"], "320");
    EXPECT_EQ(video["height"], "240");
    // The script sets no frame rate, its one attempt lacking a value, so this is the rate a
    // recording has by itself.
    EXPECT_EQ(video["r_frame_rate"], "30/1");
    EXPECT_EQ(video["nb_read_frames"], "9");
    // Without a current sound the movie has no sound track.
    EXPECT_TRUE(kyrx::test::probeMovie(movie, "a", "stream=codec_name").empty());
    // Frames count from 0, so 8 is the ninth and last. The codec is lossy, which rules out an
    // exact comparison; for 8-bit components 30 dB means a mean square error of about 65, or some
    // 8 steps out of 255.
    const double psnr = kyrx::test::movieFramePSNR(movie, 8, run.path("work/reference.png"));
    EXPECT_GT(psnr, 30.0) << psnr;

    // Red and blue each contribute 0.5 * 255 = 127.5 and green nothing, so the corner should be
    // near (128, 0, 128). The margin of 12 is for the lossy codec. Had the second sub-frame
    // replaced the first, the corner would be pure blue.
    std::vector<unsigned char> average = kyrx::test::movieFrameRGB(run.path("work/average.avi"), 0);
    ASSERT_EQ(average.size(), 64u * 48 * 3);
    // The corner, away from the terrain: half red, half blue.
    EXPECT_NEAR(average[0], 128, 12);
    EXPECT_NEAR(average[1], 0, 12);
    EXPECT_NEAR(average[2], 128, 12);
}

// Two movies of different make-up: one with the time strip, one with a sub-window. Both are
// checked for size and length, and the strip's movie also for where its parts lie in the picture.
TEST(CaptureProgram, MoviesComposeTheTimeStripBelowOrAnotherWindowAboveTheView)
{
    REQUIRE_PROGRAM();
    ASSERT_TRUE(kyrx::test::haveFfmpegTools()) << "ffmpeg and ffprobe are needed (package ffmpeg)";
    ProgramRun run;
    run.write("work/route.kyx", routeScene);
    // The time is stopped and set to 1200, within the route's scene, so that the strip does not
    // move on while frames are taken. The height set for each movie is that of the whole picture,
    // with the composed part included.
    run.write("kyronax/KyronaX.conf", sceneHelper + R"(
whenReady {
    set w $toglPath(main)
    showScene
    ky loadobject [file join [pwd] route.kyx]
    kytime stop
    kytime set 1200
    set v [list $w videoRecorder]
    {*}$v set preview false
    {*}$v set width 320
    {*}$v set height 240
    {*}$v set filename [file join [pwd] strip.avi]
    puts "strip=[answer [concat $v start with time]]"
    for {set i 0} {$i < 5} {incr i} { {*}$v addFrame 1; {*}$v recordFrame }
    {*}$v stop

    $w createSubwindow north
    update
    {*}$v set height 480
    {*}$v set filename [file join [pwd] window.avi]
    puts "window=[answer [concat $v start with Window.north]]"
    for {set i 0} {$i < 3} {incr i} { {*}$v addFrame 1; {*}$v recordFrame }
    {*}$v stop
    # Afterwards the views draw at their own sizes again.
    puts "sizes [winfo width $w] [winfo height $w] [winfo height .timecontrol]"
    ky exit
}
)");
    ASSERT_EQ(run.run({}, 90), 0) << run.out << run.err;
    EXPECT_NE(run.out.find("strip=0 {}\n"), std::string::npos) << run.out << run.err;
    EXPECT_NE(run.out.find("window=0 {}\n"), std::string::npos) << run.out << run.err;

    // The numbers are text because the probe answers text.
    struct Movie {
        const char* file;
        const char* height;
        const char* frames;
    };
    // The composed part takes its share of the set height and does not add to it: the strip's
    // movie stays 240 rows high, 200 for the view and 40 for the strip.
    for (const Movie& m : {Movie{"work/strip.avi", "240", "5"}, Movie{"work/window.avi", "480", "3"}}) {
        auto video = kyrx::test::probeMovie(run.path(m.file), "v:0", "stream=width,height,nb_read_frames");
        EXPECT_EQ(video["width"], "320") << m.file;
        EXPECT_EQ(video["height"], m.height) << m.file;
        EXPECT_EQ(video["nb_read_frames"], m.frames) << m.file;
    }

    // Three bytes per pixel, rows from the top, in a picture 320 wide: row 200, x 10 starts at
    // byte (200 * 320 + 10) * 3 = 192030. The pointer leads into the vector, which must stay alive
    // and unchanged while it is used.
    auto pixel = [](const std::vector<unsigned char>& rgb, int row, int x) {
        return &rgb[(static_cast<size_t>(row) * 320 + x) * 3];
    };
    // Looks only at the leftmost pixel of the row and allows 15 steps per component, because
    // compression shifts the colours slightly.
    auto isBackground = [&](const std::vector<unsigned char>& rgb, int row) {
        const unsigned char* p = pixel(rgb, row, 0);
        return std::abs(p[0] - 0x20) < 16 && std::abs(p[1] - 0x40) < 16 && std::abs(p[2] - 0x80) < 16;
    };
    // The strip's 40 rows at the bottom, with its green scale and buttons;
    // the view's background above.
    std::vector<unsigned char> strip = kyrx::test::movieFrameRGB(run.path("work/strip.avi"), 0);
    // 230400 bytes. The pixel lookups below have no bounds check, so a frame of another size must
    // end the test here.
    ASSERT_EQ(strip.size(), 320u * 240 * 3);
    int green = 0;
    for (int row = 200; row < 240; ++row)
        for (int x = 0; x < 112; ++x) {
            const unsigned char* p = pixel(strip, row, x);
            // Strong green with little red and blue. The view's background has a green of only 64
            // and is not counted.
            if (p[1] > 150 && p[0] < 90 && p[2] < 90)
                ++green;
        }
    EXPECT_GT(green, 150);
    EXPECT_TRUE(isBackground(strip, 0));
    // Rows 196 and 204 lie four rows to either side of the border at row 200, so that colours
    // smeared across it by the codec do not decide the result.
    EXPECT_TRUE(isBackground(strip, 196));
    EXPECT_FALSE(isBackground(strip, 204));
}

// A start while a movie is being recorded, to its own file or to another,
// is refused: the movie goes on and keeps every frame given to it.
TEST(CaptureProgram, AStartDuringARecordingIsRefusedAndTheMovieGoesOn)
{
    REQUIRE_PROGRAM();
    ASSERT_TRUE(kyrx::test::haveFfmpegTools()) << "ffmpeg and ffprobe are needed (package ffmpeg)";
    ProgramRun run;
    // Both starts are tried after the third of six frames, once with the movie's own file name and
    // once with a new one. The recording then has to take three more frames from the loop and one
    // after it.
    run.write("kyronax/KyronaX.conf", sceneHelper + R"(
whenReady {
    set w $toglPath(main)
    showScene
    set v [list $w videoRecorder]
    {*}$v set preview false
    {*}$v set width 160
    {*}$v set height 120
    {*}$v set filename [file join [pwd] first.avi]
    {*}$v start
    for {set i 0} {$i < 6} {incr i} {
        {*}$v addFrame 1
        {*}$v recordFrame
        if {$i == 2} {
            puts "same=[answer [concat $v start]]"
            {*}$v set filename [file join [pwd] second.avi]
            puts "other=[answer [concat $v start]]"
        }
    }
    puts "frame=[answer [concat $v addFrame 1]] [answer [concat $v recordFrame]]"
    puts "stop=[answer [concat $v stop]]"
    ky exit
}
)");
    ASSERT_EQ(run.run({}, 90), 0) << run.out << run.err;
    // Both refusals name first.avi, even though the second start comes after the file name was set
    // to second.avi: the message tells the file being written, not the one asked for.
    const std::string refused = "{videoRecorder start: a movie is being recorded into " + run.path("work/first.avi") +
        "; stop it before starting another.}\n";
    for (const std::string& line : {"same=1 " + refused, "other=1 " + refused, std::string("frame=0 {} 0 {}\n"),
                                    std::string("stop=0 {}\n")})
        EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out << run.err;
    EXPECT_FALSE(std::ifstream(run.path("work/second.avi")).good());
    const std::string movie = run.path("work/first.avi");
    // A second start that had opened the same file would have cut or overwritten it; a movie that
    // decodes without errors shows that it did not.
    EXPECT_EQ(kyrx::test::movieDecodeErrors(movie), "");
    auto video = kyrx::test::probeMovie(movie, "v:0", "stream=width,height,nb_read_frames");
    EXPECT_EQ(video["width"], "160");
    EXPECT_EQ(video["height"], "120");
    // Six frames from the loop and the one after it, so neither refused start cost a frame.
    EXPECT_EQ(video["nb_read_frames"], "7");
}

// A movie that composes another window goes on once that window is
// closed: its frames then show the recording view alone.
TEST(CaptureProgram, AMovieGoesOnWithoutTheWindowItComposedOnceThatWindowIsClosed)
{
    REQUIRE_PROGRAM();
    ASSERT_TRUE(kyrx::test::haveFfmpegTools()) << "ffmpeg and ffprobe are needed (package ffmpeg)";
    ProgramRun run;
    // One frame is recorded with the sub-window and one after it is destroyed; the update between
    // them lets Tk finish the closing. The screenshot has the movie's full 160 x 480, because the
    // view alone has to fill the whole frame by then.
    run.write("kyronax/KyronaX.conf", sceneHelper + R"(
whenReady {
    set w $toglPath(main)
    showScene
    $w createSubwindow north
    update
    set v [list $w videoRecorder]
    {*}$v set preview false
    {*}$v set width 160
    {*}$v set height 480
    {*}$v set filename [file join [pwd] closed.avi]
    puts "start=[answer [concat $v start with north]]"
    {*}$v addFrame 1
    {*}$v recordFrame
    destroy $toglPath(north)
    update
    puts "after=[answer [concat $v addFrame 1]] [answer [concat $v recordFrame]]"
    puts "stop=[answer [concat $v stop]]"
    $w screenShot 160 480 [file join [pwd] alone.png]
    ky exit
}
)");
    ASSERT_EQ(run.run({}, 90), 0) << run.out << run.err;
    EXPECT_EQ(unmetNamedLines(run.out, {{"start", "0 {}"}, {"after", "0 {} 0 {}"}, {"stop", "0 {}"}}), "")
        << run.out << run.err;
    const std::string movie = run.path("work/closed.avi");
    EXPECT_EQ(kyrx::test::probeMovie(movie, "v:0", "stream=nb_read_frames")["nb_read_frames"], "2");
    // The first frame holds the sub-window's picture above the view's, the
    // second the view alone, as a screenshot of that size shows it.
    const std::string alone = run.path("work/alone.png");
    // The first frame must differ clearly from the view alone and the second must resemble it. The
    // gap between 25 and 30 dB keeps a frame that is merely badly compressed from passing as
    // either.
    EXPECT_LT(kyrx::test::movieFramePSNR(movie, 0, alone), 25.0);
    EXPECT_GT(kyrx::test::movieFramePSNR(movie, 1, alone), 30.0);
}

// A sub-window's movie with the time strip holds the strip as the main
// view's does: its scale and buttons in the bottom rows of every frame.
TEST(CaptureProgram, ASubWindowsMovieComposesTheTimeStripToo)
{
    REQUIRE_PROGRAM();
    ASSERT_TRUE(kyrx::test::haveFfmpegTools()) << "ffmpeg and ffprobe are needed (package ffmpeg)";
    ProgramRun run;
    run.write("work/route.kyx", routeScene);
    // The main view and the sub-window go through the same steps one after the other, each with
    // its own recorder settings and a file named after it, so the checks below can treat the two
    // movies alike.
    run.write("kyronax/KyronaX.conf", sceneHelper + R"(
whenReady {
    set w $toglPath(main)
    showScene
    ky loadobject [file join [pwd] route.kyx]
    kytime stop
    kytime set 1200
    $w createSubwindow north
    update
    foreach {name view} [list main $w north $toglPath(north)] {
        set v [list $view videoRecorder]
        {*}$v set preview false
        {*}$v set width 320
        {*}$v set height 240
        {*}$v set filename [file join [pwd] $name.avi]
        puts "$name=[answer [concat $v start with time]]"
        for {set i 0} {$i < 2} {incr i} { {*}$v addFrame 1; {*}$v recordFrame }
        {*}$v stop
    }
    ky exit
}
)");
    ASSERT_EQ(run.run({}, 90), 0) << run.out << run.err;
    EXPECT_EQ(unmetNamedLines(run.out, {{"main", "0 {}"}, {"north", "0 {}"}}), "") << run.out << run.err;
    for (const char* name : {"main", "north"}) {
        // Frame 1 is the second and last, so the strip has to be there beyond the first frame.
        std::vector<unsigned char> rgb = kyrx::test::movieFrameRGB(run.path(std::string("work/") + name + ".avi"), 1);
        ASSERT_EQ(rgb.size(), 320u * 240 * 3) << name;
        // The strip's green scale and buttons in its 40 rows at the bottom.
        int green = 0;
        for (int row = 200; row < 240; ++row)
            for (int x = 0; x < 112; ++x) {
                const unsigned char* p = &rgb[(static_cast<size_t>(row) * 320 + x) * 3];
                // The same measure of green as for the main view's movie: more than 150 of the 40
                // * 112 = 4480 pixels at the lower left.
                if (p[1] > 150 && p[0] < 90 && p[2] < 90)
                    ++green;
            }
        EXPECT_GT(green, 150) << name;
    }
}

} // namespace
