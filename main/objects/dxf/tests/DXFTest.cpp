// DXF drawings: files made with ezdxf load with their layers as children,
// their blocks and inserts, lines, faces, light-weight polylines, arcs and
// polygon and polyface meshes, each drawn where the file puts it (caught
// in a feedback buffer); pair-level details of the reader; and files that
// are not DXF, or are cut short, are refused with a message.
#include "objects/dxf/DXF.h"
#include "objects/dxf/DXFExpansion.h"
#include "objects/ObjectTypes.h"
#include "objects/dxf/DXF_ARC.h"
#include "objects/dxf/DXF_BLOCK.h"
#include "objects/dxf/DXF_INSERT.h"
#include "objects/dxf/DXF_LINE.h"
#include "objects/dxf/DXF_LWPOLYLINE.h"
#include "objects/dxf/DXF_POLYLINE.h"
#include "objects/dxf/DXF_layer.h"
#include "testsupport/ReportCatcher.h"

#include "kyrx/Budget.h"
#include "kyrx/testsupport/CommandOutput.h"
#include "kyrx/testsupport/GLTest.h"
#include "kyrx/testsupport/TempFolder.h"

#include <GL/glew.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Writes the Python script, runs it with ezdxf to make `name`, answers the path.
std::string ezdxf(const kyrx::test::TempFolder& folder, const std::string& name, const std::string& body,
                  const std::string& version = "R2000")
{
    const std::string out = (folder / name).string();
    const std::string script = "import ezdxf, sys\n"
                               "doc = ezdxf.new('" +
        version + "')\n"
                  "msp = doc.modelspace()\n" +
        body + "\ndoc.saveas(sys.argv[1])\n";
    folder.write(name + ".py", script);
    // ezdxf is installed for the system's interpreter (Debian python3-ezdxf).
    const std::string python = access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
    int status = -1;
    const std::string said = kyrx::test::commandOutput(python + " '" + (folder / (name + ".py")).string() + "' '" + out + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << "making " << name << " needs ezdxf (Debian package python3-ezdxf): " << said;
    return out;
}

struct Loaded {
    std::unique_ptr<DXF> drawing;
    int result = -1;
    std::string err;
};

Loaded load(const std::string& path)
{
    installObjectTypes();
    Loaded l;
    l.drawing.reset(dynamic_cast<DXF*>(Object::createFromExtension(".dxf")));
    EXPECT_TRUE(l.drawing);
    l.drawing->SetFilename(path);
    ReportCatcher caught;
    l.result = l.drawing->Load();
    l.err = caught.errors;
    return l;
}

Loaded loadText(const kyrx::test::TempFolder& folder, const std::string& name, const std::string& text)
{
    return load(folder.write(name, text).string());
}

std::vector<DXF_layer*> layers(DXF& d)
{
    std::vector<DXF_layer*> all;
    if (d.Reset()) return all;
    for (Object* o = d.GetObjectPtr(); o; o = d.Next()) all.push_back(dynamic_cast<DXF_layer*>(o));
    return all;
}

DXF_layer* layer(DXF& d, const std::string& label)
{
    for (DXF_layer* l : layers(d))
        if (l && l->GetLabel() == label) return l;
    return nullptr;
}

template <class T>
std::vector<T*> entities(const SimpleObjectCollection& c)
{
    std::vector<T*> found;
    c.forEachPiece([&](SimpleObject* p) {
        if (T* t = dynamic_cast<T*>(p)) found.push_back(t);
    });
    return found;
}

// A few pairs wrapped in an ENTITIES section.
std::string entitiesSection(const std::string& pairs)
{
    return "0\nSECTION\n2\nENTITIES\n" + pairs + "0\nENDSEC\n0\nEOF\n";
}

} // namespace

TEST(DXFReader, TheColourTableFollowsItsNumbers)
{
    struct Case {
        int number;
        float r, g, b;
    } cases[] = {{1, 1, 0, 0}, {2, 1, 1, 0}, {5, 0, 0, 1}, {7, 1, 1, 1}, {8, 1, 1, 1}, {9, 1, 1, 1}, {10, 1, 0, 0}, {11, 1, 0.5f, 0.5f}, {12, 0.65f, 0, 0}, {13, 0.65f, 0.325f, 0.325f}, {20, 1, 0.25f, 0}, {21, 1, 0.625f, 0.5f}, {60, 0.75f, 1, 0}, {250, 0.33f, 0.33f, 0.33f}, {255, 1, 1, 1}};
    for (const Case& c : cases) {
        float rgb[3];
        ASSERT_TRUE(DXF_reader::colorOf(c.number, rgb)) << c.number;
        EXPECT_NEAR(rgb[0], c.r, 1e-5) << c.number;
        EXPECT_NEAR(rgb[1], c.g, 1e-5) << c.number;
        EXPECT_NEAR(rgb[2], c.b, 1e-5) << c.number;
    }
    float rgb[3];
    EXPECT_FALSE(DXF_reader::colorOf(0, rgb)) << "by block: no colour of its own";
    EXPECT_FALSE(DXF_reader::colorOf(256, rgb)) << "by layer";
    EXPECT_FALSE(DXF_reader::colorOf(300, rgb));
}

TEST(DXFReader, EzdxfDrawingsLoadWithTheirLayersBlocksAndEntities)
{
    kyrx::test::TempFolder folder("kydxf");
    const std::string body = R"(
doc.layers.add('WALLS', color=1)
doc.layers.add('A.B', color=3)
b = doc.blocks.new(name='MARK', base_point=(1, 0, 0))
b.add_line((1, 0, 0), (2, 0, 0))
msp.add_line((0, 0, 0), (1, 2, 3), dxfattribs={'layer': 'WALLS'})
msp.add_line((0, 0, 0), (4, 0, 0), dxfattribs={'layer': 'WALLS', 'color': 3})
msp.add_line((0, 0, 0), (0, 4, 0), dxfattribs={'layer': 'A.B'})
msp.add_line((0, 0, 0), (0, 0, 4), dxfattribs={'layer': 'NOWHERE'})
msp.add_3dface([(0, 0, 0), (1, 0, 0), (1, 1, 0)], dxfattribs={'layer': 'WALLS'})
msp.add_lwpolyline([(0, 0), (10, 0), (10, 10)], close=True, dxfattribs={'layer': 'WALLS', 'elevation': 2})
msp.add_arc((0, 0), 5, 350, 10, dxfattribs={'layer': '0'})
msp.add_circle((0, 0), 3)
msp.add_text('hello')
msp.add_blockref('MARK', (5, 5, 0))
msp.add_blockref('MARK', (0, 0, 0), dxfattribs={'xscale': 2, 'yscale': 2, 'rotation': 90})
)";
    const std::string path = ezdxf(folder, "walls.dxf", body);
    Loaded l = load(path);
    ASSERT_EQ(l.result, 0) << l.err;
    DXF& d = *l.drawing;

    std::vector<std::string> labels;
    for (DXF_layer* x : layers(d)) labels.push_back(x ? x->GetLabel() : "?");
    ASSERT_GE(labels.size(), 4u);
    EXPECT_EQ(labels[0], "null_layer") << "\"null layer\" by the label rule";
    EXPECT_NE(std::find(labels.begin(), labels.end(), "0"), labels.end());
    EXPECT_NE(std::find(labels.begin(), labels.end(), "WALLS"), labels.end());
    EXPECT_NE(std::find(labels.begin(), labels.end(), "A_B"), labels.end()) << "the label rule";

    DXF_layer* walls = layer(d, "WALLS");
    ASSERT_TRUE(walls);
    EXPECT_FLOAT_EQ(walls->getRGB()[0], 1.0f);
    EXPECT_FLOAT_EQ(walls->getRGB()[1], 0.0f);
    EXPECT_EQ(entities<DXF_LINE>(*walls).size(), 2u);
    EXPECT_EQ(entities<DXF_LWPOLYLINE>(*walls).size(), 1u);
    // A layer named with a dot keeps its entities (looked up by its name).
    EXPECT_EQ(entities<DXF_LINE>(*layer(d, "A_B")).size(), 1u);
    // An unknown layer sends its entity to the null layer.
    EXPECT_EQ(entities<DXF_LINE>(*d.getNullLayer()).size(), 1u);
    // The arc of layer 0, once 360 is added to its end.
    std::vector<DXF_ARC*> arcs = entities<DXF_ARC>(*layer(d, "0"));
    ASSERT_EQ(arcs.size(), 1u);
    const std::vector<double> angles = arcs[0]->vertexAngles();
    ASSERT_EQ(angles.size(), 20u);
    EXPECT_DOUBLE_EQ(angles.front(), 350.0);
    EXPECT_DOUBLE_EQ(angles.back(), 369.0);
    EXPECT_FLOAT_EQ(arcs[0]->getEndAngle(), 370.0f);

    // Colours: the line's own colour 3 is green; the other draws in its
    // layer's colour, current when the layer starts.
    for (DXF_LINE* line : entities<DXF_LINE>(*walls)) {
        EXPECT_EQ(line->getHasColor(), line->getEnd()[0] == 4.0f);
        if (line->getHasColor()) {
            EXPECT_EQ(line->getColor()[1], 1.0f);
        }
    }

    // The line's box, and the box of the whole drawing: ezdxf writes its
    // extents as unknown (1e20 to -1e20), so the entities give it.
    DXF_LINE* slanted = nullptr;
    for (DXF_LINE* line : entities<DXF_LINE>(*walls))
        if (line->getEnd()[2] == 3.0f) slanted = line;
    ASSERT_TRUE(slanted);
    const BBox box = slanted->getBBox();
    EXPECT_EQ(box.west, 0);
    EXPECT_EQ(box.east, 1);
    EXPECT_EQ(box.north, 2);
    EXPECT_EQ(box.top, 3);
    const BBox all = d.GetBoundingBox();
    EXPECT_EQ(all.west, -5) << "the circle of the arc";
    EXPECT_EQ(all.north, 10) << "the polyline";

    // Inserts are bound to their block and place its base point.
    std::vector<DXF_INSERT*> inserts = entities<DXF_INSERT>(*layer(d, "0"));
    ASSERT_EQ(inserts.size(), 2u);
    for (DXF_INSERT* insert : inserts) {
        ASSERT_TRUE(insert->getBlock());
        EXPECT_EQ(insert->getBlock()->getName(), "MARK");
        const float* base = insert->getBlock()->getBasePoint();
        EXPECT_EQ(base[0], 1.0f);
        const kyrx::Point<double> p = insert->place(kyrx::Point<double>(2, 0, 0));
        if (insert->getRotation() == 0) {
            EXPECT_DOUBLE_EQ(p[0], 6.0);
            EXPECT_DOUBLE_EQ(p[1], 5.0);
        } else {
            // Scale 2, a quarter turn counter-clockwise.
            EXPECT_NEAR(p[0], 0.0, 1e-9);
            EXPECT_NEAR(p[1], 2.0, 1e-9);
        }
    }

    // Unsupported entities are named once per run, whatever file they come from.
    EXPECT_NE(l.err.find("CIRCLE not supported."), std::string::npos) << l.err;
    EXPECT_NE(l.err.find("TEXT not supported."), std::string::npos) << l.err;
    Loaded again = load(path);
    ASSERT_EQ(again.result, 0);
    EXPECT_EQ(again.err.find("CIRCLE not supported."), std::string::npos) << again.err;
}

