// Files that do not load, opened through the File menu of the running
// program: each failure is one line on the error stream, naming the file,
// what failed and, where the reader knows it, where.
#include "testsupport/PictureTools.h"
#include "testsupport/ProgramRun.h"

#include "kyrx/PhysicalMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The interface's Open... asked for each file in turn: what the error stream
// said of each, by file, and the error window's last message.
const char* const openEach = R"(
proc tk_getOpenFile {args} { return $::next }
whenReady {
    foreach f $::files {
        set ::next $f
        puts stderr "=== $f"
        kyOpenFile
        puts stderr "==="
        puts "window $f=[shownError]"
    }
    ky exit
}
)";

std::map<std::string, std::string> sections(const std::string& err)
{
    std::map<std::string, std::string> said;
    std::istringstream lines(err);
    std::string file;
    bool inside = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.compare(0, 4, "=== ") == 0) {
            file = line.substr(4);
            said[file];
            inside = true;
        } else if (line == "===") {
            inside = false;
        } else if (inside) {
            said[file] += line + "\n";
        }
    }
    return said;
}

struct BadFile {
    std::string name;
    std::string bytes;
    // The whole line, or its start when it ends in "..."; a file of parts
    // that each fail (a scene's elements) says a line for each, the lines
    // here joined by line ends.
    std::string line;
    // A file of this size (a hole after the bytes), when not 0.
    std::uint64_t size = 0;
};

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

bool endsInDots(const std::string& expected)
{
    return expected.size() > 3 && expected.compare(expected.size() - 3, 3, "...") == 0;
}

// What a line must say: all of it, or its start.
std::string lineStart(const std::string& expected)
{
    return endsInDots(expected) ? expected.substr(0, expected.size() - 3) : expected;
}

bool saysLine(const std::string& line, const std::string& expected)
{
    return endsInDots(expected) ? line.compare(0, lineStart(expected).size(), lineStart(expected)) == 0
                                : line == expected;
}

void expectOneLineEach(ProgramRun& run, const std::vector<BadFile>& files)
{
    std::string list;
    for (const BadFile& f : files)
        list += " {" + f.name + "}";
    run.write("kyronax/KyronaX.conf", whenReadyScript(200) + errorWindowScript() + "set files {" + list + "}\n" + openEach);
    ASSERT_EQ(run.run({}, 90), 0) << run.out << run.err;
    const auto said = sections(run.err);
    const auto shown = namedLines(run.out, '=');
    for (const BadFile& f : files) {
        ASSERT_EQ(said.count(f.name), 1u) << f.name << "\n" << run.err;
        const std::vector<std::string> lines = linesOf(said.at(f.name)), expected = linesOf(f.line);
        ASSERT_EQ(lines.size(), expected.size()) << f.name << ": a line for each failure\n" << said.at(f.name);
        if (lines.size() == 1)
            EXPECT_NE(lines[0].find(f.name), std::string::npos) << lines[0];
        for (std::size_t i = 0; i < lines.size(); ++i)
            EXPECT_TRUE(saysLine(lines[i], expected[i])) << f.name << ":\n" << lines[i] << "\nnot\n" << expected[i];
        // The window shows the load's answer, which gives the same reason
        // as the first line.
        EXPECT_NE(shown.at("window " + f.name).find(lineStart(expected[0])), std::string::npos)
            << f.name << ": " << shown.at("window " + f.name);
    }
}

std::string nested(int depth)
{
    std::string text = "<KY>\n";
    for (int i = 0; i < depth; ++i)
        text += "<Collection>";
    return text + "\n</KY>\n";
}

