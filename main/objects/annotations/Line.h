#ifndef KYRX_OBJECTS_ANNOTATIONS_LINE_H
#define KYRX_OBJECTS_ANNOTATIONS_LINE_H

#include "engine/model/LineNodeType.h"
#include "engine/model/Polyline.h"
#include "kyrx/math/Color.h"
#include "kyrx/math/Point.h"

#include <sstream>

class TimeLine;

/// The polyline scene object: a linked list of nodes with one segment from
/// each node to the next, drawn as a line strip or as tubes and kept in two
/// display lists that are rebuilt only when marked stale. Time lines mirror
/// their samples into a line and draw sections of it, which is how
/// histories and tracks show their path.
class Line : public Polyline {
public:
    Line();
    /// Frees the nodes (and their radii when the line owns them).
    ~Line() override;
    /// No file of its own: its nodes come from its scene element, Tcl or the
    /// time line that feeds it; a save of the object is refused rather than
    /// writing a file that brings no nodes back.
    bool writesOwnFormat() const override { return false; }

    /// Registers the type "Line" (no extension), once.
    static void registerType();
    ObjectRegistrationEntry* getRegistrationEntry() override;

    /// A new node, not yet linked.
    LineNodeType* newLineNode() override;
    /// Unlinks the node and frees it; when the line owns its nodes, its
    /// radii and its segment go too, and the node before it is joined to
    /// the node after it.
    void remove(LineNodeType* node) override;
    /// Points the node's segment from the node to its next node again
    /// (after either moved); nothing for a node without segment or next.
    void aimSegment(LineNodeType* node) override;

    /// Reads the line's colours and radii and its Node children.
    Object* LoadXML(XmlNode node, const boost::filesystem::path& dir, kyrx::netcdf::File file) override;
    void SaveXMLattributes(XmlElement& element, const boost::filesystem::path& dir) override;
    /// A line that draws another object's time line is that object's.
    std::string SaveXMLrefusal() const override;
    void DrawLowRes(float detail, const DrawContext& context) override;
    /// Draws the nodes from `from` (null: the first) to `to` (null: the
    /// last): as a strip at 0.5 detail reduction or more or without tubes,
    /// otherwise as tubes.
    void DrawLowResSection(float detail, const DrawContext& context, LineNodeType* from, LineNodeType* to) override;
    void getHtmlInfo(std::stringstream& out, short level) override;

    /// All four tube radii.
    void setSize(float s) override;
    float getSize() const override { return startWidth; }
    void drawTube(bool on) override { tubes = on ? 1 : 0; }
    bool drawsTube() const { return tubes != 0; }
    /// The start colour.
    const kyrx::Color& getColor() const override { return *startColor; }
    /// Both shared colours; the strip is rebuilt, the tubes keep their
    /// compiled colours until they are next rebuilt.
    void setColor(const kyrx::Color& c) override;
    const kyrx::Color& getHighlightColor() const override { return highlightColor; }
    void setHighlightColor(const kyrx::Color& c) override
    {
        highlightColor = c;
        highlightColorSet = 1;
    }
    bool isHighlightColorSet() const { return highlightColorSet != 0; }
    int countNodes() const override;
    unsigned getStripList() const { return stripList; }
    unsigned getTubeList() const { return tubeList; }

    /// Set directly by the line's users: whether the nodes' radii belong to
    /// the line and whether it is drawn for picking.
    unsigned char ownsNodes;
    unsigned char drawWhilePicking;

private:
    void freeNode(LineNodeType* node);

    unsigned stripList;
    unsigned tubeList;
    kyrx::Color highlightColor;
    unsigned char highlightColorSet;
    LineNodeType* sectionFrom;
    LineNodeType* sectionTo;
    unsigned char tubes;
    /// The time line made for timed nodes read from a scene file.
    TimeLine* ownedTimeLine;
    /// Where the line stood when its scene element was read, which its
    /// segments are drawn from; invalid for a line not read from one.
    kyrx::Point<double> nodesOrigin;
};

#endif
