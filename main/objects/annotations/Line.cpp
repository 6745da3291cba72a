/*
 * Keeps a chain of nodes, each holding the segment that leads to the next, and draws it through
 * two compiled display lists. Nodes come from a scene element or from a time line, and loading,
 * removal and re-aiming all end by marking both lists stale. Drawing picks the section to show,
 * recompiles the list it needs if that one is stale, and then calls it. Segments hold positions
 * relative to the line's own position, so saving has to add any move made since the nodes were
 * read.
 */
#include "objects/annotations/Line.h"

#include "engine/draw/DrawStateScope.h"
#include "engine/model/ObjectType.h"
#include "engine/model/Segment.h"
#include "engine/model/TimeLine.h"
#include "engine/pose/TimeLineNode.h"
#include "utilities/CLocale.h"
#include "utilities/XmlElement.h"


#include <GL/gl.h>

#include <locale>
#include <sstream>

namespace {

typedef kyrx::xml::Base<rapidxml::xml_attribute<char>> XmlAttribute;

// Reads n numbers separated by white space ("C" locale); false when the
// text does not begin with them.
bool readNumbers(const std::string& text, double* values, int n)
{
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    // Stops at the first number that fails, so "1 2" read for three returns false with two values
    // already stored; callers therefore pass local arrays. Text after the nth number is ignored.
    for (int i = 0; i < n; ++i)
        if (!(in >> values[i])) return false;
    return true;
}

// Red, green and blue from an attribute; the alpha stays.
bool readRgb(const XmlAttribute& a, kyrx::Color& colour)
{
    // Parsed into a local array first, so an absent or half-readable attribute leaves the colour
    // exactly as it was.
    double rgb[3];
    if (!a || !readNumbers(a.Value(), rgb, 3)) return false;
    for (int i = 0; i < 3; ++i) colour[i] = static_cast<float>(rgb[i]);
    return true;
}

// Leaves the value untouched when it returns false, which lets a caller keep its present setting.
bool readFloat(const XmlAttribute& a, float& value)
{
    double v;
    if (!a || !readNumbers(a.Value(), &v, 1)) return false;
    value = static_cast<float>(v);
    return true;
}

// Compiles the drawing into the list (made when there is none) and calls
// it; without a list (no rendering context) the drawing is done directly.
template <class Draw>
void drawThroughList(unsigned& list, unsigned char& stale, Draw draw)
{
    // When no list can be made, the flag stays set, so the next draw tries again to get one
    // instead of calling list 0.
    if (stale) {
        if (!list) list = glGenLists(1);
        if (!list) {
            draw();
            return;
        }
        glNewList(list, GL_COMPILE);
        draw();
        glEndList();
        stale = 0;
    }
    // GL_COMPILE only records, so this call is what shows the drawing, in the frame that compiled
    // it as well as in later ones.
    glCallList(list);
}

} // namespace

// The invalid origin tells saving that no shift applies until LoadXML has recorded one. Null
// section ends stand for the whole line.
Line::Line()
    : ownsNodes(1), drawWhilePicking(1), stripList(0), tubeList(0), highlightColor(0.4f, 0.4f, 1.0f, 1.0f),
      highlightColorSet(0), sectionFrom(nullptr), sectionTo(nullptr), tubes(1), ownedTimeLine(nullptr),
      nodesOrigin(kyrx::Point<double>::Invalid())
{
}

Line::~Line()
{
    // A time line made for the line's timed nodes goes with it.
    delete ownedTimeLine;
    // The chain is read only after the time line is gone, so the loop frees whatever nodes are
    // left then. The next pointer is fetched before its node is freed.
    while (firstNode) {
        LineNodeType* next = firstNode->next;
        freeNode(firstNode);
        firstNode = next;
    }
    // A line that was never compiled holds 0 here and makes no OpenGL call on its way out.
    if (stripList) glDeleteLists(stripList, 1);
    if (tubeList) glDeleteLists(tubeList, 1);
}

void Line::registerType() { ObjectType<Line>::registerAs("Line", "", defaultContextMenu); }

