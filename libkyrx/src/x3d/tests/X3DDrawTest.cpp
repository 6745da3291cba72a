#include "kyrx/x3d/tests/X3DTestFiles.h"

#include "kyrx/x3d/X3D.h"
#include "kyrx/x3d/X3DAppearance.h"
#include "kyrx/x3d/X3DChildNode.h"
#include "kyrx/x3d/X3DImageTexture.h"
#include "kyrx/x3d/X3DIndexedFaceSet.h"
#include "kyrx/x3d/X3DMaterial.h"
#include "kyrx/x3d/X3DShape.h"

#include "kyrx/glo/Context.h"
#include "kyrx/image/ImageFile.h"
#include "kyrx/image/Raster.h"
#include "kyrx/scene/ViewState.h"

#include "kyrx/testsupport/GLTest.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace kyrx;
using test::CaptureErrors;
using test::X3DFolder;

/// Counts how often the tree is walked.
class CountingNode : public X3DChildNode {
public:
    void renderIn(ViewState const&) override { ++walks; }
    static int walks;
};
int CountingNode::walks = 0;

SFNode MakeCounter(X3DNode::Element element, X3D* model)
{
    return SFNode(new CountingNode, element, model);
}

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
    unsigned char const* at(int x, int y) const { return &rgb[3 * (static_cast<std::size_t>(y) * width + x)]; }
    bool red(int x, int y) const { return at(x, y)[0] > 200 && at(x, y)[1] < 50 && at(x, y)[2] < 50; }
    int count(bool (Picture::*test)(int, int) const) const
    {
        int n = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                n += (this->*test)(x, y);
        return n;
    }
};

class X3DDrawTest : public test::GLTest {
protected:
    /// An orthographic view of x and y from -2 to 2 over the whole picture
    /// (64 pixels a unit), cleared to black.
    void Ortho()
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-2, 2, -2, 2, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    Picture Read()
    {
        Picture p;
        p.width = context().width();
        p.height = context().height();
        p.rgb.resize(static_cast<std::size_t>(3 * p.width * p.height));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, p.width, p.height, GL_RGB, GL_UNSIGNED_BYTE, p.rgb.data());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        return p;
    }
    /// The picture of the model lit by one light along z, towards -z.
    Picture DrawLitHeadOn(X3D& model)
    {
        Ortho();
        glEnable(GL_LIGHT0);
        GLfloat const direction[4] = {0, 0, 1, 0};
        glLightfv(GL_LIGHT0, GL_POSITION, direction);
        model.Draw();
        glDisable(GL_LIGHT0);
        return Read();
    }
    /// The picture of one shape with an emissive red material.
    Picture DrawRed(std::string const& geometry)
    {
        X3DFolder folder;
        X3D model;
        EXPECT_TRUE(model.Load(folder.scene(
            "<Shape><Appearance><Material diffuseColor='0 0 0' emissiveColor='1 0 0'/></Appearance>" +
            geometry + "</Shape>")));
        Ortho();
        model.Draw();
        return Read();
    }
};

TEST_F(X3DDrawTest, ARedBoxCoversItsSizeInThePicture)
{
    Picture const p = DrawRed("<Box size='1 2 3'/>");
    // 1 by 2 units around the centre: columns 96..159, rows 64..191.
    EXPECT_NEAR(p.count(&Picture::red), 64 * 128, 64 * 128 * 0.02);
    EXPECT_TRUE(p.red(128, 128));
    EXPECT_TRUE(p.red(98, 66));
    EXPECT_TRUE(p.red(157, 189));
    EXPECT_FALSE(p.red(92, 128));
    EXPECT_FALSE(p.red(164, 128));
    EXPECT_FALSE(p.red(128, 60));
    EXPECT_FALSE(p.red(128, 196));
}

TEST_F(X3DDrawTest, PrimitivesDrawWithTheirSizes)
{
    double const pi = 3.14159265358979;
    struct Case {
        char const* geometry;
        double pixels;
    };
    Case const cases[] = {
        {"<Box/>", 128.0 * 128},
        {"<Cylinder radius='0.5' height='2'/>", 64.0 * 128},
        {"<Cylinder radius='0.5' height='2' side='false'/>", 0.0}, // caps are edge-on from the front
        {"<Cone bottomRadius='1' height='2'/>", 128.0 * 128 / 2},
        {"<Sphere radius='1.5'/>", pi * 96 * 96},
        {"<Sphere/><Box size='0.5 0.5 0.5'/>", 32.0 * 32}, // the last geometry wins
    };
    for (Case const& c : cases) {
        Picture const p = DrawRed(c.geometry);
        EXPECT_NEAR(p.count(&Picture::red), c.pixels, c.pixels * 0.03 + 300) << c.geometry;
    }
}

TEST_F(X3DDrawTest, TransformsPlaceTheirChildrenAndUsesDrawUnderTheirOwnParent)
{
    // A bar along x turned a quarter about z stands upright at x = -1; its
    // USE inside a transform by (2, 0, 0) stands at x = +1.
    Picture const p = DrawRed(
        "<Box size='0.01 0.01 0.01'/></Shape>"
        "<Transform DEF='A' translation='-1 0 0' rotation='0 0 1 1.5708'><Shape>"
        "<Appearance><Material diffuseColor='0 0 0' emissiveColor='1 0 0'/></Appearance>"
        "<Box size='1.5 0.25 0.25'/></Shape></Transform>"
        "<Transform translation='2 0 0'><Transform USE='A' translation='5 5 5'/></Transform>"
        "<Shape>");
    for (int x : {64, 192}) {
        EXPECT_TRUE(p.red(x, 128 + 40)) << x;
        EXPECT_TRUE(p.red(x, 128 - 40)) << x;
        EXPECT_FALSE(p.red(x + 20, 128)) << x;
    }
    EXPECT_FALSE(p.red(128, 128));
    EXPECT_NEAR(p.count(&Picture::red), 2 * 16 * 96, 2 * 16 * 96 * 0.05);
}

