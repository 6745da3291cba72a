#include "kyrx/XmlDoc.h"

#include "kyrx/RegularFile.h"
#include "kyrx/XmlParseError.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace kyrx {
namespace xml {

namespace {

/// Deepest element nesting a document may have. The parser descends once
/// per level on the stack, so a crafted text of a few hundred kilobytes
/// could otherwise exhaust it; real documents stay far below this.
const unsigned kMaxDepth = 2000;

/// What a document nested deeper than kMaxDepth is told.
const char kTooDeep[] = "elements nested deeper than 2000 levels";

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

/// The error of a fault at the offset of the text's copy with line ends
/// made LF, with the line (counted from 1) that holds it. (The parser
/// rewrites that copy as it reads, so the lines are counted afresh.)
ParseError FaultAt(const char* what, char* where, const std::string& text, std::ptrdiff_t offset, bool tooDeep)
{
    std::string copy(text.c_str());
    NormalizeLineEnds(&copy[0]);
    copy.resize(std::strlen(copy.c_str()));
    const std::size_t end = offset < 0 ? 0 : std::min(copy.size(), static_cast<std::size_t>(offset));
    const std::size_t line =
        1 + static_cast<std::size_t>(std::count(copy.begin(), copy.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
    return ParseError(what, where, line, end == copy.size(), tooDeep);
}

bool StartsWith(const char* p, const char* prefix)
{
    return std::strncmp(p, prefix, std::strlen(prefix)) == 0;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

/// Characters of element names as the parser takes them.
bool IsNameChar(char c) { return c && !IsBlank(c) && c != '/' && c != '>' && c != '?'; }

/// Characters of attribute names as the parser takes them.
bool IsAttributeNameChar(char c) { return IsNameChar(c) && c != '<' && c != '=' && c != '!'; }

/// Whether the text may begin a document: after a UTF-8 byte-order mark
/// and blanks, markup ("<") or nothing yet.
bool BeginsAsMarkup(const std::string& text)
{
    std::size_t i = StartsWith(text.c_str(), "\xEF\xBB\xBF") ? 3 : 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    return i == text.size() || text[i] == '<';
}

void SkipBlanks(char*& p)
{
    while (IsBlank(*p))
        ++p;
}

/// Moves p past the end mark; false when the text ends first.
bool SkipPast(char*& p, const char* end)
{
    char* found = std::strstr(p, end);
    if (!found)
        return false;
    p = found + std::strlen(end);
    return true;
}

/// Moves p past a document type declaration, whose bracketed internal
/// subset may hold '>' characters; false when the text ends first.
bool SkipDoctype(char*& p)
{
    while (*p != '>') {
        if (!*p)
            return false;
        if (*p++ != '[')
            continue;
        for (int depth = 1; depth > 0; ++p) {
            if (!*p)
                return false;
            if (*p == '[')
                ++depth;
            else if (*p == ']')
                --depth;
        }
    }
    ++p;
    return true;
}

/// Moves p past the attributes of a start tag; false when one is malformed.
bool SkipAttributes(char*& p)
{
    while (IsAttributeNameChar(*p)) {
        while (IsAttributeNameChar(*p))
            ++p;
        SkipBlanks(p);
        if (*p++ != '=')
            return false;
        SkipBlanks(p);
        const char quote = *p++;
        if (quote != '\'' && quote != '"')
            return false;
        while (*p && *p != quote)
            ++p;
        if (*p++ != quote)
            return false;
        SkipBlanks(p);
    }
    return true;
}

/// The start tag at which elements nest deeper than the limit, or null.
/// This walks the text exactly as the parser does with the flags Parse
/// uses, with a counter in place of the parser's recursion, so whatever
/// the parser passes over (comments, CDATA, processing instructions,
/// declarations of any kind, attribute values) hides no element from the
/// count. Where the parser would stop with an error the walk stops too:
/// the parser then never reaches a deeper level.
char* FindTooDeep(char* text, unsigned limit)
{
    unsigned depth = 0;
    char* p = text;
    if (StartsWith(p, "\xEF\xBB\xBF"))
        p += 3;
    for (;;) {
        if (depth == 0) {
            // Between top-level nodes only blanks may stand.
            SkipBlanks(p);
            if (*p != '<')
                return nullptr;
        } else {
            // Text up to the next tag; a closing tag ends this level.
            while (*p && *p != '<')
                ++p;
            if (!*p)
                return nullptr;
            if (p[1] == '/') {
                p += 2;
                while (IsNameChar(*p))
                    ++p;
                SkipBlanks(p);
                if (*p++ != '>')
                    return nullptr;
                --depth;
                continue;
            }
        }
        char* start = p++;
        bool ok = true;
        if (*p == '?') {
            ok = SkipPast(++p, "?>");
        } else if (StartsWith(p, "!--")) {
            ok = SkipPast(p += 3, "-->");
        } else if (StartsWith(p, "![CDATA[")) {
            ok = SkipPast(p += 8, "]]>");
        } else if (StartsWith(p, "!DOCTYPE") && IsBlank(p[8])) {
            ok = SkipDoctype(p += 9);
        } else if (*p == '!') {
            ok = SkipPast(++p, ">");
        } else {
            char* name = p;
            while (IsNameChar(*p))
                ++p;
            if (p == name)
                return nullptr;
            SkipBlanks(p);
            if (!SkipAttributes(p))
                return nullptr;
            if (*p == '>') {
                ++p;
                if (++depth > limit)
                    return start;
            } else if (p[0] == '/' && p[1] == '>') {
                p += 2;
            } else {
                return nullptr;
            }
        }
        if (!ok)
            return nullptr;
    }
}

/// A document that knows where its parsed text came from and where its
/// lines end, so that a node can tell its line. Every Doc's document is
/// one. The line ends are a bit for each character of the parsed text (an
/// eighth of its size, whatever it holds), with the count of those before
/// each block of them.
class SourcedDocument : public rapidxml::xml_document<char> {
public:
    void NoteText(const char* text, const std::string& name)
    {
        source_ = name;
        text_ = text;
        size_ = std::strlen(text);
        bits_.assign(size_ / 64 + 1, 0);
        for (std::size_t i = 0; i < size_; ++i)
            if (text[i] == '\n')
                bits_[i / 64] |= std::uint64_t(1) << (i % 64);
        before_.assign(bits_.size() / kWordsPerBlock + 1, 0);
        std::size_t ends = 0;
        for (std::size_t w = 0; w < bits_.size(); ++w) {
            if (w % kWordsPerBlock == 0)
                before_[w / kWordsPerBlock] = ends;
            ends += static_cast<std::size_t>(__builtin_popcountll(bits_[w]));
        }
    }

    const std::string& Source() const { return source_; }

    /// The line of the character at p (counted from 1); 0 when p is not in
    /// the parsed text.
    std::size_t LineOf(const char* p) const
    {
        if (!text_ || p < text_ || p >= text_ + size_)
            return 0;
        const std::size_t at = static_cast<std::size_t>(p - text_);
        const std::size_t word = at / 64;
        std::size_t ends = before_[word / kWordsPerBlock];
        for (std::size_t w = word - word % kWordsPerBlock; w < word; ++w)
            ends += static_cast<std::size_t>(__builtin_popcountll(bits_[w]));
        const std::uint64_t below = (std::uint64_t(1) << (at % 64)) - 1;
        return 1 + ends + static_cast<std::size_t>(__builtin_popcountll(bits_[word] & below));
    }

private:
    static const std::size_t kWordsPerBlock = 64;
    std::string source_;
    const char* text_ = nullptr;
    std::size_t size_ = 0;
    std::vector<std::uint64_t> bits_;
    std::vector<std::size_t> before_;
};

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
    document_.reset(new SourcedDocument());
    ptr_ = document_.get();
}

void Doc::Parse(const std::string& text, const std::string& source)
{
    Initialize();
    // The text up to its first zero.
    char* buffer = document_->allocate_string(text.c_str());
    NormalizeLineEnds(buffer);
    // Its line ends, before the parser writes into it.
    static_cast<SourcedDocument*>(document_.get())->NoteText(buffer, source);
    try {
        if (char* where = FindTooDeep(buffer, kMaxDepth))
            throw FaultAt(kTooDeep, where, text, where - buffer, true);
        document_->parse<rapidxml::parse_validate_closing_tags>(buffer);
    } catch (const ParseError&) {
        ptr_ = nullptr;
        throw;
    } catch (const rapidxml::parse_error& e) {
        // What the parser reached is not a document to walk.
        ptr_ = nullptr;
        throw FaultAt(e.what(), e.where<char>(), text, e.where<char>() - buffer, false);
    } catch (...) {
        ptr_ = nullptr;
        throw;
    }
}

void Doc::ParseFile(const boost::filesystem::path& path)
{
    std::string text, refusal;
    errno = 0;
    std::FILE* file = RegularFile::OpenWhole(path, "rb", refusal);
    bool read = file != nullptr;
    if (file) {
        char block[65536];
        std::size_t got;
        while ((got = std::fread(block, 1, sizeof block, file)) > 0) {
            const char* zero = static_cast<const char*>(std::memchr(block, '\0', got));
            text.append(block, zero ? static_cast<std::size_t>(zero - block) : got);
            if (zero || !BeginsAsMarkup(text))
                break;
        }
        read = !std::ferror(file);
        std::fclose(file);
    }
    if (!read) {
        // As after a failed parse: nothing here to walk.
        ptr_ = nullptr;
        if (refusal.empty() && errno != 0)
            refusal = std::strerror(errno);
        throw std::runtime_error("cannot open file " + path.native() + (refusal.empty() ? "" : ": " + refusal));
    }
    Parse(text, path.native());
}

Doc::Place Doc::PlaceOf(const NodeCursor& node)
{
    Place place;
    rapidxml::xml_node<char>* n = node.GetPtr();
    // Only a Doc makes documents: each is a SourcedDocument.
    const rapidxml::xml_document<char>* document = n ? n->document() : nullptr;
    if (!document)
        return place;
    const SourcedDocument& sourced = *static_cast<const SourcedDocument*>(document);
    place.source = sourced.Source();
    // An element's name stands just after the "<" that begins it.
    place.line = n->name_size() > 0 ? sourced.LineOf(n->name()) : sourced.LineOf(n->value());
    return place;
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
