/*
 * Loads X3D files into one node tree and draws it through a display list per OpenGL context. A
 * load goes from Begin, which saves what may have to be restored, through the XML parse and the
 * node loaders to Finish, which charges the growth to the budgets and marks the lists for
 * recording. The next renderIn uploads the textures, walks the tree once to record it, and later
 * draws only call the list.
 */
#include "kyrx/x3d/X3D.h"

#include "kyrx/x3d/X3DAppearance.h"
#include "kyrx/x3d/X3DExpansion.h"
#include "kyrx/x3d/X3DImageTexture.h"
#include "kyrx/x3d/X3DMatrixStack.h"
#include "kyrx/x3d/X3DShapeNode.h"

#include "kyrx/glo/Context.h"
#include "kyrx/glo/Error.h"
#include "kyrx/glo/PushAttrib.h"
#include "kyrx/scene/ViewState.h"

#include "kyrx/Exception.h"
#include "kyrx/Reporting.h"
#include "kyrx/XmlDoc.h"

#include <GL/glew.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kyrx {

namespace {

// What a display list holds for each vertex it records: the vertex, its
// normal and colour, and the list's own bookkeeping (measured with Mesa).
std::uint64_t const kListBytesPerVertex = 32;

} // namespace

X3D::X3D() : showNormals(false) {}

X3D::~X3D() = default;

boost::shared_ptr<X3D> X3D::New() { return boost::shared_ptr<X3D>(new X3D); }

bool X3D::Load(boost::filesystem::path const& path)
{
    // Taken before any node is added, so it describes the model as earlier loads left it.
    Before const before = Begin(path);
    xml::Doc document;
    document.ParseFile(path);
    // Without this element the function returns before Finish: tree and lists stay unchanged,
    // though filename already names the new file.
    Element const x3d = document.GetFirstNode("X3D");
    if (!x3d)
        return false;
    // The qualified call picks the grouping node's own Load.
    for (Element scene = x3d.GetFirstNode("Scene"); scene; scene.Next("Scene"))
        root.X3DGroupingNode::Load(scene, this);
    Finish(before);
    return true;
}

bool X3D::LoadFragment(boost::filesystem::path const& path)
{
    Before const before = Begin(path);
    xml::Doc document;
    document.ParseFile(path);
    Element first = document.GetFirstNode();
    // A comment or declaration can stand before the first element.
    while (first && first.GetPtr()->type() != rapidxml::node_element)
        first.Next();
    if (first)
        root.LoadFragment(first, this);
    Finish(before);
    return true;
}

X3D::Before X3D::Begin(boost::filesystem::path const& path)
{
    filename = path;
    skipped.reset();
    // Loads append to the root, so a child count is enough to find the old children again. The DEF
    // table is copied because a file may replace entries.
    return Before{root.getChildren().size(), defTable, geoNode};
}

void X3D::Finish(Before const& before)
{
    // Counting stops far beyond any budget, so that no count overflows.
    std::uint64_t const size = X3DExpansion::Size(&root, std::uint64_t(1) << 62);
    // The size covers the whole model, and drawn is the part already paid for. With 1000 drawn and
    // a size of 1500, 500 more are drawn and the list share grows by 500 * 32 = 16000 bytes.
    if (size > drawn) {
        std::string const what = "the X3D model " + filename.string() + " with its USEs expanded";
        try {
            Budget::Draw(size - drawn, what);
            listShare.Grow((size - drawn) * kListBytesPerVertex, what + " and recorded for drawing");
        } catch (BudgetRefusal const&) {
            // Copied before Clear, which empties the list they are in. With 3 children before and
            // 2 added, the first 3 return.
            std::vector<SFNode> const kept(root.getChildren().begin(),
                                           root.getChildren().begin() + static_cast<std::ptrdiff_t>(before.children));
            root.Clear();
            root.addChildren(kept);
            defTable = before.defTable;
            geoNode = before.geoNode;
            // Leaves before drawn and the lists are touched, so both still match the restored
            // tree.
            throw;
        }
        drawn = size;
    }
    RebuildLists();
}

void X3D::ReportSkipped(std::string const& name)
{
    skipped.report(name, Severity::Warning,
                   "X3D model " + filename.string() + ": " + name + " is not supported here and is skipped.");
}

void X3D::ReportTexture(boost::filesystem::path const& picture, std::string const& reason)
{
    // The prefix keeps a picture's key apart from element names in the same record.
    skipped.report("texture " + picture.string(), Severity::Warning,
                   "X3D texture " + picture.string() + " of model " + filename.string() + ": " + reason +
                       "; its shapes are drawn without it.");
}

