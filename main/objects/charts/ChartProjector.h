#ifndef KYRX_OBJECTS_CHARTS_CHARTPROJECTOR_H
#define KYRX_OBJECTS_CHARTS_CHARTPROJECTOR_H

#include "kyrx/ogr/CoordinateTransformation.h"
#include "kyrx/ogr/Feature.h"
#include "kyrx/ogr/SpatialReference.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

/// Projects the points of runs of chart features into the scene on a
/// thread of its own, while the layer that reads them reads the next run
/// and makes the features of the run before: the projection's arithmetic
/// is done beside the reading instead of within it. A run may leave its
/// features' points to be gathered from their geometries there too, before
/// they are projected.
///
/// A run has one transformation. The thread projects through a copy of
/// its own and says nothing; a run whose points do not all convert in
/// silence is left for the features to convert again, one by one, through
/// the transformation itself, which then says what it has to say, as it
/// would without the thread. The results are the same point for point:
/// the same transformation converts each point by itself.
class ChartProjector {
public:
    /// How a feature's points reach the scene.
    enum class Route : unsigned char {
        asRead,    ///< taken as they are (no reference on one side)
        projected, ///< through the run's transformation
        unrelated  ///< not at all: the references cannot be related
    };
    /// The kind of geometry a feature was read with; none for what is not
    /// kept (missing, empty or another kind).
    enum class Shape : unsigned char { none, polygon, point, line, multipoint };

    /// One feature of a run: the feature read, its reference, its shape
    /// and route, and where its points (the last one its position) and, for
    /// a polygon, the ends of its rings lie in the run's lists. In a run
    /// that gathers its points itself, the shape and places are set when
    /// the run is finished.
    struct Part {
        kyrx::ogr::Feature feature;
        kyrx::ogr::SpatialReference reference;
        Shape shape = Shape::none;
        Route route = Route::asRead;
        std::uint32_t first = 0, count = 0;
        std::uint32_t firstRing = 0, rings = 0;
    };

    /// The points of one feature or of many, in the order read, and where
    /// each ring of a polygon ends, counted from its feature's first point.
    struct Points {
        std::vector<double> x, y, z;
        std::vector<std::uint32_t> ringEnds;
        std::size_t size() const { return x.size(); }
        void add(double px, double py, double pz)
        {
            x.push_back(px);
            y.push_back(py);
            z.push_back(pz);
        }
        /// Room for n more points at the end; answers where they start.
        std::size_t grow(std::size_t n);
        void clear();
        void reserve(std::size_t n);
    };

    /// Features read and not yet made, with their points as read and, once
    /// the run is finished, as projected.
    class Run {
    public:
        Run() = default;
        Run(const Run&) = delete;
        Run& operator=(const Run&) = delete;

        std::vector<Part> parts;
        Points read;
        /// The transformation of every projected part (empty when none is).
        kyrx::ogr::CoordinateTransformation transformation;

        bool empty() const { return parts.empty(); }
        std::size_t points() const { return read.size(); }
        /// Whether a part of this route and transformation, with points or
        /// without, may join the run: the projected parts of a run share one
        /// transformation, and a run projects all of its points or none.
        bool takes(Route route, const kyrx::ogr::CoordinateTransformation& through, bool withPoints) const;
        /// Adds a part with the points (and ring ends) of its feature; the
        /// first projected one gives the run its transformation.
        void add(Part part, const Points& points, const kyrx::ogr::CoordinateTransformation& through);
        /// Adds a part whose points are gathered from its feature's
        /// geometry (none without one) when the run is finished, as
        /// S57_object::gatherGeometry gathers them. A run takes parts of
        /// one way only: with their points, or to gather.
        void addToGather(Part part, const kyrx::ogr::CoordinateTransformation& through, bool withGeometry);
        /// Whether every point of the run converted in silence (false before
        /// the run is finished, and for a run that projects nothing).
        bool converted() const { return converted_; }
        /// The points as projected, once converted.
        const Points& projected() const { return projected_; }
        /// Forgets everything, keeping the room of its lists.
        void clear();
        /// Room for so many parts and points.
        void reserve(std::size_t parts, std::size_t points);

    private:
        friend class ChartProjector;
        enum class State : unsigned char { gathering, waiting, working, done };
        State state_ = State::gathering;
        bool converted_ = false;
        bool pointsAsRead_ = false;
        bool toGather_ = false;
        Points projected_;
        // The transformation's number, and the copy the thread makes its own from.
        unsigned serial_ = 0;
        kyrx::ogr::CoordinateTransformation prototype_;
    };

    /// With onThread, projects on a thread of its own; without, a run is
    /// projected when it is finished.
    explicit ChartProjector(bool onThread);
    /// On a thread of its own where the machine has more than one processor.
    ChartProjector();
    ~ChartProjector();
    ChartProjector(const ChartProjector&) = delete;
    ChartProjector& operator=(const ChartProjector&) = delete;

    /// The two runs a reader takes turns with (0 or 1), each made with room
    /// for the parts and points given, which it keeps from layer to layer.
    Run& run(int which, std::size_t parts, std::size_t points);

    /// Hands the run over to be projected; nothing may change it until it
    /// is finished.
    void submit(Run& run);
    /// Returns once the run is projected (projecting it here when the
    /// thread has not started on it).
    void finish(Run& run);

private:
    void work();
    /// Gathers the points of a run that gathers them, with room for one
    /// feature's points in scratch.
    static void gather(Run& run, Points& scratch);
    /// Converts the run's points through the transformation.
    static void project(Run& run, const kyrx::ogr::CoordinateTransformation& through);

    // The last transformation handed over, its number and the copy the
    // thread copies from; the copy this thread projects with, and of what.
    kyrx::ogr::CoordinateTransformation original_, prototype_;
    unsigned serial_ = 0;
    kyrx::ogr::CoordinateTransformation own_, ownOf_;

    // Declared before the thread, so that they outlive it: a run handed
    // over is the thread's until it is finished.
    Run runs_[2];
    Points scratch_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Run*> waiting_;
    bool ending_ = false;
    std::thread thread_;
};

#endif
