#include "objects/vessels/VesselBatch.h"

#include "engine/draw/DeviceCoordinates.h"
#include "engine/draw/DrawContext.h"
#include "engine/draw/DrawStateScope.h"
#include "engine/draw/FixedFunctionTransform.h"
#include "engine/model/ObjectCollection.h"
#include "engine/model/ObjectViews.h"
#include "engine/pose/PosableStateBase.h"
#include "objects/vessels/BasicVessel.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

namespace {

// The vertices drawn at a time: the renderer is handed some 15 MB at once,
// not the whole collection, and draws them while the next are worked out.
// A piece starts its waves anew; pieces of fewer vertices would make more.
const std::size_t pieceVertices = 524288;
// The screen is told apart in squares of this many pixels, and around the
// viewport by this many (wide points and lines reach past it).
const int cellSize = 4;
const int border = 64;

GLint integer(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

} // namespace

VesselBatch& VesselBatch::shared()
{
    static VesselBatch batch;
    return batch;
}

bool VesselBatch::open(const DrawContext& context)
{
    if (!matricesAlone()) return false;
    // The hulls are lit at eye normals under the identity: a light whose
    // effect depends on where the vertex lies in the eye's space, or
    // normals rescaled by the model-view's scale, would be lit otherwise.
    if (integer(GL_LIGHT_MODEL_LOCAL_VIEWER) != 0) return false;
    if (glIsEnabled(GL_RESCALE_NORMAL) && !glIsEnabled(GL_NORMALIZE)) return false;
    const GLint lights = integer(GL_MAX_LIGHTS);
    for (GLint i = 0; i < lights; ++i) {
        const GLenum light = static_cast<GLenum>(GL_LIGHT0 + i);
        if (!glIsEnabled(light)) continue;
        GLfloat position[4] = {0, 0, 0, 0}, cutoff = 180;
        glGetLightfv(light, GL_POSITION, position);
        glGetLightfv(light, GL_SPOT_CUTOFF, &cutoff);
        if (position[3] != 0 || cutoff != 180) return false;
    }
    // The arrays are the batch's own, in memory.
    if (integer(GL_ARRAY_BUFFER_BINDING) != 0 || integer(GL_ELEMENT_ARRAY_BUFFER_BINDING) != 0) return false;
    GLint modes[2] = {GL_FILL, GL_FILL};
    glGetIntegerv(GL_POLYGON_MODE, modes);
    if (modes[0] != modes[1]) return false;
    polygonMode_ = modes[0];
    // Quads drawn as lines give the lines of their sides, in the order the
    // sides go round, each in the colour of the quad; but for faces culled
    // or lit from behind, offset, stippled or smoothed lines.
    edgesAsLines_ = !glIsEnabled(GL_CULL_FACE) && !glIsEnabled(GL_POLYGON_OFFSET_LINE) &&
                    !glIsEnabled(GL_LINE_STIPPLE) && !glIsEnabled(GL_LINE_SMOOTH) &&
                    integer(GL_LIGHT_MODEL_TWO_SIDE) == 0;
    glGetFloatv(GL_LINE_WIDTH, &lineWidth_);
    glGetFloatv(GL_PROJECTION_MATRIX, projection_);
    glGetIntegerv(GL_VIEWPORT, viewport_);
    columns_ = (viewport_[2] + 2 * border) / cellSize + 1;
    rows_ = (viewport_[3] + 2 * border) / cellSize + 1;
    cells_.assign(static_cast<std::size_t>(columns_) * rows_, 0);
    state_ = &context.state();
    pace_.reset(new DrawingPace);
    open_ = true;
    return true;
}

bool VesselBatch::take(Object& child, float, int pass, const DrawContext& context, int& done)
{
    BasicVessel& vessel = static_cast<BasicVessel&>(child);
    // What the collection draws around such a vessel, and what the vessel
    // draws besides its markers and hull, stays with its own drawing.
    if (vessel.isSelected() || vessel.getTransparencyLevel() > 0 || vessel.drawsExtras() || !vessel.posable) return false;
    if (vessel.toggle != 0 || !vessel.IsEmpty() || vessel.getShadowObject() || vessel.drawTail || vessel.drawCMG ||
        vessel.showDepth || (vessel.particulars && !vessel.particulars->speedSeries.empty()))
        return false;
    if (vessel.nameShown(context)) return false;
    if (!open_ && !open(context)) return false;
    if (!add(vessel, context)) {
        // What was taken before it is drawn first; and the batch opened
        // for it does not stay open into another drawing.
        flush();
        return false;
    }
    // As the vessel's own drawing leaves it: every pass draws it whole.
    vessel.highResDone = 0;
    if (pass >= 0) {
        if (pass == context.dominantEye() || pass == 2) vessel.highResDone = 1;
        done = 1;
    }
    return true;
}

bool VesselBatch::add(BasicVessel& vessel, const DrawContext& context)
{
    const BasicVessel::TargetMarks& marks = vessel.targetMarks();
    // The matrix the vessel is drawn under, as its collection makes it.
    float base[16];
    glPushMatrix();
    if (ObjectCollection* parent = vessel.getParent()) {
        parent->loadChildTransform(vessel.getPosable(), context);
    } else {
        glLoadIdentity();
        vessel.getPosable()->applyTransforms(context);
    }
    glGetFloatv(GL_MODELVIEW_MATRIX, base);
    glPopMatrix();

    // The hull's: seen from far in the navigation interface it keeps a
    // least size on screen; it is drawn half as wide, from its stern.
    float m[16];
    std::copy(base, base + 16, m);
    const double s = 0.002 / context.viewScale();
    if (s > 1 && ObjectViews::installed().interfaceType() == 1)
        FixedFunctionTransform::scale(m, static_cast<float>(s), static_cast<float>(s), 1.0f);
    FixedFunctionTransform::scale(m, 0.5f, 1.0f, 1.0f);
    FixedFunctionTransform::translate(m, 0.0f, -vessel.hullStart, 0.0f);
    float normal[9];
    if (!FixedFunctionTransform::normalMatrix(normal, m)) return false;

    const float outer = marks.outerSize, inner = marks.innerSize;

    float product[16], marker[4];
    const float origin[3] = {0, 0, 0};
    FixedFunctionTransform::multiply(product, projection_, base);
    FixedFunctionTransform::toClip(product, product + 12, origin, 1, marker);

    const HullArrays& hull = vessel.keptHull();
    const int mode = vessel.opaque ? GL_FILL : vessel.asWireframe() ? GL_LINE : polygonMode_;
    // A hull drawn as points has them at the marker's size.
    if (mode == GL_POINT) return false;
    std::vector<float>& clip = scratchClip_;
    std::vector<float>& eye = scratchNormals_;
    clip.clear();
    eye.clear();
    for (const HullArrays::Section& section : hull.parts()) {
        const std::size_t n = section.vertices.size() / 3;
        if (n == 0) continue;
        float ms[16], ps[16];
        std::copy(m, m + 16, ms);
        FixedFunctionTransform::translate(ms, section.x, section.y, section.z);
        FixedFunctionTransform::multiply(ps, projection_, ms);
        const std::size_t at = clip.size() / 4;
        clip.resize(4 * (at + n));
        eye.resize(3 * (at + n));
        FixedFunctionTransform::toClip(ps, ps + 12, section.vertices.data(), n, &clip[4 * at]);
        // A quad's corners share its normal: taken to the eye once.
        for (std::size_t corner = 0; corner < n; corner += 4) {
            float* out = &eye[3 * (at + corner)];
            FixedFunctionTransform::toEye(normal, &section.normals[3 * corner], 1, out);
            for (std::size_t k = 1; k < 4 && corner + k < n; ++k) std::copy(out, out + 3, out + 3 * k);
        }
    }

    // A vessel wholly beyond one side of the view, by more than half the
    // widest point or line and two pixels for rounding and smoothing,
    // lights nothing (near and far clip as they are).
    const float reach = std::max({outer, inner, lineWidth_}) / 2.0f + 2.0f;
    const float wideX = 1 + 2 * reach / viewport_[2], wideY = 1 + 2 * reach / viewport_[3], deep = 1 + 1e-5f;
    unsigned beyond = 0x3f;
    auto side = [&](const float* c) {
        const float w = c[3];
        beyond &= (c[0] > w * wideX ? 1u : 0u) | (c[0] < -w * wideX ? 2u : 0u) | (c[1] > w * wideY ? 4u : 0u) |
                  (c[1] < -w * wideY ? 8u : 0u) | (c[2] > w * deep ? 16u : 0u) | (c[2] < -w * deep ? 32u : 0u);
    };
    side(marker);
    for (std::size_t i = 0; i < clip.size() && beyond; i += 4) side(&clip[i]);
    if (beyond) return true;

    // Where on the screen it may light pixels: its points' window places
    // and that reach around them; all of it for one behind the eye or
    // across its plane.
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    bool everywhere = false;
    auto place = [&](const float* c) {
        if (!(c[3] > 0)) {
            everywhere = true;
            return;
        }
        const double x = viewport_[0] + (c[0] / c[3] + 1.0) * 0.5 * viewport_[2];
        const double y = viewport_[1] + (c[1] / c[3] + 1.0) * 0.5 * viewport_[3];
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
    };
    place(marker);
    for (std::size_t i = 0; i < clip.size(); i += 4) place(&clip[i]);
    auto cell = [](double v, double low, int count) {
        const double c = std::floor((v - low) / cellSize);
        return static_cast<int>(std::max(0.0, std::min(c, count - 1.0)));
    };
    const double left = viewport_[0] - border, bottom = viewport_[1] - border;
    const int cx0 = everywhere ? 0 : cell(x0 - reach, left, columns_);
    const int cx1 = everywhere ? columns_ - 1 : cell(x1 + reach, left, columns_);
    const int cy0 = everywhere ? 0 : cell(y0 - reach, bottom, rows_);
    const int cy1 = everywhere ? rows_ - 1 : cell(y1 + reach, bottom, rows_);

    Entry entry;
    entry.wave = wave(cx0, cy0, cx1, cy1);
    entry.outerPoint.size = outer;
    entry.innerPoint.size = inner;
    entry.mode = mode;
    std::copy(marks.outerColor, marks.outerColor + 3, entry.outerPoint.colour);
    std::copy(marks.innerColor, marks.innerColor + 3, entry.innerPoint.colour);
    std::copy(vessel.color, vessel.color + 3, entry.hull);
    entry.hullFirst = clip_.size() / 4;
    entry.hullCount = clip.size() / 4;
    entries_.push_back(entry);
    markers_.insert(markers_.end(), marker, marker + 4);
    clip_.insert(clip_.end(), clip.begin(), clip.end());
    normals_.insert(normals_.end(), eye.begin(), eye.end());
    if (clip_.size() / 4 + entries_.size() >= pieceVertices) draw();
    return true;
}

std::uint32_t VesselBatch::wave(int x0, int y0, int x1, int y1)
{
    std::uint32_t after = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) after = std::max(after, cells_[static_cast<std::size_t>(y) * columns_ + x]);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) cells_[static_cast<std::size_t>(y) * columns_ + x] = after + 1;
    return after + 1;
}

