/*
 * Exercises the XML layer: parsing text or files into a Doc, walking it with Node and Attribute
 * cursors, and converting attribute texts to numbers, flags and colours. Most tests parse a small
 * KY document, reach an attribute through AttributeOf and compare what the typed readers give. A
 * second group feeds broken, very deep or oddly built markup and checks which error comes out. The
 * remaining ones cover source lines, shared ownership between copies, and nodes allocated by hand.
 * A cursor that finds nothing is empty and tests false, which ends the walking loops.
 */
#include "kyrx/ExtractionException.h"
#include "kyrx/IsTrue.h"
#include "kyrx/XmlBase.h"
#include "kyrx/XmlDoc.h"
#include "kyrx/math/Color.h"

#include "kyrx/testsupport/ReportLog.h"
#include "kyrx/testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>
#include <boost/lexical_cast.hpp>

#include <locale>
#include <utility>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

using kyrx::xml::Doc;
typedef kyrx::xml::Base<rapidxml::xml_node<char>> Node;
typedef kyrx::xml::Base<rapidxml::xml_attribute<char>> Attribute;

// A number format with a decimal comma. Installed as the global locale, it shows up a reader that
// follows the locale, since such a reader would stop at the point in "2.5".
struct CommaPunct : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

// Looks only at the first element of that name directly below KY. A missing element or attribute
// gives an empty cursor, as calls on an empty cursor are allowed and stay empty.
Attribute AttributeOf(const Doc& doc, const std::string& element, const std::string& name)
{
    return doc.GetFirstNode("KY").GetFirstNode(element).GetFirstAttribute(name);
}

} // namespace

TEST(IsTrue, TruthWords)
{
    // Case and surrounding white space do not count, so "\tTRUE\r\n" is taken as true.
    const char* yes[] = {"true", " Yes ", "ON", "t", "1", "Y", "\tTRUE\r\n"};
    // The whole trimmed text must be a truth word: "10" begins with a true "1" and "tr ue" has a
    // blank inside, and both are false.
    const char* no[] = {"", "false", "yes please", "10", "no", "0", "2", "  ", "tr ue"};
    for (const char* text : yes)
        EXPECT_TRUE(kyrx::IsTrue(text)) << '"' << text << '"';
    for (const char* text : no)
        EXPECT_FALSE(kyrx::IsTrue(text)) << '"' << text << '"';
}

TEST(XmlDoc, ParseAndWalkNodesInDocumentOrder)
{
    Doc doc;
    doc.Parse("<KY>first<a/>second<b x=\"1\"/><a>third</a></KY>");
    EXPECT_TRUE(doc);
    EXPECT_EQ(doc.Name(), ""); // the document node
    // Element names are matched with their case.
    EXPECT_FALSE(doc.GetFirstNode("ky"));
    Node root = doc.GetFirstNode("KY");
    ASSERT_TRUE(root);
    EXPECT_EQ(root.Name(), "KY");
    EXPECT_EQ(root.Value(), "first");

    std::vector<std::string> seen;
    // The unnamed walk also meets the text runs, which are nodes with an empty name: "first"
    // appears as "=first". The loop ends when the increment runs past the last sibling and empties
    // the cursor.
    for (Node child = root.GetFirstNode(); child; ++child)
        seen.push_back(child.Name() + "=" + child.Value());
    const std::vector<std::string> expected = {"=first", "a=", "=second", "b=", "a=third"};
    EXPECT_EQ(seen, expected);

    Node a = root.GetFirstNode("a");
    // From the first a, the next sibling named a skips the text and b; from b, the next sibling of
    // any name is that same element, so both pointers agree.
    EXPECT_EQ(a.GetNextPtr("a"), root.GetFirstNode("b").GetNextPtr());
    // Next moves the cursor itself, while GetNextPtr above left it in place. A failed Next empties
    // the cursor, so the old position is lost.
    a.Next("a");
    EXPECT_EQ(a.Value(), "third");
    EXPECT_FALSE(a.Next("a"));
    EXPECT_EQ(a.GetPtr(), nullptr);

    Node cursor = doc;
    // FirstNode steps down in place and can be chained, unlike GetFirstNode, which returns another
    // cursor. Two steps take this cursor from the document to KY and then to b.
    cursor.FirstNode("KY").FirstNode("b");
    EXPECT_EQ(cursor.Name(), "b");
    // The temporary copy takes the move.
    EXPECT_FALSE(Node(doc).Next()); // the document node has no siblings
}

