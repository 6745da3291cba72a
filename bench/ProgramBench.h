#ifndef KYRX_BENCH_PROGRAMBENCH_H
#define KYRX_BENCH_PROGRAMBENCH_H

// Runs of the real program for the speed measurements: a folder of its
// own, a configuration script that measures and writes its figures into
// the working folder, and the machine's load at the time; and the check
// that a program given to a benchmark starts at all.

#include "BenchTiming.h"
#include "testsupport/ProgramRun.h"

#include <boost/filesystem.hpp>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>

namespace bench {

/// Runs the program once in a fresh folder with the configuration script
/// (HOME and KYRONAX point into the folder, the working folder is its
/// "work", standard output and errors go nowhere) and answers what the
/// run wrote into the file of that name in its working folder ("" when
/// nothing). `env` is set in the program's environment besides.
inline std::string runProgram(const std::string& program, const std::string& configuration,
                              const std::string& resultFile, const std::map<std::string, std::string>& env = {})
{
    namespace fs = boost::filesystem;
    const fs::path run = fs::temp_directory_path() / fs::unique_path("kyronax-bench-run-%%%%");
    fs::create_directories(run / "home");
    fs::create_directories(run / "kyronax");
    fs::create_directories(run / "work");
    std::ofstream(run / "kyronax" / "KyronaX.conf") << configuration;
    const pid_t child = fork();
    if (child == 0) {
        if (chdir((run / "work").string().c_str()) != 0) _exit(127);
        setenv("HOME", (run / "home").string().c_str(), 1);
        setenv("KYRONAX", (run / "kyronax").string().c_str(), 1);
        for (const auto& e : env) setenv(e.first.c_str(), e.second.c_str(), 1);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    std::ifstream in((run / "work" / resultFile).string());
    std::stringstream text;
    text << in.rdbuf();
    fs::remove_all(run);
    return text.str();
}

/// How long a program may take from its start to its main view: far more
/// than it takes on a busy machine.
constexpr double startSeconds = 30;

/// Whether the program starts: run once on a display of its own, it makes
/// its main view within startSeconds. When it does not (it ends first, or
/// waits for ever, as a copy of it that finds no interface scripts beside
/// it does), says so on the error stream with the last line it wrote
/// there, and the benchmark ends with status 1 (exitStatus()). For each
/// program a benchmark is given, before its first run of it.
inline bool programStarts(const std::string& program)
{
    ProgramRun run;
    run.binary = program;
    run.write("kyronax/KyronaX.conf", whenReadyScript(0) + "whenReady {puts {main view made}; ky exit}\n");
    const int status = run.run({}, startSeconds);
    if (run.out.find("main view made\n") != std::string::npos) return true;
    std::string what;
    if (status == -1 || run.out.find("run did not finish") != std::string::npos) {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%g", startSeconds);
        what = std::string("made no main view within ") + seconds + " s";
    } else {
        what = "ended with status " + std::to_string(status) + " before it made its main view";
    }
    std::istringstream said(run.err);
    std::string line, last;
    while (std::getline(said, line))
        if (line.find_first_not_of(" \t\r") != std::string::npos) last = line;
    sideFailed("The program " + program + " " + what + (last.empty() ? "" : " (its last words: " + last + ")"));
    return false;
}

/// Whether every program given starts (programStarts, in the order given,
/// each by its absolute name); names left empty were not given.
inline bool givenProgramsStart(std::initializer_list<std::string> given)
{
    for (const std::string& program : given)
        if (!program.empty() && !programStarts(boost::filesystem::absolute(program).string())) return false;
    return true;
}

/// Tcl for a configuration script: whenReady runs its script a second
/// after the interface has made the main view; mem answers the resident
/// memory in bytes; a run that does not finish in two minutes ends.
inline std::string readyScript()
{
    return "set ioPort 0\n"
           "proc whenReady {script} {\n"
           "    if {[info exists ::toglPath(main)] && [winfo exists $::toglPath(main)]} {\n"
           "        after 1000 $script\n"
           "    } else {\n"
           "        after 50 [list whenReady $script]\n"
           "    }\n"
           "}\n"
           "proc mem {} {\n"
           "    set f [open /proc/self/status]; set s [read $f]; close $f\n"
           "    regexp {VmRSS:\\s+(\\d+)} $s -> k\n"
           "    return [expr {$k * 1024}]\n"
           "}\n"
           "after 120000 {exit 3}\n";
}

} // namespace bench

#endif
