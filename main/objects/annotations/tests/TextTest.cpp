// 3-D text: letters measured and drawn from their drawings, gaps for the
// characters without one, lines and justification, the scene element's
// colour, angles and scale, bad letter files, and the program's own letter
// set (which its generator must reproduce).
#include "objects/annotations/Text.h"

#include "testsupport/ReportCatcher.h"

#include "kyrx/testsupport/CommandOutput.h"
#include "kyrx/testsupport/GLTest.h"
#include "kyrx/testsupport/TempFolder.h"
#include "kyrx/XmlDoc.h"
#include "engine/model/SimpleObjectCollection.h"
#include "engine/pose/PosableStateBase.h"
#include "engine/pose/PosableStateInfo.h"
#include "objects/ObjectTypes.h"
#include "objects/dxf/DXF.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A letter drawing of LINE entities (x1 y1 x2 y2 each), optionally on a
// layer that has a colour of its own.
std::string letter(const std::vector<std::vector<double>>& lines, int layerColour = 0)
{
    std::ostringstream d;
    if (layerColour)
        d << "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n70\n1\n0\nLAYER\n2\nINK\n70\n0\n62\n"
          << layerColour
          << "\n0\nENDTAB\n0\nENDSEC\n";
    d << "0\nSECTION\n2\nENTITIES\n";
    for (const auto& l : lines)
        d << "0\nLINE\n8\n"
          << (layerColour ? "INK" : "0") << "\n10\n"
          << l[0] << "\n20\n"
          << l[1] << "\n30\n0\n11\n"
          << l[2] << "\n21\n"
          << l[3] << "\n31\n0\n";
    d << "0\nENDSEC\n0\nEOF\n";
    return d.str();
}

struct Segment {
    float x1, y1, x2, y2;
    float r, g, b;
};

// Draws into a square of 6 units round the origin and answers the lines
// sent, in units.
class TextDrawing : public kyrx::test::GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glGetIntegerv(GL_VIEWPORT, viewport);
        glOrtho(-3, 3, -3, 3, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    void TearDown() override
    {
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        GLTest::TearDown();
    }
    std::vector<Segment> capture(Text& text)
    {
        std::vector<GLfloat> buffer(1 << 18);
        glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR, buffer.data());
        glRenderMode(GL_FEEDBACK);
        text.DrawLowRes(0, nullptr);
        const int n = glRenderMode(GL_RENDER);
        std::vector<Segment> sent;
        // A vertex: x y z r g b a.
        for (int i = 0; i < n;) {
            const int token = static_cast<int>(buffer[i++]);
            if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
                const GLfloat* v = &buffer[i];
                sent.push_back({unitX(v[0]), unitY(v[1]), unitX(v[7]), unitY(v[8]), v[3], v[4], v[5]});
                i += 14;
            } else if (token == GL_PASS_THROUGH_TOKEN) {
                i += 1;
            } else {
                ADD_FAILURE() << "token " << token;
                break;
            }
        }
        return sent;
    }
    float unitX(float x) const { return (x - viewport[0]) / viewport[2] * 6 - 3; }
    float unitY(float y) const { return (y - viewport[1]) / viewport[3] * 6 - 3; }
    GLint viewport[4] = {0, 0, 1, 1};
};

class LetterFolder {
public:
    LetterFolder() : folder("kyrx-letters")
    {
        installObjectTypes();
        boost::filesystem::create_directories(folder / "dxf");
        folder.write("dxf/HM.dxf", letter({{0, 0, 0.6, 1}}, 1));
        folder.write("dxf/i.dxf", letter({{0, 0, 0.2, 0.6}}));
        // Letters that are no usable drawing: a text file and a cut one.
        folder.write("dxf/x.dxf", "not a drawing\n");
        folder.write("dxf/y.dxf", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n1\n");
        Text::loadLetters(folder.path());
    }
    kyrx::test::TempFolder folder;
    ReportCatcher messages;
};

} // namespace