// An element's text content, as hand-written files hold it: CDATA sections
// (the usual way to write text with < and &), text split by a comment,
// references; the value stays the first run of text.
TEST(XmlDoc, TextContentJoinsCharacterDataAndCdata)
{
    struct {
        const char* element;
        const char* text;
        const char* value;
    } cases[] = {
        {"<e>plain</e>", "plain", "plain"},
        {"<e><![CDATA[depth < 5 & rising]]></e>", "depth < 5 & rising", ""},
        {"<e>a <![CDATA[<b>]]> c</e>", "a <b> c", "a "},
        {"<e>Harbour<!-- the old name --> North</e>", "Harbour North", "Harbour"},
        {"<e><!-- note -->after</e>", "after", "after"},
        {"<e>x &amp; y &#233;<child>inner</child>z</e>", "x & y \xC3\xA9z", "x & y \xC3\xA9"},
        {"<e/>", "", ""},
        {"<e><![CDATA[]]></e>", "", ""},
    };
    // Text joins all character data and CDATA directly inside the element, while Value gives only
    // the leading run. For "a ", the CDATA "<b>" and " c", Text is "a <b> c" and Value is "a ". A
    // child's own text, such as "inner", is left out of both.
    for (const auto& c : cases) {
        Doc doc;
        doc.Parse(c.element);
        Node e = doc.GetFirstNode("e");
        ASSERT_TRUE(e) << c.element;
        EXPECT_EQ(e.Text(), c.text) << c.element;
        EXPECT_EQ(e.Value(), c.value) << c.element;
    }
    EXPECT_EQ(Node().Text(), "");
}

TEST(XmlDoc, AttributesByNameAndInOrder)
{
    Doc doc;
    doc.Parse("<KY><o a=\"1\" b=\"x &amp; &lt;y&gt; &#65;\" a=\"2\" A=\"3\"/></KY>");
    Node o = doc.GetFirstNode("KY").GetFirstNode("o");

    std::vector<std::string> names;
    for (Attribute at = o.GetFirstAttribute(); at; ++at)
        names.push_back(at.Name());
    // A repeated name is kept, not merged or refused, and each attribute stays in its written
    // place.
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "a", "A"}));

    EXPECT_EQ(o.GetFirstAttribute("b").Value(), "x & <y> A");
    // A lookup by name finds the first of the duplicates; Next with the same name then moves to
    // the second. The later "A" is no match, because attribute names keep their case too.
    Attribute a = o.GetFirstAttribute("a");
    EXPECT_EQ(a.Value(), "1");
    EXPECT_EQ(a.Next("a").Value(), "2");
    EXPECT_FALSE(a.Next("a"));
    EXPECT_EQ(o.GetFirstAttribute("A").Value(), "3");
    EXPECT_FALSE(o.GetFirstAttribute("c"));
}

