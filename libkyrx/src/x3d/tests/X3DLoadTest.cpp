/*
 * Loads small X3D files, written to a folder by X3DFolder, into an X3D model and checks the node
 * tree, the DEF and prototype tables, the messages and the exceptions that result. Loading appends
 * to the root group of the model, so several tests load file after file into one model and call
 * Reset where they need an empty one. CaptureErrors collects the messages printed while it is in
 * scope. Refusals come in three forms: a skipped node with a message, a false result for a wrong
 * root element, and an exception for files, pictures or budgets that fail. The last test also
 * changes a budget setting shared beyond the test and has to put it back.
 */
#include "kyrx/x3d/tests/X3DTestFiles.h"

#include "kyrx/x3d/X3D.h"
#include "kyrx/x3d/X3DAppearance.h"
#include "kyrx/x3d/X3DBox.h"
#include "kyrx/x3d/X3DExpansion.h"
#include "kyrx/x3d/X3DGeoLocation.h"
#include "kyrx/x3d/X3DGeoOrigin.h"
#include "kyrx/x3d/X3DGroup.h"
#include "kyrx/x3d/X3DImageTexture.h"
#include "kyrx/x3d/X3DIndexedFaceSet.h"
#include "kyrx/x3d/X3DLineProperties.h"
#include "kyrx/x3d/X3DMaterial.h"
#include "kyrx/x3d/X3DShape.h"
#include "kyrx/x3d/X3DSphere.h"
#include "kyrx/x3d/X3DTouchSensor.h"
#include "kyrx/x3d/X3DTransform.h"

#include "kyrx/image/ImageFile.h"
#include "kyrx/image/Raster.h"

#include <gtest/gtest.h>

#include <rapidxml/rapidxml.hpp>

#include <algorithm>
#include <cstdint>

