#include "kyrx/IsTrue.h"

namespace kyrx {

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

} // namespace

bool IsTrue(const std::string& text)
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
        word += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return word == "true" || word == "yes" || word == "on" || word == "1" || word == "t" || word == "y";
}

} // namespace kyrx
