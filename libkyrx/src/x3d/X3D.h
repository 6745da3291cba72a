#ifndef KYRX_X3D_X3D_H
#define KYRX_X3D_X3D_H

#include "kyrx/x3d/ProtoRecord.h"
#include "kyrx/x3d/SFNode.h"
#include "kyrx/x3d/X3DGroup.h"

#include "kyrx/glo/DisplayList.h"
#include "kyrx/scene/Node.h"
#include "kyrx/scene/render/Renderer.h"

#include "kyrx/Budget.h"
#include "kyrx/Reporting.h"

#include <boost/filesystem/path.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/smart_ptr/owner_less.hpp>
#include <boost/weak_ptr.hpp>

#include <map>
#include <set>
#include <string>

namespace kyrx {

namespace glo {
class Context;
}

/// A 3-D model read from an X3D file in the XML encoding: a tree of X3D
/// nodes under one root group, with the tables the loading needs. The
/// model is a scene-graph node that is its own renderer; it draws through
/// one display list per OpenGL context.
class X3D : public render::Renderer, public Node {
public:
    typedef xml::Base<rapidxml::xml_node<char>> Element;
    typedef SFNode (*CreateFunction)(Element element, X3D* model);
    typedef std::map<std::string, SFNode> DefTable;
    typedef std::map<std::string, ProtoRecord> ProtoTable;
    typedef std::map<std::string, CreateFunction> NodeTypeTable;
    typedef std::map<boost::weak_ptr<glo::Context>, glo::DisplayList,
                     boost::owner_less<boost::weak_ptr<glo::Context>>>
        DisplayLists;

    X3D();
    ~X3D() override;

    static boost::shared_ptr<X3D> New();

    /// Appends the scenes of an X3D file to the root group; false when the
    /// document has no X3D root element. Parse errors of the XML layer and
    /// failures of field values pass out. What the file adds to the drawing
    /// once its USEs are expanded (X3DExpansion) is drawn from the budget of
    /// the load under way, and the display lists that record it from the
    /// budgets of loaded data (Budget); a model that does not fit is refused
    /// with a kyrx::BudgetRefusal: the root group, the DEF table and the geo
    /// node are left as they were before this file.
    bool Load(boost::filesystem::path const& path);
    /// Appends the node elements found at the top level of a file; refused
    /// past the budgets like Load.
    bool LoadFragment(boost::filesystem::path const& path);
    /// Empties the model; the node-type table too when `all`. The geo node stays.
    void Reset(bool all);

    /// The DEF table's entry (an empty one is made for an unknown name).
    SFNode getNode(std::string const& name);
    void registerNode(std::string const& name, SFNode const& node);
    void registerProto(std::string const& name, ProtoRecord const& record);
    void registerNodeType(std::string const& name, CreateFunction create);
    /// The create function of a type name, or null (a null entry is made
    /// for an unknown name).
    CreateFunction getCreateMethod(std::string const& name);

    /// Writes one line to the error stream about an element the loader
    /// passes over (a node outside the supported subset, or one where it
    /// does not belong): the first time only for one element name in one
    /// file.
    void ReportSkipped(std::string const& name);
    /// Writes one line to the error stream about a picture an image texture
    /// could not read (the reason given), the first time only for one
    /// picture in one file.
    void ReportTexture(boost::filesystem::path const& picture, std::string const& reason);

    SFNode GetGeoNode() const { return geoNode; }
    void SetGeoNode(SFNode const& node) { geoNode = node; }
    boost::filesystem::path getFilename() const { return filename; }
    bool getShowNormals() const { return showNormals; }

    /// Draws under a default view state, with the list of the empty context.
    void Draw();
    /// Records the model into the list of the state's context on the first
    /// draw there (and after a load or reset), else only calls the list;
    /// in selection or feedback mode it draws the nodes without a list.
    void renderIn(ViewState const& state) override;
    /// Events are ignored.
    void Handle(ui::Event& event) override;
    /// The model itself when `node` is a model, else empty.
    boost::shared_ptr<render::Renderer> CreateRenderer(boost::shared_ptr<Node> const& node) const override;

    X3DGroup const& getRoot() const { return root; }
    X3DGroup& getRoot() { return root; }
    DefTable const& getDefTable() const { return defTable; }
    ProtoTable const& getProtoTable() const { return protoTable; }
    NodeTypeTable const& getNodeTypeTable() const { return nodeTypes; }
    DisplayLists const& getDisplayLists() const { return displayLists; }

private:
    /// What a load may have to undo.
    struct Before {
        std::size_t children;
        DefTable defTable;
        SFNode geoNode;
    };
    /// Starts loading a file: its path, and no element reported yet.
    Before Begin(boost::filesystem::path const& path);
    /// Ends a load: refuses a model past the budgets, else marks the lists
    /// for recording.
    void Finish(Before const& before);
    void RebuildLists();
    /// Draws the nodes with the model's own lighting and attributes.
    void renderNodes(ViewState const& state);
    /// Creates and fills the textures of the image-texture nodes in the tree.
    static void UploadTextures(X3DNode* node, std::set<X3DNode const*>& visited);

    bool showNormals;
    X3DGroup root;
    DefTable defTable;
    ProtoTable protoTable;
    NodeTypeTable nodeTypes;
    SFNode geoNode;
    DisplayLists displayLists;
    /// The expanded size drawn from the budgets, and the bytes of the
    /// display list that records it.
    std::uint64_t drawn = 0;
    Budget::Share listShare;
    boost::filesystem::path filename;
    ReportOnce skipped;
};

} // namespace kyrx

#endif