void VesselBatch::draw()
{
    std::fill(cells_.begin(), cells_.end(), 0);
    if (entries_.empty()) return;
    // Wave by wave, each in the order taken; the arrays in that order.
    order_.resize(entries_.size());
    for (std::size_t i = 0; i < order_.size(); ++i) order_[i] = static_cast<std::uint32_t>(i);
    std::stable_sort(order_.begin(), order_.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return entries_[a].wave < entries_[b].wave; });
    sorted_.clear();
    sortedMarkers_.clear();
    sortedClip_.clear();
    sortedNormals_.clear();
    for (std::uint32_t i : order_) {
        Entry e = entries_[i];
        sortedMarkers_.insert(sortedMarkers_.end(), &markers_[4 * i], &markers_[4 * i] + 4);
        const std::size_t from = e.hullFirst;
        e.hullFirst = sortedClip_.size() / 4;
        sortedClip_.insert(sortedClip_.end(), &clip_[4 * from], &clip_[4 * (from + e.hullCount)]);
        sortedNormals_.insert(sortedNormals_.end(), &normals_[3 * from], &normals_[3 * (from + e.hullCount)]);
        sorted_.push_back(e);
    }
    {
        DrawStateScope state(*state_);
        state.keepColour();
        state.keepNormal();
        glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
        for (GLenum other : {GL_NORMAL_ARRAY, GL_COLOR_ARRAY, GL_TEXTURE_COORD_ARRAY, GL_INDEX_ARRAY, GL_EDGE_FLAG_ARRAY,
                             GL_SECONDARY_COLOR_ARRAY, GL_FOG_COORD_ARRAY})
            glDisableClientState(other);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        // The arrays go to the renderer once, for every draw of the piece.
        const std::size_t markers = sortedMarkers_.size() * sizeof(float), clip = sortedClip_.size() * sizeof(float),
                          normals = sortedNormals_.size() * sizeof(float);
        while (sides_.size() < sortedClip_.size() / 2) {
            const auto q = static_cast<GLuint>(sides_.size() / 2);
            sides_.insert(sides_.end(), {q, q + 1, q + 1, q + 2, q + 2, q + 3, q + 3, q});
        }
        GLuint buffers[2] = {0, 0};
        glGenBuffers(2, buffers);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(markers + clip + normals), nullptr, GL_STREAM_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(markers), sortedMarkers_.data());
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(markers), static_cast<GLsizeiptr>(clip), sortedClip_.data());
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(markers + clip), static_cast<GLsizeiptr>(normals),
                        sortedNormals_.data());
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(sortedClip_.size() / 2 * sizeof(GLuint)),
                     sides_.data(), GL_STREAM_DRAW);
        clipAt_ = markers;
        {
            // Clip coordinates pass the identity matrices as they are.
            DeviceCoordinates identity;
            glNormalPointer(GL_FLOAT, 0, reinterpret_cast<const void*>(markers + clip));
            for (std::size_t first = 0; first < sorted_.size();) {
                std::size_t end = first + 1;
                while (end < sorted_.size() && sorted_[end].wave == sorted_[first].wave) ++end;
                drawWave(state, first, end);
                first = end;
            }
        }
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glDeleteBuffers(2, buffers);
        glPopClientAttrib();
    }
    // The piece is drawn while the next is made.
    pace_->handOn();
    entries_.clear();
    markers_.clear();
    clip_.clear();
    normals_.clear();
}