// Writers put a zero axis where they mean no turn: the children keep
// their place and size instead of shrinking to a point.
TEST_F(X3DDrawTest, TransformsWithAZeroAxisTurnNothing)
{
    for (char const* attributes : {"rotation='0 0 0 0'", "rotation='0 0 0 1.5708'", "scaleOrientation='0 0 0 0' scale='2 1 1'",
                                   "rotation='0 0 0 0' scaleOrientation='0 0 0 0' translation='1 0 0'"}) {
        Picture const p = DrawRed(std::string("<Box size='0.01 0.01 0.01'/></Shape><Transform ") + attributes +
                                  "><Shape><Appearance><Material diffuseColor='0 0 0' emissiveColor='1 0 0'/>"
                                  "</Appearance><Box size='1 1 1'/></Shape></Transform><Shape>");
        std::string const text = attributes;
        int const width = text.find("scale=") != std::string::npos ? 128 : 64;
        EXPECT_NEAR(p.count(&Picture::red), width * 64, width * 64 * 0.03) << attributes;
        EXPECT_TRUE(p.red(text.find("translation") != std::string::npos ? 192 : 128, 128)) << attributes;
    }
}

// Transforms nested deeper than OpenGL's matrix stack: the deep ones are
// composed without it, so the shape lands where the sum of the moves puts
// it, the caller's matrix comes back unchanged and no error is left.
TEST_F(X3DDrawTest, TransformsNestedPastTheMatrixStackDrawWhereTheyBelong)
{
    GLint most = 0;
    glGetIntegerv(GL_MAX_MODELVIEW_STACK_DEPTH, &most);
    std::string nested, closing;
    const int depth = most + 8;
    for (int i = 0; i < depth; ++i) {
        nested += i % 3 == 0 ? "<Group>" : "<Transform translation='0.025 0 0'>";
        closing = (i % 3 == 0 ? "</Group>" : "</Transform>") + closing;
    }
    int moves = 0;
    for (int i = 0; i < depth; ++i)
        moves += i % 3 != 0;
    const std::string shape =
        "<Shape><Appearance><Material diffuseColor='0 0 0' emissiveColor='1 0 0'/></Appearance>"
        "<Box size='0.5 0.5 0.5'/></Shape>";
    X3DFolder folder;
    X3D deep, flat;
    ASSERT_TRUE(deep.Load(folder.scene(nested + shape + closing, "deep.x3d")));
    ASSERT_TRUE(flat.Load(folder.scene("<Transform translation='" + std::to_string(0.025 * moves) + " 0 0'>" +
                                           shape + "</Transform>",
                                       "flat.x3d")));
    ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    Ortho();
    glTranslatef(0.0f, 0.5f, 0.0f); // the caller's own matrix
    GLfloat before[16], after[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, before);
    deep.Draw(); // records the list
    deep.Draw(); // calls it
    glGetFloatv(GL_MODELVIEW_MATRIX, after);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(after[i], before[i]) << i;
    Picture const drawn = Read();

    Ortho();
    glTranslatef(0.0f, 0.5f, 0.0f);
    flat.Draw();
    Picture const expected = Read();
    EXPECT_NEAR(drawn.count(&Picture::red), 32 * 32, 32 * 32 * 0.05);
    EXPECT_TRUE(drawn.rgb == expected.rgb);
    const int x = 128 + int(64 * 0.025 * moves), y = 128 + 32;
    EXPECT_TRUE(drawn.red(x, y)) << x << "," << y;
}

TEST_F(X3DDrawTest, ShapesWithoutAppearanceAreUnlitWhiteAndTransparencyOneIsDiscarded)
{
    X3DFolder folder;
    X3D model;
    ASSERT_TRUE(model.Load(folder.scene(
        "<Transform translation='-1 0 0'><Shape><Box size='1 1 1'/></Shape></Transform>"
        "<Transform translation='1 0 0'><Shape><Appearance><Material emissiveColor='1 0 0'"
        " transparency='1'/></Appearance><Box size='1 1 1'/></Shape></Transform>")));
    Ortho();
    model.Draw();
    Picture const p = Read();
    unsigned char const* left = p.at(64, 128);
    EXPECT_EQ(left[0], 255);
    EXPECT_EQ(left[1], 255);
    EXPECT_EQ(left[2], 255);
    unsigned char const* right = p.at(192, 128);
    EXPECT_EQ(right[0] + right[1] + right[2], 0);
}