TEST(XmlDoc, NumbersConvertWholeTextInTheCLocale)
{
    Doc doc;
    doc.Parse("<KY><o d=\"2.5\" t=\"2.5 \" l=\" 2.5\" e=\"\" x=\"1e3\" i=\"42\" n=\"-7\" w=\"abc\" "
              "h=\"0x10\" q=\"0.5 0.5 0.5 0.5\"/></KY>");
    EXPECT_EQ(AttributeOf(doc, "o", "d").Value<double>(), 2.5);
    EXPECT_EQ(AttributeOf(doc, "o", "d").Value<float>(), 2.5f);
    EXPECT_EQ(AttributeOf(doc, "o", "x").Value<double>(), 1000.0);
    EXPECT_EQ(AttributeOf(doc, "o", "i").Value<int>(), 42);
    EXPECT_EQ(AttributeOf(doc, "o", "n").Value<int>(), -7);
    // The text must be used up by the conversion: an int reader would take the 2 of "2.5" and
    // leave ".5", so it throws instead of cutting the value short.
    EXPECT_THROW(AttributeOf(doc, "o", "d").Value<int>(), boost::bad_lexical_cast);
    // Trailing blank, leading blank, empty text, a word and a hexadecimal form: no blanks are
    // trimmed for a single number, unlike for flags and number lists.
    for (const char* name : {"t", "l", "e", "w", "h"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(AttributeOf(doc, "o", name).Value<double>(), boost::bad_lexical_cast);
        EXPECT_THROW(AttributeOf(doc, "o", name).Value<int>(), boost::bad_lexical_cast);
    }

    // The new locale owns the facet and deletes it, so no delete is needed here. The global locale
    // belongs to the whole process, which is why the previous one is kept and put back below.
    std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
    double d = 0.0;
    double triple[3] = {0.0, 0.0, 0.0};
    EXPECT_NO_THROW(d = AttributeOf(doc, "o", "d").Value<double>());
    kyrx::Color colour;
    // The text "2.5 " fails as a single double above but is fine here: the list reader takes 2.5,
    // finds no second number and stops without an exception.
    AttributeOf(doc, "o", "t").GetValue<double[3]>(triple, 3);
    EXPECT_NO_THROW(AttributeOf(doc, "o", "q").GetValue<kyrx::Color>(colour));
    std::locale::global(previous);
    EXPECT_EQ(d, 2.5);
    EXPECT_EQ(triple[0], 2.5);
    EXPECT_EQ(colour[3], 0.5f);
}

TEST(XmlDoc, NumberTriplesStopSilently)
{
    Doc doc;
    doc.Parse("<KY><o two=\"1 2\" three=\" 1\t2\n3 4 \" bad=\"1 x 3\" none=\"\"/></KY>");
    struct Case {
        const char* name;
        unsigned n;
        double expected[3];
    };
    // No input contains this number, so an array element that still holds it was not written.
    const double unset = -99.0;
    const Case cases[] = {
        {"two", 3, {1, 2, unset}},
        {"three", 3, {1, 2, 3}},
        {"three", 2, {1, 2, unset}},
        {"three", 7, {1, 2, 3}}, // never past the array
        {"bad", 3, {1, unset, unset}},
        {"none", 3, {unset, unset, unset}},
    };
    // The count asked for is an upper bound, cut to the array's length. With three=" 1\t2\n3 4 ",
    // a count of 2 writes 1 and 2, and a count of 7 writes 1, 2 and 3 but never the 4. For "1 x 3"
    // reading stops at the x, so the 3 after it is not reached.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.n));
        double d[3] = {unset, unset, unset};
        float f[3] = {float(unset), float(unset), float(unset)};
        EXPECT_NO_THROW(AttributeOf(doc, "o", c.name).GetValue<double[3]>(d, c.n));
        // The target type is deduced from the array here, while the call above names it; both
        // forms must fill the same elements.
        EXPECT_NO_THROW(AttributeOf(doc, "o", c.name).GetValue(f, c.n));
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(d[i], c.expected[i]) << i;
            EXPECT_EQ(f[i], float(c.expected[i])) << i;
        }
    }
}

TEST(XmlDoc, MalformedTextThrowsTheParserError)
{
    const char* texts[] = {
        "<KY><a></b></KY>", // closing tag does not match
        "<KY><a>",
        "<KY a=\"1></KY>",
        "<KY></KY></KY>",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        Doc doc;
        EXPECT_THROW(doc.Parse(text), rapidxml::parse_error);
        // A failed parse leaves the document empty instead of holding the part read before the
        // error.
        EXPECT_FALSE(doc);
    }
    Doc doc;
    EXPECT_THROW(doc.Parse("<KY><a></b></KY>"), rapidxml::parse_error);
    doc.Parse("<KY/>"); // usable again
    EXPECT_TRUE(doc.GetFirstNode("KY"));
}