TEST_F(TextDrawing, LettersAdvanceByTheirWidthLinesStepDownAndJustifyInTheTextColour)
{
    LetterFolder letters;
    // Every letter file is looked for; the missing ones are named once,
    // the refused ones leave gaps too.
    EXPECT_EQ(letters.messages.count("Text::loadLetter - error opening " + letters.folder.file("dxf/q.dxf")), 1)
        << letters.messages.all();
    EXPECT_EQ(letters.messages.count("Text::loadLetter - error opening " + letters.folder.file("dxf/QM.dxf")), 1);
    EXPECT_EQ(letters.messages.count("Text::loadLetter - error opening " + letters.folder.file("dxf/tilde.dxf")), 1);
    EXPECT_EQ(letters.messages.count("error opening " + letters.folder.file("dxf/HM.dxf")), 0);
    EXPECT_EQ(letters.messages.count("Invalid DXF file x.dxf"), 1) << letters.messages.all();
    EXPECT_EQ(letters.messages.count("Truncated DXF file y.dxf"), 1);
    EXPECT_NE(Text::letterOf('H'), nullptr);
    EXPECT_EQ(Text::letterOf('x'), nullptr);
    EXPECT_EQ(Text::letterOf('y'), nullptr);
    EXPECT_FLOAT_EQ(Text::advanceOf('H'), 0.7f);
    EXPECT_FLOAT_EQ(Text::advanceOf('i'), 0.3f);
    EXPECT_FLOAT_EQ(Text::advanceOf(' '), 0.5f);
    EXPECT_FLOAT_EQ(Text::advanceOf(200), 0.5f);

    // H: (0, 0)-(0.6, 1); i: (0, 0)-(0.2, 0.6). The first point of each
    // letter drawn, in order, and the widths of the lines.
    struct Case {
        const char* text;
        const char* justification;
        std::vector<float> widths;
        std::vector<std::pair<float, float>> starts;
    } cases[] = {
        {"Hi", "left", {1.0f}, {{0, 0}, {0.7f, 0}}},
        {"H i", "left", {1.5f}, {{0, 0}, {1.2f, 0}}},
        {"Hqx\xc8i", "left", {2.5f}, {{0, 0}, {2.2f, 0}}},
        {"Hi\nH", "left", {1.0f, 0.7f}, {{0, 0}, {0.7f, 0}, {0, -1.5f}}},
        {"Hi\nH", "center", {1.0f, 0.7f}, {{-0.5f, 0}, {0.2f, 0}, {-0.35f, -1.5f}}},
        {"Hi\nH", "right", {1.0f, 0.7f}, {{-1.0f, 0}, {-0.3f, 0}, {-0.7f, -1.5f}}},
        {"\n\ni", "left", {0, 0, 0.3f}, {{0, -3.0f}}},
        {"", "left", {0}, {}},
    };
    for (const Case& c : cases) {
        Text text;
        kyrx::xml::Doc doc;
        doc.Parse(std::string("<Object type=\"Text\" color=\"0 0 1\" justification=\"") + c.justification + "\">" +
                  c.text + "</Object>");
        ASSERT_EQ(text.LoadXML(doc.GetFirstNode(), letters.folder.path(), kyrx::netcdf::File()), &text);
        ASSERT_EQ(text.getLineWidths().size(), c.widths.size()) << c.text;
        EXPECT_EQ(text.getLineCount(), static_cast<int>(c.widths.size()));
        for (std::size_t i = 0; i < c.widths.size(); ++i) EXPECT_NEAR(text.getLineWidths()[i], c.widths[i], 1e-5) << c.text;
        const std::vector<Segment> sent = capture(text);
        ASSERT_EQ(sent.size(), c.starts.size()) << c.text << " " << c.justification;
        for (std::size_t i = 0; i < sent.size(); ++i) {
            EXPECT_NEAR(sent[i].x1, c.starts[i].first, 0.011) << c.text << " " << c.justification << " letter " << i;
            EXPECT_NEAR(sent[i].y1, c.starts[i].second, 0.011) << c.text << " " << c.justification << " letter " << i;
            // The text's colour, not the layer's red.
            EXPECT_EQ(sent[i].r, 0.0f);
            EXPECT_EQ(sent[i].b, 1.0f);
        }
    }
}

