// 3-D text: letters measured and drawn from their drawings, gaps for the
// characters without one, lines and justification, the scene element's
// colour, angles and scale, bad letter files, and the program's own letter
// set (which its generator must reproduce).
#include "objects/annotations/Text.h"

#include "kyrx/glo/KeepColour.h"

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

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A letter drawing of LINE entities (x1 y1 x2 y2 each, and a colour
// number of the entity's own as a fifth value), optionally on a layer that
// has a colour of its own.
std::string letter(const std::vector<std::vector<double>>& lines, int layerColour = 0)
{
    std::ostringstream d;
    if (layerColour)
        d << "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n70\n1\n0\nLAYER\n2\nINK\n70\n0\n62\n"
          << layerColour
          << "\n0\nENDTAB\n0\nENDSEC\n";
    d << "0\nSECTION\n2\nENTITIES\n";
    for (const auto& l : lines) {
        d << "0\nLINE\n8\n"
          << (layerColour ? "INK" : "0") << "\n10\n"
          << l[0] << "\n20\n"
          << l[1] << "\n30\n0\n11\n"
          << l[2] << "\n21\n"
          << l[3] << "\n31\n0\n";
        if (l.size() > 4) d << "62\n" << l[4] << "\n";
    }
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
    // What a drawing sends, as feedback mode reports it.
    template <class Draw>
    static std::vector<GLfloat> feedback(Draw draw)
    {
        return feedbackOf(GL_3D_COLOR, draw);
    }
    // The hit records of a drawing in selection mode, under the name 7.
    template <class Draw>
    static std::vector<GLuint> selection(Draw draw)
    {
        std::vector<GLuint> buffer(1024);
        glSelectBuffer(static_cast<GLsizei>(buffer.size()), buffer.data());
        glRenderMode(GL_SELECT);
        glInitNames();
        glPushName(7);
        draw();
        glPopName();
        const int hits = glRenderMode(GL_RENDER);
        EXPECT_GE(hits, 0) << "the selection buffer overflowed";
        std::size_t used = 0;
        for (int i = 0; i < hits; ++i) used += 3 + buffer[used];
        buffer.resize(used);
        return buffer;
    }
    std::vector<Segment> capture(Text& text)
    {
        const std::vector<GLfloat> buffer = feedback([&] { text.DrawLowRes(0, DrawContext()); });
        const int n = static_cast<int>(buffer.size());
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

// The primitives a drawing sends, counted before any is clipped.
template <class Draw>
GLuint primitivesSent(Draw draw)
{
    GLuint query = 0, sent = 0;
    glGenQueries(1, &query);
    glBeginQuery(GL_PRIMITIVES_GENERATED, query);
    draw();
    glEndQuery(GL_PRIMITIVES_GENERATED);
    glGetQueryObjectuiv(query, GL_QUERY_RESULT, &sent);
    glDeleteQueries(1, &query);
    return sent;
}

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
    // The text content of a hand-written element: a CDATA section (text
    // with < and &), a comment between its parts.
    struct {
        const char* content;
        const char* text;
    } contents[] = {
        {"<![CDATA[Depth < 5 m & falling]]>", "Depth < 5 m & falling"},
        {"Harbour<!-- its old name -->\r\nNorth <![CDATA[<pier>]]>", "Harbour\nNorth <pier>"},
    };
    for (const auto& c : contents) {
        Text text;
        kyrx::xml::Doc doc;
        doc.Parse(std::string("<Object type=\"Text\">") + c.content + "</Object>");
        text.LoadXML(doc.GetFirstNode(), letters.folder.path(), kyrx::netcdf::File());
        EXPECT_EQ(text.getText(), c.text) << c.content;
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

namespace {

// A text drawn as its letters draw themselves, entity by entity: the
// matrices of the text's drawing, each letter through drawLetter.
void drawLetterByLetter(const Text& text)
{
    kyrx::glo::KeepColour colour;
    glColor3dv(text.getColor());
    auto shift = [&](int line) {
        const float width = text.getLineWidths()[static_cast<std::size_t>(line)];
        if (text.getJustification() == Text::Centre) glTranslatef(-width / 2, 0.0f, 0.0f);
        if (text.getJustification() == Text::Right) glTranslatef(-width, 0.0f, 0.0f);
    };
    glPushMatrix();
    glPushMatrix();
    int line = 0;
    shift(line);
    for (char ch : text.getText()) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == '\n') {
            glPopMatrix();
            glTranslatef(0.0f, -1.5f, 0.0f);
            glPushMatrix();
            shift(++line);
            continue;
        }
        Text::drawLetter(Text::letterOf(c), 0, DrawContext());
        glTranslatef(Text::advanceOf(c), 0.0f, 0.0f);
    }
    glPopMatrix();
    glPopMatrix();
}

} // namespace

TEST_F(TextDrawing, ATextSendsWhatItsLettersDrawnOneByOneSendInTheSameState)
{
    // Letters of plain segments go out a letter at a time; a letter with a
    // segment of its own colour, or with anything but segments, draws
    // itself. Either way the same segments reach the same window points in
    // the same colours, unlit in a lit scene, and the text leaves the
    // state it found.
    installObjectTypes();
    kyrx::test::TempFolder folder("kyrx-letters-mixed");
    boost::filesystem::create_directories(folder / "dxf");
    folder.write("dxf/a.dxf", letter({{0, 0, 0.5, 1}, {0.5, 1, 0.25, 0.125}}));
    folder.write("dxf/b.dxf", letter({{0, 0, 0, 1}, {0, 1, 0.4, 0.5, 3}}));
    folder.write("dxf/c.dxf", letter({{0.1, 0.2, 0.3, 0.4}}, 5));
    // An arc beside a segment; a segment on a hidden layer.
    folder.write("dxf/d.dxf", "0\nSECTION\n2\nENTITIES\n0\nARC\n8\n0\n10\n0.3\n20\n0.5\n30\n0\n40\n0.2\n50\n0\n51\n"
                              "180\n0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n0.6\n21\n0\n31\n0\n0\nENDSEC\n0\nEOF\n");
    folder.write("dxf/e.dxf", letter({{0, 0, 0.3, 0.3}}, -2));
    ReportCatcher messages;
    Text::loadLetters(folder.path());
    ASSERT_NE(Text::letterOf('a'), nullptr);
    ASSERT_NE(Text::letterOf('b'), nullptr);
    ASSERT_NE(Text::letterOf('d'), nullptr);

    GLfloat ambient[] = {0.2f, 0.9f, 0.1f, 1.0f};
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
    // A colour array left switched on by someone else takes no part.
    const GLfloat stray[4] = {1, 0, 0, 1};
    glColorPointer(4, GL_FLOAT, 0, stray);
    glEnableClientState(GL_COLOR_ARRAY);
    glColor3f(0.25f, 0.5f, 0.75f);
    glRotatef(17, 0.3f, 0.2f, 1.0f);
    glScalef(0.37f, 0.41f, 1);

    struct Case {
        const char* text;
        const char* justification;
    } cases[] = {
        {"aaa", "left"},           {"ab a", "center"},     {"bab\nda\xc8z", "right"},
        {"aca\n\nabda", "center"}, {"\na d\ncab", "left"}, {"eaec", "right"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + c.justification);
        Text text;
        kyrx::xml::Doc doc;
        doc.Parse(std::string("<Object type=\"Text\" color=\"0 0.5 1\" justification=\"") + c.justification +
                  "\">" + c.text + "</Object>");
        text.LoadXML(doc.GetFirstNode(), folder.path(), kyrx::netcdf::File());
        const std::vector<GLfloat> expected = feedback([&] { drawLetterByLetter(text); });
        const std::vector<GLfloat> sent = feedback([&] { text.DrawLowRes(0, DrawContext()); });
        EXPECT_GT(expected.size(), 20u);
        // Float for float: the same transforms, not merely close ones.
        EXPECT_EQ(sent, expected);

        EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
        EXPECT_TRUE(glIsEnabled(GL_COLOR_ARRAY));
        EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
        GLfloat current[4];
        glGetFloatv(GL_CURRENT_COLOR, current);
        EXPECT_EQ(current[0], 0.25f);
        EXPECT_EQ(current[2], 0.75f);
    }
    // The plain segments are unlit in the text's colour; the one of its own
    // colour, drawn first of its letter, is green and colours what follows
    // it, as it always did.
    Text text;
    kyrx::xml::Doc doc;
    doc.Parse("<Object type=\"Text\" color=\"0 0.5 1\">aba</Object>");
    text.LoadXML(doc.GetFirstNode(), folder.path(), kyrx::netcdf::File());
    std::vector<std::array<float, 3>> colours;
    const std::vector<GLfloat> sent = feedback([&] { text.DrawLowRes(0, DrawContext()); });
    for (std::size_t i = 0; i + 14 < sent.size(); i += 15) colours.push_back({sent[i + 4], sent[i + 5], sent[i + 6]});
    const std::array<float, 3> blue{0, 0.5f, 1}, green{0, 1, 0};
    EXPECT_EQ(colours, (std::vector<std::array<float, 3>>{blue, blue, green, green, green, green}));

    glDisableClientState(GL_COLOR_ARRAY);
    glDisable(GL_LIGHTING);
    glDisable(GL_LIGHT0);
    glLoadIdentity();
}

TEST_F(TextDrawing, TheProgramsLettersSendWhatTheyDrawnOneByOneSend)
{
    // Every character of the program's letter set, over several lines and
    // every justification, turned and scaled; and picking it (selection
    // mode, with the depths of the hit) finds what picking the letters one
    // by one finds.
    installObjectTypes();
    ReportCatcher messages;
    Text::loadLetters(KYRONAX_APPDIR_DEFAULT);
    std::string all;
    for (int c = 32; c < 127; ++c) all += static_cast<char>(c);
    all += "\n" + all.substr(40) + "\n\nKyronaX 1.5\n" + all.substr(0, 30);
    glLoadIdentity();
    glRotatef(-23, 0.1f, 0.5f, 1.0f);
    glScalef(0.037f, 0.043f, 0.05f);
    glTranslatef(-40, 20, 0);
    for (const char* justification : {"left", "center", "right"}) {
        SCOPED_TRACE(justification);
        Text text;
        kyrx::xml::Doc doc;
        doc.Parse(std::string("<Object type=\"Text\" color=\"1 1 0\" justification=\"") + justification +
                  "\"></Object>");
        text.LoadXML(doc.GetFirstNode(), KYRONAX_APPDIR_DEFAULT, kyrx::netcdf::File());
        text.setText(all);
        const std::vector<GLfloat> expected = feedback([&] { drawLetterByLetter(text); });
        EXPECT_GT(expected.size(), 10000u);
        EXPECT_EQ(feedback([&] { text.DrawLowRes(0, DrawContext()); }), expected);
        const std::vector<GLuint> hit = selection([&] { drawLetterByLetter(text); });
        ASSERT_EQ(hit.size(), 4u) << "one hit: a name, two depths and the name";
        EXPECT_EQ(selection([&] { text.DrawLowRes(0, DrawContext()); }), hit);
    }
    glLoadIdentity();
}

// A long text of which the view shows a corner: the letters in view send
// what they always did, float for float, in their colours and for picking;
// those outside send nothing, however many they are.
TEST_F(TextDrawing, OnlyTheLettersInViewAreSent)
{
    installObjectTypes();
    ReportCatcher messages;
    Text::loadLetters(KYRONAX_APPDIR_DEFAULT);
    std::string line;
    for (int c = 0; c < 160; ++c) line += static_cast<char>('!' + c % 94);
    std::string many;
    for (int i = 0; i < 80; ++i) many += line.substr(i % 50) + line.substr(0, i % 50) + "\n";
    for (const char* justification : {"left", "center", "right"}) {
        SCOPED_TRACE(justification);
        glLoadIdentity();
        glRotatef(12, 0.2f, 0.1f, 1.0f);
        glTranslatef(std::string(justification) == "left" ? -2.5f : 0.0f, 2.0f, 0.0f);
        Text text;
        kyrx::xml::Doc doc;
        doc.Parse(std::string("<Object type=\"Text\" color=\"1 1 0\" justification=\"") + justification +
                  "\"></Object>");
        text.LoadXML(doc.GetFirstNode(), KYRONAX_APPDIR_DEFAULT, kyrx::netcdf::File());
        text.setText(many);
        const std::vector<GLfloat> expected = feedback([&] { drawLetterByLetter(text); });
        EXPECT_GT(expected.size(), 1000u);
        EXPECT_EQ(feedback([&] { text.DrawLowRes(0, DrawContext()); }), expected);
        const std::vector<GLuint> hit = selection([&] { drawLetterByLetter(text); });
        ASSERT_EQ(hit.size(), 4u);
        EXPECT_EQ(selection([&] { text.DrawLowRes(0, DrawContext()); }), hit);
        const GLuint all = primitivesSent([&] { drawLetterByLetter(text); });
        const GLuint sent = primitivesSent([&] { text.DrawLowRes(0, DrawContext()); });
        EXPECT_GT(sent, 0u);
        EXPECT_LT(sent, all / 10) << "of " << all;
    }
    glLoadIdentity();
}
