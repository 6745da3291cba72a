#ifndef KYRX_OBJECTS_CHARTS_CHARTREADER_H
#define KYRX_OBJECTS_CHARTS_CHARTREADER_H

#include "kyrx/ogr/Envelope.h"
#include "kyrx/ogr/Feature.h"
#include "kyrx/ogr/Layer.h"
#include "kyrx/ogr/SpatialReference.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

/// Reads the features of a cell's layers, one layer after the other in the
/// order given, on a thread of its own a few dozen features ahead of the
/// layers that make them, so that GDAL's reading is done beside the making
/// instead of before it. The thread does nothing but take the layers'
/// features: what a layer is asked before its features (its count, extent
/// and reference) is asked here, before the thread starts, and what GDAL
/// says while the thread reads is said again, in the order said, when the
/// features it was said with are taken.
///
/// Without a thread (one processor, or when asked) each feature is read
/// when it is taken. Either way a layer yields what GDAL yields, up to its
/// count, in GDAL's order.
class ChartReader {
public:
    /// What a layer is asked before its features.
    struct LayerStart {
        kyrx::ogr::Layer layer;
        /// The features the layer counts; it is read no further.
        int count = 0;
        /// The layer's extent, empty where it has none or where it is not
        /// asked: a layer with a reference has its extent asked only while
        /// the scene has no reference, which the first layer with an extent
        /// gives it.
        kyrx::ogr::Envelope extent;
        /// The layer's reference, null where it has none.
        kyrx::ogr::SpatialReference reference;
    };

    /// Reads the layers given, in their order; on a thread with onThread.
    ChartReader(const std::vector<kyrx::ogr::Layer>& layers, bool onThread);
    /// On a thread of its own where the machine has more than one processor.
    explicit ChartReader(const std::vector<kyrx::ogr::Layer>& layers);
    /// Stops reading; features read ahead and not taken are freed.
    ~ChartReader();
    ChartReader(const ChartReader&) = delete;
    ChartReader& operator=(const ChartReader&) = delete;

    std::size_t size() const { return starts_.size(); }
    /// What the layer was asked before its features: on a thread, once the
    /// thread has asked its extent.
    const LayerStart& start(std::size_t layer);
    /// The next feature of the layer (counted in the order given); an empty
    /// feature once it has no more. Layers are taken in their order: taking
    /// one passes over what is left of those before it.
    kyrx::ogr::Feature next(std::size_t layer);
    /// Takes back a feature that was made: it is freed on the thread that
    /// read it, in the memory it was read into (freed here, each would wait
    /// on that thread's heap while it reads the next ones).
    void giveBack(kyrx::ogr::Feature feature);

    /// Whether the scene is there and has no reference yet.
    static bool sceneLacksReference();

    /// Something GDAL said while the thread read.
    struct Said {
        int kind;
        int number;
        std::string text;
    };

private:
    /// Features of one layer read together, with what GDAL said meanwhile;
    /// the last of a layer is marked.
    struct Batch {
        std::size_t layer = 0;
        std::vector<kyrx::ogr::Feature> features;
        std::vector<Said> said;
        bool last = false;
    };

    void work();
    /// Hands the batch over, waiting while enough are read ahead; false
    /// once the reader is stopped.
    bool handOver(Batch& batch);
    /// Takes the next batch read, waiting for it; false when no more come.
    bool take(Batch& into);
    static void sayAgain(const std::vector<Said>& said);
    /// Frees what was given back (on the thread).
    void freeGivenBack(std::unique_lock<std::mutex>& lock);

    /// Asks the layer's extent when it is needed (see LayerStart::extent);
    /// extentFound is whether an earlier layer had one.
    void askExtent(LayerStart& start, bool& extentFound) const;

    std::vector<LayerStart> starts_;
    /// The scene had no reference when the reading began.
    bool sceneLacked_ = false;

    // Read as each is taken, without a thread: the layer read and how many
    // of its features were read.
    std::size_t directLayer_ = 0;
    int directRead_ = 0;
    bool directStarted_ = false;

    // What the layers taking features have in hand: the batch and the next
    // of its features.
    Batch current_;
    std::size_t nextInBatch_ = 0;
    bool currentTaken_ = false;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Batch> ready_;
    // Features given back, gathered here and handed to the thread together.
    std::vector<kyrx::ogr::Feature> givingBack_;
    std::vector<std::vector<kyrx::ogr::Feature>> givenBack_;
    /// The layers whose extent the thread has asked.
    std::size_t extentsKnown_ = 0;
    bool finished_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

#endif
