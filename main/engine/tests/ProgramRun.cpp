/*
 * Starts the built program as a child process inside a temporary folder and gives a test its exit
 * status and output. The constructor makes the folders, write fills them before a run, and run
 * repeats runOnce while the display refuses the connection. The child's output goes to two files
 * under the root, which are read back into out and err once the child has ended. The destructor
 * removes the whole tree, so results must be read while the object lives.
 */
#include "ProgramRun.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace {

void makeDirs(const std::string& dir)
{
    // An absolute path starts with an empty piece, so "/tmp/a" is made as "/", "/tmp/" and
    // "/tmp/a/". Folders that already exist make mkdir fail, which is ignored.
    std::string partial;
    std::stringstream parts(dir);
    std::string piece;
    while (std::getline(parts, piece, '/')) {
        partial += piece + "/";
        ::mkdir(partial.c_str(), 0700);
    }
}

std::string slurp(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

ProgramRun::ProgramRun()
{
    // mkdtemp writes the chosen name over the X's, so this must be a writable array.
    char pattern[] = "/tmp/kyronax-run-XXXXXX";
    if (!::mkdtemp(pattern))
        throw std::runtime_error("cannot make a temporary folder");
    root = pattern;
    home = root + "/home";
    kyronax = root + "/kyronax";
    work = root + "/work";
    makeDirs(home);
    makeDirs(kyronax);
    makeDirs(work);
}

ProgramRun::~ProgramRun()
{
    // Setting the variable to any value, even an empty one, keeps the folder for inspection.
    if (!std::getenv("KYRX_KEEP_RUNS"))
        std::system(("rm -rf '" + root + "'").c_str());
}

void ProgramRun::write(const std::string& relative, const std::string& text) const
{
    std::string file = path(relative);
    makeDirs(file.substr(0, file.rfind('/')));
    std::ofstream(file, std::ios::binary) << text;
}

std::string ProgramRun::read(const std::string& relative) const { return slurp(path(relative)); }

std::string ProgramRun::program() { return std::string(KYRX_BINARY_DIR) + "/bin/kyronax"; }

bool ProgramRun::available()
{
    return std::getenv("DISPLAY") && ::access(program().c_str(), X_OK) == 0;
}

int ProgramRun::run(const std::vector<std::string>& args, double timeoutSeconds)
{
    // The shared test display now and then refuses a connection while many
    // tests open theirs at once; such a run never started, so try again.
    int status = -1;
    // The time limit applies to each attempt, and out and err hold only the last one.
    for (int attempt = 0; attempt < 4; ++attempt) {
        status = runOnce(args, timeoutSeconds);
        if (!(status == 1 && err.find("failed to open display") != std::string::npos))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    return status;
}

int ProgramRun::runOnce(const std::vector<std::string>& args, double timeoutSeconds)
{
    const std::string outFile = root + "/stdout.txt";
    const std::string errFile = root + "/stderr.txt";
    std::vector<std::string> words = {program()};
    words.insert(words.end(), args.begin(), args.end());
    pid_t child = ::fork();
    if (child == 0) {
        // Leaving by _exit keeps the child from running the parent's exit handlers or flushing its
        // copied buffers.
        if (::chdir(work.c_str()) != 0)
            ::_exit(126);
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("KYRONAX", kyronax.c_str(), 1);
        // Set last, so a test's entries can override HOME and KYRONAX.
        for (const auto& e : env)
            ::setenv(e.first.c_str(), e.second.c_str(), 1);
        int in = ::open("/dev/null", O_RDONLY);
        int o = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int e = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(in, 0);
        ::dup2(o, 1);
        ::dup2(e, 2);
        std::vector<char*> argv;
        for (std::string& w : words)
            argv.push_back(&w[0]);
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    bool killed = false;
    // With WNOHANG, 0 means the child is still running.
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            killed = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    out = slurp(outFile);
    err = slurp(errFile);
    // A timeout or death by signal gives -1, which no real exit status (0 to 255) can equal.
    if (killed || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}