TEST(XmlDoc, DeepNestingIsRefusedNotOverflowed)
{
    // Each level hides markup that must not count: a "/>" inside a quoted value, a tag in a
    // comment and a tag in CDATA. The e closes itself, so it adds no lasting depth. If b and c
    // were counted as opened, 1500 levels would come to 4500 and be refused.
    auto nested = [](int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += "<a x='/>'><!-- <b> --><![CDATA[<c>]]><e/>";
        for (int i = 0; i < depth; ++i)
            text += "</a>";
        return text;
    };
    Doc doc;
    doc.Parse(nested(1500));
    int depth = 0;
    // Asking for the name a skips the CDATA and e beside it, so each step goes down exactly one
    // level.
    for (Node n = doc.GetFirstNode("a"); n; n = n.GetFirstNode("a"))
        ++depth;
    EXPECT_EQ(depth, 1500);
    try {
        // The parser calls itself for nested elements, so without a limit this depth could use up
        // the stack. The refusal has to arrive as an ordinary parse error.
        doc.Parse(nested(300000));
        FAIL() << "no error";
    } catch (const rapidxml::parse_error& e) {
        EXPECT_STREQ(e.what(), "elements nested deeper than 2000 levels");
    }
}

// Constructs the parser passes over in its own way must not hide elements
// from the nesting limit: each case opens 100000 elements behind one.
TEST(XmlDoc, NestingLimitSeesElementsBehindEveryConstruct)
{
    // None of these elements is closed, so the text would be an error even without a limit. That
    // is why the loop below compares the message and not just the exception type.
    const std::string deep = [] {
        std::string text;
        for (int i = 0; i < 100000; ++i)
            text += "<a>";
        return text;
    }();
    const char* hiders[] = {
        "<r><!x[>",       // a declaration of no known kind ends at the first '>'
        "<r><![x>",       // '[' that does not start CDATA
        "<r><!DOCTYPE[>", // DOCTYPE without the blank after it
        "<r><!-x[>",      // one dash is no comment
        "<!x[>",          // before the root element
        "<r><a'>",        // quotes inside element names are name characters
        "<r><a\">",
    };
    for (const char* hider : hiders) {
        Doc doc;
        try {
            doc.Parse(hider + deep);
            // A non-fatal failure is recorded here so that the remaining constructs are still
            // tried.
            ADD_FAILURE() << hider << ": no error";
        } catch (const rapidxml::parse_error& e) {
            EXPECT_STREQ(e.what(), "elements nested deeper than 2000 levels") << hider;
        }
    }
}

// The limit counts exactly what the parser descends into: 2000 levels are
// read, 2001 are not, and markup inside a document type's internal subset
// or a comment is no element at all.
TEST(XmlDoc, NestingLimitCountsWhatTheParserDescends)
{
    // The prefix stands before the first element, so it adds text but no depth of its own.
    auto nested = [](const std::string& prefix, int depth) {
        std::string text = prefix;
        for (int i = 0; i < depth; ++i)
            text += "<a>";
        for (int i = 0; i < depth; ++i)
            text += "</a>";
        return text;
    };
    std::string subset = "<!DOCTYPE a [";
    std::string comment = "<!--";
    // Both prefixes carry 5000 pieces of markup, well over the limit of 2000. Counting them as
    // levels would refuse the documents with 2000 real levels below.
    for (int i = 0; i < 5000; ++i) {
        subset += "<!ELEMENT a ANY>";
        comment += "<b>";
    }
    subset += "]>";
    comment += "-->";
    Doc doc;
    EXPECT_NO_THROW(doc.Parse(nested("", 2000)));
    EXPECT_NO_THROW(doc.Parse(nested(subset, 2000)));
    EXPECT_NO_THROW(doc.Parse(nested(comment, 2000)));
    EXPECT_THROW(doc.Parse(nested("", 2001)), rapidxml::parse_error);
    EXPECT_THROW(doc.Parse(nested(subset, 2001)), rapidxml::parse_error);
}

