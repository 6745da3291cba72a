#include "objects/charts/ChartBatch.h"

#include "engine/draw/ClientArrays.h"
#include "engine/draw/DrawContext.h"
#include "engine/draw/DrawStateScope.h"
#include "engine/pose/PosableStateBase.h"
#include "engine/pose/PosableStateInfo.h"
#include "engine/draw/DrawingPace.h"
#include "engine/draw/TextPainter.h"

#include <GL/glew.h>

#include <GL/freeglut.h>

#include <algorithm>

std::size_t ChartBatch::GroupOrder::rank(unsigned mode, float size, bool shielded)
{
    for (std::size_t i = 0; i < keys_.size(); ++i)
        if (keys_[i].mode == mode && keys_[i].size == size && keys_[i].shielded == shielded) return i;
    keys_.push_back(Key{mode, size, shielded});
    return keys_.size() - 1;
}

ChartBatch::ChartBatch(GroupOrder* order)
    : window_(nullptr), hasView_(false), printer_(nullptr), state_(&DrawState::unattached()), scale_(0.0), fromAbove_(false), origin_(nullptr), offset_{0.0, 0.0, 0.0},
      lift_(0.0), colour_{1.0f, 1.0f, 1.0f, 1.0f}, colourKnown_(false), lineWidth_(1.0f), lineWidthKnown_(false),
      pointSize_(1.0f), pointSizeSet_(false), shielded_(false), touched_(false), readColour_(false),
      readLineWidth_(false), readPointSize_(false), colourRead_{0.0f, 0.0f, 0.0f, 0.0f}, lineWidthRead_(0.0f),
      pointSizeRead_(0.0f), order_(order ? order : &ownOrder_)
{
}

ChartBatch::~ChartBatch() = default;

void ChartBatch::start(const DrawContext& context)
{
    clear();
    window_ = context.window();
    hasView_ = window_ && context.hasView();
    attach(context);
    scale_ = hasView_ ? context.viewScale() : 0.0;
    const double pitch = hasView_ ? context.pitch() : 0.0;
    fromAbove_ = pitch >= 89.0 && pitch <= 91.0;
}

void ChartBatch::attach(const DrawContext& context)
{
    // The labels are written by the window drawn in.
    printer_ = context.textPainter();
    state_ = &context.state();
}

bool ChartBatch::readsAsGathered() const
{
    GLfloat now[4];
    if (readColour_) {
        glGetFloatv(GL_CURRENT_COLOR, now);
        if (!std::equal(now, now + 4, colourRead_)) return false;
    }
    if (readLineWidth_) {
        glGetFloatv(GL_LINE_WIDTH, now);
        if (now[0] != lineWidthRead_) return false;
    }
    if (readPointSize_) {
        glGetFloatv(GL_POINT_SIZE, now);
        if (now[0] != pointSizeRead_) return false;
    }
    return true;
}

void ChartBatch::clear()
{
    // The arrays go with what they held; the order of the groups stays
    // with the order.
    std::vector<Group>().swap(groups_);
    std::vector<Label>().swap(labels_);
    origin_ = nullptr;
    offset_[0] = offset_[1] = offset_[2] = 0.0;
    lift_ = 0.0;
    // What the GL state is now is read again when it is needed.
    colourKnown_ = false;
    lineWidthKnown_ = false;
    pointSizeSet_ = false;
    shielded_ = false;
    touched_ = false;
    readColour_ = readLineWidth_ = readPointSize_ = false;
}

bool ChartBatch::hides(float minScale) const
{
    return window_ && static_cast<double>(minScale) >= scale_;
}

void ChartBatch::place(PosableStateBase* pose)
{
    touched_ = true;
    const kyrx::Point<double> position = pose ? pose->getPosition(PoseMask::CurrentPosition) : kyrx::Point<double>();
    if (!origin_) {
        origin_ = pose;
        originPosition_ = position;
    }
    for (int i = 0; i < 3; ++i) offset_[i] = position[i] - originPosition_[i];
}

ChartBatch::Raised::Raised(ChartBatch& batch, double height) : batch_(batch), saved_(batch.lift_)
{
    batch_.lift_ = saved_ + height;
}

ChartBatch::Raised::~Raised()
{
    batch_.lift_ = saved_;
}

ChartBatch::Shielded::Shielded(ChartBatch& batch)
    : batch_(batch), savedSize_(batch.pointSize_), savedSizeSet_(batch.pointSizeSet_), savedShielded_(batch.shielded_)
{
    batch_.shielded_ = true;
}

ChartBatch::Shielded::~Shielded()
{
    batch_.pointSize_ = savedSize_;
    batch_.pointSizeSet_ = savedSizeSet_;
    batch_.shielded_ = savedShielded_;
}

void ChartBatch::colour(float red, float green, float blue)
{
    touched_ = true;
    colour_[0] = red;
    colour_[1] = green;
    colour_[2] = blue;
    colour_[3] = 1.0f;
    colourKnown_ = true;
}