ObjectRegistrationEntry* Line::getRegistrationEntry() { return ObjectType<Line>::entry(); }

LineNodeType* Line::newLineNode()
{
    return new LineNodeType;
}

// The radii are plain pointers that may belong to someone else, so they are deleted only under
// ownsNodes. That flag must not change while nodes with radii exist, or they would be leaked or
// freed twice.
void Line::freeNode(LineNodeType* node)
{
    if (ownsNodes) {
        delete node->width;
        delete node->height;
    }
    delete node;
}

// Finds the predecessor by walking from the first node, as the links run forward only. For A, B, C
// without B, the segment of B is deleted and the one of A is turned to end at C.
void Line::remove(LineNodeType* node)
{
    if (!node) return;
    LineNodeType* before = nullptr;
    if (firstNode == node) {
        firstNode = node->next;
    } else {
        before = firstNode;
        while (before && before->next != node) before = before->next;
        if (!before) return; // not this line's node
        before->next = node->next;
    }
    if (ownsNodes && node->segment) deleteObject(node->segment);
    // The remembered section must not keep a pointer to a freed node: a new node at the same
    // address would compare equal and pass for the old section.
    if (sectionFrom == node || sectionTo == node) sectionFrom = sectionTo = nullptr;
    // The node before is joined to the node after, or ends the line.
    if (before && before->segment) {
        // The link was changed above, so aimSegment already sees the new neighbour here. Without a
        // neighbour the segment would lead nowhere and goes, provided the line owns its nodes.
        if (before->next) {
            aimSegment(before);
        } else if (ownsNodes) {
            deleteObject(before->segment);
            before->segment = nullptr;
        }
    }
    freeNode(node);
    stripStale = tubesStale = 1;
}

// The subtraction is done in double and only the small difference becomes float. At coordinates
// near 6,000,000 a float moves in steps of 0.5, so converting first would make the line jump.
void Line::aimSegment(LineNodeType* node)
{
    if (!node || !node->segment || !node->next) return;
    const kyrx::Point<double> p = GetPosition();
    node->segment->setPositions(kyrx::Point<float>(node->position - p), kyrx::Point<float>(node->next->position - p));
    stripStale = tubesStale = 1;
}

int Line::countNodes() const
{
    int n = 0;
    for (LineNodeType* at = firstNode; at; at = at->next) ++n;
    return n;
}

// Only the tubes go stale, because the strip is drawn with a fixed line width and does not use the
// radii.
void Line::setSize(float s)
{
    startWidth = startHeight = endWidth = endHeight = s;
    tubesStale = 1;
}

void Line::setColor(const kyrx::Color& c)
{
    *startColor = c;
    *endColor = c;
    stripStale = 1;
}