TEST(XmlDoc, ParseFileReadsLikeText)
{
    kyrx::test::TempFolder dir("kyrx-xml");
    // The zero byte ends the text for the parser, so the broken "<junk" behind it causes no error.
    // The length is taken with sizeof, less the literal's own final zero, because a plain C string
    // conversion would stop at the first zero and never write the rest.
    const char bytes[] = "<KY>\r\n<o v=\"1\r\n2\">a\r\nb\rc</o>\r\n</KY>\r\n\0<junk";
    boost::filesystem::path file = dir.write("scene.xml", std::string(bytes, sizeof bytes - 1));
    Doc doc;
    doc.ParseFile(file);
    Node o = doc.GetFirstNode("KY").GetFirstNode("o");
    // CR LF and a lone CR both become a single LF, in text as well as in attribute values.
    EXPECT_EQ(o.Value(), "a\nb\nc");
    EXPECT_EQ(o.GetFirstAttribute("v").Value(), "1\n2");

    // A name of something that is no regular file is refused with what it
    // is; a named pipe is not waited on.
    const boost::filesystem::path pipe = dir.path() / "pipe.xml";
    // No process opens the pipe for writing, so a plain blocking open for reading would hang the
    // test here.
    ASSERT_EQ(0, ::mkfifo(pipe.c_str(), 0600));
    const std::vector<std::pair<boost::filesystem::path, std::string>> bad = {
        {dir.path() / "missing.xml", ": No such file or directory"},
        {dir.path(), ": a folder, not a regular file"},
        {pipe, ": a named pipe, not a regular file"},
    };
    for (const auto& b : bad) {
        Doc reused;
        // The document holds a tree first, so the check after the failed ParseFile shows that the
        // old content is dropped, not kept.
        reused.Parse("<KY/>");
        try {
            reused.ParseFile(b.first);
            FAIL() << "no error for " << b.first;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "cannot open file " + b.first.native() + b.second);
        }
        EXPECT_FALSE(reused);
    }
    EXPECT_THROW(doc.ParseFile(dir.write("bad.xml", "<KY><a></KY>")), rapidxml::parse_error);
}

// A node tells the file or the name its text came from and its line, CR LF
// and a lone CR each ending one; what the parser writes into its copy of
// the text (the end of a name, a translated reference) moves no line.
TEST(XmlDoc, NodesTellTheirSourceAndLine)
{
    kyrx::test::TempFolder dir("kyrx-xml");
    std::string text = "<KY>\r\n<a v=\"&amp;\n&lt;\">x &amp;\ny</a>\r<b\n/>";
    for (int i = 0; i < 300; ++i) text += "\n<c/>";
    text += "\n<d\r\nw='1'/></KY>";
    const boost::filesystem::path file = dir.write("scene.xml", text);
    Doc doc;
    doc.ParseFile(file);
    Node root = doc.GetFirstNode("KY");
    const auto line = [](const Node& n) { return Doc::PlaceOf(n).line; };
    EXPECT_EQ(Doc::PlaceOf(root).source, file.native());
    EXPECT_EQ(line(root), 1u);
    EXPECT_EQ(line(root.GetFirstNode("a")), 2u);
    EXPECT_EQ(line(root.GetFirstNode("b")), 5u);
    EXPECT_EQ(line(root.GetFirstNode("c")), 7u);
    EXPECT_EQ(line(root.GetFirstNode("d")), 307u);

    Doc named;
    named.Parse("\n\n<KY/>", "the attribute");
    EXPECT_EQ(Doc::PlaceOf(named.GetFirstNode("KY")).source, "the attribute");
    EXPECT_EQ(line(named.GetFirstNode("KY")), 3u);
    // A node of no parsed text stands on no line.
    Node made = named.AllocateNode("made");
    named.GetFirstNode("KY").GetPtr()->append_node(made.GetPtr());
    EXPECT_EQ(line(named.GetFirstNode("KY").GetFirstNode("made")), 0u);
    EXPECT_EQ(line(Node()), 0u);
}

TEST(XmlDoc, CopiesShareTheDocument)
{
    // Held by pointer so that the first document can be destroyed while its copy is still in use.
    std::unique_ptr<Doc> first(new Doc);
    first->Parse(std::string("<KY><o v=\"kept\"/></KY>"));
    Doc copy(*first);
    Attribute v = AttributeOf(copy, "o", "v");
    Node fromFirst = first->GetFirstNode("KY");
    first.reset();
    EXPECT_EQ(v.Value(), "kept");
    EXPECT_EQ(fromFirst.Name(), "KY");

    Doc other(copy);
    // Parse replaces only this object's reference to the shared document, so cursors and copies
    // made before keep reading the old text.
    other.Parse("<Other/>"); // a new document of its own; the copy keeps the old one
    EXPECT_TRUE(other.GetFirstNode("Other"));
    EXPECT_FALSE(copy.GetFirstNode("Other"));
    EXPECT_EQ(v.Value(), "kept");
    other.Initialize();
    EXPECT_FALSE(other.GetFirstNode());
}

