// How point data draw themselves: the fast pass with its degradation, the
// refining pass of ten points per call, plain points of one size sent as
// one batch, glyphs (in batches in the fast pass), drop lines, handles and
// the trailing time window.
#include "objects/data/DataPoints.h"

#include "engine/draw/DrawContext.h"
#include "engine/draw/DrawStateScope.h"
#include "engine/texture/TextureMap.h"
#include "objects/glyphs/Glyph.h"
#include "objects/glyphs/GlyphBatch.h"

#include <GL/glew.h>

#include <algorithm>

// On shows in both passes, Transient in the fast pass only and Fragile in the refining pass only.
// The constructor's Fragile drop lines are therefore absent while DrawLowRes runs and appear with
// DrawHighRes.
bool DataPoints::modeShows(int mode, bool lowRes) const
{
    return mode == Kw::On || mode == (lowRes ? Kw::Transient : Kw::Fragile);
}

// Tells whether all points can go out together: plain points, one constant size and no texture
// coordinate per point. Points in a batch carry no pick names, so a fast pass that picks in a set
// with texts has to go through drawPoint.
bool DataPoints::specialCase(bool lowRes) const
{
    if (glyphCode != PlainPoint || sizeMode != SizeConstant) return false;
    if ((colorMode & TextureColor) && (colorMode & PerPointColor)) return false;
    return !lowRes || !picking || textMode == 0;
}

// A true result obliges the caller to call DisableTexture after drawing. Per-point table and RGB
// colours are not set here but with each point.
bool DataPoints::setUpColour()
{
    if (colorMode & ConstantColor) glColor3fv(constantRGB());
    if (colorMode & TextureColor) {
        EnableTexture((colorMode & PerPointColor) ? 3 : 0);
        glColor3f(1.0f, 1.0f, 1.0f);
        return true;
    }
    return false;
}

void DataPoints::DrawSpecialCasePoints(int step, unsigned char lowRes)
{
    if (step < 1) step = 1;
    // Thinned points are drawn twice as large, so that fewer of them still cover a similar area: a
    // sizeScale of 1.5 becomes 3 from step 2 on.
    glPointSize(step >= 2 ? 2.0f * sizeScale : sizeScale);
    glNormal3f(0.0f, 0.0f, 1.0f);
    const ColourKind kind = colourKind();
    // A colour array is used only if it reaches the last point, because glDrawArrays reads
    // numRecords entries from it. Otherwise the points take the current colour.
    const bool tableColours = kind == ColourKind::Table && static_cast<int>(tableColors.size()) >= numRecords;
    const bool rgbColours = kind == ColourKind::RGB && static_cast<int>(rgb.size()) >= numRecords;
    if (numRecords > 0 && static_cast<int>(points.size()) >= numRecords) {
        if (step == 1) {
            // One batch straight from the point array.
            glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
            glEnableClientState(GL_VERTEX_ARRAY);
            // Stride 0 relies on a point being exactly three packed doubles, just as the colour
            // pointer below relies on three packed floats. Extra members in those types would
            // shift each following vertex.
            glVertexPointer(3, GL_DOUBLE, 0, points.data());
            if (tableColours) {
                glEnableClientState(GL_COLOR_ARRAY);
                glColorPointer(4, GL_UNSIGNED_BYTE, 0, tableColors.data());
            } else if (rgbColours) {
                glEnableClientState(GL_COLOR_ARRAY);
                glColorPointer(3, GL_FLOAT, 0, rgb.data());
            }
            glDrawArrays(GL_POINTS, 0, numRecords);
            glPopClientAttrib();
        } else {
            // Every step-th point: few enough to send one by one.
            glBegin(GL_POINTS);
            for (int i = 0; i < numRecords; i += step) {
                if (tableColours)
                    glColor4ubv(tableColors[i].data());
                else if (rgbColours)
                    glColor3fv(rgb[i].front());
                glVertex3dv(points[i].front());
            }
            glEnd();
        }
    }
    // Drop lines run 50 units down the z axis and are thinned by the same step as the points, so
    // each line belongs to a drawn point.
    if (!modeShows(dropLineMode, lowRes != 0)) return;
    const bool ownColours = kind == ColourKind::Table || kind == ColourKind::RGB;
    glBegin(GL_LINES);
    for (int i = 0; i < numRecords; i += step) {
        if (ownColours) {
            if (kind == ColourKind::Table)
                glColor4ubv(tableColors[i].data());
            else
                glColor3fv(rgb[i].front());
        }
        const kyrx::Point<double>& p = points[i];
        glVertex3dv(p.front());
        glVertex3d(p[0], p[1], p[2] - 50.0);
    }
    glEnd();
}

