// Time-varying grids and tides in the real program: the shown step follows
// the scene clock, a second tide replaces the first with a warning, and a
// tide grid fetches fresh series through the interface procedures.
#include "testsupport/ProgramRun.h"

#include "kyrx/image/Pixel.h"
#include "kyrx/image/TypedImage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The value counts up from the origin at -50, so a larger one makes a shallower floor: 20 lies at
// -30 and 40 at -10. The 100 x 80 cells take 8000 values separated by white space; a newline
// follows each index that divides by 20, so the first line holds a single value.
std::string flatGrid(int depth)
{
    std::string grid = "BEGIN TARN 1.1\nCOLS_ROWS 100 80\nCELLSIZE 5\nSHAPE FULLGRID\nLOCAL_ORIGIN 1000 2000 -50\n";
    for (int i = 0; i < 8000; ++i) grid += std::to_string(depth) + (i % 20 ? " " : "\n");
    return grid;
}

// Counts the strongly red and strongly blue pixels of a picture.
void colours(ProgramRun& run, const std::string& file, long& red, long& blue)
{
    // An ASSERT returns only from this function, and if the picture cannot be loaded it does so
    // before red and blue are set. Callers therefore wrap the call in ASSERT_NO_FATAL_FAILURE.
    kyrx::TypedImage<kyrx::Pixel<kyrx::RGB8>> shot;
    ASSERT_NO_THROW(shot.Load(run.path(file)));
    const auto& raster = shot.GetRaster();
    const unsigned char* p = static_cast<const unsigned char*>(raster.raw());
    red = blue = 0;
    for (unsigned i = 0; i < raster.GetColumns() * raster.GetRows(); ++i, p += 3) {
        // One channel must be over 150 and the other two under 40, so a darkened red such as 160 0
        // 0 still counts, grey and white do not, and no pixel counts as both.
        if (p[0] > 150 && p[1] < 40 && p[2] < 40) ++red;
        if (p[2] > 150 && p[0] < 40 && p[1] < 40) ++blue;
    }
}

TEST(TideProgram, StepsFollowTheClockAndASecondTideReplacesTheFirst)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.ownDisplay = true;
    // A floor 30 m down (red) at time 1000, 10 m down (blue) at time 1100.
    run.write("work/deep.tarn", flatGrid(20));
    run.write("work/shallow.tarn", flatGrid(40));
    // The table is red from -30 to -20 and blue from -10 to 0, so the floors at -30 and -10 each
    // meet a pure colour and the blend between -20 and -10 is not used.
    run.write("work/default.clut", "clut2.0\n-30 255 0 0 255\n-20 255 0 0 255\n-10 0 0 255 255\n0 0 0 255 255\ndone\n");
    run.write("work/scene.kyx", "<KY><Object type=\"TVTarn\" label=\"floor\"/>"
                                "<Timestep time=\"1000\" filename=\"deep.tarn\"/>"
                                "<Timestep time=\"1100\" filename=\"shallow.tarn\"/></KY>");
    run.write("work/tides.kyx", "<KY><Object type=\"Tide\" label=\"first\"/><Object type=\"Tide\" label=\"second\"/></KY>");
    // The pictures are taken in after callbacks, so the event loop runs for 3 s and then 2 s
    // between setting the clock and each shot, which gives the shown step time to change. ky exit
    // sits in the innermost callback; placed any earlier it would end the program before the
    // second picture.
    run.write("kyronax/KyronaX.conf", whenReadyScript(1500) + R"(
proc shoot {name} {
    update
    image create photo $name
    $::toglPath(main) takephoto $name
    $name write $name.png -format png
}
whenReady {
    ky loadobject scene.kyx
    # A collection read from a scene file does not frame the view (yet):
    # go to the floor as a user would.
    ky tellObject floor goto
    ky loadobject tides.kyx
    kytime stop; kytime set 1010 1; kytime stop
    after 3000 {
        shoot early
        kytime stop; kytime set 1090 1; kytime stop
        after 2000 {
            shoot late
            ky exit
        }
    }
}
)");
    ASSERT_EQ(run.run({}), 0) << run.out << run.err;
    long red, blue;
    ASSERT_NO_FATAL_FAILURE(colours(run, "work/early.png", red, blue));
    EXPECT_GT(red, 1000) << "the step at 1000 is nearest to 1010";
    // Plenty of red with hardly any blue shows that the other step is not drawn as well.
    EXPECT_LT(blue, 100);
    ASSERT_NO_FATAL_FAILURE(colours(run, "work/late.png", red, blue));
    EXPECT_GT(blue, 1000) << "the step at 1100 is nearest to 1090";
    EXPECT_LT(red, 100);
    auto warning = std::string("Uh-oh! Tides are already present, but the new ones will replace them...");
    auto at = run.err.find(warning);
    EXPECT_NE(at, std::string::npos) << run.err;
    // The search goes on from just after the first match, so a warning for the first tide as well
    // would be found here.
    EXPECT_EQ(run.err.find(warning, at + 1), std::string::npos) << "one warning for the second tide";
}