TEST(DXFReader, PairsAreReadByTheirFirstWordWithBlankAndLongLines)
{
    kyrx::test::TempFolder folder("kydxf");
    const std::string longName(300, 'L');
    // A value of two words, a code with blanks before it, an empty layer
    // value that keeps the one before it, CR LF line ends and a 300-character
    // layer name.
    std::string text = "0\r\nSECTION\r\n2\r\nTABLES\r\n0\r\nTABLE\r\n2\r\nLAYER\r\n70\r\n2\r\n"
                       "0\r\nLAYER\r\n2\r\nRED\r\n 62\r\n1 trailing\r\n"
                       "0\r\nLAYER\r\n2\r\n" +
        longName + "\r\n62\r\n-3\r\n"
                   "0\r\nENDTAB\r\n0\r\nENDSEC\r\n" +
        std::string("0\nSECTION\n2\nENTITIES\n"
                    "0\nLINE\n8\nRED\n10\n1 2\n11\n5\n"
                    "0\nLINE\n8\n" +
                    longName + "\n11\n1\n"
                               "0\nLWPOLYLINE\n20\n7\n10\n1\n20\n2\n"
                               "0\nENDSEC\n0\nEOF\n");
    Loaded l = loadText(folder, "pairs.dxf", text);
    ASSERT_EQ(l.result, 0) << l.err;
    DXF_layer* red = layer(*l.drawing, "RED");
    ASSERT_TRUE(red);
    EXPECT_FLOAT_EQ(red->getRGB()[0], 1.0f);
    EXPECT_FLOAT_EQ(red->getRGB()[2], 0.0f);
    std::vector<DXF_LINE*> lines = entities<DXF_LINE>(*red);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->getStart()[0], 1.0f) << "the first word of \"1 2\"";
    DXF_layer* hidden = layer(*l.drawing, longName);
    ASSERT_TRUE(hidden) << "a long line is read whole";
    EXPECT_FALSE(hidden->isVisible()) << "a negative colour hides the layer";
    EXPECT_EQ(entities<DXF_LINE>(*hidden).size(), 1u) << "and keeps its entities";
    // The y before any x has no point; the point after it gets its own.
    std::vector<DXF_LWPOLYLINE*> poly = entities<DXF_LWPOLYLINE>(*l.drawing->getNullLayer());
    ASSERT_EQ(poly.size(), 1u);
    ASSERT_EQ(poly[0]->getPoints().size(), 1u);
    EXPECT_EQ(poly[0]->getPoints()[0][1], 2.0f);
}

// Coordinates read as atof reads them, whatever their form, and group
// codes as strtol reads them.
TEST(DXFReader, NumbersAreReadAsTheCLibraryReadsThem)
{
    kyrx::test::TempFolder folder("kydxf");
    const char* values[] = {"12.5", "-0.25", "+5", ".5", "5.", "1e2", "1E+01", "-3.5e-1", "0x10", "12abc",
                            "abc",  "007",   "1.23456789012345678", "340282346638528859811704183484516925440"};
    std::string pairs;
    for (const char* v : values) pairs += std::string("0\nLINE\n10\n") + v + "\n 11 \n1\n+21\n2\n031\n3\n";
    Loaded l = loadText(folder, "numbers.dxf", entitiesSection(pairs));
    ASSERT_EQ(l.result, 0) << l.err;
    std::vector<DXF_LINE*> lines = entities<DXF_LINE>(*l.drawing->getNullLayer());
    ASSERT_EQ(lines.size(), std::size(values));
    // The layer holds its newest entity first.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const char* v = values[lines.size() - 1 - i];
        SCOPED_TRACE(v);
        EXPECT_EQ(lines[i]->getStart()[0], static_cast<float>(std::atof(v)));
        EXPECT_EQ(lines[i]->getEnd()[0], 1.0f) << "a code with blanks round it";
        EXPECT_EQ(lines[i]->getEnd()[1], 2.0f) << "a code with a plus";
        EXPECT_EQ(lines[i]->getEnd()[2], 3.0f) << "a code with a leading zero";
    }
}

TEST(DXFReader, SwitchedLayersStartHiddenInTheirColours)
{
    kyrx::test::TempFolder folder("kydxf");
    // ezdxf writes an off layer's colour negative and a frozen one's flag 1
    // in group 70; a layer locked (flag 4) stays drawn.
    const std::string body = R"(
doc.layers.add('OFF', color=3).off()
doc.layers.add('FROZEN', color=5).freeze()
doc.layers.add('LOCKED', color=1).lock()
doc.layers.add('THAWED', color=2)
for name in ('OFF', 'FROZEN', 'LOCKED', 'THAWED'):
    msp.add_line((0, 0, 0), (1, 0, 0), dxfattribs={'layer': name})
)";
    Loaded l = load(ezdxf(folder, "switched.dxf", body));
    ASSERT_EQ(l.result, 0) << l.err;
    struct Case {
        const char* name;
        bool visible;
        float r, g, b;
    };
    for (const Case& c : {Case{"OFF", false, 0, 1, 0}, Case{"FROZEN", false, 0, 0, 1}, Case{"LOCKED", true, 1, 0, 0},
                          Case{"THAWED", true, 1, 1, 0}}) {
        SCOPED_TRACE(c.name);
        DXF_layer* x = layer(*l.drawing, c.name);
        ASSERT_TRUE(x);
        EXPECT_EQ(x->isVisible(), c.visible);
        // Shown again, a layer draws in the colour its entry names.
        EXPECT_FLOAT_EQ(x->getRGB()[0], c.r);
        EXPECT_FLOAT_EQ(x->getRGB()[1], c.g);
        EXPECT_FLOAT_EQ(x->getRGB()[2], c.b);
        ASSERT_EQ(entities<DXF_LINE>(*x).size(), 1u) << "its entities are kept";
    }
}

