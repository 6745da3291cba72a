/*
 * Normalizes the text with Word and compares the result whole against fixed lists; the true words
 * stand in one list that IsTrue and ReadTruth share, so the two agree on what is true.
 */
#include "kyrx/IsTrue.h"

#include "kyrx/Reporting.h"

namespace kyrx {

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The text trimmed of white space at both ends and lower-cased.
std::string Word(const std::string& text)
{
    std::string::size_type begin = 0;
    std::string::size_type end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    std::string word;
    for (std::string::size_type i = begin; i < end; ++i) {
        char c = text[i];
        // Shifts ASCII capitals only, whatever the locale: " YES\n" comes out as "yes", and other
        // bytes pass unchanged.
        word += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return word;
}

bool IsTrueWord(const std::string& word)
{
    return word == "true" || word == "yes" || word == "on" || word == "1" || word == "t" || word == "y";
}

} // namespace

bool IsTrue(const std::string& text)
{
    return IsTrueWord(Word(text));
}

bool ReadTruth(const std::string& text, bool& value)
{
    const std::string word = Word(text);
    if (IsTrueWord(word)) {
        value = true;
        return true;
    }
    // Text of nothing but blanks trims to the empty word, so it too is a readable false.
    if (word.empty() || word == "false" || word == "no" || word == "off" || word == "0" || word == "f" || word == "n") {
        value = false;
        return true;
    }
    return false;
}

bool ReadFlagAttribute(const std::string& name, const std::string& text)
{
    bool value = false;
    // The result says whether the word was known, value what it meant: "off" answers true with
    // value false, and no warning follows.
    if (ReadTruth(text, value))
        return value;
    Report(Severity::Warning, "Attribute " + name + "=\"" + text + "\" is neither true nor false; it is read as false");
    return false;
}

} // namespace kyrx
