/*
 * Holds what geometries made of coordinates, colours, normals and texture coordinates share:
 * loading the child nodes and issuing their entries by index. The Apply methods must come before
 * Draw for the same vertex, since OpenGL gives a vertex the attributes current at the moment it is
 * issued. A missing colour or texture coordinate node leaves the current value alone, while
 * missing normals are generated on first need.
 */
#include "kyrx/x3d/X3DComposedGeometryNode.h"

#include "kyrx/x3d/X3DColor.h"
#include "kyrx/x3d/X3DCoordinate.h"
#include "kyrx/x3d/X3DNormal.h"
#include "kyrx/x3d/X3DTextureCoordinate.h"

#include "kyrx/glo/Immediate.h"

namespace kyrx {

X3DComposedGeometryNode::X3DComposedGeometryNode()
    : ccw(true), colorPerVertex(true), normalPerVertex(true), solid(true)
{
}

X3DComposedGeometryNode::~X3DComposedGeometryNode() = default;

void X3DComposedGeometryNode::Load(Element element, X3D* model)
{
    LoadItem(element, "ccw", ccw);
    LoadItem(element, "colorPerVertex", colorPerVertex);
    LoadItem(element, "normalPerVertex", normalPerVertex);
    LoadItem(element, "solid", solid);
    for (Element child = element.GetFirstNode(); child; child.Next()) {
        // The helper is asked first and a child it accepts is finished. Of the rest, only elements
        // go on to the name tests, so text and comments between them are ignored.
        if (LoadCoordinateOrColor(child, model, coord, color) || child.GetPtr()->type() != rapidxml::node_element)
            continue;
        std::string const name = child.Name();
        if (name == "Normal")
            normal = SFNode(new X3DNormal, child, model);
        else if (name == "TextureCoordinate")
            texCoord = SFNode(new X3DTextureCoordinate, child, model);
        else
            PassOver(child, model);
    }
    X3DNode::Load(element, model);
}

void X3DComposedGeometryNode::renderIn(ViewState const& state) { preDraw(state); }

X3DCoordinate* X3DComposedGeometryNode::coordinates() const
{
    // Null when there is no coordinate node or it is of another class, so callers have to test the
    // result.
    return dynamic_cast<X3DCoordinate*>(coord.get());
}

X3DColor* X3DComposedGeometryNode::colors() const { return dynamic_cast<X3DColor*>(color.get()); }

X3DNormal* X3DComposedGeometryNode::normals() const
{
    return dynamic_cast<X3DNormal*>(normal.get());
}

void X3DComposedGeometryNode::Skipped(char const* what)
{
    skipped.report("geometry", Severity::Warning, std::string("X3D geometry: ") + what + " skipped.");
}

void X3DComposedGeometryNode::Draw(int index)
{
    if (coord)
        coord->Draw(index);
}

void X3DComposedGeometryNode::ApplyNormal(int k)
{
    if (normal) {
        normal->Draw(k);
        return;
    }
    // Generated at the first request and kept for later ones, so the work is not repeated for each
    // vertex once the list has entries.
    if (generatedNormals.empty())
        GenerateNormals();
    // With 6 generated normals, 0 to 5 are valid; for -1 or 6 the skip is reported and the
    // previous normal stays current.
    if (k >= 0 && static_cast<std::size_t>(k) < generatedNormals.size())
        glo::Normal(generatedNormals[static_cast<std::size_t>(k)]);
    else
        Skipped("a normal index beyond the faces");
}

void X3DComposedGeometryNode::ApplyColor(int k)
{
    if (!color)
        return;
    // The list is null for a colour node that is not an X3DColor; such a node is drawn without the
    // test for emptiness.
    X3DColor const* const list = colors();
    if (list && list->getColors().empty()) {
        Skipped("colours of an empty colour list");
        return;
    }
    color->Draw(k);
}

void X3DComposedGeometryNode::ApplyTexCoord(int k)
{
    if (texCoord)
        texCoord->Draw(k);
}

void X3DComposedGeometryNode::DrawNormal(int coordinateIndex, int normalIndex)
{
    X3DCoordinate const* const points = coordinates();
    X3DNormal* const vectors = normals();
    // For a coordinate index outside the list getValue returns the origin, so the line then starts
    // there.
    if (points && vectors)
        vectors->Draw(normalIndex, points->getValue(coordinateIndex));
}

} // namespace kyrx
