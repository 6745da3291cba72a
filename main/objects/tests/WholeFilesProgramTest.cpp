// Files that readers take whole or line by line, made sparse (they cost no
// disk): files of zeros of gigabytes, files larger than the machine's
// memory that begin as their formats do, and files whose lines or words run
// on for gigabytes; and a recorded session of zeros. Each is refused at once,
// through the console, while the program goes on answering and its memory
// stays where it was.
#include "testsupport/ProgramRun.h"

#include "kyrx/PhysicalMemory.h"
#include "kyrx/io/TCPSocket.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

const std::uint64_t gib = std::uint64_t(1) << 30;

// A file of the given size that begins with the text, the rest a hole.
void writeSparse(ProgramRun& run, const std::string& name, const std::string& start, std::uint64_t size)
{
    run.write("work/" + name, start);
    ASSERT_EQ(0, ::truncate(run.path("work/" + name).c_str(), static_cast<off_t>(size))) << name;
}

struct Case {
    std::string name;
    std::string start;
    std::uint64_t size;
    std::string answer;   // what the answer begins with
    std::string command;  // what reads the file; empty: ky loadobject
};

// The files of each ending, loaded one after the other through the console
// (whose answers wait for the load), each followed by a ping; a load that
// read its file through would keep the answers past the receive time.
TEST(WholeFilesProgram, FilesOfZerosHugeFilesAndEndlessLinesAreRefusedAtOnce)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.console = true;
    const int port = freeLoopbackPort();
    const std::uint64_t memory = kyrx::PhysicalMemory();
    const std::string huge = " bytes, more than the ";
    const auto tooLarge = [&](const std::string& name) {
        return "cannot open file " + name + ": a file of " + std::to_string(memory) + huge;
    };
    const auto wholeTooLarge = [&](const std::string& name) {
        return "Load error, can't open file: " + name + ": a file of " + std::to_string(memory) + huge;
    };
    const auto noText = [](const std::string& name) {
        return "1 Problem loading " + name + ": Load error, not a text file: " + name + ": its first line holds a zero byte";
    };
    std::vector<Case> cases = {
        {"zero.kyx", "", 5 * gib, "1 No object loaded! KY root not found in xml file: zero.kyx"},
        {"zero.kyn", "", 5 * gib, "1 No object loaded! KY root not found in xml file: zero.kyn"},
        {"zero.kynotes", "", gib, "1 Notes file zero.kynotes holds no notes: nothing loaded"},
        {"zero.x3d", "", 5 * gib, "1 Problem loading zero.x3d: Could not load X3D file zero.x3d: it has no X3D element."},
        {"zero.dxf", "", 5 * gib, "1 Problem loading zero.dxf: Invalid DXF file zero.dxf: Line 1 is too long."},
        // Larger than the machine's memory: refused before they are read.
        {"huge.kyx", "<KY>", memory, "1 No object loaded! "},
        {"huge.kynotes", "<Notes>", memory, "1 Error parsing huge.kynotes: " + tooLarge("huge.kynotes")},
        {"huge.x3d", "<X3D>", memory,
         "1 Problem loading huge.x3d: Could not load X3D file huge.x3d: " + tooLarge("huge.x3d")},
        {"huge.point", "BEGIN POINTS 1.0\n", memory, "1 Problem loading huge.point: " + wholeTooLarge("huge.point")},
        {"huge.strip", "m\n", memory, "1 Problem loading huge.strip: " + wholeTooLarge("huge.strip")},
        {"huge.tube", "BEGIN TUBE 1.0\n", memory, "1 Problem loading huge.tube: " + wholeTooLarge("huge.tube")},
        // A first line that runs on for gigabytes.
        {"long.dxf", "0\nSECTION\n", 5 * gib, "1 Problem loading long.dxf: Invalid DXF file long.dxf: Line 3 is too long."},
        {"long.sss", "BEGIN SOUNDING_STREAM\n", 5 * gib,
         "1 Problem loading long.sss: Line 2 of long.sss is longer than 499 characters: nothing loaded"},
        {"long.sws", "BEGIN SWATH_STREAM\n", 5 * gib,
         "1 Problem loading long.sws: Swath stream long.sws: line 2 is longer than 499 characters"},
        // A scene's scripts: 1 GiB of zeros would become more than a value of
        // Tcl holds, half as much no script; the rest of the scene loads.
        {"scripts.kyx", "<KY><Script filename=\"big.tcl\"/><Script filename=\"zero.tcl\"/><Object type=\"Text\">after</Object></KY>",
         0, "0 "},
        // A recorded session begins with its stamp, a short line.
        {"zero.ses", "", 5 * gib, "1 Not a recorded session: ", "$toglPath(main) recorder play [file join [pwd] zero.ses]"},
        // A tide table's word of 16 GiB (of zeros) is no number, refused at
        // its start.
        {"huge.off", "0 ", 16 * gib, "1 No object loaded! Line 1 of huge.off holds \"\\x00\\x00", "ky loadobject tides.kyx"},
    };
    run.write("work/tides.kyx", "<KY><Object type=\"DynamicTides\" width=\"2\" height=\"1\" spacing=\"10\" "
                                "offset_file=\"huge.off\" multiplier_file=\"huge.off\"/></KY>");
    for (const char* ending : {"point", "strip", "tube", "sss", "sws", "tarn", "cap"})
        cases.push_back({std::string("zero.") + ending, "", 5 * gib, noText(std::string("zero.") + ending)});
    for (const Case& c : cases) writeSparse(run, c.name, c.start, std::max<std::uint64_t>(c.size, c.start.size()));
    writeSparse(run, "big.tcl", "", gib);
    writeSparse(run, "zero.tcl", "", gib / 2);

    run.write("kyronax/KyronaX.conf", "set ioPort " + std::to_string(port) + "\n" + whenReadyScript(300) +
                                          peakMemoryScript() + "whenReady {\n    markPeak\n    close [open ready w]\n}\n");
    std::vector<std::string> answers;
    std::thread client([&] {
        try {
            std::string greeting;
            std::unique_ptr<kyrx::TCPSocket> socket = consoleWhenReady(run, port, 10, greeting);
            for (const Case& c : cases) {
                const std::string command = c.command.empty() ? "ky loadobject " + c.name : c.command;
                socket->Send("set r \"[catch {" + command + "} m] $m\"\n");
                answers.push_back(consoleAnswer(*socket));
                socket->Send(std::string("ky ping\n"));
                answers.push_back(consoleAnswer(*socket));
            }
            // Less than 64 MB more than before the files came.
            socket->Send(std::string("expr {[peakGrowth] < 65536}\n"));
            answers.push_back(consoleAnswer(*socket));
            socket->Send(std::string("ky exit\n"));
        } catch (const std::exception& e) {
            answers.push_back(e.what());
        }
    });
    const int status = run.run({}, 120);
    client.join();
    EXPECT_EQ(status, 0) << run.out << run.err;
    ASSERT_EQ(answers.size(), 2 * cases.size() + 1) << run.err;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const std::string& said = answers[2 * i];
        EXPECT_EQ(said.compare(0, 2 + c.answer.size(), "0\n" + c.answer), 0) << c.name << ": " << said;
        if (c.answer[0] == '1') EXPECT_NE(said.find(c.name), std::string::npos) << said;
        EXPECT_EQ(answers[2 * i + 1], "0\npong\n") << "after " << c.name;
    }
    EXPECT_EQ(answers.back(), "0\n1\n") << "the program grew";
    for (const std::string script : {"Script file big.tcl: a file of 1073741824 bytes, more than the 1073741823 bytes "
                                     "of a script Tcl reads\n",
                                     "Script file zero.tcl: not a script: its first line holds a zero byte\n"})
        EXPECT_NE(run.err.find(script), std::string::npos) << run.err;
}

} // namespace