TEST(DXFReader, NamesWithBlanksAreReadWhole)
{
    // Layer and block names may hold blanks (ezdxf, ogr2ogr and CAD
    // programs write them so): each layer keeps its own entities and
    // colour, and an insert finds its block.
    kyrx::test::TempFolder folder("kydxf");
    const std::string path = ezdxf(folder, "blanks.dxf", R"(
doc.layers.add('DEPTH 10', color=3)
doc.layers.add('DEPTH 20', color=1)
b = doc.blocks.new(name='MY MARK')
b.add_line((0, 0, 0), (1, 0, 0))
msp.add_line((0, 0, 0), (10, 0, 0), dxfattribs={'layer': 'DEPTH 10'})
msp.add_line((0, 0, 0), (20, 0, 0), dxfattribs={'layer': 'DEPTH 20'})
msp.add_blockref('MY MARK', (5, 5, 0), dxfattribs={'layer': 'DEPTH 20'})
)");
    Loaded l = load(path);
    ASSERT_EQ(l.result, 0) << l.err;
    DXF& d = *l.drawing;
    DXF_layer* ten = layer(d, "DEPTH_10");
    DXF_layer* twenty = layer(d, "DEPTH_20");
    ASSERT_TRUE(ten && twenty);
    EXPECT_EQ(d.getLayer("DEPTH 10"), ten);
    EXPECT_EQ(ten->getRGB()[1], 1.0f) << "green";
    EXPECT_EQ(twenty->getRGB()[0], 1.0f) << "red";
    ASSERT_EQ(entities<DXF_LINE>(*ten).size(), 1u);
    EXPECT_EQ(entities<DXF_LINE>(*ten)[0]->getEnd()[0], 10.0f);
    ASSERT_EQ(entities<DXF_LINE>(*twenty).size(), 1u);
    EXPECT_EQ(entities<DXF_LINE>(*twenty)[0]->getEnd()[0], 20.0f);
    std::vector<DXF_INSERT*> inserts = entities<DXF_INSERT>(*twenty);
    ASSERT_EQ(inserts.size(), 1u);
    ASSERT_TRUE(inserts[0]->getBlock());
    EXPECT_EQ(inserts[0]->getBlock()->getName(), "MY MARK");
}

TEST(DXFReader, TheAngleDirectionBelongsToEachDrawing)
{
    kyrx::test::TempFolder folder("kydxf");
    const std::string blocks = "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB\n10\n0\n20\n0\n30\n0\n"
                               "0\nLINE\n11\n1\n0\nENDBLK\n0\nENDSEC\n";
    const std::string insert = "0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nB\n50\n90\n0\nENDSEC\n0\nEOF\n";
    Loaded clockwise = loadText(folder, "cw.dxf", "0\nSECTION\n2\nHEADER\n9\n$ANGDIR\n70\n1\n0\nENDSEC\n" + blocks + insert);
    Loaded plain = loadText(folder, "ccw.dxf", blocks + insert);
    for (Loaded* l : {&clockwise, &plain}) {
        ASSERT_EQ(l->result, 0) << l->err;
        std::vector<DXF_INSERT*> inserts = entities<DXF_INSERT>(*l->drawing->getNullLayer());
        ASSERT_EQ(inserts.size(), 1u);
        // The rotation of the file counts counter-clockwise whatever $ANGDIR
        // says, which only sets how its drawing program asks for angles:
        // ezdxf places the block's (1, 0, 0) at (0, 1, 0) in both.
        const kyrx::Point<double> p = inserts[0]->place(kyrx::Point<double>(1, 0, 0));
        EXPECT_NEAR(p[0], 0.0, 1e-9) << (l == &clockwise ? "$ANGDIR 1" : "no $ANGDIR");
        EXPECT_NEAR(p[1], 1.0, 1e-9) << (l == &clockwise ? "$ANGDIR 1" : "no $ANGDIR");
    }
    EXPECT_EQ(DXF_reader::clockwise, 0);
}

TEST(DXFReader, FilesThatAreNotDxfOrAreCutShortAreRefused)
{
    kyrx::test::TempFolder folder("kydxf");
    struct Case {
        const char* name;
        std::string text;
        const char* message;
    } cases[] = {
        {"garbled.dxf", "0\nSECTION\n2\nENTITIES\n0\nLINE\nten\n1\n0\nENDSEC\n", "Invalid DXF file garbled.dxf: Line 7 holds no group code: \"ten\"."},
        {"empty.dxf", "", "Invalid DXF file empty.dxf: it has no sections."},
        {"text.dxf", "999\nnot a drawing\n", "Invalid DXF file text.dxf: it has no sections."},
        {"cut.dxf", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n1\n", "Truncated DXF file cut.dxf: it ends inside the ENTITIES section."},
        {"half.dxf", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n", "Invalid DXF file half.dxf: The file ends after group code 10."},
        {"tables.dxf", "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nLAYER\n2\nX\n",
         "Truncated DXF file tables.dxf: it ends inside the TABLES section."},
        {"blocks.dxf", "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB\n0\nLINE\n",
         "Truncated DXF file blocks.dxf: it ends inside the BLOCKS section."},
    };
    for (const Case& c : cases) {
        Loaded l = loadText(folder, c.name, c.text);
        EXPECT_EQ(l.result, 1) << c.name;
        EXPECT_NE(l.err.find(c.message), std::string::npos) << c.name << ": " << l.err;
    }
    // The longest line read fits with any line end (CR alone: old Mac files).
    const std::string longest(DXF_reader::maxLine, 'x');
    for (const char* end : {"\n", "\r\n", "\r"}) {
        Loaded l = loadText(folder, "longest.dxf", "0" + std::string(end) + "SECTION" + end + "2" + end + "ENTITIES" + end + "999" + end +
                                                       longest + end + "0" + end + "ENDSEC" + end);
        EXPECT_EQ(l.result, 0) << l.err;
    }
    // A drawing saved with a UTF-8 byte-order mark (as some CAD libraries
    // write R2007 and later files) reads as without it.
    Loaded marked = loadText(folder, "bom.dxf", "\xEF\xBB\xBF" + entitiesSection("0\nLINE\n11\n7\n"));
    EXPECT_EQ(marked.result, 0) << marked.err;
    if (marked.drawing) {
        std::vector<DXF_LINE*> lines = entities<DXF_LINE>(*marked.drawing->getNullLayer());
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0]->getEnd()[0], 7.0f);
    }
    // A file with its end-of-file record missing after the last section is whole.
    Loaded whole = loadText(folder, "noeof.dxf", "0\nSECTION\n2\nENTITIES\n0\nLINE\n11\n1\n0\nENDSEC\n");
    EXPECT_EQ(whole.result, 0) << whole.err;
}

// ---------------------------------------------------------------------------
// Drawing

namespace {

struct Sent {
    std::vector<std::vector<float>> lines; // x0 y0 x1 y1
    std::vector<int> polygons;
    int points = 0;
};

class DXFDrawing : public kyrx::test::GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        GLint v[4];
        glGetIntegerv(GL_VIEWPORT, v);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        // One drawing unit to one pixel, the origin at (100, 100).
        glOrtho(-100, v[2] - 100, -100, v[3] - 100, -1000, 1000);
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
    Sent capture(const std::function<void()>& draw)
    {
        std::vector<GLfloat> buffer(1 << 20);
        glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D, buffer.data());
        glRenderMode(GL_FEEDBACK);
        draw();
        const int n = glRenderMode(GL_RENDER);
        Sent s;
        for (int i = 0; i < n;) {
            const int token = static_cast<int>(buffer[i++]);
            if (token == GL_POINT_TOKEN) {
                ++s.points;
                i += 3;
            } else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
                s.lines.push_back({buffer[i] - 100, buffer[i + 1] - 100, buffer[i + 3] - 100, buffer[i + 4] - 100});
                i += 6;
            } else if (token == GL_POLYGON_TOKEN) {
                const int count = static_cast<int>(buffer[i++]);
                // The driver may join strips of a display list with
                // triangles of no area: those are not counted.
                bool degenerate = false;
                for (int a = 0; a < count; ++a)
                    for (int b = a + 1; b < count; ++b)
                        degenerate = degenerate || (buffer[i + 3 * a] == buffer[i + 3 * b] && buffer[i + 3 * a + 1] == buffer[i + 3 * b + 1]);
                if (!degenerate) s.polygons.push_back(count);
                i += 3 * count;
            } else if (token == GL_PASS_THROUGH_TOKEN) {
                i += 1;
            } else {
                ADD_FAILURE() << "token " << token;
                break;
            }
        }
        return s;
    }
    bool hasLine(const Sent& s, float x0, float y0, float x1, float y1)
    {
        for (const std::vector<float>& l : s.lines)
            if (std::fabs(l[0] - x0) < 0.01f && std::fabs(l[1] - y0) < 0.01f && std::fabs(l[2] - x1) < 0.01f &&
                std::fabs(l[3] - y1) < 0.01f)
                return true;
        return false;
    }
    kyrx::test::TempFolder folder{"kydxf"};
};

} // namespace

