#include "utilities/ShownText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// UTF-8 comes back as it is; text that is not UTF-8 is read as ISO 8859-1
// (Latin-1), so that names with accents and Nordic letters show as written.
TEST(ShownText, UtfEightStaysAndLatinOneBecomesIt)
{
    const struct {
        std::string bytes, shown;
    } cases[] = {
        {"", ""},
        {"plain $GPGGA,1,2*3F", "plain $GPGGA,1,2*3F"},
        {"caf\xc3\xa9 Sk\xc3\xa6r \xc3\xb8st \xe2\x82\xac \xf0\x9f\x9a\xa2", "caf\xc3\xa9 Sk\xc3\xa6r \xc3\xb8st \xe2\x82\xac \xf0\x9f\x9a\xa2"},
        {"caf\xe9 Sk\xe6r \xf8st", "caf\xc3\xa9 Sk\xc3\xa6r \xc3\xb8st"},
        // Bytes that only look like the start of UTF-8: a lead byte without
        // its continuation, an overlong form, a lead byte at the end.
        {"\xc3(", "\xc3\x83("},
        {"\xc0\xa9", "\xc3\x80\xc2\xa9"},
        {"Bl\xe5", "Bl\xc3\xa5"},
        {"\xff\xfe", "\xc3\xbf\xc3\xbe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(c.shown, shownText(c.bytes));
        EXPECT_TRUE(isUtf8(shownText(c.bytes)));
    }
}

// What a Latin-1 bitmap font is given to draw: one byte per character that
// Latin-1 has, "?" for the others; Latin-1 bytes stay as they are.
TEST(ShownText, FontTextIsLatinOneWithAQuestionMarkForTheRest)
{
    const struct {
        std::string text, drawn;
    } cases[] = {
        {"", ""},
        {"Buoy 12", "Buoy 12"},
        {"caf\xc3\xa9 Sk\xc3\xa6r \xc3\xb8st 45\xc2\xb0", "caf\xe9 Sk\xe6r \xf8st 45\xb0"},
        {"\xc3\xbf \xc4\x80 \xe2\x82\xac \xf0\x9f\x9a\xa2!", "\xff ? ? ?!"},
        {"caf\xe9 45\xb0", "caf\xe9 45\xb0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.drawn, fontText(c.text));
    }
}

} // namespace
