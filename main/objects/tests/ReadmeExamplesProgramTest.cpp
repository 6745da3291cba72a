// The examples of the README and the user guide, tried as a new user tries
// them: every file either shows in a fenced block marked file=<name> is
// written beside the sample files of tests/data and the other example files
// it names, and loaded into the real program; its objects must be there,
// and the program must say nothing but the names of the files it reads and
// the messages shown under the example. The console session the README
// shows runs in tclsh against the running program and must print what the
// README prints.
#include "testsupport/NmeaSentence.h"
#include "testsupport/PictureTools.h"
#include "testsupport/ProgramRun.h"

#include "kyrx/io/IPSocket.h"
#include "kyrx/io/UDPSocket.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = boost::filesystem;

namespace {

fs::path repository() { return fs::path(KYRX_TESTDATA).parent_path().parent_path(); }

const std::string readme = "README.md";
const std::string guide = "GUIDE.md";

// One example: the document that shows it, the file it is written to, its
// text, and the messages the document says its load gives (a line ending
// in "…" stands for every message that begins with what comes before).
struct Example {
    std::string document;
    std::string file;
    std::string language;
    std::string text;
    std::vector<std::string> messages;
};

void PrintTo(const Example& e, std::ostream* out) { *out << e.file; }

// The fenced blocks of a document whose opening line names a file or the
// console, in the document's order.
void addBlocksOf(const std::string& document, std::vector<Example>& blocks)
{
    std::ifstream in((repository() / document).string());
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& open = lines[i];
        if (open.compare(0, 3, "```") != 0 || open.size() == 3) continue;
        std::istringstream info(open.substr(3));
        Example e;
        e.document = document;
        info >> e.language;
        for (std::string word; info >> word;) {
            if (word.compare(0, 5, "file=") == 0) e.file = word.substr(5);
            if (word == "console") e.file = "console";
        }
        std::size_t j = i + 1;
        for (; j < lines.size() && lines[j].compare(0, 3, "```") != 0; ++j) e.text += lines[j] + "\n";
        i = j;
        if (e.file.empty()) continue;
        // The messages: an indented block straight after the fence.
        if (j + 2 < lines.size() && lines[j + 1].empty())
            for (std::size_t k = j + 2; k < lines.size() && lines[k].compare(0, 4, "    ") == 0; ++k)
                e.messages.push_back(lines[k].substr(4));
        blocks.push_back(e);
    }
}

// The blocks of the README, then those of the guide.
std::vector<Example> documentBlocks()
{
    std::vector<Example> blocks;
    for (const std::string& document : {readme, guide}) addBlocksOf(document, blocks);
    return blocks;
}

std::vector<Example> documentExamples()
{
    std::vector<Example> files;
    for (const Example& e : documentBlocks())
        if (e.file != "console") files.push_back(e);
    return files;
}

// What each example must bring into the scene: the document that shows it,
// addresses that must answer, and Tcl whose answer must be "ok" once the
// scene has had its idle cycles (the scene's own words, as a user would ask
// them).
struct Expected {
    std::string document;
    std::vector<std::string> addresses;
    std::string check;
};

// The guide's grid, as a TARN file and as a netCDF scene: its heights
// where the guide says (the south-western and north-eastern cells, a
// point between the first four, the empty cell in the middle, the hidden
// one in the north-western corner, and that one again once restored), in
// the projection it names.
std::string shoalCheck(const std::string& address)
{
    return "set heights {}\n"
           "foreach at {{1000 2000} {2000 2750} {1125 2125} {1500 2500} {1000 2750}} {\n"
           "    lappend heights [ky tellObject " + address + " getat {*}$at]\n"
           "}\n"
           "ky tellObject " + address + " restore\n"
           "lappend heights [ky tellObject " + address + " getat 1000 2750]\n"
           "set projection $::currentProjection\n"
           "expr {[near $heights {-30 -4 -28 -10000000 -10000000 -24}] && [string match {*+zone=32 *} $projection] ?\n"
           "      \"ok\" : \"heights $heights, projection $projection\"}";
}