TEST(TextElement, ColourJustificationAnglesAndScaleComeFromTheElement)
{
    LetterFolder letters;
    struct Case {
        const char* attributes;
        double colour[3];
        int justification;
        double angles[3];
        double scale;
        const char* warning;
    } cases[] = {
        {"color=\"0.5 0.25 1\" justification=\"center\" pitch=\"10\" yaw=\"20\" roll=\"30\" scale=\"4\"",
         {0.5, 0.25, 1},
         Text::Centre,
         {10, 20, 30},
         4,
         nullptr},
        {"justification=\"right\" yaw=\"-90\"", {1, 1, 1}, Text::Right, {0, -90, 0}, 1, nullptr},
        {"justification=\"middle\"", {1, 1, 1}, Text::Left, {0, 0, 0}, 1, nullptr},
        {"color=\"1 0\" scale=\"0\"", {1, 1, 1}, Text::Left, {0, 0, 0}, 1, "scale=\"0\" is not a positive scale"},
        {"pitch=\"steep\" scale=\"-2\"", {1, 1, 1}, Text::Left, {0, 0, 0}, 1, "pitch=\"steep\" is not a number"},
    };
    for (const Case& c : cases) {
        Text text;
        // Angles the element does not give are 0 afterwards.
        text.getPosable()->setOrientation(5, 5, PoseMask::CurrentOrientation);
        ReportCatcher messages;
        kyrx::xml::Doc doc;
        doc.Parse(std::string("<Object type=\"Text\" ") + c.attributes + ">Two\r\nlines</Object>");
        text.LoadXML(doc.GetFirstNode(), letters.folder.path(), kyrx::netcdf::File());
        for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(text.getColor()[i], c.colour[i]) << c.attributes;
        EXPECT_EQ(text.getJustification(), c.justification) << c.attributes;
        const kyrx::Point<double> angles = text.getPosable()->getOrientationAxis(PoseMask::CurrentOrientation);
        for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(angles[i], c.angles[i]) << c.attributes;
        EXPECT_DOUBLE_EQ(text.getPosable()->getScale(PoseMask::CurrentScale), c.scale) << c.attributes;
        if (c.warning) {
            EXPECT_EQ(messages.count(c.warning), 1) << messages.all();
        }
        // Windows line ends read as plain ones.
        EXPECT_EQ(text.getText(), "Two\nlines");
        EXPECT_EQ(text.getLineCount(), 2);
    }
    // A text is made by class name only: no file is ever read as one.
    ObjectRegistrationEntry* entry = Object::getRegistryEntry("Text");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->extension, "");
}

TEST(TextLetters, TheProgramsLettersAreCompleteAndTheirGeneratorMakesThemAgain)
{
    installObjectTypes();
    ReportCatcher messages;
    Text::loadLetters(KYRONAX_APPDIR_DEFAULT);
    EXPECT_EQ(messages.lines.size(), 0u) << messages.all();
    int letters = 0;
    for (int c = 0; c < 128; ++c) {
        DXF* drawing = Text::letterOf(static_cast<unsigned char>(c));
        if (!drawing) continue;
        ++letters;
        const BBox box = drawing->GetBoundingBox();
        EXPECT_GT(box.east - box.west, 0.1) << char(c);
        EXPECT_LT(box.east - box.west, 1.0) << char(c);
        int pieces = 0;
        if (!drawing->Reset())
            for (Object* layer = drawing->GetObjectPtr(); layer; layer = drawing->Next())
                if (auto* l = dynamic_cast<SimpleObjectCollection*>(layer)) pieces += l->countPieces();
        EXPECT_GT(pieces, 0) << char(c);
    }
    // Every printable character but the blank.
    EXPECT_EQ(letters, 94);
    EXPECT_NEAR(Text::letterOf('H')->GetBoundingBox().east, 4.0 / 6, 1e-6);

    // The letter files in the repository are what the generator writes.
    kyrx::test::TempFolder out("kyrx-letterset");
    const boost::filesystem::path root = boost::filesystem::path(KYRX_TEST_SOURCE_DIR) / ".." / ".." / ".." / "..";
    int status = -1;
    const std::string said = kyrx::test::commandOutput(
        "python3 '" + (root / "tools" / "make_letters.py").string() + "' '" + out.path().string() + "' 2>&1", &status);
    ASSERT_EQ(status, 0) << said;
    int compared = 0;
    for (const auto& entry : boost::filesystem::directory_iterator(root / "scripts" / "dxf")) {
        std::ifstream a(entry.path().string()), b((out.path() / entry.path().filename()).string());
        std::stringstream sa, sb;
        sa << a.rdbuf();
        sb << b.rdbuf();
        EXPECT_EQ(sa.str(), sb.str()) << entry.path().filename();
        ++compared;
    }
    EXPECT_EQ(compared, 94);
}
