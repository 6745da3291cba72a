// The program's process as its users and their tools meet it: started
// once, under its own name, with the environment it was given, by whatever
// starts it.
#include "testsupport/ProgramRun.h"

#include "kyrx/io/TCPSocket.h"

#include <boost/filesystem.hpp>

#include <gtest/gtest.h>

#include <sys/auxv.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = boost::filesystem;

namespace {

// Counts the opens of a file from now on, as the kernel reports them
// without stopping anyone: every start of a program opens its executable
// once, however it was started, and then reads its header. The kernel
// merges events that repeat the one before them while they wait to be
// read, so the reads are watched too: they keep the opens apart.
class OpenCount {
public:
    explicit OpenCount(const std::string& file) : fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (fd >= 0)
            watching = inotify_add_watch(fd, file.c_str(), IN_OPEN | IN_ACCESS) >= 0;
    }
    ~OpenCount()
    {
        if (fd >= 0)
            ::close(fd);
    }
    OpenCount(const OpenCount&) = delete;
    OpenCount& operator=(const OpenCount&) = delete;

    /// The opens so far, or -1 where the file cannot be watched.
    int count()
    {
        if (!watching)
            return -1;
        alignas(inotify_event) char events[4096];
        ssize_t got;
        while ((got = ::read(fd, events, sizeof events)) > 0)
            for (char* at = events; at < events + got;) {
                const inotify_event* event = reinterpret_cast<inotify_event*>(at);
                opens += (event->mask & IN_OPEN) != 0;
                at += sizeof(inotify_event) + event->len;
            }
        return opens;
    }

private:
    int fd;
    bool watching = false;
    int opens = 0;
};

// Copies the built program and its interface scripts, as the build lays
// them out, into a folder of the run that stays the tests' own; answers
// the copy's path.
std::string copyProgram(const ProgramRun& run)
{
    const fs::path built = fs::path(ProgramRun::program());
    const fs::path scripts = built.parent_path().parent_path() / "lib" / "KyronaX";
    const fs::path copy = fs::path(run.root) / "copy";
    fs::create_directories(copy / "bin");
    fs::create_directories(copy / "lib" / "KyronaX");
    for (fs::recursive_directory_iterator i(scripts), end; i != end; ++i) {
        const fs::path to = copy / "lib" / "KyronaX" / fs::relative(i->path(), scripts);
        if (fs::is_directory(i->path()))
            fs::create_directories(to);
        else
            fs::copy_file(i->path(), to);
    }
    fs::copy_file(built, copy / "bin" / "kyronax");
    // Readable and enterable by the user a run may take.
    const fs::perms open = fs::owner_all | fs::group_read | fs::group_exe | fs::others_read | fs::others_exe;
    fs::permissions(run.root, open);
    for (fs::recursive_directory_iterator i(copy), end; i != end; ++i)
        fs::permissions(i->path(), fs::is_directory(i->path()) || i->path() == copy / "bin" / "kyronax"
                                       ? open
                                       : fs::owner_read | fs::owner_write | fs::group_read | fs::others_read);
    fs::permissions(copy, open);
    return (copy / "bin" / "kyronax").string();
}

// Reads one console answer: its code line and its one-line result.
std::string answer(kyrx::Socket& client)
{
    std::string text;
    while (std::count(text.begin(), text.end(), '\n') < 2) {
        const std::string part = receiveBytes(client, 1);
        if (part.empty())
            break;
        text += part;
    }
    return text;
}

// Runs the program in the background with its console on a port of the
// test's own, asks the console each command in turn, then ends the
// program. Answers the answers (fewer when the console did not answer)
// and leaves the program's exit status in `status`.
std::vector<std::string> askConsole(ProgramRun& run, const std::vector<std::string>& commands, int& status)
{
    const int port = freeLoopbackPort();
    run.console = true;
    run.write("kyronax/KyronaX.conf", "set ioPort " + std::to_string(port) + "\nafter 60000 {exit 3}\n");
    std::atomic<bool> ended{false};
    std::thread worker([&] {
        status = run.run({}, 90);
        ended = true;
    });
    std::vector<std::string> answers;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!ended && std::chrono::steady_clock::now() < deadline) {
        try {
            kyrx::TCPSocket client;
            client.Connect(kyrx::IPSocket::Address("LOOPBACK", port));
            client.SetOption(kyrx::Socket::ReceiveTimeout, 30);
            receiveBytes(client, 31); // the greeting
            for (const std::string& command : commands) {
                client.Send(command + "\n");
                answers.push_back(answer(client));
            }
            client.Send(std::string("ky exit\n"));
            break;
        } catch (const kyrx::Socket::Exception&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    }
    worker.join();
    return answers;
}

// Where the search path finds a program of that name ("" nowhere).
std::string onPath(const std::string& name)
{
    std::stringstream path(std::getenv("PATH") ? std::getenv("PATH") : "");
    for (std::string folder; std::getline(path, folder, ':');)
        if (!folder.empty() && ::access((folder + "/" + name).c_str(), X_OK) == 0)
            return folder + "/" + name;
    return std::string();
}

// The dynamic loader that started this process: the one the program,
// built alike, names too.
std::string dynamicLoader()
{
    const unsigned long base = getauxval(AT_BASE);
    char start[32];
    std::snprintf(start, sizeof start, "%lx-", base);
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (base != 0 && line.compare(0, std::string(start).size(), start) == 0)
            return line.substr(line.find('/'));
    return std::string();
}

} // namespace

