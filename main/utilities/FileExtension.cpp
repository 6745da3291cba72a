#include "utilities/FileExtension.h"

#include <algorithm>
#include <cctype>

std::string lowerExtension(const boost::filesystem::path& path, std::size_t letters)
{
    std::string e = path.extension().string();
    const std::size_t end = std::min(letters, e.size());
    std::transform(e.begin(), e.begin() + static_cast<std::ptrdiff_t>(end), e.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return e;
}

std::string extensionInLettersOf(const boost::filesystem::path& like, const char* extension)
{
    const std::string e = like.extension().string();
    const bool capitals = std::any_of(e.begin(), e.end(), [](unsigned char c) { return std::isupper(c); }) &&
        std::none_of(e.begin(), e.end(), [](unsigned char c) { return std::islower(c); });
    std::string out(extension);
    if (capitals)
        std::transform(out.begin(), out.end(), out.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return out;
}