const std::map<std::string, Expected>& expectations()
{
    static const std::map<std::string, Expected> table{
        {"vessel-log.kyx",
         {readme,
          {".Posable.Object.survey", ".Posable.Object.survey.sourceGPS"},
          // The track lies in UTM zone 32, near Munich.
          "lassign [ky posable get Object.survey xy] x y\n"
          "expr {$x > 680000 && $x < 700000 && $y > 5330000 && $y < 5340000 ? \"ok\" : \"at $x $y\"}"}},
        {"vessel-live.kyx",
         {guide,
          {".Posable.Object.boat", ".Posable.Object.boat.sourceGPS"},
          // The fixes the test sends, at 48.1173 N, 11.5167 E.
          "waitUntil {[lindex [ky posable get Object.boat x] 0] != 0}\n"
          "lassign [ky posable get Object.boat xy] x y\n"
          "expr {abs($x - 687299.6) < 5 && abs($y - 5332401.3) < 5 ? \"ok\" : \"at $x $y\"}"}},
        {"ais-log.kyx",
         {guide,
          {".Posable.Object.shore", ".Posable.Object.shore.sourceAIS", ".Posable.Object.AIS_Targets",
           ".Posable.Object.AIS_Targets.244660274"},
          "set n [llength [ky posable list .Posable.Object.AIS_Targets]]\n"
          "expr {$n == 23 ? \"ok\" : \"$n targets\"}"}},
        {"chart.kyx",
         {readme,
          {".Posable.Object.AA500001_000"},
          // The cell frames the empty scene: some 3.7 km tall, 32.5 S.
          "set layers [llength [ky posable list .Posable.Object.AA500001_000]]\n"
          "lassign [ky posable get Window.main yS] y s\n"
          "expr {$layers > 3 && abs($s - 14900) < 200 && abs($y - 6404100) < 2000 ? \"ok\" : "
          "\"$layers layers, view at $y, S $s\"}"}},
        {"soundings.kyx",
         {guide,
          {".Posable.Object.soundings", ".Posable.Object.soundings.Tree"},
          "set text [objectInfo soundings]\n"
          "expr {[string match {*Sounding count: 9*} $text] ? \"ok\" : $text}"}},
        {"current.cdl",
         {guide,
          {".Posable.Object.Current"},
          "set layers [llength [ky posable list .Posable.Object.Current]]\n"
          "expr {$layers == 1 ? \"ok\" : \"$layers layers\"}"}},
        {"screen.kyx",
         {guide,
          {".Posable.Object.map"},
          // At its first frame the picture lies where its world file puts
          // it, 1000 by 750 units from (1000, 2750) down to (2000, 2000),
          // red in the west and green in the east, seen from straight
          // above its middle; Goto finds it.
          "set at [ky posable get Object.map xyz]\n"
          "set size [list [ky tellObject map screenWidth] [ky tellObject map screenHeight]]\n"
          "ky tellObject map goto\n"
          "set view [ky posable get Window.main xy]\n"
          "lassign [redWestGreenEast] shown colours\n"
          "expr {[near $at {1000 2750 0}] && [near $size {1000 750}] && [near $view {1000 2750}] && $shown ?\n"
          "      \"ok\" : \"at $at, $size, view $view, colours $colours\"}"}},
        {"placed.kyx",
         {guide,
          {".Posable.Object.AA500001_000", ".Posable.Object.quay_dxf", ".Posable.Object.Figure02_1Hut_x3d"},
          // Where local_origin puts them; the drawing frames the view; then
          // the chart's Goto moves the view to the middle of the cell and
          // keeps the scale.
          "set quay [ky posable get Object.quay_dxf xyz]\n"
          "set hut [ky posable get Object.Figure02_1Hut_x3d xyz]\n"
          "set framed [ky posable get Window.main xyS]\n"
          "ky tellObject AA500001_000 goto\n"
          "set view [ky posable get Window.main xyS]\n"
          "set corner [ky projection apply EPSG:32741 60.924746 -32.484157]\n"
          "set placed [expr {[near $quay {305000 6404000 0}] && [near $hut {305060 6404015 0}] &&\n"
          "                  abs([lindex $corner 0] - 305000) < 0.1 && abs([lindex $corner 1] - 6404000) < 0.1}]\n"
          "set moved [expr {[near $framed {305060 6404016 480}] && abs([lindex $view 0] - 304238.6) < 1 &&\n"
          "                 abs([lindex $view 1] - 6404093.1) < 1 && [near [lindex $view 2] 480]}]\n"
          "expr {$placed && $moved ? \"ok\" : \"quay $quay, hut $hut, corner $corner, framed $framed, then $view\"}"}},
        {"harbour.kynotes",
         {guide,
          {},
          // Listed, and a double click on it flies the view where the
          // guide says: heading 0, pitch 20, S 500.
          "set tree $Notes::left.listScroll.tree\n"
          "set labels {}\n"
          "foreach item [$tree children {}] { lappend labels [$tree item $item -text] }\n"
          "kynotes selectActivated [lindex [$tree children {}] 0]\n"
          "set there {305060 6404000 0 20 500}\n"
          "waitUntil {[near [ky posable get Window.main xyhpS] $there]}\n"
          "set view [ky posable get Window.main xyhpS]\n"
          "expr {$labels eq {quay} && [near $view $there] ? \"ok\" : \"notes: $labels, view $view\"}"}},
        {"shoal.tarn", {guide, {".Posable.Object.shoal_tarn"}, shoalCheck("shoal_tarn")}},
        {"grid.cdl", {guide, {".Posable.Object.shoal"}, shoalCheck("shoal")}},
        {"drape.kyx",
         {guide,
          {".Posable.Object.shoal_tarn"},
          // Seen from straight above the middle of the grid, which the
          // picture covers: red in the west, green in the east.
          "lassign [redWestGreenEast] shown colours\n"
          "expr {$shown ? \"ok\" : \"colours $colours\"}"}},
    };
    return table;
}

