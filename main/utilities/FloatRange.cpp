#include "utilities/FloatRange.h"

#include "utilities/CLocale.h"

#include <cmath>

bool fitsFloat(double value) { return std::isfinite(static_cast<float>(value)); }

bool unfitForFloat(const char* word)
{
    if (!word) return false;
    const char* end = nullptr;
    const double value = parseDouble(word, &end);
    return end != word && !fitsFloat(value);
}

std::string unfitNumberMessage(const std::string& reader, const std::string& part, long number, const std::string& file,
                               int line, const std::string& word, const std::string& what)
{
    return reader + ": " + part + " " + std::to_string(number) + " of " + file + ", line " + std::to_string(line) + ": " +
        word + " does not fit " + what + "; the " + part + " is left out.";
}

std::string unfitHeaderMessage(const std::string& reader, const std::string& word, const std::string& keyword,
                               const std::string& file, const std::string& what)
{
    return reader + ": " + word + " in the " + keyword + " line of " + file + " does not fit " + what +
        "; the line is left out.";
}