// Works on top of what the line already holds: attributes that are absent or unreadable keep their
// present values, and a Node whose text lacks three numbers is passed over.
Object* Line::LoadXML(XmlNode element, const boost::filesystem::path& dir, kyrx::netcdf::File file)
{
    Object::LoadXML(element, dir, file);
    if (!element) return this;
    // The common colour is read first so that the specific ones can override it: color "1 0 0"
    // with endColor "0 0 1" gives a red start and a blue end.
    readRgb(element.GetFirstAttribute("color"), *startColor);
    readRgb(element.GetFirstAttribute("color"), *endColor);
    readRgb(element.GetFirstAttribute("startColor"), *startColor);
    readRgb(element.GetFirstAttribute("endColor"), *endColor);
    bool tube = drawsTube();
    if (element.GetFirstAttribute("drawTube").GetFlag(tube)) drawTube(tube);
    float value;
    if (readFloat(element.GetFirstAttribute("width"), value)) startWidth = endWidth = value;
    if (readFloat(element.GetFirstAttribute("height"), value)) startHeight = endHeight = value;

    LineNodeType* current = nullptr;
    for (XmlNode child = element.GetFirstNode("Node"); child; child.Next("Node")) {
        double xyz[3];
        if (!readNumbers(child.Value(), xyz, 3)) continue;
        const kyrx::Point<double> p(xyz[0], xyz[1], xyz[2]);
        LineNodeType* previous = nullptr;
        double t;
        if (XmlAttribute time = child.GetFirstAttribute("time"); time && readNumbers(time.Value(), &t, 1)) {
            // A time line the line already has is used as it is; only one made here is recorded as
            // owned, which decides both who deletes it and whether the line may be saved.
            if (!timeLine) {
                ownedTimeLine = new TimeLine(this);
                timeLine = ownedTimeLine;
            }
            current = timeLine->insertFromLine(t, p, previous, nullptr);
            if (!current) continue;
        } else if (!firstNode) {
            // The first untimed node places the whole line and has no predecessor, so no segment
            // is made for it.
            SetPosition(p);
            current = firstNode = newLineNode();
        } else {
            LineNodeType* added = newLineNode();
            // Nodes are appended behind the one handled last, which keeps the order of the file
            // without searching for the end.
            LineNodeType* after = current ? current : firstNode;
            added->next = after->next;
            after->next = added;
            previous = after;
            current = added;
        }
        kyrx::Color colour(1, 1, 1, 1);
        if (readRgb(child.GetFirstAttribute("color"), colour)) current->color = std::make_shared<kyrx::Color>(colour);
        if (readFloat(child.GetFirstAttribute("width"), value)) {
            if (ownsNodes) delete current->width;
            current->width = new float(value);
        }
        if (readFloat(child.GetFirstAttribute("height"), value)) {
            if (ownsNodes) delete current->height;
            current->height = new float(value);
        }
        current->position = p;
        // Runs after the node's colour and radii are in place, since the segment is handed those
        // pointers; done earlier, it would get the ones replaced above.
        if (previous) {
            // A timed node's insertion already joined the node before it
            // (in the shared style): that segment takes the nodes' own.
            Segment* segment = previous->segment ? previous->segment : newSegment();
            previous->segment = segment;
            const kyrx::Point<double> origin = GetPosition();
            segment->setPositions(kyrx::Point<float>(previous->position - origin), kyrx::Point<float>(p - origin));
            segment->setCapTypes(Segment::RoundedCap, Segment::RoundedCap);
            segment->setColor(previous->color, current->color);
            segment->setScales(previous->width, previous->height, current->width, current->height);
        }
    }
    // Recorded last, because the first node may have moved the line during the loop.
    nodesOrigin = GetPosition();
    stripStale = tubesStale = 1;
    return this;
}

namespace {

// Leaves the alpha out, just as readRgb leaves it alone when the colour is read back.
void setRgb(XmlElement& element, const char* name, const kyrx::Color& colour)
{
    const float rgb[3] = {colour[0], colour[1], colour[2]};
    element.setNumbers(name, rgb, 3);
}

} // namespace

void Line::SaveXMLattributes(XmlElement& element, const boost::filesystem::path& dir)
{
    Object::SaveXMLattributes(element, dir);
    setRgb(element, "startColor", *startColor);
    setRgb(element, "endColor", *endColor);
    element.setFlag("drawTube", drawsTube());
    element.set("width", startWidth);
    element.set("height", startHeight);
    // The nodes are drawn from the origin they were read with: a line moved
    // since is written with its nodes where it shows them, and its first
    // node places it again.
    kyrx::Point<double> moved(0, 0, 0);
    // A node read at (1, 2, 3) on a line since moved up by 5 is written as (1, 2, 8). With no
    // recorded origin the shift stays zero.
    if (nodesOrigin.IsValid()) moved = GetPosition() - nodesOrigin;
    auto writeNode = [&](const LineNodeType* at, const double* time) {
        XmlElement& node = element.add("Node");
        const double xyz[3] = {at->position[0] + moved[0], at->position[1] + moved[1], at->position[2] + moved[2]};
        std::string text;
        for (double v : xyz) text += (text.empty() ? "" : " ") + XmlElement::number(v);
        node.setText(text);
        if (time) node.set("time", *time);
        if (at->color) setRgb(node, "color", *at->color);
        if (at->width) node.set("width", *at->width);
        if (at->height) node.set("height", *at->height);
    };
    // Walks the samples rather than the nodes, since the time of a node is kept in its sample;
    // samples without a node are left out.
    if (timeLine) {
        for (TimeSequence::TimeSequenceNode* n = timeLine->getHead(); n; n = n->next)
            if (const TimeLineNode* sample = static_cast<const TimeLineNode*>(n->payload))
                if (sample->lineNode) writeNode(sample->lineNode, &n->time);
    } else {
        for (const LineNodeType* at = firstNode; at; at = at->next) writeNode(at, nullptr);
    }
}