namespace {

using namespace kyrx;
using test::CaptureErrors;
using test::X3DFolder;

// Gives an empty pointer when the node is of another type or is itself empty, so the tests use it
// both to check a type and to reach the members of that type. Results that are dereferenced
// afterwards need an ASSERT first.
template <class N>
boost::shared_ptr<N> As(SFNode const& node)
{
    return boost::dynamic_pointer_cast<N>(node);
}

// Hands on the list by reference, so it is usable no longer than the model lives, and a caller
// that needs the state after another load can simply ask again.
std::vector<SFNode> const& Children(X3D const& model) { return model.getRoot().getChildren(); }

TEST(X3DLoad, ScenesFillTheRootGroupInOrderAndOtherRootsFail)
{
    X3DFolder folder;
    X3D model;
    // Both Scene elements feed the same root group, and the head adds nothing to it. Of the six
    // elements directly inside the scenes, the lower-case transform and the Inline leave no child,
    // which makes four.
    auto const two = folder.write("two.x3d",
                                  "<X3D><head><meta name='a' content='b'/></head>"
                                  "<Scene><Group/><transform><Shape/></transform><TouchSensor enabled='false'/></Scene>"
                                  "<Scene bboxSize='1 2 3'><Transform/><Inline url='\"x.x3d\"'/><Shape/></Scene></X3D>");
    ASSERT_TRUE(model.Load(two));
    std::vector<SFNode> const& children = Children(model);
    ASSERT_EQ(children.size(), 4u);
    EXPECT_TRUE(As<X3DGroup>(children[0]));
    ASSERT_TRUE(As<X3DTouchSensor>(children[1])); // the lower-case transform is passed over whole
    EXPECT_FALSE(As<X3DTouchSensor>(children[1])->isEnabled());
    EXPECT_TRUE(As<X3DTransform>(children[2]));
    EXPECT_TRUE(As<X3DShape>(children[3]));
    // The size stands on the second Scene, so attributes of a Scene end up on the root group.
    EXPECT_EQ(model.getRoot().getBBoxSize(), (Vector<float, 3>(1, 2, 3)));
    EXPECT_EQ(model.getFilename(), two);

    auto const other = folder.write("other.xml", "<VRML><Scene><Group/></Scene></VRML>");
    // A root element other than X3D gives false instead of an exception. The four children stay,
    // but the filename already names the refused file, so it does not prove that the last load
    // succeeded.
    EXPECT_FALSE(model.Load(other));
    EXPECT_EQ(Children(model).size(), 4u);
    EXPECT_EQ(model.getFilename(), other);

    // A second file appends, and its USE finds the first file's DEF.
    auto const more = folder.scene("<Group USE='none'/><Transform USE='T'/>", "more.x3d");
    auto const first = folder.scene("<Transform DEF='T' translation='1 2 3'/>", "first.x3d");
    X3D appended;
    ASSERT_TRUE(appended.Load(first));
    ASSERT_TRUE(appended.Load(more));
    // One Transform from the first file plus two nodes from the second. The Group whose USE names
    // nothing is still added as a child, so the USE of T sits at index 2.
    ASSERT_EQ(Children(appended).size(), 3u);
    EXPECT_EQ(Children(appended)[2]->getUSETarget(), Children(appended)[0]);

    EXPECT_THROW(model.Load(folder.path() / "missing.x3d"), std::runtime_error);
    auto const broken = folder.write("broken.x3d", "<X3D><Scene></X3D>");
    EXPECT_THROW(model.Load(broken), rapidxml::parse_error);
}

TEST(X3DLoad, DefAndUseFollowDocumentOrder)
{
    X3DFolder folder;
    X3D model;
    // Names are resolved while the file is read, from top to bottom. The second Group takes the
    // name G, the fourth takes it over, and each USE gets whichever node holds the name at that
    // moment.
    ASSERT_TRUE(model.Load(folder.scene(
        "<Group USE='G'/>" // before any DEF: no target, ever
        "<Group DEF='G'><Shape/></Group>"
        "<Transform USE='G' DEF='H' translation='5 5 5'/>" // USE wins; DEF and fields ignored
        "<Group DEF='G'/>"
        "<Group USE='G'/>")));
    std::vector<SFNode> const& c = Children(model);
    ASSERT_EQ(c.size(), 5u);
    // The unresolved USE keeps its name but gets no target, even though G is defined right after
    // it.
    EXPECT_FALSE(c[0]->getUSETarget());
    EXPECT_EQ(c[0]->getUSE(), "G");
    boost::shared_ptr<X3DTransform> const use = As<X3DTransform>(c[2]);
    ASSERT_TRUE(use);
    // The target may be of another type: this is a Transform that refers to a Group.
    EXPECT_EQ(use->getUSETarget(), c[1]);
    EXPECT_TRUE(use->getDEF().empty());
    EXPECT_EQ(use->getTransform().translation, Translation<float>());
    EXPECT_TRUE(use->getChildren().empty());
    // The later DEF of G replaced the earlier one, so this USE refers to c[3], while c[2] keeps
    // its target c[1].
    EXPECT_EQ(c[4]->getUSETarget(), c[3]);
    EXPECT_EQ(model.getDefTable().count("H"), 0u);
    EXPECT_EQ(model.getNode("G"), c[3]);

    // Asking for an unknown name is not a pure read: it returns an empty node and leaves an entry
    // for that name in the table. Code that counts entries or tests for a name with count() has to
    // allow for this. Registering the name afterwards fills the entry.
    EXPECT_FALSE(model.getNode("unknown"));
    EXPECT_EQ(model.getDefTable().count("unknown"), 1u);
    model.registerNode("unknown", c[1]);
    EXPECT_EQ(model.getNode("unknown"), c[1]);
}

TEST(X3DLoad, UseOfAnEnclosingNodeIsRefusedWithOneMessage)
{
    X3DFolder folder;
    X3D model;
    CaptureErrors errors;
    // Two nodes refer to something that encloses them: a Group inside A, and an Appearance inside
    // the Shape S. Giving them targets would close a cycle, and any walk that follows USE targets
    // would never end.
    ASSERT_TRUE(model.Load(folder.scene(
        "<Group DEF='A'><Transform><Group USE='A'/></Transform>"
        "<Shape DEF='S'><Appearance USE='S'/><Box/></Shape></Group>"
        "<Group USE='A'/>")));
    // One line for the USE of A and one for the USE of S; the last USE of A adds none.
    EXPECT_EQ(errors.lines(), 2);
    EXPECT_NE(errors.text().find("\"A\""), std::string::npos);
    std::vector<SFNode> const& c = Children(model);
    ASSERT_EQ(c.size(), 2u);
    boost::shared_ptr<X3DGroup> const a = As<X3DGroup>(c[0]);
    ASSERT_EQ(a->getChildren().size(), 2u);
    boost::shared_ptr<X3DTransform> const inner = As<X3DTransform>(a->getChildren()[0]);
    ASSERT_EQ(inner->getChildren().size(), 1u);
    // The refused USE node stays in the tree as an empty node without a target, so the number of
    // children is the same as in the file.
    EXPECT_FALSE(inner->getChildren()[0]->getUSETarget());
    boost::shared_ptr<X3DShape> const shape = As<X3DShape>(a->getChildren()[1]);
    EXPECT_FALSE(shape->getAppearance()->getUSETarget());
    // The refused Appearance does not stop the rest of the Shape from loading.
    EXPECT_TRUE(As<X3DBox>(shape->getGeometry()));
    EXPECT_EQ(c[1]->getUSETarget(), c[0]); // a later USE of the finished node is fine
}

// A plain function, so its address can be registered as the way to create a type and later
// compared with what the model hands back.
SFNode MakeBox(X3DNode::Element element, X3D* model) { return SFNode(new X3DBox, element, model); }

TEST(X3DLoad, PrototypeDeclarationsAndInstances)
{
    X3DFolder folder;
    X3D model;
    model.registerNodeType("Box", &MakeBox);
    CaptureErrors errors;
    ASSERT_TRUE(model.Load(folder.scene(
        "<ExternProtoDeclare url='x'/>"
        "<ExternProtoDeclare name='Internal' url='\"kyrx://Box\" \"other\"'/>"
        "<ExternProtoDeclare name='Unknown' url='kyrx://Nothing'/>"
        "<ExternProtoDeclare name='Outside' url='\"http://example.com/p.x3d\"'/>"
        "<ProtoDeclare name='P'><ProtoBody><Group/></ProtoBody></ProtoDeclare>"
        "<Transform><ProtoDeclare name='Q'/><ExternProtoDeclare name='Inside' url='kyrx://Box'/></Transform>"
        "<ProtoInstance name='Box' DEF='B'/>"
        "<ProtoInstance name='Missing'/>")));
    EXPECT_EQ(errors.text(),
              "No name given for ExternProtoDeclare!\n"
              "ExternProtoDeclare currently only recognizes internal types (beginning with kyrx://)\n"
              "X3D ProtoDeclare element not implemented at this time.\n"
              "X3D model " +
                  model.getFilename().string() + ": ProtoInstance \"Missing\" is not supported here and is skipped.\n");
    X3D::ProtoTable const& protos = model.getProtoTable();
    // Internal, Unknown and Outside. The nameless declaration, the ProtoDeclare elements and the
    // one nested in the Transform leave no entry.
    ASSERT_EQ(protos.size(), 3u);
    EXPECT_EQ(protos.at("Internal")->getCreateFunction(), &MakeBox);
    EXPECT_EQ(protos.at("Internal")->getUrls().size(), 2u);
    // An entry may exist without a create function, either because the internal type is unknown or
    // because the url is not internal. Users of the table must check for null.
    EXPECT_EQ(protos.at("Unknown")->getCreateFunction(), nullptr);
    EXPECT_EQ(protos.at("Outside")->getCreateFunction(), nullptr);

    std::vector<SFNode> const& c = Children(model);
    // The instance named Box is created although no declaration has that name; the registered node
    // type is enough.
    ASSERT_EQ(c.size(), 2u); // the Transform and the Box instance
    EXPECT_TRUE(As<X3DTransform>(c[0])->getChildren().empty());
    EXPECT_TRUE(As<X3DBox>(c[1]));
    EXPECT_EQ(model.getNode("B"), c[1]);

    // With false, the contents of the model go (children, prototypes, names, filename) but
    // registered node types stay; with true, those registrations go as well.
    model.Reset(false);
    EXPECT_TRUE(Children(model).empty());
    EXPECT_TRUE(model.getProtoTable().empty());
    EXPECT_TRUE(model.getDefTable().empty());
    EXPECT_TRUE(model.getFilename().empty());
    EXPECT_EQ(model.getCreateMethod("Box"), &MakeBox);
    model.Reset(true);
    EXPECT_EQ(model.getCreateMethod("Box"), nullptr);
}

TEST(X3DLoad, GroupingTransformGeoLocationAndSensorFields)
{
    X3DFolder folder;
    X3D model;
    ASSERT_TRUE(model.Load(folder.scene(
        "<GeoLocation DEF='outer' geoCoords='10 20 30' geoSystem='\"UTM\" \"Z19\"'>"
        "  <GeoOrigin DEF='O' geoSystem='GD WE' rotateYUp='true'/>"
        "  <GeoLocation DEF='inner' geoSystem='UTM Z19'/>"
        "  <Shape/>"
        "</GeoLocation>"
        "<GeoLocation DEF='sibling'/>"
        "<Transform rotation='0 1 0 3.14159' translation='1 2 3' scale='2 2 2' center='1 0 0'>"
        "  <TouchSensor/><Group/>"
        "</Transform>")));
    boost::shared_ptr<X3DGeoLocation> const outer = As<X3DGeoLocation>(model.getNode("outer"));
    ASSERT_TRUE(outer);
    // The first GeoLocation to complete is kept: outer is still open when inner ends, and sibling
    // comes later and does not replace it.
    EXPECT_EQ(model.GetGeoNode(), model.getNode("inner")); // the nested one completes first
    EXPECT_EQ(outer->getGeoCoords(), (Vector<double, 3>(10, 20, 30)));
    EXPECT_EQ(outer->getGeoSystem(), (std::vector<std::string>{"UTM", "Z19"}));
    // Without inner quotes the text is one string, UTM Z19, whereas the quoted form on outer gives
    // two.
    EXPECT_EQ(As<X3DGeoLocation>(model.getNode("inner"))->getGeoSystem(),
              (std::vector<std::string>{"UTM Z19"}));
    boost::shared_ptr<X3DGeoOrigin> const origin = As<X3DGeoOrigin>(outer->getGeoOrigin());
    ASSERT_TRUE(origin);
    EXPECT_EQ(origin, model.getNode("O"));
    EXPECT_TRUE(origin->getRotateYUp());
    EXPECT_EQ(origin->getGeoSystem(), (std::vector<std::string>{"GD WE"}));
    // The nested GeoLocation and the Shape.
    EXPECT_EQ(outer->getChildren().size(), 2u); // the origin is no child

    boost::shared_ptr<X3DTransform> const t = As<X3DTransform>(Children(model)[2]);
    ASSERT_TRUE(t);
    ASSERT_EQ(t->getChildren().size(), 2u);
    EXPECT_TRUE(As<X3DTouchSensor>(t->getChildren()[0])->isEnabled());
    EXPECT_EQ(t->getBBoxSize(), (Vector<float, 3>(-1.0f)));
    EXPECT_EQ(t->getBBoxCenter(), (Vector<float, 3>(0.0f)));
    // A point p of the children lands at translation + center + R S (p - center).
    Matrix<float, 4, 4> const m = t->GetMatrix();
    // Traced: p minus center is (1, 0, 0), scaling makes it (2, 0, 0), the half turn about y makes
    // it (-2, 0, 0), and adding center and translation gives (0, 2, 3). The tolerance covers
    // 3.14159 being slightly less than a half turn.
    Vector<float, 4> const p = m * Vector<float, 4>(2, 0, 0, 1); // 2 units along x from the origin
    EXPECT_NEAR(p[0], 1 + 1 - 2, 1e-4);
    EXPECT_NEAR(p[1], 2, 1e-4);
    EXPECT_NEAR(p[2], 3, 1e-4);

    // Reset keeps the geo node.
    model.Reset(false);
    EXPECT_TRUE(model.GetGeoNode());
}

TEST(X3DLoad, FragmentsAppendTopLevelElements)
{
    X3DFolder folder;
    X3D model;
    // A fragment needs no X3D or Scene around it and may have several top-level elements. The
    // unknown one is passed over, which leaves the Shape and the Group.
    ASSERT_TRUE(model.LoadFragment(folder.write("f.xml", "<Shape/><Unknown/><Group><Shape/></Group>")));
    ASSERT_EQ(Children(model).size(), 2u);
    EXPECT_TRUE(As<X3DShape>(Children(model)[0]));
    EXPECT_EQ(As<X3DGroup>(Children(model)[1])->getChildren().size(), 1u);
    // An empty file counts as a successful load that adds nothing.
    EXPECT_TRUE(model.LoadFragment(folder.write("empty.xml", "")));
    EXPECT_EQ(Children(model).size(), 2u);
}

TEST(X3DLoad, ShapesTakeTheLastAppearanceAndGeometry)
{
    X3DFolder folder;
    X3D model;
    // The first Shape repeats Material and geometry to show that a later one replaces an earlier
    // one: M wins over the red Material, and the Sphere over the Box. The Text between them is
    // skipped and does not clear the geometry.
    ASSERT_TRUE(model.Load(folder.scene(
        "<Shape bboxCenter='1 1 1'>"
        "  <Appearance><Material diffuseColor='1 0 0'/><Material DEF='M' transparency='0.25'"
        "    shininess='0.5' ambientIntensity='0.5' diffuseColor='1 0.5 0'/>"
        "    <LineProperties linetype='17' linewidthScaleFactor='-2'/><FillProperties/></Appearance>"
        "  <Box size='1 2 3'/><Text string='\"x\"'/><Sphere radius='2'/>"
        "</Shape>"
        "<Shape><Appearance><LineProperties linetype='0' applied='false'/></Appearance>"
        "  <IndexedFaceSet solid='false' ccw='false' creaseAngle='1.6' coordIndex='0 1 2 -1'>"
        "    <Coordinate point='0 0 0 1 0 0 0 1 0'/><Color color='1 0 0'/><Normal vector='0 0 1'/>"
        "    <TextureCoordinate point='0 0 1 0 0 1'/></IndexedFaceSet></Shape>")));
    boost::shared_ptr<X3DShape> const shape = As<X3DShape>(Children(model)[0]);
    EXPECT_EQ(shape->getBBoxCenter(), (Vector<float, 3>(1, 1, 1)));
    ASSERT_TRUE(As<X3DSphere>(shape->getGeometry()));
    EXPECT_EQ(As<X3DSphere>(shape->getGeometry())->getRadius(), 2.0f);
    boost::shared_ptr<X3DAppearance> const appearance = As<X3DAppearance>(shape->getAppearance());
    EXPECT_EQ(appearance->getMaterial(), model.getNode("M"));
    boost::shared_ptr<X3DLineProperties> const lines = As<X3DLineProperties>(appearance->getLineProperties());
    // Values out of range are replaced rather than refused: linetype 17 reads back as 1, and the
    // width factor -2 as 0.
    EXPECT_EQ(lines->getLinetype(), 1);
    EXPECT_EQ(lines->getLinewidthScaleFactor(), 0.0f);

    boost::shared_ptr<X3DShape> const second = As<X3DShape>(Children(model)[1]);
    EXPECT_FALSE(As<X3DLineProperties>(As<X3DAppearance>(second->getAppearance())->getLineProperties())->getApplied());
    boost::shared_ptr<X3DIndexedFaceSet> const faces = As<X3DIndexedFaceSet>(second->getGeometry());
    ASSERT_TRUE(faces);
    EXPECT_FALSE(faces->getSolid());
    EXPECT_FALSE(faces->getCCW());
    EXPECT_FLOAT_EQ(faces->getCreaseAngle(), 1.6f);
    EXPECT_EQ(faces->getCoordIndex().size(), 4u);
    // The four child nodes of the face set each land in a slot of their own instead of in a common
    // child list.
    EXPECT_TRUE(faces->getCoord() && faces->getColor() && faces->getNormal() && faces->getTexCoord());
}

TEST(X3DLoad, ImageTexturesReadTheFirstUrlBesideTheModel)
{
    X3DFolder folder;
    Raster<Pixel<RGB8>> picture;
    // The pixel values do not matter here; the width of 4 is what later identifies the picture.
    picture.Resize(4, 2);
    image::save(TypedImage<Pixel<RGB8>>(picture), folder.path() / "rgb.png");
    X3D model;
    // The file never.png is not written, so the load also shows that a second url is not needed
    // once the first is found.
    ASSERT_TRUE(model.Load(folder.scene(
        "<Shape><Appearance><ImageTexture DEF='T' url='\"rgb.png\" \"never.png\"' repeatS='false'/>"
        "</Appearance></Shape><Shape><Appearance><ImageTexture DEF='N'/></Appearance></Shape>")));
    boost::shared_ptr<X3DImageTexture> const texture = As<X3DImageTexture>(model.getNode("T"));
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->getUrls().size(), 2u);
    EXPECT_FALSE(texture->getRepeatS());
    EXPECT_TRUE(texture->getRepeatT());
    // The picture is held in the slot that matches its pixel format, and the other three stay
    // empty. A texture without a url has all four empty, so code that draws it has to cope with
    // that.
    ASSERT_TRUE(texture->getRGB8());
    EXPECT_EQ(texture->getRGB8().GetRaster().GetColumns(), 4u);
    EXPECT_FALSE(texture->getL8() || texture->getLA8() || texture->getRGBA8());
    boost::shared_ptr<X3DImageTexture> const none = As<X3DImageTexture>(model.getNode("N"));
    EXPECT_FALSE(none->getL8() || none->getLA8() || none->getRGB8() || none->getRGBA8());