TEST(TideProgram, TideGridsFetchTheirSeriesThroughTheInterfaceProcedures)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.write("work/offsets.txt", "0 0\n0 0\n");
    run.write("work/multipliers.txt", "1 1\n1 1\n");
    const std::string tides = "<Object type=\"DynamicTides\" label=\"tides\" width=\"2\" height=\"2\" spacing=\"100\" "
                              "offset_file=\"offsets.txt\" multiplier_file=\"multipliers.txt\"/>";
    // The object labelled bad has neither width nor spacing and must draw the error checked below,
    // while the complete grid after it in the same file still has to load.
    run.write("work/scene.kyx", "<KY><Object type=\"DynamicTides\" label=\"bad\" height=\"2\"/>" + tides + "</KY>");
    // A tide service on this machine answers every request with a series.
    const int port = freeLoopbackPort();
    // The service runs in the program's own Tcl interpreter, so it answers only while the event
    // loop turns; the 3000 ms after the first update leave room for that. request keeps the path
    // from the first line, skips the headers, and on the blank line that ends them records the
    // path, sends the body and closes. The channel writes CR LF line ends for the headers and
    // turns binary before the body, so that the bytes sent match Content-Length.
    run.write("kyronax/KyronaX.conf", whenReadyScript(200) + R"(
proc serve {channel address port} {
    fconfigure $channel -blocking 0 -translation crlf
    fileevent $channel readable [list request $channel]
}
proc request {channel} {
    if {[gets $channel line] < 0} {
        if {[eof $channel]} { close $channel }
        return
    }
    if {![info exists ::first($channel)]} {
        set ::first($channel) [lindex $line 1]
        return
    }
    if {$line ne {}} return
    lappend ::requests $::first($channel)
    set body "3 1000 60 1.5 2.5 3.5"
    puts $channel "HTTP/1.0 200 OK\nContent-Type: text/plain\nContent-Length: [string length $body]\n"
    fconfigure $channel -translation binary
    puts -nonewline $channel $body
    close $channel
}
set ::requests {}
socket -server serve -myaddr 127.0.0.1 )" +
                  std::to_string(port) + R"(
whenReady {
    ky loadobject scene.kyx
    puts "default [ky defaultTides tides]"
    puts "address [ky defaultTides]"
    puts "raw [ky tellObject tides config raw]"
    set ::dtTideSource(raw) "http://127.0.0.1:)" +
                  std::to_string(port) + R"(/raw?from=%b&to=%e&grid=%n"
    set ::dtTideSource(predicted) "http://127.0.0.1:)" +
                  std::to_string(port) + R"(/predicted?grid=%n"
    ky tellObject tides config daysBack 1
    ky tellObject tides update web
    after 3000 {
        puts "requests $::requests"
        set f [open [ky tellObject tides config raw]]; puts "written [read $f]"; close $f
        # Procedures of a test stand in for the service.
        proc dtGetRawTides args { puts "asked raw $args" }
        proc dtGetPredictedTides args { puts "asked predicted $args" }
        ky tellObject tides config daysBack 2
        ky tellObject tides update web
        ky exit
    }
}
)");
    ASSERT_EQ(run.run({}), 0) << run.out << run.err;
    EXPECT_NE(run.err.find("Invalid or missing width, hieght, or spacing field in DynamicTides specification"),
              std::string::npos)
        << run.err;
    auto at = run.out.find("default ");
    ASSERT_NE(at, std::string::npos) << run.out;
    // The address is the rest of the line after the eight characters of "default ".
    const std::string address = run.out.substr(at + 8, run.out.find('\n', at) - at - 8);
    EXPECT_EQ(address.substr(address.size() - 6), ".tides");
    EXPECT_NE(run.out.find("address " + address + "\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("raw auto_raw_tides.txt\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("/raw?from="), std::string::npos) << run.out << run.err;
    // The %n of the address pattern has become the grid's label.
    EXPECT_NE(run.out.find("/predicted?grid=tides"), std::string::npos) << run.out << run.err;
    EXPECT_NE(run.out.find("written 3 1000 60 1.5 2.5 3.5\n"), std::string::npos) << run.out;
    // By now the two fetching procedures have been replaced by ones that print their arguments,
    // and daysBack is 2. The check is one string, so the raw series must be asked for first and
    // the predicted one right after it, both before the ky exit that follows the update.
    EXPECT_NE(run.out.find("asked raw " + address + " 2\nasked predicted " + address + " 2 2\n"), std::string::npos)
        << run.out;
}

} // namespace
