/*
 * Carries a parse fault with its line and turns it, or another exception, into message text.
 */
#include "kyrx/XmlParseError.h"

namespace kyrx {
namespace xml {

// The base keeps the what pointer without copying, so that text must outlive the exception.
ParseError::ParseError(const char* what, void* where, std::size_t line, bool atEnd, bool tooDeep)
    : rapidxml::parse_error(what, where), line_(line), atEnd_(atEnd), tooDeep_(tooDeep)
{
}

std::string ParseError::Describe() const { return std::string(what()) + " at line " + std::to_string(line_); }

std::string ParseError::Describe(const std::exception& failure)
{
    if (const ParseError* parse = dynamic_cast<const ParseError*>(&failure))
        return parse->Describe();
    return failure.what();
}

} // namespace xml
} // namespace kyrx