// Null means that the point is drawn as an OpenGL point, whether the whole set is plain or this
// point has no glyph of its own.
Glyph* DataPoints::glyphOf(int i) const
{
    if (glyphCode == GlyphPerPoint) return i < static_cast<int>(pointGlyphs.size()) ? pointGlyphs[i] : nullptr;
    return glyphCode != PlainPoint ? baseGlyph(glyphCode) : nullptr;
}

// Only a constant size is doubled for a thinned fast pass. Sizes from a column are multiplied by
// sizeScale alone, and a point without an entry gets 1.
float DataPoints::sizeOf(int i, bool lowRes, int step) const
{
    if (sizeMode == SizeConstant) return lowRes && step >= 2 ? 2.0f * sizeScale : sizeScale;
    if ((sizeMode & SizeColumn) && i < static_cast<int>(sizes.size())) return sizeScale * sizes[i];
    return 1.0f;
}

// With axis columns the size argument is ignored. For sizeScale 2, sizes[i] 3, sizesX[i] 0.5 and
// no Y or Z column, the scale is 3, 6, 6. Without them a size of exactly 1 returns false, which
// spares the caller a glScalef.
bool DataPoints::frameScale(int i, float size, float* scale) const
{
    if (sizeMode & SizeColumns) {
        const float s = hasSizes && i < static_cast<int>(sizes.size()) ? sizeScale * sizes[i] : sizeScale;
        auto along = [&](const std::vector<float>& v, bool used) { return used && i < static_cast<int>(v.size()) ? s * v[i] : s; };
        scale[0] = along(sizesX, hasSizesX);
        scale[1] = along(sizesY, hasSizesY);
        scale[2] = along(sizesZ, hasSizesZ);
        return true;
    }
    scale[0] = scale[1] = scale[2] = size;
    return size != 1.0f;
}

void DataPoints::drawPoints(int first, int end, int step, float detail)
{
    // A glyph goes in a batch when nothing else of its point is drawn in
    // its frame (a point, a drop line, a pick name, a texture).
    const ColourKind kind = colourKind();
    const bool batches = kind != ColourKind::Texture && !picking && !modeShows(showPointMode, true) &&
                         !modeShows(dropLineMode, true);
    // The batch must be told the colour format that the pointers passed to add will have: bytes
    // from tableColors, floats from rgb, or the current colour with a null pointer.
    GlyphBatch batch(kind == ColourKind::Table ? GlyphBatch::Colour::Bytes
                                               : kind == ColourKind::RGB ? GlyphBatch::Colour::Floats
                                                                         : GlyphBatch::Colour::Current);
    for (int i = first; i < end; i += step) {
        Glyph* glyph = batches ? glyphOf(i) : nullptr;
        const Glyph::Mesh* mesh = glyph ? glyph->mesh(detail) : nullptr;
        if (!mesh) {
            // Glyphs gathered so far go out before this point is drawn singly, which keeps the
            // points in index order.
            batch.flush();
            drawPoint(i, true, detail, step);
            continue;
        }
        const float at[3] = {static_cast<float>(points[i][0]), static_cast<float>(points[i][1]), static_cast<float>(points[i][2])};
        float scale[3];
        const bool scaled = frameScale(i, sizeOf(i, true, step), scale);
        const void* colour = nullptr;
        if (kind == ColourKind::Table)
            colour = tableColors[i].data();
        else if (kind == ColourKind::RGB)
            colour = rgb[i].front();
        batch.add(*mesh, at, scaled ? scale : nullptr, colour);
    }
    batch.flush();
}

