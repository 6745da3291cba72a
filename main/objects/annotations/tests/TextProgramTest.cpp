// 3-D text and references in the running program: texts placed, turned
// and scaled by their scene elements, drawn with the program's own letter
// set, and a reference showing a text again under its own pose until it
// is told another label.
#include "objects/annotations/tests/ColourRegion.h"
#include "testsupport/PictureTools.h"
#include "testsupport/ProgramRun.h"

#include "kyrx/image/Pixel.h"
#include "kyrx/image/TypedImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

typedef ColourRegion Region;
const int far = ColourRegion::far;

// The pixels of one pure colour (each channel full or off).
Region find(const std::string& png, bool r, bool g, bool b, int xFrom = 0, int xTo = far, int yFrom = 0, int yTo = far)
{
    auto is = [](unsigned char v, bool on) { return on ? v > 200 : v < 40; };
    return ColourRegion::find(
        png, [&](unsigned char pr, unsigned char pg, unsigned char pb) { return is(pr, r) && is(pg, g) && is(pb, b); },
        xFrom, xTo, yFrom, yTo);
}

int width(const std::string& png)
{
    kyrx::TypedImage<kyrx::Pixel<kyrx::RGB8>> shot;
    shot.Load(png);
    return static_cast<int>(shot.GetRaster().GetColumns());
}

// A scene of the objects given and a flat grid of 100 x 100 units after
// them, which frames the view (the scene's last object does); the
// configuration's script hides the grid, looks straight down and photographs
// the texts into texts.png, then runs the rest.
void writeTextScene(ProgramRun& run, const std::string& objects, const std::string& rest)
{
    run.write("work/flat.tarn", flatGridText(50, 50, 2, "0 0 -50", "10"));
    run.write("work/scene.kyx", "<KY>\n" + objects + "<Object filename=\"flat.tarn\"/>\n</KY>\n");
    run.write("kyronax/KyronaX.conf", whenReadyScript(2000) + PictureTools::photographScript() +
                                          "whenReady {\n    ky tellObjects *flat* hide\n"
                                          "    ky posable set Window.main p 90\n    photograph texts.png\n" +
                                          rest + "    ky exit\n}\n");
}

} // namespace

TEST(TextProgram, TextsArePlacedTurnedAndScaledAndReferencesShowThemAgain)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.ownDisplay = true;
    writeTextScene(run, R"(<Object type="Text" label="plain" color="1 0 1" local_origin="5 60 0" scale="8">HHH</Object>
<Object type="Text" label="turned" color="0 1 1" local_origin="80 15 0" yaw="90" scale="8">HHH</Object>
<Object type="Text" label="big" color="1 1 0" local_origin="5 10 0" scale="16">HHH</Object>
<Object type="Text" label="lines" color="0 0 1" local_origin="75 90 0" scale="4" justification="right">Ky
ronaX</Object>
<Object type="Reference" label="again" reference="plain" local_origin="55 60 0"/>
)",
                   R"(    ky posable set .Posable.Object.again s 8
    photograph referenced.png
    puts "usage=[catch {ky tellObject again reference} m] $m"
    puts "nosuch=[catch {ky tellObject again reference nosuch} m] $m"
    photograph cleared.png
)");
    ASSERT_EQ(run.run({"scene.kyx"}), 0) << run.out << run.err;
    EXPECT_EQ(run.err.find("Text::loadLetter"), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("usage=1 usage: reference object_label"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("nosuch=0 "), std::string::npos) << run.out;

    const std::string texts = run.path("work/texts.png");
    const int middle = width(texts) / 2;
    // West of the middle the text, east of it the reference.
    const Region plain = find(texts, true, false, true, 0, middle);
    const Region turned = find(texts, false, true, true);
    const Region big = find(texts, true, true, false);
    const Region lines = find(texts, false, false, true);
    ASSERT_GT(plain.count, 50) << "the magenta text";
    ASSERT_GT(turned.count, 50) << "the cyan text";
    ASSERT_GT(big.count, 50) << "the yellow text";
    ASSERT_GT(lines.count, 50) << "the blue text";
    // "HHH" runs along x, two and a half times as long as it is high; turned
    // by 90 degrees it runs up the screen.
    EXPECT_GT(plain.width(), 2 * plain.height()) << plain.width() << " x " << plain.height();
    EXPECT_GT(turned.height(), 2 * turned.width()) << turned.width() << " x " << turned.height();
    // Twice the scale, twice the size, from the same west edge; lower y lies
    // lower on the screen.
    EXPECT_NEAR(double(big.width()) / plain.width(), 2.0, 0.25);
    EXPECT_NEAR(double(big.height()) / plain.height(), 2.0, 0.3);
    EXPECT_NEAR(big.left, plain.left, 6);
    EXPECT_GT(big.top, plain.bottom);
    // The reference shows the text at its own scale at first: smaller.
    const Region small = find(texts, true, false, true, middle + 1);
    EXPECT_GT(small.count, 0);
    EXPECT_LT(small.width() * 3, plain.width());
    // Two lines, right-justified: they end at the same place, and the
    // second, "ronaX", reaches further west.
    const int split = (lines.top + lines.bottom) / 2;
    const Region first = find(texts, false, false, true, 0, far, lines.top, split);
    const Region second = find(texts, false, false, true, 0, far, split + 1, lines.bottom);
    ASSERT_GT(first.count, 10);
    ASSERT_GT(second.count, 10);
    EXPECT_NEAR(first.right, second.right, 3);
    EXPECT_LT(second.left + 10, first.left);

    // At the text's scale the reference shows it again as large, east of
    // the middle at the same height; the text itself stays as it was.
    const std::string referenced = run.path("work/referenced.png");
    const Region copy = find(referenced, true, false, true, middle + 1);
    EXPECT_NEAR(copy.width(), plain.width(), 3);
    EXPECT_NEAR(copy.height(), plain.height(), 3);
    EXPECT_NEAR(copy.top, plain.top, 3);
    EXPECT_NEAR(double(copy.count), double(plain.count), plain.count * 0.2);
    EXPECT_EQ(find(referenced, true, false, true, 0, middle).count, plain.count);
    // Told a label that no object has, it shows nothing.
    const std::string cleared = run.path("work/cleared.png");
    EXPECT_EQ(find(cleared, true, false, true, middle + 1).count, 0);
    EXPECT_EQ(find(cleared, true, false, true, 0, middle).count, plain.count);
}