TEST(LoadFailureProgram, EachBadFileIsOneLineNamingItWhatFailedAndWhere)
{
    REQUIRE_PROGRAM();
    ASSERT_TRUE(PictureTools::need("convert"));
    ProgramRun run;
    run.write("work/maps/readme", "a folder of maps\n");
    for (const char* kind : {"png", "jpg", "tif"})
        ASSERT_TRUE(PictureTools::run("convert -size 64x64 gradient:red-blue -compress none " + run.path("work/full.") + kind));
    auto cut = [&](const std::string& file) {
        const std::string whole = fileBytes(run.path("work/" + file));
        return whole.substr(0, whole.size() / 2);
    };
    const std::string endings = " (ky getObjectExtensions lists the endings read)";
    const std::vector<BadFile> files = {
        {"missing.kyx", "", "No such file: missing.kyx"},
        {"missing.tarn", "", "No such file: missing.tarn"},
        {"missing.png", "", "No such file: missing.png"},
        {"maps", "", "A folder, not a file: maps"},
        {"junk.kyx", "neither netCDF nor XML <<", "Not a netCDF or xml file: junk.kyx"},
        {"cut.kyx", "<?xml version=\"1.0\"?>\n<KY>\n<Collection label=\"x\">\n<Object filen",
         "Error in xml file cut.kyx at line 4: the file is cut short (expected =)"},
        {"tag.kyx", "<?xml version=\"1.0\"?>\r\n<KY>\r\n<Collection>\r\n</KY>\r\n",
         "Error in xml file tag.kyx at line 4: invalid closing tag name"},
        {"deep.kyx", nested(2001), "Error in xml file deep.kyx at line 2: elements nested deeper than 2000 levels"},
        {"bad.kyn", std::string("CDF\x01", 4) + "garbage", "kyx attribute not found in netCDF file: bad.kyn"},
        {"bad.x3d", "<?xml version=\"1.0\"?>\n<X3D>\n<Scene>\n<Shape>\n<Box size=\"1 2 3\"/\n</Shape></Scene></X3D>\n",
         "Could not load X3D file bad.x3d: expected > at line 5"},
        {"cut.x3d", "<X3D>\n<Scene>\n", "Could not load X3D file cut.x3d: unexpected end of data at line 3"},
        {"cut.png", cut("full.png"), "Error loading image cut.png: Error reading image data: cut.png: ..."},
        {"cut.jpg", cut("full.jpg"), "Error loading image cut.jpg: Error reading image data: cut.jpg: ..."},
        {"cut.tif", cut("full.tif"), "Error loading image cut.tif: Error opening file: cut.tif: ..."},
        {"junk.png", "no picture\n", "Error loading image junk.png: Doesn't seem to be a PNG file: junk.png"},
        {"bad.cap", "BEGIN CAPTION\nLOCATION 1 2\n", "Missing file type and/or version after BEGIN in bad.cap!"},
        {"font.cap", "BEGIN CAPTION 1.0\nFONT COURIER\n", "Invalid keyword COURIER in font.cap!"},
        {"bad.dxf", "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  8\n0\n", "Truncated DXF file bad.dxf: it ends inside the ENTITIES section."},
        {"bad.000", "this is not an S-57 cell\n", "Error opening: bad.000"},
        {"cut.000", fileBytes(std::string(KYRX_TESTDATA) + "/s57/AA500001.000").substr(0, 3000),
         "Error opening: cut.000 (ERROR 3: Data record is short on DDF file.)"},
        {"noext", "2\n", "No object loaded! \"noext\" has no file ending to choose an object type by" + endings},
        {"odd.zzz", "2\n", "No object loaded! \"odd.zzz\": no object type reads \".zzz\" files" + endings},
        // A scene none of whose elements makes an object: a line for each
        // that fails, with its place when the element's own reader does not
        // name the file.
        {"charts.kyx",
         "<KY>\n<Object type=\"Chart\" imagefile=\"junk.png\" worldfile=\"chart.pgw\"/>\n<Animator type=\"Bogus\"/>\n"
         "<Object type=\"Chart\" imagefile=\"cut.png\" worldfile=\"chart.pgw\"/>\n<Object type=\"Nosuch\"/>\n</KY>\n",
         "Chart::LoadXML - picture load error: junk.png: ...\n"
         "Invalid Animator type Bogus in XML file. (line 3 of charts.kyx)\n"
         "Chart::LoadXML - picture load error: cut.png: ...\n"
         "Error creating object of type Nosuch (line 5 of charts.kyx)"},
        // Larger than a load may take: refused with its size before it is read.
        {"huge.kyx", "<KY>", "Could not read scene file: cannot open file huge.kyx: a file of " +
                                 std::to_string(kyrx::PhysicalMemory()) + " bytes, more than the ...",
         kyrx::PhysicalMemory()},
    };
    run.write("work/chart.pgw", "1\n0\n0\n-1\n0\n0\n");
    for (const BadFile& f : files) {
        if (!f.bytes.empty())
            run.write("work/" + f.name, f.bytes);
        if (f.size)
            ASSERT_EQ(0, ::truncate(run.path("work/" + f.name).c_str(), static_cast<off_t>(f.size))) << f.name;
    }
    expectOneLineEach(run, files);
}