// Draws one point with all its parts in a frame moved to its position, so the vertices below are
// relative to the point.
void DataPoints::drawPoint(int i, bool lowRes, float detail, int step)
{
    const kyrx::Point<double>& p = points[i];
    glPushMatrix();
    glTranslatef(static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]));

    const float size = sizeOf(i, lowRes, step);

    bool textureOffset = false;
    const ColourKind kind = colourKind();
    if (kind == ColourKind::Table) {
        glColor4ubv(tableColors[i].data());
    } else if (kind == ColourKind::Texture) {
        if (!lowRes) glColor3f(1.0f, 1.0f, 1.0f);
        boost::shared_ptr<TextureMap> texture = GetCurrentTexture();
        // Per-point texturing uses two coordinates when there is a second one and a single height
        // otherwise. Without it the texture depends on position, so the offset carries the
        // position that the translated frame has taken out of the vertices.
        if (colorMode & PerPointColor) {
            if (colorMode & SecondTexture)
                glTexCoord2f(values[i], valuesT[i]);
            else if (texture)
                texture->SetHeight(values[i]);
        } else if (texture) {
            texture->beginTextureOffset(static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]), size);
            textureOffset = true;
        }
    } else if (kind == ColourKind::RGB) {
        glColor3fv(rgb[i].front());
    }

    // The size goes either to the point size or to the scale of the frame, not to both.
    const bool pointSize = lowRes ? glyphCode == PlainPoint || showPointMode == Kw::On || showPointMode == Kw::Transient
                                  : glyphCode == PlainPoint;
    float scale[3];
    if (pointSize)
        glPointSize(size);
    else if (frameScale(i, size, scale))
        glScalef(scale[0], scale[1], scale[2]);
    // The name is the point's index, so a hit leads straight back to the point. It is loaded
    // before glBegin, as OpenGL does not allow glLoadName inside a primitive.
    if (lowRes && picking) glLoadName(static_cast<GLuint>(i));

    Glyph* glyph = glyphOf(i);
    if (!glyph || modeShows(showPointMode, lowRes)) {
        glBegin(GL_POINTS);
        glVertex3f(0.0f, 0.0f, 0.0f);
        glEnd();
    }
    if (glyph) glyph->draw(lowRes ? detail : 0.0f, 0);
    if (modeShows(dropLineMode, lowRes)) {
        glShadeModel(GL_FLAT);
        glBegin(GL_LINES);
        glNormal3f(0.0f, 0.0f, 1.0f);
        glVertex3f(0.0f, 0.0f, 0.0f);
        glVertex3f(0.0f, 0.0f, -50.0f);
        glEnd();
    }
    glPopMatrix();
    if (textureOffset) GetCurrentTexture()->endTextureOffset();
}

void DataPoints::DrawHandle(const DrawContext& context, int index)
{
    if (!editable || index < 0 || index >= numRecords) return;
    // selectedLine is compared with a point index here, and the selected point gets a different
    // handle kind from the others.
    drawPointHandle(context, points[index], index == selectedLine ? 1 : 2, 5.0f);
}

// The guard belongs to the caller and must outlive the drawing, because the saved state comes back
// when it ends.
void DataPoints::beginPointsPass(DrawStateScope& state) const
{
    // Each point sets its size, and its glyph and drop line their shading.
    beginPass(state, {DrawState::Item::PointSize, DrawState::Item::ShadeModel});
    state.shadeModel(GL_FLAT);
}