// The navigation start-up leaves the application folder empty; the letters
// come from beside the interface scripts there too.
TEST(TextProgram, TheNavigationInterfaceDrawsTextsWithTheProgramsLetters)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.ownDisplay = true;
    writeTextScene(run, "<Object type=\"Text\" label=\"plain\" color=\"1 0 1\" local_origin=\"5 40 0\" scale=\"16\">HHH</Object>\n",
                   "    puts \"appdir={$appdir}\"\n");
    ASSERT_EQ(run.run({"-nav", "scene.kyx"}), 0) << run.out << run.err;
    EXPECT_NE(run.out.find("appdir={}\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.err.find("Text::loadLetter"), std::string::npos) << run.err;
    EXPECT_GT(find(run.path("work/texts.png"), true, false, true).count, 50) << "the magenta text";
}

// A text of 5 MB, of which the view shows the first lines: drawing it
// sends only the letters in view, so that frame after frame is drawn as
// fast as a short text's (each frame took seconds), and those letters
// show as they always did.
TEST(TextProgram, ALongTextSendsOnlyTheLettersInView)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.ownDisplay = true;
    const std::string line = "The quick brown fox jumps over the lazy dog; 0123456789 (harbour) 5 MB of text!\n";
    std::string text;
    while (text.size() < 5000000) text += line;
    writeTextScene(run,
                   "<Object type=\"Text\" label=\"long\" color=\"1 0 1\" local_origin=\"5 95 0\" scale=\"3\">" + text +
                       "</Object>\n",
                   "    for {set i 0} {$i < 20} {incr i} { $::toglPath(main) render }\n"
                   "    puts \"ping=[ky ping]\"\n");
    ASSERT_EQ(run.run({"scene.kyx"}, 60), 0) << run.out.substr(0, 2000) << run.err.substr(0, 2000);
    EXPECT_NE(std::string::npos, run.out.find("ping=pong\n")) << run.out.substr(0, 2000);
    const std::string png = run.path("work/texts.png");
    const Region shown = find(png, true, false, true);
    const int w = width(png);
    // Lines of letters from the text's place down across the view, and on
    // past its right edge.
    EXPECT_GT(shown.count, 2000);
    EXPECT_GT(shown.right, w * 7 / 8);
    EXPECT_GT(shown.height(), shown.width() / 2);
}
