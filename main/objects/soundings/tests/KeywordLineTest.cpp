// The numbers of a sounding line: each read as strtod reads it in the "C"
// locale, to the same double and the same end, whatever its form.
#include "objects/soundings/KeywordLine.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

TEST(KeywordLine, NumbersAreReadAsStrtodReadsThem)
{
    // Plain decimals, those nearest a halfway point between two doubles,
    // the longest and the smallest, and the forms strtod reads beyond them.
    const char* const texts[] = {
        "500012.345678", "-30.25", ".5", "-.5", "5.", "0", "-0", "1e5", "1E-5", "2.5e+3", "1e", "1e+",
        "12abc", "0.1", "0.30000000000000004", "9007199254740993", "2.2250738585072011e-308", "4.9e-324",
        "1e-400", "1.7976931348623157e308", "1e400", "-1e400",
        "123456789012345678901234567890.123456789012345678901", "0x1p3", "-0x10", "0X1A", "+7", " 7",
        "inf", "-infinity", "nan", "-", ".", "-e5", "e5",
    };
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string locale = previous ? previous : "C";
    std::setlocale(LC_NUMERIC, "C");
    for (const char* text : texts) {
        // Three numbers of the same text, apart.
        const std::string line = std::string(text) + " " + text + "\t" + text;
        char* end = nullptr;
        const double expected = std::strtod(text, &end);
        const std::size_t used = static_cast<std::size_t>(end - text);
        double got[3] = {0, 0, 0};
        const bool read = KeywordLine::numbers(line.c_str(), got, 3);
        // A number that ends before the blank leaves the line unread.
        EXPECT_EQ(read, used == std::strlen(text) && used > 0) << text;
        if (read) {
            for (const double v : got)
                EXPECT_TRUE(std::memcmp(&v, &expected, sizeof v) == 0 || (std::isnan(v) && std::isnan(expected)))
                    << text << ": " << v << " against " << expected;
        }
        double first = 0;
        if (used > 0 && KeywordLine::numbers(text, &first, 1)) {
            EXPECT_TRUE(std::memcmp(&first, &expected, sizeof first) == 0 || std::isnan(expected)) << text;
        }
    }
    std::setlocale(LC_NUMERIC, locale.c_str());
}

} // namespace
