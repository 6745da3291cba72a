/*
 * Turns a folder and a bare file name into text for display. The name is checked first, then
 * looked up, and the entry's kind and size are tested before its bytes are read, so a refused name
 * never reaches the disk. The bytes then pass through plainLineEnds and shownText. A refusal puts
 * its reason in problem, a file that is absent or cannot be opened leaves it empty, and text is
 * assigned only on success.
 */
#include "objects/charts/TextDescription.h"

#include "utilities/ShownText.h"

#include <boost/algorithm/string/predicate.hpp>
#include <boost/filesystem.hpp>

#include <fstream>

namespace fs = boost::filesystem;

namespace {

// Drops a \r only when a \n follows: "a\r\nb" becomes "a\nb", while a lone or final \r stays.
std::string plainLineEnds(const std::string& s)
{
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i)
        if (!(s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')) out += s[i];
    return out;
}

// The file of the name in the folder: the exact name, else the one entry
// that matches it regardless of case; empty when there is none.
fs::path find(const fs::path& directory, const std::string& name)
{
    boost::system::error_code error;
    fs::path exact = directory / name;
    if (fs::exists(exact, error)) return exact;
    for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error))
        if (boost::algorithm::iequals(it->path().filename().string(), name)) return it->path();
    return fs::path();
}

} // namespace

bool TextDescription::read(const fs::path& directory, const std::string& name, std::string& text,
                           std::string& problem)
{
    problem.clear();
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\\') != std::string::npos || name.find('\0') != std::string::npos) {
        problem = ": only the name of a file in the cell's folder is read";
        return false;
    }
    fs::path file = find(directory, name);
    if (file.empty()) return false;
    boost::system::error_code error;
    if (!fs::is_regular_file(file, error)) {
        problem = ": not a plain file";
        return false;
    }
    const boost::uintmax_t size = fs::file_size(file, error);
    if (error) return false;
    if (size > maxBytes) {
        problem = ": larger than 1 MiB";
        return false;
    }
    std::ifstream in(file.string(), std::ios::binary);
    if (!in) return false;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.read(&bytes[0], static_cast<std::streamsize>(bytes.size()));
    // Cuts the buffer to what was really read, so a file that shrank after its size was taken
    // leaves no trailing NUL bytes.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    bytes = plainLineEnds(bytes);
    text = shownText(bytes);
    return true;
}