TEST_F(X3DDrawTest, OneDisplayListPerContextRecordedOnceAndAfterEveryLoad)
{
    X3DFolder folder;
    X3D model;
    model.registerNodeType("Counter", &MakeCounter);
    auto const file = folder.scene("<Group><ProtoInstance name='Counter'/></Group>");
    ASSERT_TRUE(model.Load(file));
    CountingNode::walks = 0;
    model.Draw();
    model.Draw();
    EXPECT_EQ(CountingNode::walks, 1);
    ASSERT_EQ(model.getDisplayLists().size(), 1u);
    EXPECT_NE(model.getDisplayLists().begin()->second.GetName(), 0u);

    boost::shared_ptr<glo::Context> const a(new glo::Context), b(new glo::Context);
    ViewState const inA(Screen(), a, "a"), inB(Screen(), b, "b");
    model.renderIn(inA);
    model.renderIn(inB);
    model.renderIn(inA);
    EXPECT_EQ(CountingNode::walks, 3);
    EXPECT_EQ(model.getDisplayLists().size(), 3u);

    ASSERT_TRUE(model.Load(file)); // marks every list
    for (auto const& entry : model.getDisplayLists())
        EXPECT_TRUE(entry.second.NeedsRebuild());
    model.renderIn(inA);
    model.renderIn(inB);
    model.Draw();
    EXPECT_EQ(CountingNode::walks, 3 + 3 * 2); // each list walks the two counters once

    model.Reset(false);
    Ortho();
    model.Draw();
    EXPECT_EQ(CountingNode::walks, 9);
    EXPECT_EQ(Read().count(&Picture::red), 0);
    EXPECT_FALSE(model.getShowNormals());

    boost::shared_ptr<X3D> const shared = X3D::New();
    EXPECT_EQ(shared->CreateRenderer(shared), shared);
    EXPECT_FALSE(shared->CreateRenderer(boost::shared_ptr<Node>(new Node)));
    EXPECT_FALSE(shared->CreateRenderer(boost::shared_ptr<Node>()));
}

TEST_F(X3DDrawTest, TheModelLeavesTheCallersStateAsItWas)
{
    X3DFolder folder;
    X3D model;
    ASSERT_TRUE(model.Load(folder.scene(
        "<Shape><Appearance><Material/><LineProperties linetype='2' linewidthScaleFactor='3'/>"
        "</Appearance><IndexedLineSet coordIndex='0 1'><Coordinate point='0 0 0 1 1 0'/></IndexedLineSet>"
        "</Shape><Shape><PointSet><Coordinate point='0 0 0 1 1 1'/><Color color='1 0 0 0 1 0'/></PointSet></Shape>")));
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    for (int i = 0; i < 2; ++i) {
        model.Draw();
        EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
        EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_FALSE(glIsEnabled(GL_LINE_STIPPLE));
        EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY)); // the point set's arrays are not left on
        EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
    }
}

/// The state an appearance sets, read back while it is in force.
class AppearanceState {
public:
    AppearanceState(X3DAppearance& appearance)
    {
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glEnable(GL_LIGHTING);
        glEnable(GL_TEXTURE_2D);
        appearance.renderIn(ViewState());
        lighting = glIsEnabled(GL_LIGHTING);
        texture2D = glIsEnabled(GL_TEXTURE_2D);
        stipple = glIsEnabled(GL_LINE_STIPPLE);
        blend = glIsEnabled(GL_BLEND);
        glGetIntegerv(GL_LINE_STIPPLE_PATTERN, &pattern);
        glGetIntegerv(GL_LINE_STIPPLE_REPEAT, &repeat);
        glGetFloatv(GL_LINE_WIDTH, &width);
        glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &envMode);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrapT);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        glPopAttrib();
    }
    bool lighting, texture2D, stipple, blend;
    GLint pattern = 0, repeat = 0, envMode = 0, wrapS = 0, wrapT = 0, bound = 0;
    GLfloat width = 0;
};

TEST_F(X3DDrawTest, AppearanceSetsMaterialTextureAndLineState)
{
    X3DFolder folder;
    Raster<Pixel<RGB8>> picture;
    picture.Resize(2, 2);
    image::save(TypedImage<Pixel<RGB8>>(picture), folder.path() / "t.png");
    X3D model;
    ASSERT_TRUE(model.Load(folder.scene(
        "<Shape><Appearance DEF='plain'/></Shape>"
        "<Shape><Appearance DEF='textured'><ImageTexture url='t.png' repeatS='false'/></Appearance></Shape>"
        "<Shape><Appearance DEF='lit'><Material DEF='m' transparency='0.25' shininess='0.5'"
        " ambientIntensity='0.5' diffuseColor='1 0.5 0'/><ImageTexture url='t.png'/>"
        "<LineProperties linetype='2' linewidthScaleFactor='2.7'/></Appearance></Shape>"
        "<Shape><Appearance DEF='odd'><Material/><LineProperties linetype='9' linewidthScaleFactor='1'/>"
        "</Appearance></Shape>"
        "<Shape><Appearance DEF='off'><Material/><LineProperties applied='false' linetype='3'/>"
        "</Appearance></Shape>")));
    auto appearance = [&](char const* name) { return boost::dynamic_pointer_cast<X3DAppearance>(model.getNode(name)); };

    AppearanceState const plain(*appearance("plain"));
    EXPECT_FALSE(plain.lighting);
    EXPECT_FALSE(plain.texture2D);

    AppearanceState const textured(*appearance("textured"));
    EXPECT_FALSE(textured.lighting);
    EXPECT_TRUE(textured.texture2D);
    EXPECT_EQ(textured.envMode, GL_REPLACE);
    EXPECT_EQ(textured.wrapS, 0x2900);
    EXPECT_EQ(textured.wrapT, GL_REPEAT);
    X3DImageTexture const& texture = dynamic_cast<X3DImageTexture const&>(
        *boost::dynamic_pointer_cast<X3DAppearance>(model.getNode("textured"))->getTexture());
    unsigned const name = texture.getTexture().GetId();
    EXPECT_NE(name, 0u);
    EXPECT_EQ(static_cast<unsigned>(textured.bound), name);
    AppearanceState const again(*appearance("textured"));
    EXPECT_EQ(texture.getTexture().GetId(), name); // made once

    AppearanceState const lit(*appearance("lit"));
    EXPECT_TRUE(lit.lighting);
    EXPECT_TRUE(lit.blend);
    EXPECT_EQ(lit.envMode, GL_MODULATE);
    EXPECT_TRUE(lit.stipple);
    EXPECT_EQ(lit.pattern, 0x3F3F);
    EXPECT_EQ(lit.repeat, 2);
    EXPECT_FLOAT_EQ(lit.width, 2.7f);
    X3DMaterial const& m = dynamic_cast<X3DMaterial const&>(*model.getNode("m"));
    EXPECT_EQ(m.getGLAmbient(), (Vector<float, 4>(0.5f, 0.25f, 0.0f, 0.75f)));
    EXPECT_EQ(m.getGLDiffuse(), (Vector<float, 4>(1.0f, 0.5f, 0.0f, 0.75f)));
    EXPECT_FLOAT_EQ(m.getGLShininess(), 64.0f);

    AppearanceState const odd(*appearance("odd"));
    EXPECT_TRUE(odd.stipple);
    EXPECT_EQ(odd.pattern, 0xFFFF);

    AppearanceState const off(*appearance("off"));
    EXPECT_FALSE(off.stipple);
    EXPECT_FLOAT_EQ(off.width, 1.0f);
}

