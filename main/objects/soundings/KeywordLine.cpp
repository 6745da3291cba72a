#include "objects/soundings/KeywordLine.h"

#include "utilities/CLocale.h"

#include <algorithm>
#include <cctype>
#include <cstring>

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
        out[i] = parseDouble(p, &end);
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
