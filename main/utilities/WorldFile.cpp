#include "utilities/WorldFile.h"

#include "kyrx/RegularFile.h"

#include <cmath>
#include <locale>
#include <sstream>

namespace {

// A world file is six short lines; more than this is not one.
const std::size_t worldFileLimit = 4096;

} // namespace

WorldFile WorldFile::parse(const std::string& text)
{
    WorldFile w;
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    for (double& n : w.numbers) {
        double value = 0;
        if (!(in >> value) || !std::isfinite(value))
            return w;
        n = value;
        ++w.count;
    }
    if (!(in >> w.word))
        w.word.clear();
    return w;
}

std::string WorldFile::fault() const
{
    if (count < 6)
        return "holds " + std::to_string(count < 0 ? 0 : count) + " of its six numbers";
    if (rotationX() != 0 || rotationY() != 0)
        return "turns its picture (its rotation terms are not 0)";
    return std::string();
}

WorldFile WorldFile::read(std::FILE* file)
{
    std::string text(worldFileLimit, '\0');
    const std::size_t got = file ? std::fread(&text[0], 1, text.size(), file) : 0;
    text.resize(got);
    return parse(text);
}

WorldFile WorldFile::read(const boost::filesystem::path& path, bool* opened)
{
    // A named pipe or a device is no world file (and would never end).
    std::string refusal;
    std::FILE* file = kyrx::RegularFile::Open(path, "rb", refusal);
    if (opened)
        *opened = file != nullptr;
    if (!file)
        return WorldFile();
    const WorldFile w = read(file);
    std::fclose(file);
    return w;
}