void ChartBatch::lineWidth(float width)
{
    touched_ = true;
    lineWidth_ = width;
    lineWidthKnown_ = true;
}

void ChartBatch::pointSize(float size)
{
    touched_ = true;
    pointSize_ = size;
    pointSizeSet_ = true;
}

const float* ChartBatch::currentColour()
{
    // A primitive drawn before any colour is set takes the colour GL has.
    if (!colourKnown_) {
        glGetFloatv(GL_CURRENT_COLOR, colour_);
        colourKnown_ = true;
        if (!readColour_) std::copy(colour_, colour_ + 4, colourRead_);
        readColour_ = true;
    }
    return colour_;
}

float ChartBatch::currentLineWidth()
{
    if (!lineWidthKnown_) {
        glGetFloatv(GL_LINE_WIDTH, &lineWidth_);
        lineWidthKnown_ = true;
        if (!readLineWidth_) lineWidthRead_ = lineWidth_;
        readLineWidth_ = true;
    }
    return lineWidth_;
}

ChartBatch::Group& ChartBatch::group(unsigned mode, float size)
{
    touched_ = true;
    for (Group& g : groups_)
        if (g.mode == mode && g.size == size && g.shielded == shielded_) return g;
    const std::size_t rank = order_->rank(mode, size, shielded_);
    auto at = groups_.begin();
    while (at != groups_.end() && at->rank < rank) ++at;
    return *groups_.insert(at, Group{mode, size, shielded_, rank, {}, 0});
}

bool ChartBatch::Group::indexed() const
{
    return mode != GL_POINTS;
}

ChartBatch::Piece& ChartBatch::piece(Group& group)
{
    if (group.used > 0) {
        Piece& last = group.pieces[group.used - 1];
        // Room for a segment or quad: two points of up to two vertices and
        // up to four indices.
        const bool full = group.indexed() ? last.vertices.size() + 4 > indexedVertices ||
                                                last.indices.size() + 4 > pieceIndices
                                          : last.vertices.size() == pointVertices;
        if (!full) return last;
    }
    if (group.used == group.pieces.size()) {
        group.pieces.emplace_back();
        // The first piece grows as it fills; a group that needs more than
        // one takes each further piece whole.
        if (group.used > 0) {
            group.pieces.back().vertices.reserve(group.indexed() ? indexedVertices : pointVertices);
            if (group.indexed()) group.pieces.back().indices.reserve(pieceIndices);
        }
    }
    return group.pieces[group.used++];
}

void ChartBatch::add(Piece& piece, float x, float y, float z)
{
    const float* c = currentColour();
    piece.vertices.push_back(Vertex{static_cast<float>(offset_[0] + x), static_cast<float>(offset_[1] + y),
                                    static_cast<float>(offset_[2] + lift_ + z),
                                    {c[0], c[1], c[2], c[3]}});
}

template <class PointAt>
void ChartBatch::path(Group& g, std::size_t count, bool wall, float top, PointAt point)
{
    if (count < 2) return;
    const std::size_t perPoint = wall ? 2 : 1, perSegment = wall ? 4 : 2;
    // Every point of the path takes the same colour and offset (the height
    // as add() sums it: the lift first, then the point's own).
    const float* c = currentColour();
    const double ox = offset_[0], oy = offset_[1], oz = offset_[2] + lift_;
    auto vertex = [&](float x, float y, float z) {
        return Vertex{static_cast<float>(ox + x), static_cast<float>(oy + y), static_cast<float>(oz + z),
                      {c[0], c[1], c[2], c[3]}};
    };
    std::size_t next = 0;
    while (next + 1 < count) {
        Piece& p = piece(g);
        // The points that fit, the first of them shared with the segment
        // before it when the line goes on from another piece.
        const std::size_t room = std::min((indexedVertices - p.vertices.size()) / perPoint,
                                          (pieceIndices - p.indices.size()) / perSegment + 1);
        const std::size_t points = std::min(count - next, room);
        const std::size_t base = p.vertices.size();
        for (std::size_t i = 0; i < points; ++i) {
            const kyrx::Point<float>& v = point(next + i);
            if (wall) {
                p.vertices.push_back(vertex(v[0], v[1], 0.0f));
                p.vertices.push_back(vertex(v[0], v[1], top));
            } else {
                p.vertices.push_back(vertex(v[0], v[1], v[2]));
            }
        }
        for (std::size_t i = 0; i + 1 < points; ++i) {
            const auto a = static_cast<unsigned short>(base + i * perPoint);
            const auto b = static_cast<unsigned short>(base + (i + 1) * perPoint);
            if (wall) {
                // The quad (b, a, a top, b top).
                p.indices.push_back(b);
                p.indices.push_back(a);
                p.indices.push_back(static_cast<unsigned short>(a + 1));
                p.indices.push_back(static_cast<unsigned short>(b + 1));
            } else {
                p.indices.push_back(a);
                p.indices.push_back(b);
            }
        }
        next += points - 1;
    }
}