// The sample files of tests/data that the text names (by file name), with
// the files beside each that share its stem (a world file's picture).
std::vector<fs::path> samplesNamed(const std::string& text)
{
    std::vector<fs::path> found;
    for (fs::recursive_directory_iterator it(KYRX_TESTDATA), end; it != end; ++it) {
        if (!fs::is_regular_file(it->path())) continue;
        const std::string name = it->path().filename().string();
        if (text.find('"' + name + '"') == std::string::npos) continue;
        for (fs::directory_iterator beside(it->path().parent_path()), none; beside != none; ++beside)
            if (beside->path().stem() == it->path().stem()) found.push_back(beside->path());
    }
    return found;
}

std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The lines of the error stream after the marker line: what the program
// says from the load to its end (a texture, for one, is built and reports
// at the first frame that draws it).
std::vector<std::string> linesAfter(const std::string& err, const std::string& marker)
{
    std::vector<std::string> lines;
    std::istringstream in(err);
    bool after = false;
    for (std::string line; std::getline(in, line);) {
        if (after) lines.push_back(line);
        after = after || line == marker;
    }
    return lines;
}

bool matches(const std::string& message, const std::string& shown)
{
    static const std::string ellipsis = "…";
    if (shown.size() >= ellipsis.size() && shown.compare(shown.size() - ellipsis.size(), ellipsis.size(), ellipsis) == 0)
        return message.compare(0, shown.size() - ellipsis.size(), shown, 0, shown.size() - ellipsis.size()) == 0;
    return message == shown;
}

// GPS fixes at 48.1173 N, 11.5167 E to a port, from a thread of its own,
// until the test ends.
class FixSender {
public:
    explicit FixSender(int port)
        : thread([this, port] {
              kyrx::UDPSocket socket;
              for (int i = 0; !stop; ++i) {
                  char time[16];
                  std::snprintf(time, sizeof time, "1200%02d.00", i % 60);
                  const std::string datagram = nmeaSentence("$GPZDA," + std::string(time) + ",04,07,2010,00,00") +
                      nmeaSentence("$GPGGA," + std::string(time) + ",4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");
                  socket.SendTo(datagram, kyrx::IPSocket::Address("LOOPBACK", port));
                  std::this_thread::sleep_for(std::chrono::milliseconds(50));
              }
          })
    {
    }
    ~FixSender()
    {
        stop = true;
        thread.join();
    }

private:
    std::atomic<bool> stop{false};
    std::thread thread;
};

