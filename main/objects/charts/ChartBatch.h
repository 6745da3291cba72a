#ifndef KYRX_OBJECTS_CHARTS_CHARTBATCH_H
#define KYRX_OBJECTS_CHARTS_CHARTBATCH_H

#include "kyrx/math/Point.h"

#include <cstddef>
#include <vector>

class PosableStateBase;
class DrawContext;
class DrawState;
class TextPainter;

/// The drawing of chart features gathered into a few vertex arrays and
/// drawn with one call per kind of primitive and line width or point size,
/// instead of one small immediate-mode drawing per feature.
///
/// A feature adds its drawing in the words of the immediate drawing it
/// stands for: it sets a colour, a line width or a point size, shields
/// itself from the lighting, raises what follows, and adds line strips and
/// loops, walls, points, segments and labels. The batch keeps the state
/// that drawing would have had at each step (starting from the GL state it
/// finds), so that drawing the batch lights the same pixels, in the same
/// colours, as drawing its features one by one, and leaves the same current
/// colour, line width, point size and lighting behind. What changes is the
/// order: the lines, walls and points of all features first, by kind and
/// size, then the labels in the features' order.
///
/// The first feature placed is the batch's origin: every later feature is
/// placed by its offset from it, and the batch is drawn under the origin's
/// transform. What was gathered stays until the batch is cleared or starts
/// anew, and is drawn as often as asked.
///
/// The groups of primitives (a kind, a size, with or without lighting) are
/// drawn in the order in which they were first used, among the batches
/// that share a group order: the layers of the charts share one, so that
/// each draws its groups in the same order as the others.
class ChartBatch {
public:
    /// The order in which the batches that share it draw their groups:
    /// that in which each group was first used among them.
    class GroupOrder {
    public:
        /// The place of the group in the order, made at its first use.
        std::size_t rank(unsigned mode, float size, bool shielded);

    private:
        struct Key {
            unsigned mode;
            float size;
            bool shielded;
        };
        std::vector<Key> keys_;
    };

    /// A batch of the order given, or of an order of its own.
    explicit ChartBatch(GroupOrder* order = nullptr);
    ~ChartBatch();
    ChartBatch(const ChartBatch&) = delete;
    ChartBatch& operator=(const ChartBatch&) = delete;

    /// Starts gathering for a drawing in the context's window (none for a
    /// context without one): reads the view's scale and pitch. Whatever was
    /// gathered and not drawn is dropped.
    void start(const DrawContext& context);
    /// Whether anything was gathered since the start or the last clearing.
    bool touched() const { return touched_; }
    /// Draws in the context's window from now on (its text painter and its
    /// frame's state), what was gathered kept.
    void attach(const DrawContext& context);
    /// Whether the GL state that gathering read (a colour, line width or
    /// point size that no feature set) is as it was then.
    bool readsAsGathered() const;

    // ---- The view the features are drawn in.
    /// What the features' drawing takes from the context: the window, its
    /// view, whether it writes text, the view's scale and whether it looks
    /// straight down.
    struct View {
        const void* window;
        bool hasView;
        bool writesText;
        double scale;
        bool fromAbove;
        bool operator==(const View& other) const
        {
            return window == other.window && hasView == other.hasView && writesText == other.writesText &&
                scale == other.scale && fromAbove == other.fromAbove;
        }
    };
    View view() const { return View{window_, hasView_, printer_ != nullptr, scale_, fromAbove_}; }
    /// Whether the drawing is in a window with a view.
    bool hasView() const { return hasView_; }
    /// The window's view scale, or 0 without a window or view.
    double viewScale() const { return scale_; }
    /// The view seen (nearly) straight from above: pitch 89 to 91.
    bool fromAbove() const { return fromAbove_; }
    /// Whether a feature with this scale limit is hidden in the view (never
    /// without a window).
    bool hides(float minScale) const;

    // ---- Placing features.
    /// What follows belongs to the feature of this pose: the first pose
    /// placed becomes the origin, later ones are placed by their offset
    /// from it.
    void place(PosableStateBase* pose);
    /// The pose the batch is drawn under, or null before a feature was placed.
    PosableStateBase* origin() const { return origin_; }

    /// Raises what is added while it lives (a translation along z).
    class Raised {
    public:
        Raised(ChartBatch& batch, double height);
        ~Raised();
        Raised(const Raised&) = delete;
        Raised& operator=(const Raised&) = delete;

    private:
        ChartBatch& batch_;
        double saved_;
    };
    /// While it lives, what is added is drawn without lighting; the point
    /// size it finds comes back when it ends.
    class Shielded {
    public:
        explicit Shielded(ChartBatch& batch);
        ~Shielded();
        Shielded(const Shielded&) = delete;
        Shielded& operator=(const Shielded&) = delete;

    private:
        ChartBatch& batch_;
        float savedSize_;
        bool savedSizeSet_;
        bool savedShielded_;
    };