void VesselBatch::drawWave(DrawStateScope& state, std::size_t first, std::size_t end)
{
    // Consecutive vessels drawn alike together.
    auto together = [&](auto same, auto drawFrom) {
        for (std::size_t i = first; i < end;) {
            std::size_t j = i + 1;
            while (j < end && same(sorted_[i], sorted_[j])) ++j;
            drawFrom(i, j);
            i = j;
        }
    };
    {
        // The markers show through whatever lies in front of them.
        DrawStateScope marker(*state_);
        marker.depthFunc(GL_ALWAYS);
        marker.disable(GL_LIGHTING);
        glVertexPointer(4, GL_FLOAT, 0, nullptr);
        // The outer points, then the inner ones.
        for (auto point : {&Entry::outerPoint, &Entry::innerPoint})
            together(
                [point](const Entry& a, const Entry& b) {
                    return (a.*point).size == (b.*point).size &&
                           std::equal((a.*point).colour, (a.*point).colour + 3, (b.*point).colour);
                },
                [&](std::size_t i, std::size_t j) {
                    marker.pointSize((sorted_[i].*point).size);
                    glColor3fv((sorted_[i].*point).colour);
                    glDrawArrays(GL_POINTS, static_cast<GLint>(i), static_cast<GLsizei>(j - i));
                });
    }
    // The hulls, lit, each quad in the colour of its vessel.
    state.enable(GL_LIGHTING);
    state.shadeModel(GL_FLAT);
    glVertexPointer(4, GL_FLOAT, 0, reinterpret_cast<const void*>(clipAt_));
    together(
        [](const Entry& a, const Entry& b) { return a.mode == b.mode && std::equal(a.hull, a.hull + 3, b.hull); },
        [&](std::size_t i, std::size_t j) {
            const std::size_t from = sorted_[i].hullFirst, to = sorted_[j - 1].hullFirst + sorted_[j - 1].hullCount;
            if (to == from) return;
            glColor3fv(sorted_[i].hull);
            if (sorted_[i].mode == GL_LINE && edgesAsLines_) {
                // Each quad's four sides, from its corners' indices.
                glDrawElements(GL_LINES, static_cast<GLsizei>(2 * (to - from)), GL_UNSIGNED_INT,
                               reinterpret_cast<const void*>(2 * from * sizeof(GLuint)));
                return;
            }
            state.polygonMode(GL_FRONT_AND_BACK, static_cast<GLenum>(sorted_[i].mode));
            glDrawArrays(GL_QUADS, static_cast<GLint>(from), static_cast<GLsizei>(to - from));
        });
}

void VesselBatch::flush()
{
    if (open_) draw();
    open_ = false;
    state_ = nullptr;
    pace_.reset();
}
