#ifndef KYRX_XMLPARSEERROR_H
#define KYRX_XMLPARSEERROR_H

#include <rapidxml/rapidxml.hpp>

#include <cstddef>
#include <exception>
#include <string>

namespace kyrx {
namespace xml {

/// A text that is no well-formed XML: what the parser found wrong (what())
/// and the line it found it on, counted from 1 with CR LF and a lone CR
/// each ending one line.
class ParseError : public rapidxml::parse_error {
public:
    ParseError(const char* what, void* where, std::size_t line, bool atEnd, bool tooDeep);

    std::size_t Line() const { return line_; }
    /// Whether the text ended where more was to come (a file cut short).
    bool AtEnd() const { return atEnd_; }
    /// Whether the elements nest deeper than a document may.
    bool TooDeep() const { return tooDeep_; }
    /// What was wrong and where: "expected > at line 5".
    std::string Describe() const;
    /// The same of a failure to read XML: a ParseError's Describe, another
    /// exception's what().
    static std::string Describe(const std::exception& failure);

private:
    std::size_t line_;
    bool atEnd_;
    bool tooDeep_;
};

} // namespace xml
} // namespace kyrx

#endif
