#ifndef KYRX_UTILITIES_CLOCALE_H
#define KYRX_UTILITIES_CLOCALE_H

#include <string>

/// Numbers in files, Tcl words and messages are read and written in the "C"
/// locale whatever locale the user runs. While a CLocaleScope lives, the
/// calling thread uses the "C" locale for every standard conversion
/// (strtod, sscanf, printf and their relatives).
class CLocaleScope {
public:
    CLocaleScope();
    ~CLocaleScope();
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    void* previous;
};

/// strtod in the "C" locale: the number at the start of the text (leading
/// blanks skipped); 0 when none. end, when given, receives the first
/// character not used.
double parseDouble(const char* text, const char** end = nullptr);

/// A number word as atof reads it ("2m" is 2): value becomes what
/// parseDouble reads, and the answer is false for a word that starts with
/// no number or reads as an infinity or NaN.
bool finiteNumberWord(const char* word, double& value);

/// The longest decimal number at the start of the text (blanks skipped):
/// sign, digits, point and exponent; 0 when there is none. Names such as
/// "nan" or "inf" and hexadecimal forms are not numbers here.
double parseLeadingDecimal(const char* text);

/// strtol in base 10: the integer at the start of the text; 0 when none.
long parseLong(const char* text, const char** end = nullptr);

/// printf-style formatting in the "C" locale into a string.
std::string formatC(const char* format, ...) __attribute__((format(printf, 1, 2)));

#endif