TEST_F(X3DDrawTest, ImageTexturesDrawTheirPictureOnEveryFace)
{
    X3DFolder folder;
    Raster<Pixel<RGB8>> picture;
    picture.Resize(2, 2);
    picture.GetRow(0)[0] = Color(1, 0, 0, 1); // bottom left
    picture.GetRow(0)[1] = Color(0, 1, 0, 1);
    picture.GetRow(1)[0] = Color(0, 0, 1, 1);
    picture.GetRow(1)[1] = Color(1, 1, 1, 1); // top right
    image::save(TypedImage<Pixel<RGB8>>(picture), folder.path() / "quads.png");
    X3D model;
    ASSERT_TRUE(model.Load(folder.scene(
        "<Shape><Appearance><ImageTexture DEF='T' url='\"quads.png\"'/></Appearance><Box size='2 2 2'/></Shape>")));
    for (int pass = 0; pass < 2; ++pass) { // recorded, then called
        Ortho();
        model.Draw();
        Picture const p = Read();
        struct Case {
            int x, y;
            unsigned char r, g, b;
        };
        Case const cases[] = {{80, 80, 255, 0, 0}, {176, 80, 0, 255, 0}, {80, 176, 0, 0, 255}, {176, 176, 255, 255, 255}};
        for (Case const& c : cases) {
            unsigned char const* rgb = p.at(c.x, c.y);
            EXPECT_EQ(rgb[0], c.r) << pass << " " << c.x << "," << c.y;
            EXPECT_EQ(rgb[1], c.g) << pass << " " << c.x << "," << c.y;
            EXPECT_EQ(rgb[2], c.b) << pass << " " << c.x << "," << c.y;
        }
    }
    // The picture went to OpenGL once, before the list was recorded: a
    // texture blackened afterwards stays black at the next draws.
    X3DImageTexture const& texture = dynamic_cast<X3DImageTexture const&>(*model.getNode("T"));
    unsigned char const black[12] = {0};
    glBindTexture(GL_TEXTURE_2D, texture.getTexture().GetId());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 2, 2, GL_RGB, GL_UNSIGNED_BYTE, black);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    Ortho();
    model.Draw();
    EXPECT_EQ(Read().at(176, 176)[0], 0);
}