TEST(XmlDoc, AllocatedNodesAndAttributesOwnTheirTexts)
{
    Doc doc;
    doc.Parse("<KY/>");
    Node node;
    Attribute attribute;
    {
        // The strings change and then go out of scope before the checks. Overwriting "child" with
        // five '#' keeps its length, so a node that only pointed at the caller's buffer could show
        // "#####".
        std::string name = "child", value = "text", attrName = "size", attrValue = "1 2 3";
        node = doc.AllocateNode(name, value);
        attribute = doc.AllocateAttribute(attrName, attrValue);
        name.assign(5, '#');
        attrValue.assign(5, '#');
    }
    EXPECT_EQ(node.Name(), "child");
    EXPECT_EQ(node.Value(), "text");
    // The raw name is read as a C string, so the stored copy has to end with a zero.
    EXPECT_STREQ(node.GetPtr()->name(), "child");
    // In rapidxml sibling links mean something only below a parent, so the cursor must check for
    // one first. The copies take the move and leave node and attribute in place for the steps
    // below.
    EXPECT_FALSE(Node(node).Next());           // detached: no siblings
    EXPECT_FALSE(Attribute(attribute).Next()); // detached: no siblings
    EXPECT_EQ(doc.AllocateNode("empty").Value(), "");

    // Allocation attaches nothing. The attribute is hung on the node and the node on KY before a
    // lookup from the document can find them.
    node.GetPtr()->append_attribute(attribute.GetPtr());
    doc.GetFirstNode("KY").GetPtr()->append_node(node.GetPtr());
    Attribute found = doc.GetFirstNode("KY").GetFirstNode("child").GetFirstAttribute("size");
    double d[3] = {0, 0, 0};
    found.GetValue(d, 3);
    EXPECT_EQ(d[2], 3.0);
}

TEST(XmlDoc, InvalidCursorsAreHarmless)
{
    Node node;
    Attribute attribute;
    EXPECT_FALSE(node);
    EXPECT_EQ(node.Name(), "");
    EXPECT_EQ(node.Value(), "");
    EXPECT_FALSE(node.GetFirstNode());
    EXPECT_FALSE(node.GetFirstAttribute());
    EXPECT_FALSE(++node);
    EXPECT_FALSE(attribute);
    EXPECT_FALSE(attribute.IsTrue());
    EXPECT_FALSE(++attribute);
    // An empty cursor converts like an empty text: a single value throws, while the list form
    // below writes nothing and leaves the fives standing.
    EXPECT_THROW(attribute.Value<double>(), boost::bad_lexical_cast);
    double d[3] = {5, 5, 5};
    attribute.GetValue(d, 3);
    EXPECT_EQ(d[0], 5.0);
}

TEST(XmlDoc, FlagsFromAttributes)
{
    Doc doc;
    doc.Parse("<KY><o f=\" Yes \" g=\"no\"/></KY>");
    EXPECT_TRUE(AttributeOf(doc, "o", "f").IsTrue());
    EXPECT_FALSE(AttributeOf(doc, "o", "g").IsTrue());
}