// A scene that names pictures and files which do not load still loads the
// rest: each of them is one line, in its place among the scene's messages.
TEST(LoadFailureProgram, WhatASceneNamesThatDoesNotLoadIsOneLineEach)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.write("work/g.tarn", "BEGIN TARN 1.1\nCOLS_ROWS 2 2\nCELLSIZE 1\nSHAPE FULLGRID\nLOCAL_ORIGIN 0 0 0\n1 2\n3 4\n");
    run.write("work/junk.png", "no picture\n");
    run.write("work/scene.kyx", "<?xml version=\"1.0\"?>\n<KY>\n<Texture filename=\"nothere.png\" label=\"t\"/>\n"
                                "<Texture filename=\"junk.png\" label=\"u\"/>\n<Object filename=\"g.tarn\"/>\n"
                                "<Object filename=\"nothere.tarn\"/>\n</KY>\n");
    run.write("kyronax/KyronaX.conf", whenReadyScript(200) + R"(
whenReady {
    puts stderr "==="
    puts "answer=[catch {ky loadobject scene.kyx} m] $m"
    puts stderr "==="
    ky exit
}
)");
    ASSERT_EQ(run.run({}, 60), 0) << run.out << run.err;
    const std::size_t from = run.err.find("===\n") + 4;
    EXPECT_EQ(run.err.substr(from, run.err.rfind("===\n") - from),
              "scene.kyx\n"
              "Could not load the texture nothere.png: Error loading image nothere.png: File not found\n"
              "Could not load the texture junk.png: Error loading image junk.png: Doesn't seem to be a PNG file: "
              "junk.png\n"
              "g.tarn\n"
              "No such file: nothere.tarn\n")
        << run.err;
    EXPECT_NE(run.out.find("answer=0 \n"), std::string::npos) << run.out;
}

// Files the program may not read: the reader's own line, with the reason.
TEST(LoadFailureProgram, AFileThatMayNotBeReadIsOneLineWithTheReason)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    // Root reads every file: the run is another user's.
    if (::geteuid() == 0)
        run.user = "nobody";
    const std::vector<BadFile> files = {
        {"closed.tarn", "BEGIN TARN 1.1\n", "Load error, can't open file: closed.tarn: Permission denied"},
        {"closed.kyx", "<KY/>\n", "Could not read scene file: cannot open file closed.kyx: Permission denied"},
        {"closed.x3d", "<X3D/>\n", "Could not load X3D file closed.x3d: cannot open file closed.x3d: Permission denied"},
        {"closed.png", "no picture\n", "Error loading image closed.png: Error opening file: closed.png: Permission denied"},
    };
    for (const BadFile& f : files) {
        run.write("work/" + f.name, f.bytes);
        ASSERT_EQ(::chmod(run.path("work/" + f.name).c_str(), 0), 0);
    }
    expectOneLineEach(run, files);
}

} // namespace