// A texture url that is an absolute path is read from there, wherever the
// model lies; a relative one from the model's folder; of alternatives the
// first that names a file.
TEST_F(X3DDrawTest, TextureUrlsThatAreAbsolutePathsAreReadFromThere)
{
    X3DFolder folder;
    Raster<Pixel<RGB8>> red;
    red.Resize(2, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            red.GetRow(y)[x] = Color(1, 0, 0, 1);
    boost::filesystem::create_directories(folder.path() / "data");
    boost::filesystem::create_directories(folder.path() / "models");
    boost::filesystem::path const picture = folder.path() / "data" / "p.png";
    image::save(TypedImage<Pixel<RGB8>>(red), picture);
    for (std::string const& url : {"\"" + picture.string() + "\"", std::string("\"../data/p.png\""),
                                  "\"missing.png\" \"" + picture.string() + "\""}) {
        SCOPED_TRACE(url);
        X3D model;
        ASSERT_TRUE(model.Load(folder.write("models/m.x3d",
                                            "<X3D><Scene><Shape><Appearance><ImageTexture url='" + url +
                                                "'/></Appearance><Box size='2 2 2'/></Shape></Scene></X3D>")));
        Ortho();
        model.Draw();
        EXPECT_TRUE(Read().red(128, 128));
    }
}

// Pictures that are there but that the reader refuses, or whose layout no
// texture image holds, made with ImageMagick: the model loads, each picture
// is reported once with the reader's reason, and the shapes draw exactly as
// with no texture, lit by their material or unlit white.
TEST_F(X3DDrawTest, PicturesTheReaderRefusesAreReportedOnceAndDrawAsNoTexture)
{
    X3DFolder folder;
    struct Case {
        char const* name;
        char const* convert;
        char const* reason;
    } const cases[] = {
        {"cmyk.tif", "-size 4x4 xc:orange -colorspace CMYK", "Error reading image data: "},
        {"grey4.tif", "-size 4x4 xc:gray50 -depth 4", "pictures of the layout L4 are not read"},
        {"greyalpha1.tif", "-size 4x4 xc:white -alpha on -type GrayscaleAlpha -depth 1",
         "pictures of the layout LA1 are not read"},
    };
    std::string const material = "<Material diffuseColor='0 0 0' emissiveColor='1 0 0'/>";
    auto picture = [&](std::string const& appearance, std::string const& name) {
        X3D model;
        EXPECT_TRUE(model.Load(folder.scene("<Shape><Appearance>" + appearance + "</Appearance><Box size='2 2 2'/></Shape>"
                                            "<Transform translation='0 0 -3'><Shape><Appearance>" + appearance +
                                                "</Appearance><Box size='3 3 1'/></Shape></Transform>",
                                            name)));
        Ortho();
        model.Draw();
        return Read().rgb;
    };
    std::vector<unsigned char> const lit = picture(material, "lit.x3d"), unlit = picture("", "unlit.x3d");
    for (Case const& c : cases) {
        std::string const command =
            std::string("convert ") + c.convert + " '" + (folder.path() / c.name).string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        std::string const texture = std::string("<ImageTexture url='") + c.name + "'/>";
        for (bool withMaterial : {true, false}) {
            CaptureErrors errors;
            std::string const model = std::string(withMaterial ? "m" : "u") + c.name + ".x3d";
            std::vector<unsigned char> const drawn = picture((withMaterial ? material : "") + texture, model);
            EXPECT_TRUE(drawn == (withMaterial ? lit : unlit)) << c.name << " material " << withMaterial;
            std::string const line = "X3D texture " + (folder.path() / c.name).string() + " of model " +
                (folder.path() / model).string() + ": ";
            EXPECT_EQ(errors.lines(), 1) << errors.text();
            EXPECT_EQ(errors.text().find(line + c.reason), 0u) << errors.text();
            EXPECT_NE(errors.text().find("; its shapes are drawn without it.\n"), std::string::npos) << errors.text();
        }
    }
}

TEST_F(X3DDrawTest, FaceColoursFollowTheirIndexesOrFallBack)
{
    // Three unit squares side by side (faces 0, 1, 2 from left to right).
    std::string const squares =
        "coordIndex='0 1 5 4 -1 1 2 6 5 -1 2 3 7 6'><Coordinate point='-1.5 -0.5 0 -0.5 -0.5 0 0.5 -0.5 0"
        " 1.5 -0.5 0 -1.5 0.5 0 -0.5 0.5 0 0.5 0.5 0 1.5 0.5 0'/><Color color='1 0 0 0 1 0 0 0 1'/>";
    struct Case {
        char const* attributes;
        int colours[3]; // 0 red, 1 green, 2 blue, per face
        int columns[3]; // where each face is looked at
    };
    Case const cases[] = {
        {"colorPerVertex='false'", {0, 1, 2}, {64, 128, 192}},
        {"colorPerVertex='false' colorIndex='2 0'", {2, 0, 2}, {64, 128, 192}},
        {"colorPerVertex='false' colorIndex='10 -2 1'", {0, 0, 1}, {64, 128, 192}},
        // Per vertex, the positions past the index list take the colour of
        // their coordinate index: the right face's right edge joins points
        // 3 and 7, both beyond the three colours, so red.
        {"colorIndex='1 1 1 1 -1 2 2 2 2 -1'", {1, 2, 0}, {64, 128, 220}},
    };
    for (Case const& c : cases) {
        X3DFolder folder;
        X3D model;
        ASSERT_TRUE(model.Load(folder.scene(std::string("<Shape><IndexedFaceSet solid='false' ") + c.attributes +
                                            " " + squares + "</IndexedFaceSet></Shape>")));
        Ortho();
        model.Draw();
        Picture const p = Read();
        for (int face = 0; face < 3; ++face) {
            unsigned char const* rgb = p.at(c.columns[face], 128);
            for (int channel = 0; channel < 3; ++channel)
                EXPECT_EQ(rgb[channel] > 100, channel == c.colours[face])
                    << c.attributes << " face " << face << " channel " << channel;
        }
    }
}

TEST_F(X3DDrawTest, FaceNormalsOnePerFaceAndSmoothedAcrossTheCreaseAngle)
{
    X3DFolder folder;
    X3D model;
    ASSERT_TRUE(model.Load(folder.scene(
        "<Shape><IndexedFaceSet DEF='f' coordIndex='0 1 2 -1 0 1 4 -1 -1 0 4 1 3 -1 2'>"
        "<Coordinate point='0 0 0 1 0 0 0 1 0 1 1 0 2 0 0'/></IndexedFaceSet></Shape>")));
    X3DIndexedFaceSet& faces = dynamic_cast<X3DIndexedFaceSet&>(*model.getNode("f"));
    faces.GenerateNormals();
    X3DIndexedFaceSet::Normals const& n = faces.getGeneratedNormals();
    // Faces: a triangle, a collinear triple, an empty face, a quad whose
    // first window is collinear, and a single point.
    ASSERT_EQ(n.size(), 5u);
    EXPECT_EQ(n[0], (Vector<float, 3>(0, 0, 1)));
    EXPECT_EQ(n[1], (Vector<float, 3>(0, 0, 1)));
    EXPECT_EQ(n[2], (Vector<float, 3>(0, 0, 1)));
    EXPECT_EQ(n[3], (Vector<float, 3>(0, 0, -1))); // 4 1 3 turns clockwise seen from +z
    EXPECT_EQ(n[4], (Vector<float, 3>(0, 0, 1)));
}

/// A cube lit head-on along z, seen from the front, with and without
/// smoothing of its generated normals.
TEST_F(X3DDrawTest, CreaseAngleDecidesBetweenFlatAndSmoothCorners)
{
    auto corner = [&](char const* crease) {
        X3DFolder folder;
        X3D model;
        EXPECT_TRUE(model.Load(folder.scene(
            std::string("<Shape><Appearance><Material diffuseColor='1 1 1'/></Appearance>"
                        "<IndexedFaceSet creaseAngle='") +
            crease + "' coordIndex='"
                     "0 1 2 3 -1 4 7 6 5 -1 0 4 5 1 -1 1 5 6 2 -1 2 6 7 3 -1 3 7 4 0'>"
                     "<Coordinate point='-1 -1 1 1 -1 1 1 1 1 -1 1 1 -1 -1 -1 1 -1 -1 1 1 -1 -1 1 -1'/>"
                     "</IndexedFaceSet></Shape>")));
        Picture const p = DrawLitHeadOn(model);
        // The front face (+z) lit head-on: flat shading makes it uniform;
        // smooth shading darkens it towards its corners.
        return std::make_pair(static_cast<int>(p.at(128, 128)[0]), static_cast<int>(p.at(68, 68)[0]));
    };
    std::pair<int, int> const flat = corner("0");
    std::pair<int, int> const smooth = corner("1.6");
    // Flat: the front face's own normal faces the light (full diffuse).
    // Smooth: every corner takes the mean of its three faces, (±1, ±1, 1)
    // / sqrt 3, so the face is lit at cos 54.7 degrees, plus the ambient
    // 0.2 of the material times the scene's 0.2.
    EXPECT_GE(flat.first, 253);
    EXPECT_EQ(flat.first, flat.second);
    EXPECT_NEAR(smooth.first, (0.04 + 1 / std::sqrt(3.0)) * 255, 3);
    EXPECT_EQ(smooth.first, smooth.second);
}

/// Around a point shared by many faces of different normals, each corner
/// takes its face's normal and those of the other corners there within the
/// crease angle, as a face set with those normals given draws it: the
/// vertices of both come out in the same lit colours.
TEST_F(X3DDrawTest, CornersAroundASharedPointTakeTheNormalsWithinTheCreaseAngle)
{
    // A fan of 300 thin triangles round the apex (0, 0, 1), tilted more and
    // more, every tenth one twice; the rim points are shared by neighbours.
    std::string points = "0 0 1";
    std::string index;
    int const n = 300;
    for (int k = 0; k <= n; ++k) {
        double const a = k * 0.02, r = 1.5 + 0.5 * std::sin(k * 0.7);
        points += " " + std::to_string(r * std::cos(a)) + " " + std::to_string(r * std::sin(a)) + " " +
                  std::to_string(-0.3 * (k % 7));
    }
    for (int k = 0; k < n; ++k)
        for (int copy = 0; copy < (k % 10 == 0 ? 2 : 1); ++copy)
            index += "0 " + std::to_string(k + 1) + " " + std::to_string(k + 2) + " -1 ";
    for (char const* crease : {"0", "0.3", "1", "2.5", "3.2"}) {
        SCOPED_TRACE(crease);
        X3DFolder folder;
        X3D smooth;
        ASSERT_TRUE(smooth.Load(folder.scene(std::string("<Shape><Appearance><Material diffuseColor='1 1 1'/>"
                                                         "</Appearance><IndexedFaceSet DEF='f' solid='false' "
                                                         "creaseAngle='") +
                                             crease + "' coordIndex='" + index + "'><Coordinate point='" + points +
                                             "'/></IndexedFaceSet></Shape>")));
        X3DIndexedFaceSet& faces = dynamic_cast<X3DIndexedFaceSet&>(*smooth.getNode("f"));
        faces.GenerateNormals();
        X3DIndexedFaceSet::Normals const& normal = faces.getGeneratedNormals();
        std::vector<int> const& coord = faces.getCoordIndex();
        float const cosine = static_cast<float>(std::cos(std::atof(crease)));
        // Each corner's normal by the rule, one corner against every other.
        std::string given, givenIndex;
        int fi = 0;
        for (std::size_t i = 0; i < coord.size(); ++i) {
            if (coord[i] == -1) {
                ++fi;
                givenIndex += "-1 ";
                continue;
            }
            Vector<float, 3> sum = normal[fi];
            int fj = 0;
            for (std::size_t j = 0; j < coord.size(); ++j) {
                if (coord[j] == -1)
                    ++fj;
                else if (j != i && coord[j] == coord[i] && normal[fi].dot(normal[fj]) > cosine)
                    sum += normal[fj];
            }
            Vector<float, 3> const unit = normalize(sum);
            givenIndex += std::to_string(i - fi) + " ";
            for (int k = 0; k < 3; ++k)
                given += " " + std::to_string(unit[k]);
        }
        X3D explicitNormals;
        ASSERT_TRUE(explicitNormals.Load(folder.scene(
            "<Shape><Appearance><Material diffuseColor='1 1 1'/></Appearance><IndexedFaceSet solid='false' "
            "coordIndex='" + index + "' normalIndex='" + givenIndex + "'><Coordinate point='" + points +
                "'/><Normal vector='" + given + "'/></IndexedFaceSet></Shape>",
            "given.x3d")));
        auto colours = [&](X3D& model) {
            Ortho();
            glEnable(GL_LIGHT0);
            GLfloat const direction[4] = {0.3f, 0.5f, 1, 0};
            glLightfv(GL_LIGHT0, GL_POSITION, direction);
            std::vector<GLfloat> buffer(1 << 22);
            glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR, buffer.data());
            glRenderMode(GL_FEEDBACK);
            model.Draw();
            buffer.resize(static_cast<std::size_t>(std::max(0, glRenderMode(GL_RENDER))));
            glDisable(GL_LIGHT0);
            return buffer;
        };
        std::vector<GLfloat> const drawn = colours(smooth), expected = colours(explicitNormals);
        ASSERT_EQ(drawn.size(), expected.size());
        ASSERT_GT(drawn.size(), 1000u);
        // The normals given are written with six decimals.
        for (std::size_t i = 0; i < drawn.size(); ++i)
            ASSERT_NEAR(drawn[i], expected[i], 2e-5) << "at " << i;
    }
}

