/*
 * Checks how attribute texts of a single XML element become C++ values through X3DNode::LoadItem,
 * X3DNode::LoadArray and the bounding box fields of X3DBoundedObject. Each test builds an Element
 * from attribute text, passes its node to a reader, and compares the value or the exception that
 * comes out. The three readers differ in strictness: LoadItem ignores text after a complete value
 * and throws on a short vector, LoadArray drops an incomplete last item, and the bounding box
 * rejects even a trailing space.
 */
#include "kyrx/x3d/X3DBoundedObject.h"
#include "kyrx/x3d/X3DNode.h"

#include "kyrx/math/Scale.h"
#include "kyrx/math/Translation.h"

#include "kyrx/XmlDoc.h"

#include <gtest/gtest.h>

#include <boost/lexical_cast.hpp>

namespace {

using kyrx::Vector;
using kyrx::X3DNode;
typedef Vector<float, 4> V4;
typedef Vector<float, 3> V3;
typedef Vector<double, 3> D3;
typedef Vector<float, 2> V2;

/// One element with one attribute, kept alive with its document.
struct Element {
    // The attribute text is pasted unchanged into the element, so callers write their own quotes
    // and XML escapes.
    explicit Element(std::string const& attributes)
    {
        doc.Parse("<Node " + attributes + "/>");
        node = doc.GetFirstNode();
    }
    kyrx::xml::Doc doc;
    X3DNode::Element node;
};

TEST(X3DField, SingleValuesReadWhenPresentAndKeepTheirValueWhenAbsent)
{
    // Separate attributes cover a vector, plain numbers, a surplus fourth number, a trailing comma
    // and an empty text.
    Element const e("rotation='0 1 0 1.5708' f='2.5' i='-7' four='1 2 3 4' g='0.5,' empty=''");
    Vector<float, 4> r;
    ASSERT_TRUE(X3DNode::LoadItem(e.node, "rotation", r));
    EXPECT_EQ(r, V4(0, 1, 0, 1.5708f));

    // The start value 9 appears in no attribute, so finding it again after the failed lookup shows
    // that the reader left the variable alone.
    float f = 9;
    EXPECT_FALSE(X3DNode::LoadItem(e.node, "missing", f));
    EXPECT_EQ(f, 9.0f);
    EXPECT_FALSE(X3DNode::LoadItem(e.node, "F", f)); // names are case-sensitive
    EXPECT_TRUE(X3DNode::LoadItem(e.node, "f", f));
    EXPECT_EQ(f, 2.5f);
    EXPECT_TRUE(X3DNode::LoadItem(e.node, "g", f));
    EXPECT_EQ(f, 0.5f);
    // The result reports that the attribute is present, not that a number was read: an empty text
    // still gives true.
    EXPECT_TRUE(X3DNode::LoadItem(e.node, "empty", f));

    int i = 0;
    EXPECT_TRUE(X3DNode::LoadItem(e.node, "i", i));
    EXPECT_EQ(i, -7);

    Vector<float, 3> three;
    EXPECT_TRUE(X3DNode::LoadItem(e.node, "four", three)); // text after the value is ignored
    EXPECT_EQ(three, V3(1, 2, 3));

    Vector<double, 3> geo;
    Element const g("geoCoords='43.5 -70.25 12'");
    X3DNode::LoadItem(g.node, "geoCoords", geo);
    EXPECT_EQ(geo, D3(43.5, -70.25, 12));

    kyrx::Translation<float> t;
    kyrx::Scale<float> s;
    Element const ts("translation='1 -2 3.5' scale='2 2 0.5'");
    X3DNode::LoadItem(ts.node, "translation", t);
    X3DNode::LoadItem(ts.node, "scale", s);
    EXPECT_EQ(t, kyrx::Translation<float>(V3(1, -2, 3.5f)));
    EXPECT_EQ(s, kyrx::Scale<float>(V3(2, 2, 0.5f)));
}

// The messages name the element and the attribute with its text.
TEST(X3DField, ShortOrMalformedVectorsThrowTheExtractionMessages)
{
    struct Case {
        char const* text;
        char const* message;
    };
    // A text that yields some numbers but too few is "Incomplete", while one that yields none is
    // an "Extraction exception."; '1,2,3' belongs to the first kind because reading stops at the
    // comma after 1.
    Case const cases[] = {
        {"translation='1 2'", "Node translation=\"1 2\": Incomplete vector extraction"},
        {"translation='a b c'", "Node translation=\"a b c\": Extraction exception."},
        // Commas do not separate single values.
        {"translation='1,2,3'", "Node translation=\"1,2,3\": Incomplete vector extraction"},
    };
    for (Case const& c : cases) {
        Element const e(c.text);
        kyrx::Translation<float> t;
        try {
            X3DNode::LoadItem(e.node, "translation", t);
            // Reached when LoadItem returns without throwing, which would otherwise let the case
            // pass unnoticed.
            ADD_FAILURE() << c.text;
        } catch (kyrx::ExtractionException const& error) {
            EXPECT_STREQ(error.what(), c.message) << c.text;
        }
    }
}

TEST(X3DField, BooleansUseTheTruthTest)
{
    struct Case {
        char const* text;
        bool value;
    };
    Case const cases[] = {{"FALSE", false}, {"no", false}, {"0", false}, {"", false}, {"TRUE", true}, {" yes ", true}, {"On", true}, {"t", true}};
    for (Case const& c : cases) {
        Element const e(std::string("enabled='") + c.text + "'");
        // Starting from the opposite of the expected value makes a reader that writes nothing fail
        // the comparison.
        bool value = !c.value;
        EXPECT_TRUE(X3DNode::LoadItem(e.node, "enabled", value));
        EXPECT_EQ(value, c.value) << "'" << c.text << "'";
    }
}

TEST(X3DField, ArraysTakeWhiteSpaceAndCommasAlikeAndAppend)
{
    struct Case {
        char const* text;
        std::size_t count;
    };
    // Points (3-vectors).
    Case const points[] = {
        {"1 2 3 4 5 6 7 8", 2}, // the incomplete third point is dropped
        {"1 2 3, 4 5 6,", 2},   // a trailing comma adds nothing
        {"1 2 3,, 4 5 6", 2},   // nor does an empty part
        {"1,2,3,4,5,6", 2},     // commas between every number
        {"1 2 3 x 4 5 6", 1},   // a non-number ends the list
        {"", 0},
    };
    // Points are counted in whole groups of three: eight numbers give two points with two numbers
    // left over, and those raise no exception here, unlike in LoadItem.
    for (Case const& c : points) {
        Element const e(std::string("point='") + c.text + "'");
        std::vector<V3> values;
        X3DNode::LoadArray(e.node, "point", values);
        EXPECT_EQ(values.size(), c.count) << c.text;
    }

    Element const e("coordIndex='0 1 2 -1, 2 3 0 -1' tex='0 0.5, 1 1'");
    std::vector<int> indices;
    X3DNode::LoadArray(e.node, "coordIndex", indices);
    EXPECT_EQ(indices, (std::vector<int>{0, 1, 2, -1, 2, 3, 0, -1}));
    X3DNode::LoadArray(e.node, "coordIndex", indices);
    EXPECT_EQ(indices.size(), 16u); // readers append
    X3DNode::LoadArray(e.node, "absent", indices);
    EXPECT_EQ(indices.size(), 16u);

    std::vector<Vector<float, 2>> st;
    X3DNode::LoadArray(e.node, "tex", st);
    // This has to stop the test on a wrong size, since st[1] is read next.
    ASSERT_EQ(st.size(), 2u);
    EXPECT_EQ(st[1], (V2(1, 1)));
}

TEST(X3DField, StringListsTakeQuotedTextsOrTheWholeText)
{
    struct Case {
        char const* attribute;
        std::vector<std::string> strings;
    };
    // Text without quotes becomes one string, spaces included. An unclosed quote yields nothing. A
    // backslash does not escape a quote, so "a\" b" ends at its second quote and gives a\, and the
    // last quote opens a string that never closes. An empty text gives one empty string, where a
    // list of points gives none.
    Case const cases[] = {
        {"url='a.png b.png'", {"a.png b.png"}},
        {"url='\"a.png\" \"b.png\"'", {"a.png", "b.png"}},
        {"url='\"a.png\",\"b.png\"'", {"a.png", "b.png"}},
        {"url='&quot;UTM&quot; &quot;Z19&quot;'", {"UTM", "Z19"}},
        {"url='\"a.png'", {}},
        {"url='\"a\\\" b\"'", {
                                  "a\\",
                              }},
        {"url=''", {""}},
    };
    for (Case const& c : cases) {
        Element const e(c.attribute);
        std::vector<std::string> strings;
        X3DNode::LoadArray(e.node, "url", strings);
        EXPECT_EQ(strings, c.strings) << c.attribute;
    }
}

TEST(X3DField, BoundingBoxesNeedExactlyThreeNumbers)
{
    // The using-declarations make the two members public, so the test can read them directly.
    struct Box : kyrx::X3DBoundedObject {
        using kyrx::X3DBoundedObject::bboxCenter;
        using kyrx::X3DBoundedObject::bboxSize;
    };
    Box box;
    // Without attributes the centre is 0 0 0 and the size is -1 -1 -1.
    EXPECT_EQ(box.bboxCenter, V3(0.0f));
    EXPECT_EQ(box.bboxSize, V3(-1.0f));

    Element const good("bboxCenter='1 2 3' bboxSize='4 5 6'");
    box.Load(good.node, nullptr);
    EXPECT_EQ(box.bboxCenter, V3(1, 2, 3));
    EXPECT_EQ(box.bboxSize, V3(4, 5, 6));

    // One space after the third number is enough to be refused, and with a different exception
    // type than a missing number.
    Element const trailing("bboxSize='4 5 6 '");
    EXPECT_THROW(box.Load(trailing.node, nullptr), boost::bad_lexical_cast);
    Element const two("bboxSize='4 5'");
    try {
        box.Load(two.node, nullptr);
        ADD_FAILURE();
    } catch (kyrx::ExtractionException const& error) {
        EXPECT_STREQ(error.what(), "Node bboxSize=\"4 5\": Incomplete vector extraction");
        // The exception carries how many numbers were found, here 4 and 5.
        EXPECT_EQ(error.getCount(), 2);
    }
    // After both refused loads the box still has the size from the good element.
    EXPECT_EQ(box.bboxSize, V3(4, 5, 6));
}

} // namespace
