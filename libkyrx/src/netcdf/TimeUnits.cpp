#include "kyrx/netcdf/TimeUnits.h"

#include "kyrx/Time.h"
#include "kyrx/netcdf/Att.h"
#include "kyrx/netcdf/Exception.h"
#include "kyrx/netcdf/Packing.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace kyrx {
namespace netcdf {

namespace {

std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

/// Seconds per unit of the word; 0 for a word that names no unit.
double secondsPer(const std::string& word)
{
    const std::string w = lower(word);
    for (const char* s : {"seconds", "second", "secs", "sec", "s"})
        if (w == s) return 1;
    for (const char* s : {"minutes", "minute", "mins", "min"})
        if (w == s) return 60;
    for (const char* s : {"hours", "hour", "hrs", "hr", "h"})
        if (w == s) return 3600;
    for (const char* s : {"days", "day", "d"})
        if (w == s) return 86400;
    return 0;
}

/// Reads a whole number of at least one digit at text[at], moving at past
/// it; false when there is none.
bool number(const std::string& text, std::size_t& at, long& value)
{
    const std::size_t start = at;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) ++at;
    if (at == start || at - start > 9) return false;
    value = std::strtol(text.substr(start, at - start).c_str(), nullptr, 10);
    return true;
}

bool expect(const std::string& text, std::size_t& at, char c)
{
    if (at >= text.size() || text[at] != c) return false;
    ++at;
    return true;
}

void skipBlanks(const std::string& text, std::size_t& at)
{
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
}

/// The reference "date[ time][ zone]" as seconds since 1970; false when
/// the text is not of that form.
bool readReference(const std::string& text, double& seconds)
{
    std::size_t at = 0;
    skipBlanks(text, at);
    const bool negativeYear = expect(text, at, '-');
    long year = 0, month = 0, day = 0, hour = 0, minute = 0;
    double second = 0;
    if (!number(text, at, year) || !expect(text, at, '-') || !number(text, at, month) || !expect(text, at, '-') ||
        !number(text, at, day) || month < 1 || month > 12 || day < 1 || day > 31)
        return false;
    if (negativeYear) year = -year;
    if (at < text.size() && (text[at] == 'T' || text[at] == 't')) ++at;
    skipBlanks(text, at);
    if (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
        if (!number(text, at, hour) || !expect(text, at, ':') || !number(text, at, minute) || hour > 24 ||
            minute > 59)
            return false;
        if (expect(text, at, ':')) {
            const std::size_t start = at;
            while (at < text.size() && (std::isdigit(static_cast<unsigned char>(text[at])) || text[at] == '.')) ++at;
            if (at == start) return false;
            std::istringstream in(text.substr(start, at - start));
            if (!(in >> second) || second >= 61) return false;
        }
    }
    skipBlanks(text, at);
    double zone = 0;
    const std::string rest = lower(text.substr(at));
    if (rest == "z" || rest == "utc" || rest == "gmt") {
        at = text.size();
    } else if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        const double sign = text[at] == '-' ? -1 : 1;
        ++at;
        long zoneHours = 0, zoneMinutes = 0;
        const std::size_t start = at;
        if (!number(text, at, zoneHours)) return false;
        if (at - start == 4) {
            // +hhmm
            zoneMinutes = zoneHours % 100;
            zoneHours /= 100;
        } else if (expect(text, at, ':') && !number(text, at, zoneMinutes)) {
            return false;
        }
        if (zoneHours > 23 || zoneMinutes > 59) return false;
        zone = sign * (zoneHours * 3600.0 + zoneMinutes * 60.0);
    }
    skipBlanks(text, at);
    if (at != text.size()) return false;
    // A time in a zone ahead of UTC happened that much earlier in UTC.
    seconds = static_cast<double>(Time(year, static_cast<unsigned char>(month), static_cast<unsigned char>(day),
                                       static_cast<unsigned char>(hour), static_cast<unsigned char>(minute), second)) -
        zone;
    return std::isfinite(seconds);
}

} // namespace

TimeUnits::TimeUnits() : unit_(1), reference_(0) {}

TimeUnits::TimeUnits(const std::string& units) : TimeUnits()
{
    const std::size_t at = lower(units).find(" since ");
    if (at == std::string::npos) {
        if (lower(units).find("since") == std::string::npos) return;
        throw Exception("the time units \"" + units + "\" are not \"<unit> since <date>\"");
    }
    std::string unitWord = units.substr(0, at);
    unitWord.erase(0, unitWord.find_first_not_of(" \t"));
    unitWord.erase(unitWord.find_last_not_of(" \t") + 1);
    unit_ = secondsPer(unitWord);
    if (unit_ == 0)
        throw Exception("the time units \"" + units + "\" count \"" + unitWord +
                        "\", not seconds, minutes, hours or days");
    if (!readReference(units.substr(at + 7), reference_))
        throw Exception("the time units \"" + units + "\" have no date of the form year-month-day [hh:mm[:ss]]");
}

TimeUnits::TimeUnits(const Var& var) : TimeUnits()
{
    const Att att = var.GetAtt("units");
    if (att && att.IsText() && att.NumVals() > 0) *this = TimeUnits(att.As<std::string>(0));
}

std::size_t TimeUnits::Convert(const Var& var, std::vector<double>& values)
{
    const std::size_t empty = Packing(var).UnpackAll(values);
    const TimeUnits units(var);
    for (double& value : values) value = units.ToSeconds(value);
    return empty;
}

} // namespace netcdf
} // namespace kyrx