TEST_F(DXFDrawing, EntitiesDrawWhereTheFilePutsThem)
{
    const std::string path = ezdxf(folder, "draw.dxf", R"(
b = doc.blocks.new(name='MARK', base_point=(1, 0, 0))
b.add_line((1, 0, 0), (2, 0, 0))
msp.add_line((10, 20, 0), (30, 20, 0))
msp.add_blockref('MARK', (5, 5, 0))
msp.add_lwpolyline([(0, 0), (10, 0), (10, 10)], close=True)
msp.add_arc((0, 0), 50, 0, 90, dxfattribs={'extrusion': (0, 0, -1)})
)");
    Loaded l = load(path);
    ASSERT_EQ(l.result, 0) << l.err;
    Sent s = capture([&]() { l.drawing->DrawLowRes(0, DrawContext()); });
    EXPECT_TRUE(hasLine(s, 10, 20, 30, 20));
    EXPECT_TRUE(hasLine(s, 5, 5, 6, 5)) << "the block's (1,0,0)-(2,0,0) with its base point at (5,5,0)";
    EXPECT_TRUE(hasLine(s, 10, 10, 0, 0)) << "the closing segment of the closed polyline";
    // The mirrored arc: from (-50, 0) round to about (0, 50), on the left.
    EXPECT_EQ(s.lines.size(), 1u + 1u + 3u + 89u);
    int left = 0;
    for (const std::vector<float>& line : s.lines)
        if (line[0] <= 0.01f && line[2] <= 0.01f && line[1] >= -0.01f && line[3] <= 50.01f) ++left;
    EXPECT_TRUE(hasLine(s, -50, 0, -50 * std::cos(3.14159265f / 180), 50 * std::sin(3.14159265f / 180)));
    EXPECT_EQ(left, 89) << "every segment of the arc on the left";
    // A 10-pixel point marks each layer's origin in the fast pass only.
    EXPECT_EQ(s.points, static_cast<int>(layers(*l.drawing).size()));
    l.drawing->ResetHighRes();
    int done = 0, calls = 0;
    Sent refined = capture([&]() {
        while (!done && calls < 100) {
            done = l.drawing->DrawHighRes(0, DrawContext());
            ++calls;
        }
    });
    EXPECT_EQ(done, 1);
    EXPECT_EQ(refined.points, 0);
    EXPECT_EQ(refined.lines.size(), s.lines.size());
}

// Entities without a colour of their own draw in their layer's colour,
// whatever the entity drawn before them in the layer set (the layer's
// newest entity, the green line, draws first); in a block, in the colour
// of the insert's layer.
TEST_F(DXFDrawing, EntitiesWithoutAColourOfTheirOwnDrawInTheirLayers)
{
    const std::string path = ezdxf(folder, "colours.dxf", R"(
doc.layers.add('WALLS', color=1)
msp.add_line((0, 10.5, 0), (80, 10.5, 0), dxfattribs={'layer': 'WALLS'})
msp.add_3dface([(20, 20, 0), (60, 20, 0), (60, 40, 0), (20, 40, 0)], dxfattribs={'layer': 'WALLS'})
msp.add_line((0, 50.5, 0), (80, 50.5, 0), dxfattribs={'layer': 'WALLS', 'color': 3})
mark = doc.blocks.new(name='MARK')
mark.add_line((0, 0.5, 0), (20, 0.5, 0))
mark.add_line((0, 5.5, 0), (20, 5.5, 0), dxfattribs={'color': 5})
msp.add_blockref('MARK', (100, 60, 0), dxfattribs={'layer': 'WALLS'})
)");
    Loaded l = load(path);
    ASSERT_EQ(l.result, 0) << l.err;
    auto colourAt = [](int x, int y) {
        unsigned char rgb[3] = {0, 0, 0};
        glReadPixels(100 + x, 100 + y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
        return std::vector<int>{rgb[0] > 128, rgb[1] > 128, rgb[2] > 128};
    };
    // Unlit, so that the face shows the colour it is drawn in.
    glDisable(GL_LIGHTING);
    for (bool refined : {false, true}) {
        SCOPED_TRACE(refined ? "high resolution" : "low resolution");
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (refined) {
            l.drawing->ResetHighRes();
            for (int calls = 0; calls < 100 && !l.drawing->DrawHighRes(0, DrawContext()); ++calls) {
            }
        } else {
            l.drawing->DrawLowRes(0, DrawContext());
        }
        EXPECT_EQ(colourAt(40, 50), (std::vector<int>{0, 1, 0})) << "the green line";
        EXPECT_EQ(colourAt(40, 30), (std::vector<int>{1, 0, 0})) << "the face";
        EXPECT_EQ(colourAt(40, 10), (std::vector<int>{1, 0, 0})) << "the line without a colour";
        // In a block, the entities without a colour take the one current
        // where the insert draws them, its layer's.
        EXPECT_EQ(colourAt(110, 65), (std::vector<int>{0, 0, 1})) << "the block's blue line";
        EXPECT_EQ(colourAt(110, 60), (std::vector<int>{1, 0, 0})) << "the block's line without a colour";
    }
}

namespace {

// A drawing of two layers of every kind of entity, in the order where it
// shows: lines of two colours over one another, lines in their own colour,
// by layer and in the layer's, polylines open and closed, flat and in a
// plane of their own, arcs, faces between the lines, a mesh and inserts.
std::string everyKind()
{
    std::string e;
    auto line = [&](const char* layer, int colour, double x0, double y0, double x1, double y1, double z = 0) {
        e += std::string("0\nLINE\n8\n") + layer + "\n" + (colour >= 0 ? "62\n" + std::to_string(colour) + "\n" : "") +
            "10\n" + std::to_string(x0) + "\n20\n" + std::to_string(y0) + "\n30\n" + std::to_string(z) + "\n11\n" +
            std::to_string(x1) + "\n21\n" + std::to_string(y1) + "\n31\n" + std::to_string(z) + "\n";
    };
    for (int i = 0; i < 40; ++i) {
        const char* layer = i % 3 ? "WALLS" : "PIPES";
        line(layer, i % 4 == 2 ? -1 : i % 4 == 1 ? 256 : 10 * i % 250 + 1, 3 * i, 0, 3 * i + 40, 60, i % 5);
        // The same segment in another colour, after it: the order shows.
        if (i % 7 == 0) line(layer, 3, 3 * i, 0, 3 * i + 40, 60, i % 5);
        if (i % 6 == 0)
            e += std::string("0\nLWPOLYLINE\n8\n") + layer + "\n90\n4\n70\n" + (i % 12 ? "1" : "0") + "\n38\n1\n" +
                "10\n" + std::to_string(2 * i) + "\n20\n70\n10\n" + std::to_string(2 * i + 20) + "\n20\n75\n" +
                "10\n" + std::to_string(2 * i + 20) + "\n20\n95\n10\n" + std::to_string(2 * i) + "\n20\n90\n" +
                (i % 18 == 0 ? "210\n0.6\n220\n0\n230\n0.8\n" : "");
        if (i % 8 == 0)
            e += std::string("0\nARC\n8\n") + layer + "\n62\n" + std::to_string(i + 1) + "\n10\n" +
                std::to_string(3 * i) + "\n20\n120\n40\n15\n50\n10\n51\n300\n";
        if (i % 10 == 5)
            e += std::string("0\n3DFACE\n8\n") + layer + "\n10\n" + std::to_string(3 * i) + "\n20\n20\n30\n2\n11\n" +
                std::to_string(3 * i + 30) + "\n21\n20\n31\n2\n12\n" + std::to_string(3 * i + 30) + "\n22\n50\n32\n2\n";
        if (i == 20) e += std::string("0\nINSERT\n8\n") + layer + "\n2\nMARK\n10\n50\n20\n140\n50\n30\n";
    }
    e += "0\nPOLYLINE\n8\nWALLS\n66\n1\n70\n16\n71\n2\n72\n2\n0\nVERTEX\n10\n150\n20\n100\n0\nVERTEX\n10\n180\n20\n100\n"
         "0\nVERTEX\n10\n150\n20\n130\n0\nVERTEX\n10\n180\n20\n130\n0\nSEQEND\n";
    return "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nLAYER\n2\nWALLS\n62\n1\n0\nLAYER\n2\nPIPES\n62\n5\n0\nENDTAB\n"
           "0\nENDSEC\n0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nMARK\n10\n0\n20\n0\n0\nLINE\n10\n0\n20\n0\n11\n20\n21\n5\n"
           "0\nLINE\n62\n2\n10\n0\n20\n5\n11\n20\n21\n0\n0\nENDBLK\n0\nENDSEC\n" +
        entitiesSection(e);
}

// What a layer's fast pass draws as each entity drew itself in turn: the
// layer's mark, then each entity in the layer's colour first.
void drawOneByOne(DXF& drawing)
{
    for (DXF_layer* l : layers(drawing)) {
        if (!l->isVisible()) continue;
        glPushMatrix();
        glColor3fv(l->getRGB());
        glPointSize(10);
        glBegin(GL_POINTS);
        glVertex3f(0, 0, 0);
        glEnd();
        l->forEachPiece([&](SimpleObject* piece) {
            glColor3fv(l->getRGB());
            piece->Draw(0, DrawContext());
        });
        glPointSize(1);
        glPopMatrix();
    }
}

} // namespace

// The fast pass draws a layer from a batch made at its first drawing: the
// same pixels as its entities drawn one by one, lit as the window has it
// (the colour tracked as material), leaving the same colour current.
TEST_F(DXFDrawing, TheFastPassDrawsThePixelsOfItsEntitiesDrawnOneByOne)
{
    Loaded l = loadText(folder, "kinds.dxf", everyKind());
    ASSERT_EQ(l.result, 0) << l.err;
    GLint v[4];
    glGetIntegerv(GL_VIEWPORT, v);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_COLOR_MATERIAL);
    auto picture = [&](const std::function<void()>& draw, std::vector<float>& colour) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glColor4f(0.2f, 0.4f, 0.6f, 1);
        draw();
        colour.assign(4, 0.0f);
        glGetFloatv(GL_CURRENT_COLOR, colour.data());
        std::vector<unsigned char> rgba(static_cast<std::size_t>(v[2]) * v[3] * 4);
        glReadPixels(0, 0, v[2], v[3], GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return rgba;
    };
    // The meshes compile their lists on their first drawing.
    drawOneByOne(*l.drawing);
    std::vector<float> alone, batched, again;
    const std::vector<unsigned char> reference = picture([&] { drawOneByOne(*l.drawing); }, alone);
    long lit = 0;
    for (std::size_t i = 0; i < reference.size(); i += 4) lit += reference[i] + reference[i + 1] + reference[i + 2] > 0;
    EXPECT_GT(lit, 2000) << "the drawing shows";
    const auto fast = [&] {
        for (DXF_layer* layer : layers(*l.drawing)) layer->DrawLowRes(0, DrawContext());
    };
    EXPECT_EQ(picture(fast, batched), reference);
    EXPECT_EQ(batched, alone) << "the colour left current";
    EXPECT_EQ(picture(fast, again), reference) << "drawn again from the batch it keeps";
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_LIGHT0);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
}