/// A point shared by a great many faces is smoothed in about the time of
/// its faces: 300,000 faces over the same three points, and a fan of
/// 100,000 faces of as many normals round one point, each drawn once, lit
/// as a flat face (the faces over the same points) or as one facing the
/// light everywhere near the apex.
TEST_F(X3DDrawTest, APointSharedByAGreatManyFacesIsSmoothedOnce)
{
    std::string same;
    for (int k = 0; k < 300000; ++k)
        same += "0 1 2 -1 ";
    std::string fan, rim = "0 0 0.2";
    int const spokes = 100000;
    for (int k = 0; k <= spokes; ++k) {
        double const a = 6.283185307179586 * k / spokes;
        rim += " " + std::to_string(1.5 * std::cos(a)) + " " + std::to_string(1.5 * std::sin(a)) + " 0";
    }
    for (int k = 0; k < spokes; ++k)
        fan += "0 " + std::to_string(k + 1) + " " + std::to_string(k + 2) + " -1 ";
    struct Case {
        std::string coordIndex, points;
        int x, y;
    } const cases[] = {{same, "-1.5 -1.5 0 1.5 -1.5 0 -1.5 1.5 0", 100, 100}, {fan, rim, 128, 128}};
    for (Case const& c : cases) {
        X3DFolder folder;
        X3D model;
        ASSERT_TRUE(model.Load(folder.scene("<Shape><Appearance><Material diffuseColor='1 1 1'/></Appearance>"
                                            "<IndexedFaceSet creaseAngle='3' coordIndex='" +
                                            c.coordIndex + "'><Coordinate point='" + c.points +
                                            "'/></IndexedFaceSet></Shape>")));
        Picture const p = DrawLitHeadOn(model);
        EXPECT_GE(static_cast<int>(p.at(c.x, c.y)[0]), 240);
    }
}