// A copy given a file capability (as one would, to serve the console on a
// low port) is started by the system in its secure mode, which drops
// parts of the environment; the copy starts once, keeps the capability and
// answers the console. (Root gains nothing from a file capability, so a
// run as root starts the copy as another user.)
TEST(ProcessProgram, ACopyGivenAFileCapabilityStartsOnceAndAnswersTheConsole)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    const std::string copy = copyProgram(run);
    ASSERT_EQ(std::system(("setcap cap_net_bind_service+ep '" + copy + "'").c_str()), 0)
        << "setcap (libcap2-bin) cannot give the copy a capability here";
    if (::geteuid() == 0)
        run.user = "nobody";
    run.binary = copy;
    OpenCount starts(copy);
    int status = -2;
    const std::vector<std::string> answers =
        askConsole(run, {"expr {6 * 7}", "exec grep CapEff: /proc/[pid]/status"}, status);
    EXPECT_EQ(starts.count(), 1);
    ASSERT_EQ(answers.size(), 2u) << "the console did not answer\n" << run.out << run.err;
    EXPECT_EQ(answers[0], "0\n42\n");
    // cap_net_bind_service is capability 10.
    EXPECT_EQ(answers[1], "0\nCapEff:\t0000000000000400\n");
    EXPECT_EQ(status, 0) << run.err;
}

// ps, top and pgrep know the process by the program's name, and the
// programs it starts get the environment its user gave it: the allocator's
// tunables among it as they were, nothing when there were none.
TEST(ProcessProgram, ToolsSeeTheProgramsNameAndWhatItStartsGetsTheUsersEnvironment)
{
    REQUIRE_PROGRAM();
    const char* own = std::getenv("GLIBC_TUNABLES");
    const struct {
        const char* tunables; // null: as the tests' own environment has them
        std::string seen;
    } cases[] = {{nullptr, own ? own : ""}, {"glibc.malloc.arena_max=2", "glibc.malloc.arena_max=2"}};
    for (const auto& c : cases) {
        ProgramRun run;
        if (c.tunables)
            run.env["GLIBC_TUNABLES"] = c.tunables;
        int status = -2;
        const std::vector<std::string> answers =
            askConsole(run, {"exec ps -o comm= -p [pid]", "exec sh -c {echo $GLIBC_TUNABLES}"}, status);
        ASSERT_EQ(answers.size(), 2u) << "the console did not answer\n" << run.out << run.err;
        EXPECT_EQ(answers[0], "0\nkyronax\n");
        EXPECT_EQ(answers[1], "0\n" + c.seen + "\n") << (c.tunables ? c.tunables : "(the tests' own)");
        EXPECT_EQ(status, 0) << run.err;
    }
}

// Started through a symbolic link to it (one put in a folder on the path,
// or a link to that link), the program finds its interface beside its own
// file, not beside the link.
TEST(ProcessProgram, ALinkToTheProgramStartsItWithItsInterface)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    writeGrid(run);
    const fs::path links = fs::path(run.root) / "links";
    fs::create_directories(links);
    fs::create_symlink(ProgramRun::program(), links / "kyronax");
    fs::create_symlink(links / "kyronax", links / "ky");
    for (const char* name : {"kyronax", "ky"}) {
        run.write("kyronax/KyronaX.conf", whenReadyScript(200) + R"(
whenReady {
    puts "objects=[ky posable list Object]"
    ky exit
}
)");
        run.binary = (links / name).string();
        ASSERT_EQ(run.run({"g.tarn"}), 0) << name << "\n" << run.out << run.err;
        const auto lines = namedLines(run.out, '=');
        EXPECT_NE(lines.count("objects") ? lines.at("objects").find("g_tarn") : std::string::npos, std::string::npos)
            << name << "\n" << run.out << run.err;
        EXPECT_EQ(run.err.find("was not found"), std::string::npos) << name << "\n" << run.err;
    }
}

// Started by valgrind (its plainest tool) or by the dynamic loader named
// on the command line, the program runs as it does by itself: it loads
// the file it is given and ends when asked.
TEST(ProcessProgram, ValgrindAndTheDynamicLoaderCanStartIt)
{
    REQUIRE_PROGRAM();
    const std::string valgrind = onPath("valgrind");
    ASSERT_FALSE(valgrind.empty()) << "valgrind is not installed";
    const std::string loader = dynamicLoader();
    ASSERT_FALSE(loader.empty()) << "no dynamic loader found for this process";
    const struct {
        std::string launcher;
        std::vector<std::string> options;
    } cases[] = {{valgrind, {"--tool=none", "-q"}}, {loader, {}}};
    for (const auto& c : cases) {
        ProgramRun run;
        writeGrid(run);
        run.write("kyronax/KyronaX.conf", whenReadyScript(200) + R"(
whenReady {
    puts "objects=[ky posable list Object]"
    ky exit
}
)");
        run.binary = c.launcher;
        std::vector<std::string> words = c.options;
        words.push_back(ProgramRun::program());
        words.push_back("g.tarn");
        ASSERT_EQ(run.run(words, 300), 0) << c.launcher << "\n" << run.out << run.err;
        const auto lines = namedLines(run.out, '=');
        EXPECT_NE(lines.count("objects") ? lines.at("objects").find("g_tarn") : std::string::npos, std::string::npos)
            << c.launcher << "\n" << run.out << run.err;
    }
}