class ReadmeExample : public ::testing::TestWithParam<Example> {};

TEST_P(ReadmeExample, LoadsWithWhatTheReadmeSays)
{
    REQUIRE_PROGRAM();
    const Example& example = GetParam();
    const auto expected = expectations().find(example.file);
    ASSERT_NE(expected, expectations().end()) << "the test knows nothing of " << example.file;

    ProgramRun run;
    std::set<std::string> files{example.file};
    for (const fs::path& sample : samplesNamed(example.text)) {
        fs::copy_file(sample, run.path("work/" + sample.filename().string()), fs::copy_option::overwrite_if_exists);
        files.insert(sample.filename().string());
    }
    for (const Example& other : documentExamples())
        if (other.file != example.file && example.text.find('"' + other.file + '"') != std::string::npos) {
            run.write("work/" + other.file, other.text);
            files.insert(other.file);
        }
    std::string text = example.text;
    std::unique_ptr<FixSender> sender;
    if (text.find("port=\"10110\"") != std::string::npos) {
        // The example's port, which runs beside this one may hold, becomes a
        // port of this test's own.
        const int port = freeLoopbackUdpPorts(1)[0];
        text = replaced(text, "port=\"10110\"", "port=\"" + std::to_string(port) + "\"");
        sender.reset(new FixSender(port));
    }
    run.write("work/" + example.file, text);
    std::string loaded = example.file;
    if (example.language == "cdl") {
        // The guide's command makes the model file.
        if (!PictureTools::need("ncgen")) return;
        loaded = fs::path(example.file).stem().string() + ".kyn";
        ASSERT_TRUE(PictureTools::run("cd '" + run.path("work") + "' && ncgen -o " + loaded + " " + example.file));
        files.insert(loaded);
    }

    std::string addresses;
    for (const std::string& a : expected->second.addresses) addresses += " " + a;
    run.write("kyronax/KyronaX.conf", drivenProgramScript(300) + objectInfoScript() + R"(
proc near {a b} {
    foreach x $a y $b { if {$x eq "" || $y eq "" || abs($x - $y) > 1e-6 * (1 + abs($y))} { return 0 } }
    return 1
}
# Looks straight down on the middle of the guide's picture, 1000 by 750
# units from (1000, 2000), at S 4000, and draws the main view until the
# pixels 150 to the west and to the east of its middle, a little south of
# it, are red and green (the picture is read on a thread of its own and
# built by a later frame); answers whether they came to be, and the colours.
proc redWestGreenEast {} {
    ky posable set Window.main xyS 1500 2375 4000
    ky posable set Window.main p 90
    set w $::toglPath(main)
    for {set i 0} {$i < 200} {incr i} {
        $w idleCallBack
        $w render
        update
        image create photo view
        $w takephoto view
        set colours {}
        foreach dx {-150 150} {
            lappend colours [view get [expr {[image width view] / 2 + $dx}] [expr {[image height view] / 2 + 80}]]
        }
        image delete view
        lassign $colours west east
        if {[lindex $west 0] > [lindex $west 1] + 50 && [lindex $east 1] > [lindex $east 0] + 50} {
            return [list 1 $colours]
        }
        after 25
    }
    return [list 0 $colours]
}
proc waitUntil {condition} {
    for {set i 0} {$i < 200 && ![uplevel 1 [list expr $condition]]} {incr i} {
        after 50
        $::toglPath(main) idleCallBack
        update
    }
}
proc check {} {)" + expected->second.check + R"(}
whenReady {
    set w $::toglPath(main)
    puts stderr "=== load"
    puts "code [catch {ky loadobject )" + loaded + R"(} result]"
    puts "result $result"
    idles $w 20
    $w render
    update
    foreach a {)" + addresses + R"(} {
        if {[catch {ky address exists $a} there] || !$there} { puts "missing $a" }
    }
    if {[catch check answer]} { set answer "error: $answer" }
    puts "check $answer"
    ky exit
    $w idleCallBack
}
)");
    ASSERT_EQ(run.run({}, 60), 0) << run.out << run.err;
    const std::map<std::string, std::string> said = namedLines(run.out, ' ');
    ASSERT_EQ(said.count("code"), 1u) << run.out << run.err;
    EXPECT_EQ(said.at("code"), "0") << said.at("result");
    EXPECT_EQ(run.out.find("missing "), std::string::npos) << run.out;
    EXPECT_EQ(said.count("check") ? said.at("check") : "", "ok") << run.out;

    // Nothing but the names of the example's files and the messages its
    // document shows, and every one of those.
    const std::vector<std::string> messages = linesAfter(run.err, "=== load");
    std::set<std::size_t> shown;
    for (const std::string& m : messages) {
        if (files.count(m)) continue;
        bool known = false;
        for (std::size_t k = 0; k < example.messages.size(); ++k)
            if (matches(m, example.messages[k])) {
                known = true;
                shown.insert(k);
            }
        EXPECT_TRUE(known) << "a message " << example.document << " does not show under " << example.file << ": " << m;
    }
    for (std::size_t k = 0; k < example.messages.size(); ++k)
        EXPECT_TRUE(shown.count(k)) << example.document << " shows under " << example.file
                                    << " a message that did not come: " << example.messages[k];
}

