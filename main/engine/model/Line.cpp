/*
 * Owns a singly linked list of nodes and draws a run of it as a line strip. newLineNode only
 * allocates; the caller links the node through firstNode and next, and from then on remove or the
 * destructor frees it.
 */
#include "engine/model/Line.h"

#include "utilities/CLocale.h"

#include <GL/gl.h>

Line::Line()
    : firstNode(nullptr),
      stripStale(1),
      tubesStale(1),
      color(1, 1, 1, 1),
      highlightColor(0.4f, 0.4f, 1.0f, 1.0f),
      highlightColorSet(0),
      size(1.0f),
      tubes(true),
      position(0, 0, 0),
      timeLine(nullptr)
{
}

Line::~Line()
{
    while (firstNode) {
        LineNodeType* next = firstNode->next;
        delete firstNode;
        firstNode = next;
    }
}

LineNodeType* Line::newLineNode()
{
    return new LineNodeType;
}

void Line::remove(LineNodeType* node)
{
    if (!node) return;
    if (firstNode == node) {
        firstNode = node->next;
    } else {
        LineNodeType* at = firstNode;
        while (at && at->next != node) at = at->next;
        // The search ran off the end, so the node is neither freed nor are the flags touched.
        if (!at) return; // not this line's node
        at->next = node->next;
    }
    delete node;
    stripStale = tubesStale = 1;
}

int Line::countNodes() const
{
    int n = 0;
    for (LineNodeType* at = firstNode; at; at = at->next) ++n;
    return n;
}

void Line::DrawLowResSection(float, Window3D*, LineNodeType* from, LineNodeType* to)
{
    LineNodeType* at = from ? from : firstNode;
    if (!at) return;
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    glDisable(GL_LIGHTING);
    glColor4f(color[0], color[1], color[2], color[3]);
    glBegin(GL_LINE_STRIP);
    for (; at; at = at->next) {
        glVertex3d(at->position[0], at->position[1], at->position[2]);
        // The test follows the vertex, so the last node is drawn too. With a null end nothing
        // matches and the strip runs to the end of the list.
        if (at == to) break;
    }
    glEnd();
    glPopAttrib();
    stripStale = 0;
}

void Line::getHtmlInfo(std::stringstream& out, short level)
{
    CLocaleScope scope;
    out << "<h" << level << ">Line</h" << level << ">";
    if (firstNode)
        out << "First node: " << firstNode->position[0] << ", " << firstNode->position[1] << ", "
            << firstNode->position[2] << "<br>";
}