void ChartBatch::lines(const std::vector<kyrx::Point<float>>& vertices, bool loop)
{
    // Strips and loops become separate segments in the vertices' order: the
    // same segments light the same pixels.
    const std::size_t n = vertices.size();
    if (n < 2) return;
    path(group(GL_LINES, currentLineWidth()), loop ? n + 1 : n, false, 0.0f,
         [&](std::size_t i) -> const kyrx::Point<float>& { return vertices[i == n ? 0 : i]; });
}

void ChartBatch::wall(const std::vector<kyrx::Point<float>>& vertices, bool closed, float top)
{
    // Each quad of the strip (a, a top, b, b top) as the quad (b, a, a top,
    // b top): GL splits both into the same two triangles, and in line mode
    // outlines both alike.
    const std::size_t n = vertices.size();
    if (n == 0) return;
    path(group(GL_QUADS, currentLineWidth()), closed ? n + 1 : n, true, top,
         [&](std::size_t i) -> const kyrx::Point<float>& { return vertices[i == n ? 0 : i]; });
}

void ChartBatch::segment(const kyrx::Point<float>& from, const kyrx::Point<float>& to)
{
    path(group(GL_LINES, currentLineWidth()), 2, false, 0.0f,
         [&](std::size_t i) -> const kyrx::Point<float>& { return i == 0 ? from : to; });
}

void ChartBatch::point(const kyrx::Point<float>& at)
{
    // Without a size of its own the point takes the size GL has; the
    // shield's end puts it back.
    if (!pointSizeSet_) {
        glGetFloatv(GL_POINT_SIZE, &pointSize_);
        pointSizeSet_ = true;
        if (!readPointSize_) pointSizeRead_ = pointSize_;
        readPointSize_ = true;
    }
    Group& g = group(GL_POINTS, pointSize_);
    add(piece(g), at[0], at[1], at[2]);
}

void ChartBatch::label(const kyrx::Point<float>& at, const char* text, int& offset)
{
    if (!text) return;
    if (offset == 0) {
        const int width = TextPainter::width(text, GLUT_BITMAP_HELVETICA_10);
        offset = static_cast<int>(-width / 2.0);
    }
    if (!printer_) return;
    touched_ = true;
    const float* c = currentColour();
    labels_.push_back(Label{offset_[0] + at[0], offset_[1] + at[1], offset_[2] + lift_ + at[2], text, offset,
                            {c[0], c[1], c[2], c[3]}});
}

void ChartBatch::draw()
{
    if (!touched_) return;
    bool arrays = false;
    for (const Group& g : groups_) arrays = arrays || !g.empty();
    if (arrays) {
        // Each group sets its size; the shielded ones are drawn unlit.
        DrawStateScope state(*state_);
        state.keep(DrawState::Item::PointSize);
        state.keep(GL_LIGHTING);
        const bool lit = DrawState::isEnabled(GL_LIGHTING);
        ClientArrays withColours(true);
        // The shielded primitives first, as each feature draws them before
        // anything it draws in the lighting it found.
        std::size_t given = 0;
        DrawingPace pace;
        for (bool shielded : {true, false}) {
            if (shielded)
                glDisable(GL_LIGHTING);
            else if (lit)
                glEnable(GL_LIGHTING);
            for (const Group& g : groups_) {
                if (g.shielded != shielded || g.empty()) continue;
                if (g.mode == GL_POINTS)
                    glPointSize(g.size);
                else
                    glLineWidth(g.size);
                // What the renderer was given is handed on before it takes
                // more than its share, so that what it holds of a drawing
                // stays bounded.
                const bool indexed = g.indexed();
                for (std::size_t i = 0; i < g.used; ++i) {
                    const Piece& piece = g.pieces[i];
                    const std::size_t drawn = piece.drawn(indexed);
                    if (drawn == 0) continue;
                    if (given > 0 && given + drawn > (indexed ? handedIndices : handedPoints)) {
                        pace.handOn();
                        given = 0;
                    }
                    given += drawn;
                    glVertexPointer(3, GL_FLOAT, sizeof(Vertex), &piece.vertices[0].x);
                    glColorPointer(4, GL_FLOAT, sizeof(Vertex), piece.vertices[0].rgba);
                    if (indexed)
                        glDrawElements(g.mode, static_cast<GLsizei>(drawn), GL_UNSIGNED_SHORT, piece.indices.data());
                    else
                        glDrawArrays(g.mode, 0, static_cast<GLsizei>(drawn));
                }
            }
        }
    }
    // The labels' pixels go out together.
    if (printer_) {
        printer_->beginBatch();
        for (const Label& l : labels_) {
            glColor4fv(l.rgba);
            printer_->printAt(l.x, l.y, l.z, l.text, 1, GLUT_BITMAP_HELVETICA_10, l.offset, 0, false);
        }
        printer_->endBatch();
    }
    // What the last feature's drawing would have left.
    if (lineWidthKnown_) glLineWidth(lineWidth_);
    if (pointSizeSet_) glPointSize(pointSize_);
    if (colourKnown_) glColor4fv(colour_);
}