TEST(XmlDoc, FlagsReadOnlyTruthWords)
{
    // The words IsTrue takes give true, their opposites and the empty text
    // false; any other word false as well, with a warning.
    struct Case {
        const char* text;
        // True when no warning is expected.
        bool quiet;
        bool value;
    };
    const Case cases[] = {{"true", true, true}, {" Yes ", true, true}, {"ON", true, true}, {"t", true, true},
                          {"1", true, true}, {"y", true, true}, {"false", true, false}, {"NO", true, false},
                          {" off", true, false}, {"0", true, false}, {"F", true, false}, {"n", true, false},
                          {"", true, false}, {"  ", true, false}, {"maybe", false, false}, {"2", false, false},
                          {"10", false, false}, {"yes please", false, false}, {"-1", false, false}};
    for (const Case& c : cases) {
        Doc doc;
        doc.Parse(std::string("<KY><o f=\"") + c.text + "\"/></KY>");
        // A fresh log for each case, so the comparison sees the lines of that case alone.
        kyrx::test::ReportLog log;
        // Starts as true, so every expected false must have been written by GetFlag.
        bool value = true;
        // The result says that the attribute exists, not that its word was understood: "maybe"
        // also returns true, with the value set to false.
        EXPECT_TRUE(AttributeOf(doc, "o", "f").GetFlag(value)) << '"' << c.text << '"';
        EXPECT_EQ(c.value, value) << '"' << c.text << '"';
        EXPECT_EQ(c.value, kyrx::IsTrue(c.text)) << '"' << c.text << '"';
        if (c.quiet)
            EXPECT_EQ("", log.errors()) << '"' << c.text << '"';
        else
            EXPECT_EQ("Attribute f=\"" + std::string(c.text) + "\" is neither true nor false; it is read as false\n",
                      log.errors());
    }
    bool value = false;
    // With no attribute there is nothing to read, and the result is false.
    EXPECT_FALSE(Attribute().GetFlag(value));
}

TEST(XmlDoc, ColoursFromAttributes)
{
    Doc doc;
    doc.Parse("<KY><o c=\"1 0 0\" full=\" 0.25\t0.5 0.75 0.5 \" e=\"\" bad=\"1 x\"/></KY>");
    struct Case {
        const char* name;
        // For a failure, the number of components read before it, as the exception reports it.
        int count; // -1: no exception
        const char* message;
        kyrx::Color expected; // after reading into (0.1, 0.2, 0.3, 0.4)
    };
    const Case cases[] = {
        {"full", -1, "", kyrx::Color(0.25f, 0.5f, 0.75f, 0.5f)},
        {"c", 3, "Incomplete vector extraction", kyrx::Color(1, 0, 0, 0.4f)},
        {"bad", 1, "Incomplete vector extraction", kyrx::Color(1, 0.2f, 0.3f, 0.4f)},
        {"e", 0, "Extraction exception.", kyrx::Color(0.1f, 0.2f, 0.3f, 0.4f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Four different start values show which components were left alone. Those read before a
        // failure stay written: "1 x" changes only red and leaves 0.2, 0.3 and 0.4.
        kyrx::Color colour(0.1f, 0.2f, 0.3f, 0.4f);
        if (c.count < 0) {
            EXPECT_NO_THROW(AttributeOf(doc, "o", c.name).GetValue<kyrx::Color>(colour));
        } else {
            try {
                AttributeOf(doc, "o", c.name).GetValue<kyrx::Color>(colour);
                ADD_FAILURE() << "no exception";
            } catch (const kyrx::ExtractionException& e) {
                EXPECT_EQ(e.getCount(), c.count);
                EXPECT_STREQ(e.what(), c.message);
            }
        }
        for (unsigned i = 0; i < 4; ++i)
            EXPECT_EQ(colour[i], c.expected[i]) << i;
    }

    // The counted form reads silently: an RGB triple keeps the alpha.
    kyrx::Color colour(0.1f, 0.2f, 0.3f, 0.4f);
    AttributeOf(doc, "o", "c").GetValue<kyrx::Color>(colour, 3);
    EXPECT_EQ(colour[0], 1.0f);
    EXPECT_EQ(colour[1], 0.0f);
    EXPECT_EQ(colour[2], 0.0f);
    EXPECT_EQ(colour[3], 0.4f);
    AttributeOf(doc, "o", "c").GetValue(colour, 9); // at most four, stops at the missing alpha
    EXPECT_EQ(colour[3], 0.4f);
    // Reading stops at the x after one number, so green keeps the 0 from the earlier reads.
    AttributeOf(doc, "o", "bad").GetValue(colour, 4);
    EXPECT_EQ(colour[0], 1.0f);
    EXPECT_EQ(colour[1], 0.0f);
}
