// Numbers no float holds in the keyword lines of captions, labels and
// coordinate grids: the line is left out with a message that names the
// number, the keyword and the file, what the lines before set stays, and
// the load goes on. An origin that does not read fails the load.
#include "objects/annotations/Caption.h"
#include "objects/annotations/CoordinateGrid.h"
#include "objects/annotations/Label.h"

#include "objects/data/tests/DataTestSupport.h"

#include <functional>
#include <sstream>

namespace {

class HeaderNumbers : public DataFiles {
public:
    using DataFiles::load;
};

TEST_F(HeaderNumbers, ANumberBeyondAFloatLeavesOutItsLineAndTheLoadGoesOn)
{
    // Each case: the file with and without the line, and what the object
    // read from it shows of the values the line would have set.
    const struct {
        const char* type;
        const char* file;
        std::string begin, good, bad, rest, message;
        std::function<std::string(HeaderNumbers&, const std::string&, const std::string&, int&)> read;
    } cases[] = {
        {"Caption", "h.cap", "BEGIN CAPTION 1.0\n", "LOCATION 10 20\n", "LOCATION 1e39 5\n", "TEXT A\nLOCAL_ORIGIN 0 0 0\n",
         "Caption: 1e39 in the LOCATION line of h.cap does not fit a location; the line is left out.",
         [](HeaderNumbers& t, const std::string& name, const std::string& text, int& result) {
             auto c = t.load<Caption>(name, text, &result);
             std::ostringstream out;
             if (c) out << c->getHeaderSpec().x << " " << c->getHeaderSpec().y;
             return out.str();
         }},
        {"Label", "h.label", "BEGIN LABEL 1.0\n", "SCALE 2 5\n", "SCALE 3 1e400\n", "TEXT A\nLOCAL_ORIGIN 0 0 0\n",
         "Label: 1e400 in the SCALE line of h.label does not fit a scale; the line is left out.",
         [](HeaderNumbers& t, const std::string& name, const std::string& text, int& result) {
             auto l = t.load<Label>(name, text, &result);
             std::ostringstream out;
             if (l) out << l->getHeaderSpec().scale;
             return out.str();
         }},
        {"CoordinateGrid", "h.cga", "BEGIN COORD 1.0\n", "DIMENSIONS XYZ 1000 500 50\n", "DIMENSIONS XYZ 1000 -1e39 50\n",
         "LOCAL_ORIGIN 0 0 0\n",
         "CoordinateGrid: -1e39 in the DIMENSIONS line of h.cga does not fit a float; the line is left out.",
         [](HeaderNumbers& t, const std::string& name, const std::string& text, int& result) {
             auto g = t.load<CoordinateGrid>(name, text, &result);
             std::ostringstream out;
             if (g)
                 for (int i = 0; i < 3; ++i) out << g->getDimensions()[i] << " ";
             return out.str();
         }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.type);
        const std::string name = k.file;
        int result = -1;
        const std::string good = k.read(*this, name, k.begin + k.good + k.rest, result);
        ASSERT_EQ(result, 0) << err;
        ASSERT_FALSE(good.empty());
        const std::string withBad = k.read(*this, name, k.begin + k.good + k.bad + k.rest, result);
        EXPECT_EQ(result, 0) << "the load goes on: " << err;
        EXPECT_EQ(withBad, good) << "the line before stays";
        EXPECT_NE(err.find(k.message), std::string::npos) << err;
        EXPECT_EQ(withBad.find("inf"), std::string::npos) << withBad;
    }
}

// An origin that is no finite number would place the object elsewhere than
// its file says: the load fails, the line named once. A number left out
// reads as 0.
TEST_F(HeaderNumbers, AnOriginThatDoesNotReadFailsTheLoadWithItsLine)
{
    const struct {
        const char *file, *text, *says;
    } cases[] = {
        {"o.cap", "BEGIN CAPTION 1.0\nTEXT A\nLOCAL_ORIGIN a b c\n",
         "Line 3 of o.cap holds LOCAL_ORIGIN \"a\", which is not a finite number: the file is not loaded\n"},
        {"o.label", "BEGIN LABEL 1.0\nSCALE 2 5\nTEXT A\nLOCAL_ORIGIN 1 nan 2\n",
         "Line 4 of o.label holds LOCAL_ORIGIN \"nan\", which is not a finite number: the file is not loaded\n"},
        {"inf.cap", "BEGIN CAPTION 1.0\nTEXT A\nLOCAL_ORIGIN 1 2 -inf\n",
         "Line 3 of inf.cap holds LOCAL_ORIGIN \"-inf\", which is not a finite number: the file is not loaded\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        int result = 0;
        load<Object>(c.file, c.text, &result);
        EXPECT_EQ(result, 1);
        EXPECT_EQ(err, c.says);
    }
    int result = 1;
    auto shortLine = load<Caption>("short.cap", "BEGIN CAPTION 1.0\nTEXT A\nLOCAL_ORIGIN 5\n", &result);
    EXPECT_EQ(result, 0) << err;
    EXPECT_EQ(shortLine->GetPosition(0), 5.0);
    EXPECT_EQ(shortLine->GetPosition(1), 0.0);
}

} // namespace