/// The same cube written with its faces turned clockwise (ccw false), as
/// some exporters write them: its front face is lit as the other's.
TEST_F(X3DDrawTest, ClockwiseFacesAreLitFromTheirFront)
{
    auto front = [&](char const* ccw, char const* faces) {
        X3DFolder folder;
        X3D model;
        EXPECT_TRUE(model.Load(folder.scene(
            std::string("<Shape><Appearance><Material diffuseColor='1 1 1'/></Appearance>"
                        "<IndexedFaceSet DEF='f' ccw='") +
            ccw + "' coordIndex='" + faces +
            "'><Coordinate point='-1 -1 1 1 -1 1 1 1 1 -1 1 1 -1 -1 -1 1 -1 -1 1 1 -1 -1 1 -1'/>"
            "</IndexedFaceSet></Shape>")));
        Picture const p = DrawLitHeadOn(model);
        X3DIndexedFaceSet& set = dynamic_cast<X3DIndexedFaceSet&>(*model.getNode("f"));
        EXPECT_EQ(set.getGeneratedNormals().at(0), (Vector<float, 3>(0, 0, 1))) << ccw;
        return static_cast<int>(p.at(128, 128)[0]);
    };
    int const counterClockwise = front("true", "0 1 2 3 -1 4 7 6 5 -1 0 4 5 1 -1 1 5 6 2 -1 2 6 7 3 -1 3 7 4 0");
    int const clockwise = front("false", "3 2 1 0 -1 5 6 7 4 -1 1 5 4 0 -1 2 6 5 1 -1 3 7 6 2 -1 0 4 7 3");
    EXPECT_GE(counterClockwise, 253);
    EXPECT_EQ(clockwise, counterClockwise);
}