// Comparing with ownedTimeLine tells a time line made by LoadXML from one that was set by another
// object.
std::string Line::SaveXMLrefusal() const
{
    return timeLine && timeLine != ownedTimeLine ? "it shows the time line of another object" : std::string();
}

void Line::DrawLowRes(float detail, const DrawContext& context)
{
    if (picking && !drawWhilePicking) return;
    if (!timeLine) {
        DrawLowResSection(detail, context, nullptr, nullptr);
        return;
    }
    // The path is drawn up to the sample found for the current history time; if there is none, the
    // null end draws the whole line.
    TimeLineNode* at = static_cast<TimeLineNode*>(timeLine->get(lastHistoryTime));
    DrawLowResSection(detail, context, nullptr, at ? at->lineNode : nullptr);
}

void Line::DrawLowResSection(float detail, const DrawContext& context, LineNodeType* from, LineNodeType* to)
{
    if (!firstNode) return;
    LineNodeType* const begin = from ? from : firstNode;
    LineNodeType* const stop = to ? to->next : nullptr;
    // Each list holds one section at a time, so a change of either end makes both stale. Callers
    // that alternate between sections force a recompile on every draw.
    if (from != sectionFrom || to != sectionTo) {
        sectionFrom = from;
        sectionTo = to;
        stripStale = tubesStale = 1;
    }
    // The nodes' colours and the tubes' lighting (switched in the
    // compiled lists) end with the section.
    DrawStateScope state(context);
    state.keepColour();
    state.keep(GL_LIGHTING);
    // A detail of 0.3 gives tubes and 0.5 the strip. Each form has its own flag, so switching
    // between them recompiles only a list that is itself stale.
    if (detail >= 0.5f || !tubes) {
        drawThroughList(stripList, stripStale, [&] {
            // Saved within the list: a guard would read the state at compile time.
            glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT);
            glDisable(GL_LIGHTING);
            // The alpha of the start colour decides on blending for the whole strip, and it is
            // tested when the list is compiled, not when it is called.
            if ((*startColor)[3] < 1) {
                glEnable(GL_BLEND);
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            }
            glLineWidth(2);
            glBegin(GL_LINE_STRIP);
            LineNodeType* last = nullptr;
            // Nodes A, B, C drawn whole have two segments: the loop emits the starts at A and B,
            // and the end point of the last segment adds C. A node without a segment ends the
            // strip.
            for (LineNodeType* node = begin; node && node->segment && node != stop; node = node->next) {
                node->segment->DrawStartPoint(context, nullptr);
                last = node;
            }
            if (last) last->segment->DrawEndPoint(context, nullptr);
            glEnd();
            glPopAttrib();
        });
    } else {
        drawThroughList(tubeList, tubesStale, [&] {
            // Stops before the segment that would leave the end node: for A, B, C with B as the
            // end, only A to B is drawn. A node without a segment is skipped here and the walk
            // goes on.
            for (LineNodeType* node = begin; node && node->next != stop; node = node->next)
                if (node->segment) node->segment->Draw(detail, context);
        });
    }
}

// Gives the stored position of the first node, without the shift that saving adds; a line without
// nodes gets only the heading.
void Line::getHtmlInfo(std::stringstream& out, short level)
{
    CLocaleScope scope;
    out << "<h" << level << ">Line</h" << level << ">";
    if (firstNode)
        out << "First node: " << firstNode->position[0] << ", " << firstNode->position[1] << ", "
            << firstNode->position[2] << "<br>";
}