    // A picture the readers refuse fails the load; the earlier nodes stay.
    X3D failing;
    EXPECT_THROW(failing.Load(folder.scene("<Shape/><Shape><Appearance><ImageTexture url='a.gif'/>"
                                           "</Appearance></Shape>",
                                           "gif.x3d")),
                 kyrx::Exception);
    // The exception comes while the second Shape is being read. The first was already added and is
    // not taken back, so a caller that catches this holds a partly loaded model.
    EXPECT_EQ(Children(failing).size(), 1u);

    // A missing picture: the message names the file.
    std::string message;
    try {
        failing.Load(folder.scene("<Shape><Appearance><ImageTexture url='gone.png'/></Appearance></Shape>", "gone.x3d"));
    } catch (kyrx::Exception const& e) {
        message = e.what();
    }
    // The url is resolved against the folder of the model file, and the message names both paths
    // in full.
    EXPECT_EQ(message, "X3D texture " + (folder.path() / "gone.png").string() + " of model " + (folder.path() / "gone.x3d").string() + ": File not found");

    // The urls are alternatives, as exporters write them (the path where
    // the picture was, its bare name, a web address): a missing first one
    // gives way to the first later one that is a file beside the model;
    // web addresses are not fetched. With none there, the first is named.
    X3D moved;
    ASSERT_TRUE(moved.Load(folder.scene("<Shape><Appearance><ImageTexture DEF='M' url='\"pictures/rgb.png\" "
                                        "\"https://example.invalid/rgb.png\" \"rgb.png\"'/></Appearance></Shape>",
                                        "moved.x3d")));
    boost::shared_ptr<X3DImageTexture> const found = As<X3DImageTexture>(moved.getNode("M"));
    // The first url points into a folder that does not exist and the second is a web address, so
    // the picture must have come from the third.
    ASSERT_TRUE(found && found->getRGB8());
    EXPECT_EQ(found->getRGB8().GetRaster().GetColumns(), 4u);
    message.clear();
    try {
        X3D().Load(folder.scene("<Shape><Appearance><ImageTexture url='\"gone.png\" \"https://example.invalid/gone.png\" "
                                "\"also-gone.png\"'/></Appearance></Shape>",
                                "none.x3d"));
    } catch (kyrx::Exception const& e) {
        message = e.what();
    }
    // Although also-gone.png was a candidate too, the message names the first url.
    EXPECT_EQ(message, "X3D texture " + (folder.path() / "gone.png").string() + " of model " + (folder.path() / "none.x3d").string() + ": File not found");
}