/// An L-shaped face that begins at the corner of its notch, as a writer
/// may well order it: a face set that says convex false has its faces cut
/// into triangles, so the notch stays empty. Per-vertex colours come
/// along to the triangles.
TEST_F(X3DDrawTest, FacesOfANonConvexSetFillTheirOwnShape)
{
    std::string const shape = "coordIndex='0 1 2 3 4 5 -1'><Coordinate point='1 0 0 0 0 0 0 1 0 -1 1 0 -1 -1 0 1 -1 0'/>";
    for (char const* colours : {"", "<Color color='1 0 0'/>"}) {
        Picture const p = DrawRed(std::string("<IndexedFaceSet solid='false' convex='false' colorIndex='0 0 0 0 0 0' ") +
                                  shape + colours + "</IndexedFaceSet>");
        EXPECT_FALSE(p.red(147, 166)) << "the notch, " << colours;
        EXPECT_FALSE(p.red(180, 180)) << "the notch, " << colours;
        EXPECT_TRUE(p.red(100, 100)) << colours;
        EXPECT_TRUE(p.red(100, 180)) << colours;
        EXPECT_TRUE(p.red(180, 100)) << colours;
        EXPECT_NEAR(p.count(&Picture::red), 3 * 64 * 64, 3 * 64 * 64 * 0.03) << colours;
    }
}

TEST_F(X3DDrawTest, IndexesOutsideTheirListsAreSkippedWithOneMessagePerNode)
{
    X3DFolder folder;
    X3D model;
    CaptureErrors errors;
    ASSERT_TRUE(model.Load(folder.scene(
        "<Shape><IndexedFaceSet coordIndex='0 1 2 -1 0 2 9 -1 -5 1 2' colorIndex='7'"
        " texCoordIndex='0' normalPerVertex='false' normalIndex='0 40'>"
        "<Coordinate point='0 0 0 1 0 0 0 1 0'/><Color color=''/>"
        "<TextureCoordinate point='0 0'/></IndexedFaceSet></Shape>"
        "<Shape><IndexedFaceSet coordIndex='0 1 2'><Color color='1 0 0'/></IndexedFaceSet></Shape>" // no points: silent
        "<Shape><IndexedFaceSet coordIndex='0 1 2 -1 2 1 0'><Coordinate point='0 0 0 1 1 1'/></IndexedFaceSet></Shape>"
        "<Shape><IndexedLineSet coordIndex='0 1 7 -1 1 0' colorPerVertex='false' colorIndex='-3 99'>"
        "<Coordinate point='0 0 0 1 1 0'/><Color color='1 0 0'/></IndexedLineSet></Shape>"
        "<Shape><PointSet><Coordinate point='0 0 0 1 1 0 1 0 0'/><Color color='1 0 0'/></PointSet></Shape>")));
    EXPECT_EQ(errors.lines(), 0);
    Ortho();
    model.Draw();
    model.Draw();
    EXPECT_EQ(errors.lines(), 4) << errors.text();
}

/// A file written by hand in the forms X3D editors and exporters write
/// (byte-order mark, CR LF, document type, comments holding markup, a
/// script in CDATA, DEF and USE of appearance and points, rotations about
/// a zero axis, concave faces, clockwise faces): two L-shaped faces, lit
/// head-on, beside each other.
TEST_F(X3DDrawTest, AFileInTheFormsEditorsWriteDrawsItsTwoFaces)
{
    boost::filesystem::path const file = boost::filesystem::path(KYRX_TESTDATA) / "x3d-forms" / "editor-forms.x3d";
    CaptureErrors errors;
    X3D model;
    ASSERT_TRUE(model.Load(file)) << file;
    Picture const p = DrawLitHeadOn(model);
    auto bright = [&](int x, int y) { return p.at(x, y)[0] > 200 && p.at(x, y)[1] < 50; };
    for (int centre : {64, 192}) {
        SCOPED_TRACE(centre);
        EXPECT_TRUE(bright(centre - 16, 112)) << "the lower arm";
        EXPECT_TRUE(bright(centre - 16, 144)) << "the upper arm";
        EXPECT_TRUE(bright(centre + 16, 112)) << "the right arm";
        EXPECT_FALSE(bright(centre + 16, 144)) << "the notch";
    }
    int lit = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            lit += bright(x, y);
    EXPECT_NEAR(lit, 2 * 0.75 * 64 * 64, 2 * 0.75 * 64 * 64 * 0.03);
    // WorldInfo, Viewpoint and Script are passed over, once each.
    EXPECT_EQ(errors.lines(), 3) << errors.text();
}

TEST_F(X3DDrawTest, PublishedExampleScenesLoadAndDraw)
{
    boost::filesystem::path const folder = boost::filesystem::path(KYRX_TESTDATA) / "x3d";
    if (!boost::filesystem::is_directory(folder))
        GTEST_FAIL() << "needs the test data in " << folder;
    int files = 0;
    for (boost::filesystem::directory_iterator it(folder), end; it != end; ++it) {
        if (it->path().extension() != ".x3d")
            continue;
        ++files;
        CaptureErrors errors;
        X3D model;
        ASSERT_TRUE(model.Load(it->path())) << it->path();
        EXPECT_FALSE(model.getRoot().getChildren().empty()) << it->path();
        Ortho();
        model.Draw();
        EXPECT_LE(errors.lines(), 3) << it->path() << errors.text();
        Picture const p = Read();
        int lit = 0;
        for (unsigned char c : p.rgb)
            lit += c != 0;
        // Files whose only geometry lies outside the subset (Text,
        // ElevationGrid in an Inline) draw nothing.
        std::ifstream in(it->path().string());
        std::string const text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        bool geometry = false;
        for (char const* name : {"<Box", "<Cylinder", "<Cone", "<Sphere", "<IndexedFaceSet", "<IndexedLineSet", "<PointSet"})
            geometry = geometry || text.find(name) != std::string::npos;
        EXPECT_EQ(lit > 0, geometry) << it->path();
    }
    EXPECT_GE(files, 10);
}

} // namespace
