#include "objects/soundings/KeywordLine.h"

#include "utilities/CLocale.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <system_error>

namespace {

bool numberCharacter(char c) { return (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-'; }

// A plain decimal number (a sign, digits, a point and an exponent), the
// most of a file of soundings, read by the standard library's exact
// conversion without strtod's locale and its slower general path; anything
// else (a leading blank or "+", hexadecimal, names such as "inf", a number
// out of range) goes to parseDouble. Both round to the nearest double, so
// the numbers and where they end are the same.
double readNumber(const char* text, const char** end)
{
    const char* digits = *text == '-' ? text + 1 : text;
    if ((*digits >= '0' && *digits <= '9') || *digits == '.') {
        const char* last = digits;
        while (numberCharacter(*last)) ++last;
        double value = 0;
        const std::from_chars_result got = std::from_chars(text, last, value);
        if (got.ec == std::errc() && *got.ptr != 'x' && *got.ptr != 'X') {
            *end = got.ptr;
            return value;
        }
    }
    return parseDouble(text, end);
}

} // namespace

bool KeywordLine::token(const char* line, const char* keyword, std::size_t limit, std::string& value)
{
    const std::size_t n = std::strlen(keyword);
    if (std::strncmp(line, keyword, n) != 0 || (line[n] != ' ' && line[n] != '\t')) return false;
    const char* p = line + n;
    while (*p == ' ' || *p == '\t') ++p;
    const char* end = p;
    while (*end && !std::isspace(static_cast<unsigned char>(*end))) ++end;
    if (end == p) return false;
    value.assign(p, std::min(static_cast<std::size_t>(end - p), limit));
    return true;
}

bool KeywordLine::number(const char* line, const char* keyword, double& value)
{
    std::string text;
    if (!token(line, keyword, 499, text)) return false;
    const char* end = nullptr;
    const double v = parseDouble(text.c_str(), &end);
    if (end == text.c_str()) return false;
    value = v;
    return true;
}

bool KeywordLine::numbers(const char* text, double* out, int count, bool commas)
{
    const char* p = text;
    for (int i = 0; i < count; ++i) {
        while (*p == ' ' || *p == '\t' || (commas && *p == ',')) ++p;
        const char* end = nullptr;
        out[i] = readNumber(p, &end);
        if (end == p) return false;
        p = end;
        if (commas) {
            while (*p == ' ' || *p == '\t') ++p;
            if (*p != ',') return false;
            ++p;
        }
    }
    return true;
}

bool KeywordLine::blank(const std::string& line) { return line.find_first_not_of(" \t") == std::string::npos; }