// Nodes outside the subset, and nodes where they do not belong, are passed
// over with one message per element name and file.
TEST(X3DLoad, NodesThatAreSkippedAreReportedOncePerTypeAndFile)
{
    X3DFolder folder;
    X3D model;
    // Viewpoint occurs twice, at the top and inside the Transform, to test that it is reported
    // once. Material is valid in the Appearance but misplaced in the Group, so a type that is
    // supported can still be reported.
    const std::string body =
        "<Viewpoint position='0 0 10'/><Background skyColor='0 0 1'/>\n"
        "<HAnimHumanoid name='h'><HAnimJoint/></HAnimHumanoid>"
        "<Transform><Viewpoint/><Shape><Appearance><Material/><TextureTransform/></Appearance>"
        "<Text string='\"x\"'/></Shape></Transform>"
        "<Group><Material/><Shape><IndexedFaceSet coordIndex='0 1 2'><MetadataString/>"
        "<Coordinate point='0 0 0 1 0 0 0 1 0'/></IndexedFaceSet></Shape></Group>"
        "<Shape><PointSet><ColorRGBA/></PointSet></Shape>";
    std::string first;
    {
        CaptureErrors errors;
        ASSERT_TRUE(model.Load(folder.scene(body, "first.x3d")));
        // Copied out because the capture object ends with this block, before the second capture
        // begins.
        first = errors.text();
    }
    const std::string prefix = "X3D model " + (folder.path() / "first.x3d").string() + ": ";
    for (const char* name : {"Viewpoint", "Background", "HAnimHumanoid", "TextureTransform", "Text", "Material",
                             "MetadataString", "ColorRGBA"}) {
        const std::string line = prefix + name + " is not supported here and is skipped.\n";
        EXPECT_NE(first.find(line), std::string::npos) << name << "\n"
                                                       << first;
        // The first and the last match being at the same place means that the line occurs exactly
        // once.
        EXPECT_EQ(first.find(line), first.rfind(line)) << name << " twice";
    }
    // Eight lines for eight names leaves no room for others: HAnimJoint is not reported, because a
    // skipped element is passed over together with what it contains.
    EXPECT_EQ(std::count(first.begin(), first.end(), '\n'), 8) << first;
    EXPECT_EQ(Children(model).size(), 3u); // the Transform, the Group and the Shape
    // Another file says it again.
    CaptureErrors again;
    // The same model is used again, so the memory of what was reported belongs to the file and not
    // to the model.
    ASSERT_TRUE(model.Load(folder.scene("<Viewpoint/><Viewpoint/>", "second.x3d")));
    EXPECT_EQ(again.text(),
              "X3D model " + (folder.path() / "second.x3d").string() + ": Viewpoint is not supported here and is skipped.\n");
}