// A layer given another colour draws its entities in it from the next
// frame on.
TEST_F(DXFDrawing, ALayerGivenAnotherColourDrawsInItAtOnce)
{
    Loaded l = loadText(folder, "walls.dxf",
                        "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nLAYER\n2\nWALLS\n62\n1\n0\nENDTAB\n0\nENDSEC\n" +
                            entitiesSection("0\nLINE\n8\nWALLS\n10\n0\n20\n10.5\n11\n80\n21\n10.5\n"));
    ASSERT_EQ(l.result, 0) << l.err;
    DXF_layer* walls = layer(*l.drawing, "WALLS");
    ASSERT_TRUE(walls);
    auto colourAt = [](int x, int y) {
        unsigned char rgb[3] = {0, 0, 0};
        glReadPixels(100 + x, 100 + y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
        return std::vector<int>{rgb[0], rgb[1], rgb[2]};
    };
    for (const std::vector<float>& rgb : {std::vector<float>{1, 0, 0}, {0, 1, 0}}) {
        walls->setRGB(rgb[0], rgb[1], rgb[2]);
        glClear(GL_COLOR_BUFFER_BIT);
        walls->DrawLowRes(0, DrawContext());
        EXPECT_EQ(colourAt(40, 10), (std::vector<int>{int(255 * rgb[0]), int(255 * rgb[1]), 0}));
    }
}

TEST_F(DXFDrawing, MeshesCompileOnTheirFirstDrawAndShowFromTheSecond)
{
    struct Case {
        const char* flags;
        std::vector<int> strips; // triangles per strip
    } cases[] = {{"0", {6, 6}}, {"32", {8, 8}}, {"1", {6, 6, 6}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        const std::string path = ezdxf(folder, "mesh.dxf", std::string(R"(
m = msp.add_polymesh((3, 4))
for i in range(3):
    for k in range(4):
        m.set_mesh_vertex((i, k), (k, i, 0))
m.dxf.flags |= )") + c.flags + "\n",
                                       "R12");
        Loaded l = load(path);
        ASSERT_EQ(l.result, 0) << l.err;
        std::vector<DXF_POLYLINE*> meshes;
        for (DXF_layer* x : layers(*l.drawing))
            for (DXF_POLYLINE* p : entities<DXF_POLYLINE>(*x)) meshes.push_back(p);
        ASSERT_EQ(meshes.size(), 1u);
        EXPECT_EQ(meshes[0]->getMeshM(), 3);
        EXPECT_EQ(meshes[0]->getMeshN(), 4);
        EXPECT_TRUE(capture([&]() { meshes[0]->Draw(0, DrawContext()); }).polygons.empty()) << "the first draw compiles";
        Sent s = capture([&]() { meshes[0]->Draw(0, DrawContext()); });
        int total = 0;
        for (int n : c.strips) total += n;
        EXPECT_EQ(static_cast<int>(s.polygons.size()), total);
        // A flat mesh at (m, i, 0) faces down: w x u with w along +y, u along +x.
        for (const kyrx::Vector<float, 3>& n : meshes[0]->getNormals()) EXPECT_FLOAT_EQ(n[2], -1.0f);
    }
}

TEST_F(DXFDrawing, PolyfaceMeshesDrawTheirFacesAndBadMeshesNothing)
{
    const std::string path = ezdxf(folder, "faces.dxf", R"(
p = msp.add_polyface()
p.append_face([(0, 0, 0), (10, 0, 0), (10, 10, 0)])
p.append_face([(0, 0, 0), (10, 10, 0), (0, 10, 0), (-5, 5, 0)])
)",
                                   "R12");
    Loaded l = load(path);
    ASSERT_EQ(l.result, 0) << l.err;
    std::vector<DXF_POLYLINE*> meshes = entities<DXF_POLYLINE>(*layer(*l.drawing, "0"));
    ASSERT_EQ(meshes.size(), 1u);
    capture([&]() { meshes[0]->Draw(0, DrawContext()); });
    Sent s = capture([&]() { meshes[0]->Draw(0, DrawContext()); });
    EXPECT_EQ(s.polygons.size(), 3u) << "a triangle and a quadrilateral (split in two)";

    // A mesh whose counts outrun its vertices and a face naming vertex 9 of 3.
    const std::string bad = entitiesSection("0\nPOLYLINE\n70\n16\n71\n3\n72\n4\n"
                                            "0\nVERTEX\n10\n0\n0\nVERTEX\n10\n1\n0\nSEQEND\n"
                                            "0\nPOLYLINE\n70\n64\n71\n3\n72\n1\n"
                                            "0\nVERTEX\n10\n0\n0\nVERTEX\n10\n1\n0\nVERTEX\n20\n1\n"
                                            "0\nVERTEX\n71\n1\n72\n2\n73\n9\n0\nSEQEND\n8\nFACES\n");
    Loaded b = loadText(folder, "bad.dxf", bad);
    ASSERT_EQ(b.result, 0) << b.err;
    std::vector<DXF_POLYLINE*> broken = entities<DXF_POLYLINE>(*b.drawing->getNullLayer());
    ASSERT_EQ(broken.size(), 2u);
    for (DXF_POLYLINE* p : broken) {
        ReportCatcher caught;
        capture([&]() { p->Draw(0, DrawContext()); });
        Sent drawn = capture([&]() { p->Draw(0, DrawContext()); });
        EXPECT_TRUE(drawn.polygons.empty()) << p->getFlags();
    }
    // The SEQEND's layer replaced the polyline's (still the null layer here,
    // as no FACES layer exists).
    bool faces = false;
    for (DXF_POLYLINE* p : broken) faces = faces || p->getLayer() == "FACES";
    EXPECT_TRUE(faces);
}

// Inserts find their blocks by name once every block is read: a block may
// insert one defined after it, and the entities may come before the blocks.
TEST_F(DXFDrawing, InsertsFindBlocksDefinedAfterThem)
{
    const std::string path = ezdxf(folder, "forward.dxf", R"(
outer = doc.blocks.new(name='OUTER')
outer.add_blockref('INNER', (10, 0, 0))
outer.add_line((0, 0, 0), (1, 0, 0))
inner = doc.blocks.new(name='INNER')
inner.add_line((0, 0, 0), (0, 2, 0))
msp.add_blockref('OUTER', (100, 100, 0))
)",
                                   "R12");
    Loaded l = load(path);
    ASSERT_EQ(l.result, 0) << l.err;
    Sent s = capture([&]() { l.drawing->DrawLowRes(0, DrawContext()); });
    EXPECT_TRUE(hasLine(s, 100, 100, 101, 100));
    EXPECT_TRUE(hasLine(s, 110, 100, 110, 102)) << "the inner block, defined after the outer one";
    EXPECT_EQ(s.lines.size(), 2u);
    const BBox box = l.drawing->GetBoundingBox();
    EXPECT_DOUBLE_EQ(box.north, 102) << "the box holds the inner block";
    EXPECT_DOUBLE_EQ(box.east, 110);
    EXPECT_EQ(l.err, "");

    Loaded late = loadText(folder, "late.dxf",
                           "0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nLATE\n10\n5\n0\nENDSEC\n"
                           "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nLATE\n0\nLINE\n11\n1\n0\nENDBLK\n0\nENDSEC\n0\nEOF\n");
    ASSERT_EQ(late.result, 0) << late.err;
    Sent drawn = capture([&]() { late.drawing->DrawLowRes(0, DrawContext()); });
    EXPECT_TRUE(hasLine(drawn, 5, 0, 6, 0)) << "the entities come before the blocks";
}

