#ifndef KYRX_FROMTEXT_H
#define KYRX_FROMTEXT_H

#include <boost/lexical_cast.hpp>

#include <cctype>
#include <cmath>
#include <limits>
#include <locale>
#include <sstream>
#include <string>
#include <type_traits>
#include <typeinfo>

namespace kyrx {

namespace detail {

inline bool EqualsNoCase(const std::string& text, std::size_t from, const char* word)
{
    std::size_t i = 0;
    for (; word[i] != '\0'; ++i) {
        if (from + i >= text.size() || std::tolower(static_cast<unsigned char>(text[from + i])) != word[i])
            return false;
    }
    return from + i == text.size();
}

/// The spellings of infinity and not-a-number that a lexical conversion
/// accepts: an optional sign, then "inf", "infinity", "nan" or "nan(...)",
/// in any case.
template <class T>
bool InfOrNan(const std::string& text, T& value)
{
    std::size_t at = 0;
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        at = 1;
    }
    if (EqualsNoCase(text, at, "inf") || EqualsNoCase(text, at, "infinity")) {
        value = negative ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
        return true;
    }
    bool nan = EqualsNoCase(text, at, "nan");
    if (!nan && text.size() >= at + 5 && text.back() == ')' && EqualsNoCase(text.substr(0, at + 4), at, "nan(")) {
        nan = true;
    }
    if (nan) {
        value = negative ? -std::numeric_limits<T>::quiet_NaN() : std::numeric_limits<T>::quiet_NaN();
        return true;
    }
    return false;
}

} // namespace detail

/// Converts a whole text into a number, as boost::lexical_cast does (no
/// white space around the number, nothing after it), but always in the
/// "C" locale whatever the program's global locale is. A text that is not
/// exactly one number throws boost::bad_lexical_cast.
template <class T>
T FromText(const std::string& text)
{
    static_assert(std::is_arithmetic<T>::value, "FromText converts to numbers only");
    T value{};
    if (std::is_floating_point<T>::value && detail::InfOrNan(text, value))
        return value;
    // A trailing exponent mark or sign is a truncated number, not a number.
    if (std::is_floating_point<T>::value && !text.empty()) {
        char last = text.back();
        if (last == 'e' || last == 'E' || last == '+' || last == '-')
            throw boost::bad_lexical_cast(typeid(std::string), typeid(T));
    }
    std::istringstream stream(text);
    stream.imbue(std::locale::classic());
    stream.unsetf(std::ios::skipws);
    stream >> value;
    if (stream.fail() || stream.peek() != std::char_traits<char>::eof())
        throw boost::bad_lexical_cast(typeid(std::string), typeid(T));
    return value;
}

/// What FromText<T> takes, as messages name it: "a number", and for a
/// signed whole-number type "a whole number from <lowest> to <highest>" (a
/// number outside that range is refused as well). For an unsigned type the
/// stream wraps a negative number round instead of refusing it, and a
/// character type reads a character: neither is named here.
template <class T>
std::string NumberKind()
{
    static_assert(std::is_arithmetic<T>::value, "FromText converts to numbers only");
    static_assert(!std::is_same<T, char>::value && !std::is_same<T, signed char>::value &&
                      !std::is_same<T, unsigned char>::value && !std::is_same<T, bool>::value,
                  "FromText reads a character type or a truth as a character, not as a number");
    if (!std::is_integral<T>::value)
        return "a number";
    std::ostringstream text;
    text.imbue(std::locale::classic());
    if (std::is_signed<T>::value)
        text << "a whole number from " << static_cast<long long>(std::numeric_limits<T>::lowest()) << " to "
             << static_cast<long long>(std::numeric_limits<T>::max());
    else
        text << "a whole number from 0 to " << static_cast<unsigned long long>(std::numeric_limits<T>::max());
    return text.str();
}

} // namespace kyrx

#endif