void X3D::Reset(bool all)
{
    showNormals = false;
    RebuildLists();
    filename = boost::filesystem::path();
    // The next load pays for its full size again.
    drawn = 0;
    listShare.Release();
    root.Clear();
    defTable.clear();
    protoTable.clear();
    // Kept otherwise, so another file can be loaded without registering the types again.
    if (all)
        nodeTypes.clear();
}

SFNode X3D::getNode(std::string const& name) { return defTable[name]; }

// A name registered again replaces the earlier node.
void X3D::registerNode(std::string const& name, SFNode const& node) { defTable[name] = node; }

void X3D::registerProto(std::string const& name, ProtoRecord const& record)
{
    protoTable[name] = record;
}

void X3D::registerNodeType(std::string const& name, CreateFunction create)
{
    nodeTypes[name] = create;
}

X3D::CreateFunction X3D::getCreateMethod(std::string const& name) { return nodeTypes[name]; }

void X3D::RebuildLists()
{
    for (DisplayLists::value_type& entry : displayLists)
        entry.second.Rebuild();
}

void X3D::Draw()
{
    ViewState const state;
    renderIn(state);
}

void X3D::renderNodes(ViewState const& state)
{
    glo::PushAttrib attributes(0xFFFFF);
    glPushMatrix();
    glEnable(GL_LIGHTING);
    glEnable(GL_COLOR_MATERIAL);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_DEPTH_TEST);
    // Scaling in the model would otherwise change the length of the normals and so the lighting.
    glEnable(GL_NORMALIZE);
    X3DMatrixStack::Reset();
    try {
        root.renderIn(state);
    } catch (...) {
        // The matrix stack is not part of the saved attributes, so it is popped by hand on both
        // ways out.
        glPopMatrix();
        throw;
    }
    glPopMatrix();
}

void X3D::renderIn(ViewState const& state)
{
    // Selection draws the nodes themselves: Mesa's selection path fails on
    // some of the lists a model records (a cylinder with both caps ends
    // the process in llvmpipe).
    GLint mode = GL_RENDER;
    glGetIntegerv(GL_RENDER_MODE, &mode);
    if (mode != GL_RENDER) {
        std::set<X3DNode const*> visited;
        UploadTextures(&root, visited);
        renderNodes(state);
        glo::Error();
        return;
    }
    // A weak key does not keep the context alive.
    boost::weak_ptr<glo::Context> const key = state.getContext();
    // The first draw in a context creates its entry here; a false result leads to recording.
    if (!displayLists[key].Call(false)) {
        // Pictures go to OpenGL before the recording starts: an upload
        // recorded into the list would run again at every call of it.
        std::set<X3DNode const*> visited;
        UploadTextures(&root, visited);
        displayLists[key].New();
        try {
            renderNodes(state);
        } catch (...) {
            // Close the recording so that the context is usable; the next
            // draw records again.
            displayLists[key].End(false);
            displayLists[key].Rebuild();
            throw;
        }
        displayLists[key].End(true);
    }
    glo::Error();
}

void X3D::UploadTextures(X3DNode* node, std::set<X3DNode const*>& visited)
{
    // Each node is visited once, which also ends the walk if references form a circle. Null links
    // end here too, so callers need not test them.
    if (!node || !visited.insert(node).second)
        return;
    // A USE leads to its target, whose textures are needed as well.
    UploadTextures(node->getUSETarget().get(), visited);
    if (X3DGroupingNode* const group = dynamic_cast<X3DGroupingNode*>(node)) {
        for (SFNode const& child : group->getChildren())
            UploadTextures(child.get(), visited);
    } else if (X3DShapeNode* const shape = dynamic_cast<X3DShapeNode*>(node)) {
        UploadTextures(shape->getAppearance().get(), visited);
    } else if (X3DAppearance* const appearance = dynamic_cast<X3DAppearance*>(node)) {
        UploadTextures(appearance->getTexture().get(), visited);
    } else if (X3DImageTexture* const texture = dynamic_cast<X3DImageTexture*>(node)) {
        texture->Upload();
    }
}

void X3D::Handle(ui::Event&) {}

boost::shared_ptr<render::Renderer> X3D::CreateRenderer(boost::shared_ptr<Node> const& node) const
{
    // Shares ownership with the node, so the renderer keeps the model alive.
    return boost::dynamic_pointer_cast<X3D>(node);
}

} // namespace kyrx