void DataPoints::DrawLowRes(float detail, const DrawContext& context)
{
    int step = 1, first = 0, end = numRecords;
    // With 10000 points and detail 0.5 the step is 5000 / 250 = 20, so 500 points are drawn. Small
    // sets give 0, raised to 1 below. Truncation instead cuts the tail: detail 0.6 keeps about
    // half of the points.
    if (degradation == Kw::Nth || degradation == Kw::On)
        step = static_cast<int>(numRecords * detail) / 250;
    else if (degradation == Pw::Truncate && detail > 0.1f)
        end = static_cast<int>(end * (1.1 - detail));
    if (step < 1) step = 1;
    lowResStep = step;

    DrawStateScope state(context);
    beginPointsPass(state);
    const bool texture = setUpColour();
    if (specialCase(true)) {
        DrawSpecialCasePoints(step, 1);
    } else {
        if (trailingActive()) {
            updateTrailingIndexes();
            // An active time window replaces the range chosen above, including a truncated end,
            // and is then held to numRecords.
            first = trailingFirst;
            end = trailingLast;
        }
        end = std::min(end, numRecords);
        drawPoints(first, end, step, detail);
    }
    if (texture) DisableTexture();
    if (selected && selectedLine >= 0) {
        for (int i = first; i < end;) {
            DrawHandle(context, i);
            // Handles are thinned like the points except near the selected one. With step 20 and
            // selectedLine 100, they are drawn at 0, 20, 40, 60, then at each index from 80 to
            // 121, then at 141. The selected handle is thus not stepped over.
            i += (i >= selectedLine - lowResStep && i <= selectedLine + lowResStep) ? 1 : lowResStep;
        }
    }
    // A new fast pass makes the refining pass start again from the first point.
    highResNext = 0;
    highResDone = 0;
}

// Returns 1 once there is nothing left to draw. With 25 points the calls draw 0 to 9, 10 to 19 and
// 20 to 24, each returning 0, and the fourth finds highResNext at 30 and reports the end.
int DataPoints::DrawHighRes(int eye, const DrawContext& context)
{
    if (highResDone) return 1;
    const int end = std::min(trailingActive() ? trailingLast : numRecords, numRecords);
    if (highResNext >= end) {
        highResDone = 1;
        return 1;
    }
    DrawStateScope state(context);
    beginPointsPass(state);
    const bool texture = setUpColour();
    // Only the call for eye 2 or the dominant eye moves highResNext on, so drawing for two eyes
    // does not count the same ten points twice.
    const bool advance = eye == 2 || eye == context.dominantEye();
    const int start = highResNext;
    int stop;
    if (specialCase(false)) {
        DrawSpecialCasePoints(1, 0);
        stop = numRecords;
        if (advance) highResNext = numRecords;
    } else {
        stop = std::min(highResNext + 10, end);
        for (int i = start; i < stop; ++i) drawPoint(i, false, 0.0f, 1);
        if (advance) highResNext += 10;
    }
    if (texture) DisableTexture();
    if (selected && selectedLine >= 0)
        for (int i = start; i < stop; ++i) DrawHandle(context, i);
    return highResDone;
}

// The base class resets first, so that the start of the time window set afterwards is the value
// that stands.
void DataPoints::ResetHighRes()
{
    GeoData::ResetHighRes();
    if (trailingActive()) {
        updateTrailingIndexes();
        highResNext = trailingFirst;
    }
}

void DataPoints::updateTrailingIndexes()
{
    const float* times = nullptr;
    if (timeAttribute >= 0 && timeAttribute < static_cast<int>(dataRepository.size()))
        times = dataRepository[timeAttribute].store[0].floats();
    // The count is held to the shorter of the point set and the time column. Without a usable time
    // attribute it is 0, which goes with the null pointer.
    const int n = times ? std::min(numRecords, dataRepository[timeAttribute].store[0].size()) : 0;
    moveTrailingIndexes(times, n);
}

// Refreshes the table colours from the stored values without using the texture argument. It is
// limited to AttributeColor, for which allocateColourArrays fills both arrays.
void DataPoints::UpdateTexture(boost::shared_ptr<TextureMap>&)
{
    if (colorMode & AttributeColor) refreshTableColours(tableColors, values, tableBase());
}