// DEF and USE doubling a subtree at every level: a model that would draw
// past what its load may draw is refused at once and leaves the model as it
// was; what it drew before stays counted in the load.
TEST(X3DLoad, DefUseExpansionDrawsFromTheBudgetOfItsLoad)
{
    // Writes groups g0 to gN in which each refers twice to the one before, so the file grows by
    // one short line per level while the drawn size about doubles.
    auto doubling = [](int levels) {
        std::string body = "<Group DEF='g0'><Shape><Box/></Shape></Group>";
        for (int i = 1; i <= levels; ++i)
            body += "<Group DEF='g" + std::to_string(i) + "'><Group USE='g" + std::to_string(i - 1) + "'/><Group USE='g" +
                std::to_string(i - 1) + "'/></Group>";
        return body;
    };
    // Every node counts 100, the box its 24 vertices more: group g0 draws
    // 324, group gi 100 and twice a USE node (100) of g(i-1), so
    // 624 * 2^i - 300; the file's top-level groups g0 to gn draw their sum.
    auto drawn = [](int levels) {
        // For levels = 1 the sum is 324 + 948 = 1272, where 948 is 100 + 2 * (100 + 324). A 64-bit
        // sum is needed, because 40 levels come to about 1.37 * 10^15.
        std::uint64_t sum = 0;
        for (int i = 0; i <= levels; ++i) sum += 624 * (std::uint64_t(1) << i) - 300;
        return sum;
    };
    // The root group counts 100 as a node; the kept Shape counts 100, and its Box 100 + 24.
    const std::uint64_t root = 100, kept = 224;
    EXPECT_EQ(Budget::LoadVertices().Get(), 20000000u);
    X3DFolder folder;
    X3D model;
    {
        Budget::Load load("twelve");
        ASSERT_TRUE(model.Load(folder.scene("<Shape DEF='kept'><Box/></Shape>", "small.x3d")));
        ASSERT_TRUE(model.Load(folder.scene(doubling(12), "twelve.x3d")));
        // Twelve levels draw 5107284, which fits in the budget of 20000000 with root and kept
        // added. The bound of 1u << 30 is far above the total, so the exact size can be compared.
        EXPECT_EQ(X3DExpansion::Size(&model.getRoot(), 1u << 30), root + kept + drawn(12));
    }
    model.Reset(false);
    // 16 levels draw 81783204, about four times the budget. With 40 levels, visiting each expanded
    // node is out of reach, so the size has to be found without walking the expansion.
    for (int levels : {16, 40}) {
        SCOPED_TRACE(levels);
        Budget::Load load("scene.kyx");
        ASSERT_TRUE(model.Load(folder.scene("<Shape DEF='kept'><Box/></Shape>", "small.x3d")));
        std::string message;
        try {
            model.Load(folder.scene(doubling(levels), "doubling.x3d"));
        } catch (BudgetRefusal const& e) {
            message = e.what();
        }
        // The 19999676 left is 20000000 minus the 324 that root and kept drew in the load of
        // small.x3d. The refused number is drawn(levels) alone, so a second file is charged for
        // what it adds and not for the root again.
        EXPECT_EQ(message, "scene.kyx: " + std::to_string(drawn(levels)) + " vertices for the X3D model " +
                               (folder.path() / "doubling.x3d").string() +
                               " with its USEs expanded do not fit in the 19999676 left of the 20000000 vertices "
                               "that one load may draw (loadVertexBudget)");
        EXPECT_EQ(Budget::Refused(), message);
        // Unlike the refused picture, a refused budget takes everything back: the groups read from
        // doubling.x3d are gone, and so are their names, leaving just the kept Shape and its
        // entry.
        EXPECT_EQ(Children(model).size(), 1u);
        EXPECT_EQ(model.getDefTable().size(), 1u);
        EXPECT_TRUE(model.getNode("kept"));
        model.Reset(false);
    }

    // The limit is a setting; files of one load add up, and those of
    // another load draw afresh.
    Budget::LoadVertices().Set(root + drawn(5));
    {
        Budget::Load load("five");
        EXPECT_TRUE(model.Load(folder.scene(doubling(5), "five.x3d")));
        EXPECT_THROW(model.Load(folder.scene("<Shape><Box/></Shape>", "one-more.x3d")), BudgetRefusal);
    }
    // Emptied so that the next block draws the same 37612 as the first did.
    model.Reset(false);
    {
        Budget::Load load("again");
        EXPECT_TRUE(model.Load(folder.scene(doubling(5), "five.x3d")));
    }
    // The setting outlives this test, so the default is restored for whatever runs after it in the
    // same process.
    Budget::LoadVertices().Set(Budget::LoadVertices().Default());
}

} // namespace
