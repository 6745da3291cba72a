#ifndef KYRX_XMLDOC_H
#define KYRX_XMLDOC_H

#include "kyrx/XmlBase.h"
#include "kyrx/XmlParseError.h"

#include <boost/filesystem/path.hpp>
#include <boost/shared_ptr.hpp>

#include <string>

namespace kyrx {
namespace xml {

/// A parsed XML document, and itself an element cursor that starts on the
/// document node (the root element is its first child). Copies share the
/// document; it is freed with the last Doc that shares it. Every name,
/// value and the parsed text live in the document's own memory.
class Doc : public Base<rapidxml::xml_node<char>> {
public:
    typedef Base<rapidxml::xml_node<char>> NodeCursor;
    typedef Base<rapidxml::xml_attribute<char>> AttributeCursor;

    /// A new empty document.
    Doc();
    Doc(const Doc& other) = default;
    Doc& operator=(const Doc& other) = default;
    ~Doc();

    /// Gives this Doc a new empty document of its own (copies keep the old
    /// one) and puts the cursor on its document node.
    void Initialize();

    /// Parses a copy of the text (up to its first zero) into a new document;
    /// closing tags must match their opening tags, CR LF reads as LF.
    /// Malformed text throws ParseError (a rapidxml::parse_error) with the
    /// line of the fault; the Doc then holds a new document that must not
    /// be read, and its cursor is invalid. The source names the text for
    /// PlaceOf.
    void Parse(const std::string& text, const std::string& source = std::string());

    /// Reads the file and parses it like Parse. A file that cannot be
    /// opened throws std::runtime_error "cannot open file " + name, followed
    /// by ": " and the reason (the system's, or why the name is no regular
    /// file: a folder, a named pipe, a device, or one larger than a file
    /// read whole may be: RegularFile), and leaves the cursor invalid.
    /// Reading stops where the text Parse would take ends (at a zero byte),
    /// and after the first block of a file whose first character is not the
    /// "<" of markup: the parse of what was read then fails as that of the
    /// whole would.
    void ParseFile(const boost::filesystem::path& path);

    /// Where a node of a parsed document stands, for messages: the source
    /// the text was parsed from (the file ParseFile read, as it was named,
    /// or the name Parse was given) and the line its markup begins on,
    /// counted as ParseError counts them. Line 0 for a node that stands on
    /// no parsed text (one made by AllocateNode, an invalid cursor).
    struct Place {
        std::string source;
        std::size_t line = 0;
    };
    static Place PlaceOf(const NodeCursor& node);

    /// A detached element in this document's memory.
    NodeCursor AllocateNode(const std::string& name, const std::string& value = std::string());
    /// A detached attribute in this document's memory.
    AttributeCursor AllocateAttribute(const std::string& name, const std::string& value = std::string());

private:
    boost::shared_ptr<rapidxml::xml_document<char>> document_;
};

} // namespace xml
} // namespace kyrx

#endif
