#include "XmlDoc.h"

#include <boost/filesystem/operations.hpp>
#include <rapidxml/rapidxml_utils.hpp>

#include <cstring>
#include <stdexcept>

namespace kyrx {
namespace xml {

namespace {

/// Deepest element nesting a document may have. The parser descends once
/// per level on the stack, so a crafted text of a few hundred kilobytes
/// could otherwise exhaust it; real documents stay far below this.
const unsigned kMaxDepth = 2000;

/// Line ends as XML reads them: CR LF and a lone CR become LF, in place.
void NormalizeLineEnds(char* text)
{
    char* in = text;
    char* out = text;
    while (*in) {
        if (*in == '\r') {
            *out++ = '\n';
            ++in;
            if (*in == '\n')
                ++in;
        } else {
            *out++ = *in++;
        }
    }
    *out = '\0';
}

char* SkipPast(char* p, const char* end)
{
    char* found = std::strstr(p, end);
    return found ? found + std::strlen(end) : p + std::strlen(p);
}

bool StartsWith(const char* p, const char* prefix)
{
    return std::strncmp(p, prefix, std::strlen(prefix)) == 0;
}

/// The start tag at which elements nest deeper than the limit, or null.
/// Comments, CDATA sections, processing instructions, declarations and
/// quoted attribute values are passed over as the parser does.
char* FindTooDeep(char* text, unsigned limit)
{
    unsigned depth = 0;
    char* p = text;
    while (*p) {
        if (*p != '<') {
            ++p;
            continue;
        }
        char* start = p;
        if (StartsWith(p, "<!--")) {
            p = SkipPast(p + 4, "-->");
        } else if (StartsWith(p, "<![CDATA[")) {
            p = SkipPast(p + 9, "]]>");
        } else if (StartsWith(p, "<?")) {
            p = SkipPast(p + 2, "?>");
        } else if (StartsWith(p, "<!")) {
            int brackets = 0;
            for (++p; *p && !(*p == '>' && brackets == 0); ++p) {
                if (*p == '[')
                    ++brackets;
                else if (*p == ']' && brackets > 0)
                    --brackets;
            }
            if (*p)
                ++p;
        } else if (p[1] == '/') {
            if (depth > 0)
                --depth;
            p = SkipPast(p + 2, ">");
        } else {
            char quote = 0;
            char previous = 0;
            for (++p; *p; ++p) {
                if (quote) {
                    if (*p == quote)
                        quote = 0;
                } else if (*p == '"' || *p == '\'') {
                    quote = *p;
                } else if (*p == '>') {
                    break;
                }
                previous = *p;
            }
            if (!*p)
                break;
            ++p;
            if (previous != '/' && ++depth > limit)
                return start;
        }
    }
    return nullptr;
}

/// A zero-terminated copy of the text in the document's memory.
char* CopyToPool(rapidxml::xml_document<char>& document, const std::string& text)
{
    return document.allocate_string(text.c_str(), text.size() + 1);
}

} // namespace

Doc::Doc() { Initialize(); }

Doc::~Doc() = default;

void Doc::Initialize()
{
    document_.reset(new rapidxml::xml_document<char>());
    ptr_ = document_.get();
}

void Doc::Parse(const std::string& text)
{
    Initialize();
    // The text up to its first zero.
    char* buffer = document_->allocate_string(text.c_str());
    NormalizeLineEnds(buffer);
    try {
        if (char* where = FindTooDeep(buffer, kMaxDepth))
            throw rapidxml::parse_error("elements nested too deep", where);
        document_->parse<rapidxml::parse_validate_closing_tags>(buffer);
    } catch (...) {
        // What the parser reached is not a document to walk.
        ptr_ = nullptr;
        throw;
    }
}

void Doc::ParseFile(const boost::filesystem::path& path)
{
    std::string text;
    try {
        boost::system::error_code error;
        if (boost::filesystem::is_directory(path, error))
            throw std::runtime_error("cannot open file " + path.native());
        rapidxml::file<char> file(path.native().c_str());
        text = file.data();
    } catch (...) {
        // As after a failed parse: nothing here to walk.
        ptr_ = nullptr;
        throw;
    }
    Parse(text);
}

Doc::NodeCursor Doc::AllocateNode(const std::string& name, const std::string& value)
{
    char* nameCopy = CopyToPool(*document_, name);
    char* valueCopy = value.empty() ? nullptr : CopyToPool(*document_, value);
    return NodeCursor(document_->allocate_node(rapidxml::node_element, nameCopy, valueCopy,
                                               name.size(), value.size()));
}

Doc::AttributeCursor Doc::AllocateAttribute(const std::string& name, const std::string& value)
{
    char* nameCopy = CopyToPool(*document_, name);
    char* valueCopy = value.empty() ? nullptr : CopyToPool(*document_, value);
    return AttributeCursor(document_->allocate_attribute(nameCopy, valueCopy, name.size(), value.size()));
}

} // namespace xml
} // namespace kyrx