// Blocks are found by their exact name, letter case included; a BLOCK_RECORD
// entry takes the definition of its name, and a second definition of a name
// adds to the first.
TEST_F(DXFDrawing, BlocksAreFoundByTheirExactName)
{
    const std::string tables = "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nBLOCK_RECORD\n0\nBLOCK_RECORD\n2\nMark\n"
                               "0\nENDTAB\n0\nENDSEC\n";
    const std::string blocks = "0\nSECTION\n2\nBLOCKS\n"
                               "0\nBLOCK\n2\nMark\n0\nLINE\n11\n1\n0\nENDBLK\n"
                               "0\nBLOCK\n2\nMARK\n0\nLINE\n21\n1\n0\nENDBLK\n"
                               "0\nBLOCK\n2\nMark\n0\nLINE\n20\n1\n11\n1\n21\n1\n0\nENDBLK\n0\nENDSEC\n";
    Loaded l = loadText(folder, "names.dxf",
                        tables + blocks +
                            entitiesSection("0\nINSERT\n2\nMark\n0\nINSERT\n2\nMARK\n10\n10\n"
                                            "0\nINSERT\n2\nmark\n10\n20\n0\nINSERT\n2\nMArk\n10\n30\n"));
    ASSERT_EQ(l.result, 0) << l.err;
    std::vector<std::string> names;
    l.drawing->forEachBlock([&](DXF_BLOCK* b) { names.push_back(b->getName()); });
    EXPECT_EQ(names, (std::vector<std::string>{"MARK", "Mark"})) << "newest first";
    ASSERT_TRUE(l.drawing->getBlock("Mark"));
    EXPECT_EQ(l.drawing->getBlock("Mark")->getName(), "Mark");
    ASSERT_TRUE(l.drawing->getBlock("MARK"));
    EXPECT_EQ(l.drawing->getBlock("MARK")->getName(), "MARK");
    EXPECT_FALSE(l.drawing->getBlock("mark"));
    EXPECT_FALSE(l.drawing->getBlock(""));
    Sent s = capture([&]() { l.drawing->DrawLowRes(0, DrawContext()); });
    EXPECT_TRUE(hasLine(s, 0, 0, 1, 0)) << "Mark";
    EXPECT_TRUE(hasLine(s, 0, 1, 1, 1)) << "Mark's second definition";
    EXPECT_TRUE(hasLine(s, 10, 0, 10, 1)) << "MARK";
    EXPECT_EQ(s.lines.size(), 3u) << "mark and MArk name no block";

    // A definition whose header names its block twice keeps the last name.
    Loaded renamed = loadText(folder, "renamed.dxf",
                              "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nBLOCK_RECORD\n0\nBLOCK_RECORD\n2\nA\n"
                              "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nA\n2\nB\n0\nLINE\n11\n1\n"
                              "0\nENDBLK\n0\nENDSEC\n" +
                                  entitiesSection("0\nINSERT\n2\nB\n0\nINSERT\n2\nA\n10\n10\n"));
    ASSERT_EQ(renamed.result, 0) << renamed.err;
    EXPECT_FALSE(renamed.drawing->getBlock("A"));
    ASSERT_TRUE(renamed.drawing->getBlock("B"));
    Sent r = capture([&]() { renamed.drawing->DrawLowRes(0, DrawContext()); });
    EXPECT_TRUE(hasLine(r, 0, 0, 1, 0));
    EXPECT_EQ(r.lines.size(), 1u);
}

// A block that inserts itself, directly or round a loop of blocks, draws
// once: the insert that closes the loop is left out and said so. Twice
// inserted into itself, a block no longer draws thousands of times.
TEST_F(DXFDrawing, ABlockThatInsertsItselfDrawsOnce)
{
    const std::string self = "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nSELF\n0\nLINE\n11\n1\n0\nINSERT\n2\nSELF\n10\n1\n"
                             "0\nINSERT\n2\nSELF\n20\n1\n0\nENDBLK\n0\nENDSEC\n";
    Loaded l = loadText(folder, "self.dxf", self + entitiesSection("0\nINSERT\n2\nSELF\n"));
    ASSERT_EQ(l.result, 0) << l.err;
    Sent s = capture([&]() { l.drawing->DrawLowRes(0, DrawContext()); });
    EXPECT_EQ(s.lines.size(), 1u);
    EXPECT_NE(l.err.find("DXF file self.dxf: 2 inserts left out, which would draw a block within itself (the "
                         "first: block SELF inside block SELF)."),
              std::string::npos)
        << l.err;

    const std::string path = ezdxf(folder, "loop.dxf", R"(
a = doc.blocks.new(name='A')
a.add_line((0, 0, 0), (1, 0, 0))
a.add_blockref('B', (0, 10, 0))
b = doc.blocks.new(name='B')
b.add_line((0, 0, 0), (0, 1, 0))
b.add_blockref('A', (10, 0, 0))
msp.add_blockref('A', (0, 0, 0))
msp.add_blockref('B', (50, 0, 0))
)",
                                   "R12");
    Loaded loop = load(path);
    ASSERT_EQ(loop.result, 0) << loop.err;
    Sent round = capture([&]() { loop.drawing->DrawLowRes(0, DrawContext()); });
    // Read in file order, A holds B, and B's insert of A closes the loop.
    EXPECT_TRUE(hasLine(round, 0, 0, 1, 0));
    EXPECT_TRUE(hasLine(round, 0, 10, 0, 11));
    EXPECT_TRUE(hasLine(round, 50, 0, 50, 1));
    EXPECT_EQ(round.lines.size(), 3u);
    EXPECT_NE(loop.err.find("DXF file loop.dxf: 1 insert left out, which would draw a block within itself (block A "
                            "inside block B)."),
              std::string::npos)
        << loop.err;
}

