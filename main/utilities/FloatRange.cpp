#include "utilities/FloatRange.h"

#include "utilities/CLocale.h"

#include <cctype>
#include <cmath>

bool fitsFloat(double value) { return std::isfinite(static_cast<float>(value)); }

bool beyondFloat(const char* word)
{
    if (!word) return false;
    const char* end = nullptr;
    const double value = parseDouble(word, &end);
    if (end == word || std::isnan(value) || fitsFloat(value)) return false;
    // An infinity: written in digits it is a magnitude past the largest
    // double, spelt out it is the word inf.
    const char* p = word;
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
    if (*p == '+' || *p == '-') ++p;
    return std::isdigit(static_cast<unsigned char>(*p)) || *p == '.';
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
