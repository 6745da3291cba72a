/*
 * Converts between numbers and text without regard to the user's locale, either by passing a "C"
 * locale object to strtod_l or by switching the calling thread for a while. That object is made on
 * first use, shared by all callers here and not freed.
 */
#include "utilities/CLocale.h"

#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <vector>

namespace {

locale_t cLocale()
{
    static locale_t locale = newlocale(LC_ALL_MASK, "C", (locale_t)0);
    return locale;
}

} // namespace

// uselocale returns the thread's former locale, so nested scopes must end in reverse order, on the
// thread that opened them.
CLocaleScope::CLocaleScope() : previous(uselocale(cLocale())) {}

CLocaleScope::~CLocaleScope()
{
    uselocale(static_cast<locale_t>(previous));
}

double parseDouble(const char* text, const char** end)
{
    if (!text) {
        if (end) *end = text;
        return 0.0;
    }
    char* stop = nullptr;
    double value = strtod_l(text, &stop, cLocale());
    if (end) *end = stop;
    return value;
}

bool finiteNumberWord(const char* word, double& value)
{
    const char* end = word;
    value = parseDouble(word, &end);
    // An unmoved end means nothing was converted; "1e999" is refused because it overflows to
    // infinity.
    return end != word && std::isfinite(value);
}

double parseLeadingDecimal(const char* text)
{
    if (!text)
        return 0.0;
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v')
        ++p;
    const char* start = p;
    if (*p == '+' || *p == '-')
        ++p;
    bool digits = false;
    while (*p >= '0' && *p <= '9') {
        ++p;
        digits = true;
    }
    if (*p == '.') {
        ++p;
        while (*p >= '0' && *p <= '9') {
            ++p;
            digits = true;
        }
    }
    if (!digits)
        return 0.0;
    // The exponent counts only when a digit follows: "2em" is read as 2, "1e+2x" as 100.
    if (*p == 'e' || *p == 'E') {
        const char* q = p + 1;
        if (*q == '+' || *q == '-')
            ++q;
        if (*q >= '0' && *q <= '9') {
            while (*q >= '0' && *q <= '9')
                ++q;
            p = q;
        }
    }
    // Converting just the scanned slice keeps strtod's other forms out: "0x10" gives 0.
    return parseDouble(std::string(start, p).c_str());
}

long parseLong(const char* text, const char** end)
{
    if (!text) {
        if (end) *end = text;
        return 0;
    }
    char* stop = nullptr;
    long value = std::strtol(text, &stop, 10);
    if (end) *end = stop;
    return value;
}

std::string formatC(const char* format, ...)
{
    CLocaleScope scope;
    char small[256];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (n < 0) return std::string();
    // n leaves out the closing zero, so 255 characters still fit and 256 do not.
    if (static_cast<size_t>(n) < sizeof small) return std::string(small, n);
    std::vector<char> big(n + 1);
    // The first pass used up the argument list, so it is started again.
    va_start(args, format);
    std::vsnprintf(big.data(), big.size(), format, args);
    va_end(args);
    return std::string(big.data(), n);
}