namespace {

// A drawing of blocks B0 ... B<levels - 1>, each holding a line and
// `inserts` inserts of the next (the last only its line), of which the
// entities insert B0 once.
std::string nestedBlocks(int levels, int inserts)
{
    std::string text = "0\nSECTION\n2\nBLOCKS\n";
    for (int i = 0; i < levels; ++i) {
        text += "0\nBLOCK\n2\nB" + std::to_string(i) + "\n0\nLINE\n11\n1\n";
        for (int k = 0; i + 1 < levels && k < inserts; ++k)
            text += "0\nINSERT\n2\nB" + std::to_string(i + 1) + "\n10\n" + std::to_string(k) + "\n";
        text += "0\nENDBLK\n";
    }
    return text + "0\nENDSEC\n" + entitiesSection("0\nINSERT\n2\nB0\n");
}

} // namespace

// Blocks that insert blocks several times over multiply what a drawing
// draws at every frame: a drawing whose inserts draw more vertices than one
// load may draw is refused; one at the limit loads and draws them. Each
// entity counts its vertices and 100 more. The count follows the drawing:
// inserts nested deeper than inserts are drawn add nothing.
TEST_F(DXFDrawing, WhatInsertsDrawIsBoundedByTheBudgetOfTheLoad)
{
    struct Case {
        int levels, inserts;
        std::uint64_t drawn;
        std::size_t lines;
    } cases[] = {
        // B0's line and four inserts, each of B1's line and four inserts
        // of B2's line: 102 + 4 * (100 + 102 + 4 * (100 + 102)) vertices,
        // 1 + 4 * (1 + 4) lines.
        {3, 4, 4142, 21},
        // Of a chain of 30 blocks, the 16 that inserts reach: a line and
        // an insert each.
        {30, 1, 3232, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.levels) + " levels of " + std::to_string(c.inserts));
        const std::string text = nestedBlocks(c.levels, c.inserts);
        kyrx::Budget::LoadVertices().Set(c.drawn);
        Loaded at = loadText(folder, "at.dxf", text);
        ASSERT_EQ(at.result, 0) << at.err;
        EXPECT_EQ(capture([&]() { at.drawing->DrawLowRes(0, DrawContext()); }).lines.size(), c.lines);
        kyrx::Budget::LoadVertices().Set(c.drawn - 1);
        Loaded past = loadText(folder, "past.dxf", text);
        EXPECT_EQ(past.result, 1);
        EXPECT_EQ(past.err, std::to_string(c.drawn) + " vertices for the block inserts of past.dxf do not fit in the " +
                                std::to_string(c.drawn - 1) + " vertices that one load may draw (loadVertexBudget)\n");
    }
    // 16 blocks each inserting the next four times: 4^15 lines at every
    // frame, refused by default.
    kyrx::Budget::LoadVertices().Set(kyrx::Budget::LoadVertices().Default());
    Loaded huge = loadText(folder, "huge.dxf", nestedBlocks(16, 4));
    EXPECT_EQ(huge.result, 1);
    EXPECT_NE(huge.err.find(" vertices for the block inserts of huge.dxf do not fit in the 20000000 vertices that one "
                            "load may draw (loadVertexBudget)"),
              std::string::npos)
        << huge.err;
}

// Entities find their layer by its exact name, letter case included; of two
// LAYER entries of one name the first takes the entities. A layer taken
// out of the drawing, or destroyed in it, is no longer found: the next of
// its name is, or none.
TEST(DXFReader, LayersAreFoundByTheirExactName)
{
    kyrx::test::TempFolder folder("kydxf");
    const std::string tables = "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n"
                               "0\nLAYER\n2\nWALLS\n62\n1\n0\nLAYER\n2\nwalls\n62\n3\n0\nLAYER\n2\nWALLS\n62\n5\n"
                               "0\nLAYER\n2\nA.B\n62\n2\n0\nENDTAB\n0\nENDSEC\n";
    // A block entity by layer takes the colour of its layer too.
    const std::string blocks = "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nMARK\n0\nLINE\n8\nwalls\n62\n256\n11\n9\n"
                               "0\nENDBLK\n0\nENDSEC\n";
    Loaded l = loadText(folder, "layers.dxf",
                        tables + blocks +
                            entitiesSection("0\nLINE\n8\nWALLS\n11\n1\n0\nLINE\n8\nwalls\n11\n2\n"
                                            "0\nLINE\n8\nWalls\n11\n3\n0\nLINE\n8\nA.B\n11\n4\n"
                                            "0\nLINE\n8\nA_B\n11\n5\n0\nLINE\n8\nWALLS\n11\n6\n"));
    ASSERT_EQ(l.result, 0) << l.err;
    DXF& d = *l.drawing;
    std::vector<DXF_layer*> all = layers(d);
    ASSERT_EQ(all.size(), 5u);
    DXF_layer *upper = all[1], *lower = all[2], *again = all[3], *dotted = all[4];
    auto ends = [](DXF_layer* layer) {
        std::vector<float> x;
        for (DXF_LINE* line : entities<DXF_LINE>(*layer)) x.push_back(line->getEnd()[0]);
        std::sort(x.begin(), x.end());
        return x;
    };
    EXPECT_EQ(ends(upper), (std::vector<float>{1, 6}));
    EXPECT_EQ(ends(lower), (std::vector<float>{2}));
    EXPECT_TRUE(ends(again).empty()) << "the second WALLS";
    EXPECT_EQ(ends(dotted), (std::vector<float>{4})) << "its name, not its label";
    EXPECT_EQ(ends(d.getNullLayer()), (std::vector<float>{3, 5}));
    ASSERT_TRUE(d.getBlock("MARK"));
    std::vector<DXF_LINE*> inBlock = entities<DXF_LINE>(*d.getBlock("MARK"));
    ASSERT_EQ(inBlock.size(), 1u);
    EXPECT_EQ(inBlock[0]->getColor()[1], 1.0f) << "green, the colour of walls";
    EXPECT_EQ(inBlock[0]->getColor()[0], 0.0f);

    EXPECT_EQ(d.getLayer("WALLS"), upper);
    EXPECT_EQ(d.getLayer("walls"), lower);
    EXPECT_EQ(d.getLayer("A.B"), dotted);
    EXPECT_FALSE(d.getLayer("Walls"));
    EXPECT_FALSE(d.getLayer("")) << "the null layer has no name to be found by";
    d.RemoveObject(upper);
    EXPECT_EQ(d.getLayer("WALLS"), again);
    d.RemoveObject(again);
    EXPECT_FALSE(d.getLayer("WALLS"));
    EXPECT_EQ(d.getLayer("walls"), lower);
    delete lower;
    EXPECT_FALSE(d.getLayer("walls")) << "a layer destroyed while in the drawing";
    EXPECT_EQ(d.getLayer("A.B"), dotted);
    delete upper;
    delete again;
}

TEST(DXFReader, ColourNumbersOfEntitiesFollowTheirLayerOrTheTable)
{
    kyrx::test::TempFolder folder("kydxf");
    const std::string tables = "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nLAYER\n2\nBLUE\n62\n5\n0\nENDTAB\n0\nENDSEC\n";
    Loaded l = loadText(folder, "colours.dxf",
                        tables + entitiesSection("0\nLINE\n8\nBLUE\n62\n256\n11\n1\n"
                                                 "0\nLINE\n8\nBLUE\n62\n0\n11\n2\n"
                                                 "0\nLINE\n8\nBLUE\n62\n1\n11\n3\n"
                                                 "0\nLINE\n8\nBLUE\n62\n999\n11\n4\n"));
    ASSERT_EQ(l.result, 0) << l.err;
    std::vector<DXF_LINE*> lines = entities<DXF_LINE>(*layer(*l.drawing, "BLUE"));
    ASSERT_EQ(lines.size(), 4u);
    for (DXF_LINE* line : lines) {
        const int n = static_cast<int>(line->getEnd()[0]);
        SCOPED_TRACE(n);
        EXPECT_EQ(line->getHasColor(), n == 1 || n == 3) << "256 takes the layer's colour; 0 and 999 none";
        if (n == 1) {
            EXPECT_EQ(line->getColor()[2], 1.0f);
        }
        if (n == 3) {
            EXPECT_EQ(line->getColor()[0], 1.0f);
        }
    }
}