    // ---- The state the primitives are drawn in.
    /// The current colour (alpha 1).
    void colour(float red, float green, float blue);
    void lineWidth(float width);
    void pointSize(float size);

    // ---- Primitives, relative to the feature's position.
    /// A line strip through the vertices, or a loop that closes them.
    void lines(const std::vector<kyrx::Point<float>>& vertices, bool loop);
    /// A wall from height 0 to top along the vertices (their own heights
    /// left out), closed back to the first vertex when asked.
    void wall(const std::vector<kyrx::Point<float>>& vertices, bool closed, float top);
    void segment(const kyrx::Point<float>& from, const kyrx::Point<float>& to);
    void point(const kyrx::Point<float>& at);
    /// An outlined label in Helvetica 10 whose left edge is offset pixels
    /// from the point. An offset of 0 is first set to centre the text on
    /// the point. The text must live until the batch is drawn.
    void label(const kyrx::Point<float>& at, const char* text, int& offset);

    /// Draws what was gathered under the current matrix, and sets the
    /// current colour, line width and point size to what drawing the
    /// features one by one would have left.
    void draw();
    /// Empties the batch (it may be gathered into again without a new
    /// start), its arrays freed.
    void clear();

private:
    struct Vertex {
        float x, y, z;
        float rgba[4];
    };
    /// Part of a group: its vertices and, for lines and quads, the indices
    /// of the vertices of each primitive in order (a vertex shared by the
    /// segments or quads of one line or wall is kept once).
    struct Piece {
        std::vector<Vertex> vertices;
        std::vector<unsigned short> indices;
        /// The vertices the primitives are drawn through.
        std::size_t drawn(bool indexed) const { return indexed ? indices.size() : vertices.size(); }
    };
    /// The primitives of one kind drawn at one size, with or without lighting,
    /// in pieces of at most pointVertices points, or of indexedVertices
    /// vertices and pieceIndices indices each, and a full piece is never
    /// copied into a larger one as the group grows. used counts the pieces
    /// that hold primitives.
    struct Group {
        unsigned mode;
        float size;
        bool shielded;
        std::size_t rank;
        std::vector<Piece> pieces;
        std::size_t used;
        bool empty() const { return used == 0; }
        bool indexed() const;
    };
    /// The indices of a piece of lines or quads: whole lines and quads, in
    /// 16 bits.
    static constexpr std::size_t pieceIndices = 8192;
    /// The vertices of a piece of lines or quads: a line's or wall's points
    /// fill them as fast as their segments or quads fill the indices.
    static constexpr std::size_t indexedVertices = pieceIndices / 2;
    /// The vertices of a piece of points, which the renderer draws with
    /// less per point than it takes per call: more of them go in a piece.
    static constexpr std::size_t pointVertices = 16384;
    /// What the renderer is given before it is handed on to be drawn (see
    /// DrawingPace), in indices of lines and walls or in points: sixteen
    /// pieces' worth. What the renderer holds to draw it, and keeps for the
    /// next frame, grows with the amount, but each hand-on wakes all its
    /// threads for what was given: handed on at every piece, the frame of
    /// the benchmark's 100,000-feature cell took half as long again, and
    /// the program held some 16 MB less.
    static constexpr std::size_t handedIndices = 16 * pieceIndices;
    static constexpr std::size_t handedPoints = 16 * pointVertices;
    struct Label {
        double x, y, z;
        const char* text;
        int offset;
        float rgba[4];
    };

    Group& group(unsigned mode, float size);
    /// The piece of the group that takes what is added next, a new one when
    /// the last has no room for a vertex more (or, with indices, for one
    /// more segment or quad of two new points).
    Piece& piece(Group& group);
    void add(Piece& piece, float x, float y, float z);
    /// Adds a line through count points as segments (height 0 for walls),
    /// or a wall from height 0 to top along them as quads: point(i) gives
    /// the i-th point. Each point is kept once in a piece; a line longer
    /// than a piece goes on in the next from the point where it stopped.
    template <class PointAt>
    void path(Group& group, std::size_t count, bool wall, float top, PointAt point);
    const float* currentColour();
    float currentLineWidth();

    const void* window_;
    bool hasView_;
    const TextPainter* printer_;
    // The state of the frame drawn in, for the guard of the drawing.
    DrawState* state_;
    double scale_;
    bool fromAbove_;

    PosableStateBase* origin_;
    kyrx::Point<double> originPosition_;
    double offset_[3];
    double lift_;

    float colour_[4];
    bool colourKnown_;
    float lineWidth_;
    bool lineWidthKnown_;
    float pointSize_;
    bool pointSizeSet_;
    bool shielded_;
    bool touched_;

    // The GL state read while gathering, when any was.
    bool readColour_;
    bool readLineWidth_;
    bool readPointSize_;
    float colourRead_[4];
    float lineWidthRead_;
    float pointSizeRead_;

    GroupOrder ownOrder_;
    GroupOrder* order_;
    /// The groups used, by their rank in the order.
    std::vector<Group> groups_;
    std::vector<Label> labels_;
};

#endif
