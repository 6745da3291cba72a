/*
 * Gives fuzzing programs a scratch folder, helpers that move bytes between memory and files there,
 * and two switches read from the environment. The folder appears when a path is first asked for,
 * and its static owner deletes it at normal exit. File names are reused, so each write replaces
 * what the previous input left.
 */
#include "FuzzSupport.h"

#include "utilities/Report.h"

#include <boost/filesystem.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace fs = boost::filesystem;

namespace fuzz {

void quiet()
{
    static bool done = false;
    if (done) return;
    done = true;
    if (!std::getenv("FUZZ_VERBOSE")) setReportPieceSink([](Severity, const std::string&, bool) {});
}

namespace {

struct Scratch {
    // Each percent sign becomes a random hex digit, so that fuzzers running side by side get
    // separate folders.
    Scratch() : path(fs::temp_directory_path() / fs::unique_path("kyronax-fuzz-%%%%%%%%")) { fs::create_directories(path); }
    ~Scratch()
    {
        // The overload with an error code does not throw, as an exception leaving a destructor
        // would end the process.
        boost::system::error_code ignored;
        fs::remove_all(path, ignored);
    }
    fs::path path;
};

} // namespace

const fs::path& folder()
{
    static Scratch scratch;
    return scratch.path;
}

fs::path writeFile(const std::string& name, const std::uint8_t* data, std::size_t size)
{
    fs::path p = folder() / name;
    std::FILE* f = std::fopen(p.string().c_str(), "wb");
    if (!f) std::abort();
    if (size && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
    return p;
}

std::size_t splitData(const std::uint8_t* data, std::size_t size)
{
    std::size_t n = 0;
    while (n < size && data[n] != 0) ++n;
    // For the bytes "ab", 0, "cd", n is 2 and data.txt gets "cd". Without a zero the file is still
    // written, empty, or the previous input's data would be read again.
    if (n < size)
        writeFile("data.txt", data + n + 1, size - n - 1);
    else
        writeFile("data.txt", data, 0);
    return n;
}

void fault()
{
    if (!std::getenv("FUZZ_KEEP_GOING")) std::abort();
}

std::string readFile(const fs::path& path)
{
    std::ifstream in(path.string(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string text(const std::uint8_t* data, std::size_t size)
{
    std::string s(reinterpret_cast<const char*>(data), size);
    for (char& c : s)
        if (c == '\0') c = ' ';
    return s;
}

} // namespace fuzz