// A drawing in map coordinates far from the origin, with the layers
// ezdxf always writes (0, Defpoints) and one more left empty: the empty
// layers hold no place, so the drawing's box is its lines' alone.
TEST(DXFReader, EmptyLayersHoldNoPlaceInTheBoundingBox)
{
    kyrx::test::TempFolder folder("kydxf");
    const std::string body = R"(
doc.layers.add('SITE', color=3)
doc.layers.add('EMPTY', color=1)
msp.add_line((500000, 4500000, 0), (500100, 4500200, 0), dxfattribs={'layer': 'SITE'})
msp.add_line((500050, 4500000, -4), (500060, 4500010, 0), dxfattribs={'layer': 'SITE'})
)";
    Loaded l = load(ezdxf(folder, "site.dxf", body));
    ASSERT_EQ(l.result, 0) << l.err;
    const BBox box = l.drawing->GetBoundingBox();
    EXPECT_EQ((std::vector<double>{box.west, box.east, box.south, box.north, box.bottom, box.top}),
              (std::vector<double>{500000, 500100, 4500000, 4500200, -4, 0}));
}

TEST(DXFReader, HeaderExtentsStartTheBoundingBox)
{
    kyrx::test::TempFolder folder("kydxf");
    const std::string header = "0\nSECTION\n2\nHEADER\n9\n$EXTMIN\n10\n-10\n20\n-20\n30\n0\n9\n$EXTMAX\n10\n30\n20\n40\n30\n5\n0\nENDSEC\n";
    Loaded l = loadText(folder, "extents.dxf", header + entitiesSection("0\nLINE\n10\n100\n11\n101\n"));
    ASSERT_EQ(l.result, 0) << l.err;
    const BBox box = l.drawing->GetBoundingBox();
    EXPECT_EQ(box.west, -10);
    EXPECT_EQ(box.south, -20);
    EXPECT_EQ(box.north, 40);
    EXPECT_EQ(box.east, 101) << "merged with the layers' boxes";
}

TEST_F(DXFDrawing, EveryVersionEzdxfWritesLoadsTheSameDrawing)
{
    // One drawing in each version ezdxf writes: a block inside a block,
    // an entity of a coloured layer with no colour of its own, units in the
    // header, polylines of each kind and entities the reader passes over.
    const std::string body = R"(
doc.header['$INSUNITS'] = 6
doc.layers.add('WALLS', color=1)
doc.layers.add('BLUE', color=5)
mark = doc.blocks.new(name='MARK', base_point=(1, 0, 0))
mark.add_line((1, 0, 0), (2, 0, 0), dxfattribs={'color': 0})
outer = doc.blocks.new(name='OUTER')
outer.add_blockref('MARK', (0, 0))
msp.add_line((0, 0, 0), (10, 0, 0), dxfattribs={'layer': 'WALLS'})
msp.add_line((0, 0, 0), (0, 10, 0), dxfattribs={'layer': 'BLUE'})
msp.add_arc((0, 0), 5, 0, 90)
msp.add_3dface([(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0)])
msp.add_polyline2d([(0, 0), (3, 0), (3, 3)])
msp.add_polyline3d([(0, 0, 0), (3, 0, 1), (3, 3, 2)])
m = msp.add_polymesh((2, 2))
for i in range(2):
    for k in range(2):
        m.set_mesh_vertex((i, k), (k, i, 0))
msp.add_blockref('MARK', (5, 5, 0))
msp.add_blockref('OUTER', (7, 7, 0))
msp.add_text('12%%d N', dxfattribs={'layer': 'WALLS'})
msp.add_circle((0, 0), 2, dxfattribs={'layer': 'WALLS'})
if doc.dxfversion > 'AC1009':
    msp.add_lwpolyline([(0, 0), (5, 0), (5, 5)], dxfattribs={'layer': 'WALLS'})
    msp.add_mtext('line one\\Pline two %%c', dxfattribs={'layer': 'WALLS'})
)";
    for (const char* version : {"R12", "R2000", "R2010", "R2018"}) {
        SCOPED_TRACE(version);
        Loaded l = load(ezdxf(folder, std::string("all") + version + ".dxf", body, version));
        ASSERT_EQ(l.result, 0) << l.err;
        DXF& d = *l.drawing;
        DXF_layer* walls = layer(d, "WALLS");
        DXF_layer* blue = layer(d, "BLUE");
        DXF_layer* zero = layer(d, "0");
        ASSERT_TRUE(walls && blue && zero);
        EXPECT_EQ(entities<DXF_LINE>(*walls).size(), 1u);
        EXPECT_EQ(entities<DXF_LWPOLYLINE>(*walls).size(), std::string(version) == "R12" ? 0u : 1u);
        EXPECT_EQ(entities<DXF_LINE>(*blue).size(), 1u);
        EXPECT_EQ(blue->getRGB()[2], 1.0f);
        EXPECT_EQ(blue->getRGB()[0], 0.0f);
        EXPECT_EQ(entities<DXF_ARC>(*zero).size(), 1u);
        EXPECT_EQ(entities<DXF_POLYLINE>(*zero).size(), 3u);
        std::vector<DXF_INSERT*> inserts = entities<DXF_INSERT>(*zero);
        ASSERT_EQ(inserts.size(), 2u);
        for (DXF_INSERT* insert : inserts) EXPECT_TRUE(insert->getBlock()) << insert->getName();
        EXPECT_TRUE(d.getNullLayer()->IsEmpty());
        Sent s = capture([&]() { l.drawing->DrawLowRes(0, DrawContext()); });
        EXPECT_TRUE(hasLine(s, 0, 0, 10, 0));
        EXPECT_TRUE(hasLine(s, 5, 5, 6, 5)) << "the block MARK at (5, 5)";
        EXPECT_TRUE(hasLine(s, 7, 7, 8, 7)) << "MARK inside OUTER at (7, 7)";
    }
}

TEST(DXFReader, EmptyDrawingsOfEveryVersionLoadWithTheirLayers)
{
    kyrx::test::TempFolder folder("kydxf");
    for (const char* version : {"R12", "R2000", "R2010", "R2018"}) {
        SCOPED_TRACE(version);
        Loaded l = load(ezdxf(folder, std::string("empty") + version + ".dxf", "", version));
        ASSERT_EQ(l.result, 0) << l.err;
        EXPECT_TRUE(layer(*l.drawing, "0"));
        EXPECT_TRUE(l.err.empty()) << l.err;
    }
}

TEST(DXFReader, EntitiesWithNumbersOutOfRangeAreLeftOutAndCounted)
{
    // Each of these would stretch the drawing's box, and the view framed on
    // it, past the drawing; a value that is no number reads as 0 and stays.
    kyrx::test::TempFolder folder("kydxf");
    const std::string header = "0\nSECTION\n2\nHEADER\n9\n$EXTMIN\n10\n0\n20\n-inf\n9\n$EXTMAX\n10\n40\n20\n40\n0\nENDSEC\n";
    const std::string bad[] = {
        "0\nLINE\n10\nnan\n11\n1\n",
        "0\nLINE\n20\n1e400\n",
        "0\nLINE\n31\n1e39\n",
        "0\nARC\n40\ninf\n51\n90\n",
        "0\nLWPOLYLINE\n10\n0\n20\n0\n10\n-INF\n20\n1\n",
        "0\nINSERT\n2\nB\n41\nnan\n",
        "0\n3DFACE\n13\n1e308\n",
        "0\nLINE\n210\nnan\n11\n1\n",
        "0\nPOLYLINE\n70\n16\n71\n2\n72\n2\n0\nVERTEX\n10\n0\n0\nVERTEX\n10\ninf\n0\nVERTEX\n20\n1\n"
        "0\nVERTEX\n10\n1\n20\n1\n0\nSEQEND\n",
    };
    std::string pairs = "0\nLINE\n10\n0\n20\n0\n11\n40\n21\n40\n0\nLINE\n10\nabc\n11\n2\n";
    for (const std::string& b : bad) pairs += b;
    Loaded l = loadText(folder, "range.dxf", header + entitiesSection(pairs));
    ASSERT_EQ(l.result, 0) << l.err;
    std::vector<SimpleObject*> kept;
    l.drawing->getNullLayer()->forEachPiece([&](SimpleObject* p) { kept.push_back(p); });
    EXPECT_EQ(kept.size(), 2u) << "the two good lines";
    const BBox box = l.drawing->GetBoundingBox();
    EXPECT_EQ(box.west, 0);
    EXPECT_EQ(box.south, 0);
    EXPECT_EQ(box.east, 40);
    EXPECT_EQ(box.north, 40);
    EXPECT_NE(l.err.find("DXF file range.dxf: 9 entities left out: a coordinate or size is not a finite number or too large."),
              std::string::npos)
        << l.err;
}
