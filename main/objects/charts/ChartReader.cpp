#include "objects/charts/ChartReader.h"

#include "engine/model/ObjectScene.h"

#include <cpl_error.h>

#include <exception>
#include <utility>

namespace {

// Features handed over at a time, and batches read ahead at most: enough
// that handing over costs little beside reading, few enough that what is
// read ahead holds little memory.
const std::size_t batchSize = 64;
const std::size_t mostAhead = 4;

} // namespace

ChartReader::ChartReader(const std::vector<kyrx::ogr::Layer>& layers, bool onThread)
{
    sceneLacked_ = sceneLacksReference();
    starts_.reserve(layers.size());
    bool extentFound = false;
    for (const kyrx::ogr::Layer& layer : layers) {
        LayerStart start;
        start.layer = layer;
        start.count = layer.size();
        start.reference = layer.GetSpatialRef();
        if (!onThread) askExtent(start, extentFound);
        starts_.push_back(std::move(start));
    }
    if (onThread && !starts_.empty()) thread_ = std::thread([this] { work(); });
}

bool ChartReader::sceneLacksReference()
{
    ObjectScene& scene = ObjectScene::installed();
    return scene.present() && !scene.spatialReference();
}

void ChartReader::askExtent(LayerStart& start, bool& extentFound) const
{
    if (start.reference && !(sceneLacked_ && !extentFound)) return;
    start.extent = start.layer.GetExtent(true);
    if (start.extent) extentFound = true;
}

const ChartReader::LayerStart& ChartReader::start(std::size_t layer)
{
    if (!thread_.joinable()) return starts_[layer];
    // The features of the layers before it that were not taken are passed
    // over (the thread waits while enough are read ahead). Once the thread
    // has finished, a layer it never reached has no extent.
    for (;;) {
        Batch passed;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [this, layer] {
                return finished_ || extentsKnown_ > layer || (!ready_.empty() && ready_.front().layer < layer);
            });
            if (finished_ || extentsKnown_ > layer) break;
            passed = std::move(ready_.front());
            ready_.pop_front();
        }
        changed_.notify_all();
        sayAgain(passed.said);
    }
    return starts_[layer];
}

ChartReader::ChartReader(const std::vector<kyrx::ogr::Layer>& layers)
    : ChartReader(layers, std::thread::hardware_concurrency() > 1)
{
}

ChartReader::~ChartReader()
{
    if (!thread_.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

kyrx::ogr::Feature ChartReader::next(std::size_t layer)
{
    if (layer >= starts_.size()) return kyrx::ogr::Feature();
    if (!thread_.joinable()) {
        // A layer passed over stays done.
        if (layer < directLayer_) return kyrx::ogr::Feature();
        if (layer != directLayer_ || !directStarted_) {
            directLayer_ = layer;
            directRead_ = 0;
            directStarted_ = true;
            starts_[layer].layer.ResetReading();
        }
        if (directRead_ >= starts_[layer].count) return kyrx::ogr::Feature();
        kyrx::ogr::Feature feature = starts_[layer].layer.GetNextFeature();
        if (feature) ++directRead_;
        return feature;
    }
    for (;;) {
        if (currentTaken_) {
            if (current_.layer == layer && nextInBatch_ < current_.features.size())
                return std::move(current_.features[nextInBatch_++]);
            // The layer is done, or already passed over.
            if (current_.layer > layer || (current_.layer == layer && current_.last)) return kyrx::ogr::Feature();
        }
        currentTaken_ = take(current_);
        nextInBatch_ = 0;
        if (!currentTaken_) return kyrx::ogr::Feature();
        sayAgain(current_.said);
    }
}

void ChartReader::giveBack(kyrx::ogr::Feature feature)
{
    if (!thread_.joinable()) return;
    givingBack_.push_back(std::move(feature));
    if (givingBack_.size() < batchSize) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        givenBack_.push_back(std::move(givingBack_));
    }
    givingBack_.clear();
    givingBack_.reserve(batchSize);
    changed_.notify_all();
}

void ChartReader::freeGivenBack(std::unique_lock<std::mutex>& lock)
{
    while (!givenBack_.empty()) {
        std::vector<std::vector<kyrx::ogr::Feature>> taken;
        taken.swap(givenBack_);
        lock.unlock();
        taken.clear();
        lock.lock();
    }
}

bool ChartReader::take(Batch& into)
{
    Batch taken;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return finished_ || !ready_.empty(); });
        if (ready_.empty()) return false;
        taken = std::move(ready_.front());
        ready_.pop_front();
    }
    changed_.notify_all();
    // The batch before goes here, outside the lock.
    into = std::move(taken);
    return true;
}

bool ChartReader::handOver(Batch& batch)
{
    {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            freeGivenBack(lock);
            if (stopping_ || ready_.size() < mostAhead) break;
            changed_.wait(lock);
        }
        if (stopping_) return false;
        ready_.push_back(std::move(batch));
    }
    changed_.notify_all();
    return true;
}

namespace {

void CPL_STDCALL collect(CPLErr kind, CPLErrorNum number, const char* text)
{
    auto* said = static_cast<std::vector<ChartReader::Said>*>(CPLGetErrorHandlerUserData());
    said->push_back({static_cast<int>(kind), static_cast<int>(number), text ? text : ""});
}

} // namespace

void ChartReader::work()
{
    // What GDAL says on this thread is kept for the batch it is said with.
    std::vector<Said> said;
    CPLPushErrorHandlerEx(collect, &said);
    auto withSaid = [&said](Batch& batch) {
        batch.said = std::move(said);
        said.clear();
    };
    try {
        bool going = true, extentFound = false;
        for (std::size_t i = 0; i < starts_.size() && going; ++i) {
            LayerStart& start = starts_[i];
            LayerStart asked;
            asked.layer = start.layer;
            asked.reference = start.reference;
            askExtent(asked, extentFound);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                start.extent = std::move(asked.extent);
                extentsKnown_ = i + 1;
            }
            changed_.notify_all();
            Batch batch;
            batch.layer = i;
            start.layer.ResetReading();
            for (int read = 0; read < start.count && going;) {
                kyrx::ogr::Feature feature = start.layer.GetNextFeature();
                // The reader may yield fewer features than it counted.
                if (!feature) break;
                ++read;
                batch.features.push_back(std::move(feature));
                if (batch.features.size() < batchSize) continue;
                withSaid(batch);
                going = handOver(batch);
                batch = Batch();
                batch.layer = i;
            }
            if (!going) break;
            batch.last = true;
            withSaid(batch);
            going = handOver(batch);
        }
    } catch (const std::exception&) {
        // Out of memory: what was read is made, and the layers end there.
    }
    CPLPopErrorHandler();
    std::unique_lock<std::mutex> lock(mutex_);
    finished_ = true;
    changed_.notify_all();
    // What is given back from now on is freed here until the reader stops.
    for (;;) {
        freeGivenBack(lock);
        if (stopping_) break;
        changed_.wait(lock);
    }
}

void ChartReader::sayAgain(const std::vector<Said>& said)
{
    for (const Said& s : said) CPLError(static_cast<CPLErr>(s.kind), s.number, "%s", s.text.c_str());
}
