// How triangle data draw themselves: every record as a strip or fan in the
// fast pass, five records per call in the refining pass, filled or as
// outlines by the fill setting.
#include "objects/data/DataTriangles.h"

#include "engine/draw/DrawContext.h"
#include "engine/draw/DrawStateScope.h"
#include "engine/texture/TextureMap.h"

#include <GL/glew.h>

#include <algorithm>

// The tests run from texture to constant to per record, and the first that fits wins. A mode with
// none of these bits sets nothing here and leaves the colour to the point loop of DrawStrip.
void DataTriangles::setBaseColour(TriangleRecord& record)
{
    if (colorMode & TextureColor) {
        glColor3fv(Object::palette[11]);
    } else if (colorMode & ConstantColor) {
        glColor3fv(constantRGB());
    } else if (colorMode & PerRecordColor) {
        if ((colorMode & TableLookup) && !record.tableColors.empty())
            glColor4ubv(record.tableColors[0].data());
        else if (!record.colors.empty())
            glColor3fv(record.colors[0].front());
    }
}

void DataTriangles::DrawStrip(int index, unsigned char filled, int step)
{
    if (index < 0 || index >= static_cast<int>(triangles.size())) return;
    TriangleRecord& record = *triangles[index];
    const bool texture = (colorMode & TextureColor) != 0;
    const bool perPoint = (colorMode & PerPointColor) != 0;
    if (texture) EnableTexture(perPoint && !record.texCoords.empty() ? 3 : 0);
    setBaseColour(record);
    bool outline = false;
    // The fast pass calls with filled 1 and the refining pass with 0, so a FRAGILE record is
    // outlined first and filled later, and a TRANSIENT one the other way round.
    if (fill == Kw::PerRecord) {
        const int own = record.fill;
        outline = own == Kw::Off || (own == Kw::Fragile && filled) || (own == Kw::Transient && !filled);
        glPolygonMode(GL_FRONT_AND_BACK, outline ? GL_LINE : GL_FILL);
    }
    const int mode = normalsMode == Kw::PerRecord ? record.normalsMode : normalsMode;
    boost::shared_ptr<TextureMap> map = texture ? GetCurrentTexture() : boost::shared_ptr<TextureMap>();
    glShadeModel(GL_SMOOTH);
    glBegin(fan == Kw::On ? GL_TRIANGLE_FAN : GL_TRIANGLE_STRIP);
    // A step of 0 or less counts as 1, since the loop would not end otherwise.
    for (int k = 0; k < record.numPoints; k += std::max(step, 1)) {
        if (perPoint) {
            // Table colours come before plain ones. With a second texture column both coordinates
            // go to OpenGL; with one, the value goes through the map's SetHeight.
            if ((colorMode & TableLookup) && k < static_cast<int>(record.tableColors.size()))
                glColor4ubv(record.tableColors[k].data());
            else if (!texture && k < static_cast<int>(record.colors.size()))
                glColor3fv(record.colors[k].front());
            else if (texture && (colorMode & SecondTexture) && !record.texCoords.empty())
                glTexCoord2fv(record.texCoords[k].data());
            else if (texture && map && !record.texCoords.empty())
                map->SetHeight(record.texCoords[k][0]);
        }
        if (!picking) {
            const short* n = record.normals[k].data();
            // Normals read from columns have their z divided by the last height exaggeration; the
            // others are sent as stored. Their length does not matter, because beginPass turns
            // GL_NORMALIZE on.
            if (mode == Kw::XYZColumns)
                glNormal3f(n[0], n[1], n[2] / Object::lastHeightExaggeration);
            else
                glNormal3sv(n);
        }
        glVertex3dv(record.points[k].front());
    }
    glEnd();
    if (fill == Kw::PerRecord) glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    if (texture) DisableTexture();
}

void DataTriangles::beginTrianglesPass(DrawStateScope& state, bool outlined) const
{
    // Each strip sets its shading, and its record's fill.
    beginPass(state, {DrawState::Item::ShadeModel, DrawState::Item::PolygonMode});
    if (sizeMode == SizeConstant) state.lineWidth(sizeScale);
    if (outlined) state.polygonMode(GL_FRONT_AND_BACK, GL_LINE);
}

void DataTriangles::DrawLowRes(float, const DrawContext& context)
{
    DrawStateScope state(context);
    // While picking, a FRAGILE set stays filled, so a hit inside a triangle counts as well as one
    // on its edge.
    beginTrianglesPass(state, fill == Kw::Off || (fill == Kw::Fragile && !picking));
    for (int i = 0; i < numRecords; ++i) {
        // The name is the record number, which GeoData::pickAction finds in names[1].
        if (picking) glLoadName(static_cast<GLuint>(i));
        DrawStrip(i, picking ? 0 : 1, 1);
    }
    ResetHighRes();
}

int DataTriangles::DrawHighRes(int pass, const DrawContext& context)
{
    if (highResDone || highResNext >= numRecords) {
        highResDone = 1;
        return 1;
    }
    DrawStateScope state(context);
    beginTrianglesPass(state, fill == Kw::Off || fill == Kw::Transient);
    // With 12 records the steps draw 0 to 4, 5 to 9 and 10 to 11; the call after them returns 1.
    const int stop = std::min(highResNext + 5, numRecords);
    for (int j = highResNext; j < stop; ++j) DrawStrip(j, 0, 1);
    // The position moves on in pass 2 or in the dominant eye's pass. In another pass it stays, so
    // the next call draws the same records for the other eye.
    if (pass == 2 || pass == context.dominantEye()) highResNext = stop;
    return 0;
}

void DataTriangles::ResetHighRes()
{
    GeoData::ResetHighRes();
}

void DataTriangles::UpdateTexture(boost::shared_ptr<TextureMap>&)
{
    // Table colours are stored per record as looked up, so a changed texture shows once they are
    // looked up again.
    if (!(colorMode & AttributeColor)) return;
    const float base = tableBase();
    for (auto& record : triangles) refreshTableColours(record->tableColors, record->values, base);
}
