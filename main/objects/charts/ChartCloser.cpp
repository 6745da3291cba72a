#include "objects/charts/ChartCloser.h"

#include <boost/thread/locks.hpp>

#include <cpl_error.h>

#include <mutex>
#include <thread>
#include <utility>

namespace {

// The thread closing a source; joined by the next close, by wait and when
// the program ends.
struct Closing {
    std::mutex mutex;
    std::thread thread;
    ~Closing() { join(); }
    void join()
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (thread.joinable()) thread.join();
    }
};

Closing& closing()
{
    static Closing c;
    return c;
}

} // namespace

void ChartCloser::close(std::unique_ptr<kyrx::ogr::DataSource> source, std::vector<kyrx::ogr::Layer> layers)
{
    if (std::thread::hardware_concurrency() <= 1) return;
    Closing& c = closing();
    std::lock_guard<std::mutex> lock(c.mutex);
    if (c.thread.joinable()) c.thread.join();
    c.thread = std::thread([source = std::move(source), layers = std::move(layers)]() mutable {
        // Closing shares GDAL's registry of open datasets with opening;
        // what GDAL might say here is no concern of the cell's.
        CPLPushErrorHandler(CPLQuietErrorHandler);
        {
            boost::lock_guard<boost::mutex> registry(kyrx::ogr::DataSource::registrarMutex);
            layers.clear();
            source.reset();
        }
        CPLPopErrorHandler();
    });
}

void ChartCloser::wait()
{
    closing().join();
}