std::string exampleName(const ::testing::TestParamInfo<Example>& info)
{
    std::string name;
    for (char c : info.param.file) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Readme, ReadmeExample, ::testing::ValuesIn(documentExamples()), exampleName);

// Each example in the document the table names.
TEST(ReadmeExamples, EveryFamilyHasItsExample)
{
    std::map<std::string, std::string> shownIn;
    for (const Example& e : documentExamples()) shownIn.emplace(e.file, e.document);
    for (const auto& e : expectations()) {
        const auto shown = shownIn.find(e.first);
        EXPECT_TRUE(shown != shownIn.end() && shown->second == e.second.document)
            << e.second.document << " lost " << e.first
            << (shown != shownIn.end() ? " (" + shown->second + " shows it)" : std::string());
    }
    for (const auto& shown : shownIn)
        EXPECT_TRUE(expectations().count(shown.first)) << "unchecked example " << shown.first << " in " << shown.second;
}

// The console session as the README shows it: each "% " line typed into
// tclsh, each other line what tclsh prints for the command before it.
TEST(ReadmeExamples, TheConsoleSessionPrintsWhatTheReadmeShows)
{
    REQUIRE_PROGRAM();
    if (!PictureTools::need("tclsh")) return;
    std::string session;
    for (const Example& e : documentBlocks())
        if (e.file == "console" && e.document == readme) session = e.text;
    ASSERT_FALSE(session.empty()) << readme << " lost its console session";

    ProgramRun run;
    run.console = true;
    const int port = freeLoopbackPort();
    run.write("kyronax/KyronaX.conf", "set ioPort " + std::to_string(port) + "\n" + whenReadyScript(300) +
                                          "whenReady { close [open ready w] }\n");
    // tclsh prints each command's result, when it has one, as it does when
    // typed at its prompt; the README's port becomes the test's.
    std::string script, shown;
    std::istringstream lines(session);
    for (std::string line; std::getline(lines, line);) {
        if (line.compare(0, 2, "% ") == 0) {
            const std::string command = replaced(line.substr(2), "1974", std::to_string(port));
            script += "set r [eval {" + command + "}]\nif {$r ne {}} { puts $r }\n";
        } else {
            shown += line + "\n";
        }
    }
    script += "puts $s {ky exit}; flush $s\n";
    run.write("session.tcl", script);

    std::string printed;
    std::thread client([&] {
        for (int i = 0; i < 600 && !fs::exists(run.path("work/ready")); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        printed = PictureTools::output("tclsh '" + run.path("session.tcl") + "' 2>&1");
    });
    const int status = run.run({}, 60);
    client.join();
    EXPECT_EQ(status, 0) << run.err;
    EXPECT_EQ(printed, shown);
}

} // namespace
