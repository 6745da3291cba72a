#include "objects/charts/TextDescription.h"

#include <boost/algorithm/string/predicate.hpp>
#include <boost/filesystem.hpp>

#include <fstream>

namespace fs = boost::filesystem;

namespace {

bool isUtf8(const std::string& s)
{
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t more = 0;
        if (c < 0x80)
            more = 0;
        else if ((c & 0xe0) == 0xc0 && c >= 0xc2)
            more = 1;
        else if ((c & 0xf0) == 0xe0)
            more = 2;
        else if ((c & 0xf8) == 0xf0 && c <= 0xf4)
            more = 3;
        else
            return false;
        for (std::size_t k = 1; k <= more; ++k)
            if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xc0) != 0x80) return false;
        i += more + 1;
    }
    return true;
}

std::string fromLatin1(const std::string& s)
{
    std::string out;
    out.reserve(s.size() + s.size() / 8);
    for (char ch : s) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += ch;
        } else {
            out += static_cast<char>(0xc0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3f));
        }
    }
    return out;
}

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
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    bytes = plainLineEnds(bytes);
    text = isUtf8(bytes) ? bytes : fromLatin1(bytes);
    return true;
}
